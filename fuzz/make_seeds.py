#!/usr/bin/env python3
"""Writes the hand-made seed inputs of the fuzz corpora (fuzz/corpus/<target>/seed-*).

The corpora also hold an exported factory preset and the regression inputs
(regress-*), which are kept as they are: this script never touches them.
Run from anywhere: python3 fuzz/make_seeds.py
"""

import math
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
DEFAULTS = [25, 75, 10000, 9.7, 40, 60, 9, 1, 0, 0]
OTHER = [100, 50, 2000, 3.5, 10, 90, 2, 7, -6, 6]


def state(version, count, values, program=0, with_program=True):
    data = struct.pack("<ii", version, count) + b"".join(struct.pack("<d", v) for v in values)
    return data + (struct.pack("<i", program) if with_program else b"")


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data)


# The driver's operations (see fuzz/process_driver.cpp for the format).
RATE = {1.0: 0, 8000.0: 1, 44100.0: 4, 48000.0: 5, 96000.0: 7, 192000.0: 9, 384000.0: 11, 0.0: 12}
BLOCK = {512: 0, 0: 1, 1: 2, 32: 3, 64: 4, 1024: 5, 4096: 6, 8192: 7}
SIGNAL = {"silence": 0, "noise": 1, "impulse": 2, "dc": 3, "loud": 4, "tiny": 5, "huge": 6, "nan": 7, "inf": 8}


def setup(rate, block, wide=False, mode=0):
    return bytes([0, RATE[rate], BLOCK[block], (1 if wide else 0) | (mode << 1)])


def activate(on=True):
    return bytes([1, 1 if on else 0])


def arrange(mono):
    return bytes([3, 1 if mono else 0])


def params(queues):
    """queues: list of (id selector, [(offset, value selector, extra bytes)])."""
    out = bytes([4, len(queues)])
    for ident, points in queues:
        out += bytes([ident]) + struct.pack("<H", len(points))
        for offset, selector, extra in points:
            out += struct.pack("<i", offset) + bytes([selector]) + extra
    return out


def plain(x):
    """A value selector for x in 0..1 (through the u16 branch)."""
    return (11, struct.pack("<H", int(round(x * 65535))))


def process(frames, signal="noise", flags=0, seed=1):
    return bytes([5]) + struct.pack("<H", frames) + bytes([flags, SIGNAL[signal], seed])


def main():
    for target in ("processor_state", "controller_state"):
        write(target, "default-v2", state(2, 10, DEFAULTS))
        write(target, "other-v1", state(1, 10, OTHER, with_program=False))
        write(target, "truncated-in-third-value", state(2, 10, OTHER)[: 8 + 8 * 2 + 5])
        write(target, "twelve-values", state(2, 12, OTHER + [1, 2]))
        write(target, "negative-count", state(2, -3, []))
        write(target, "out-of-range", state(2, 10, [5000, -1, 5, math.inf, 1e300, -math.inf, 3.4, 99, 40, -40]))
        write(target, "not-a-number", state(2, 10, [math.nan] * 10))
    write("controller_state", "last-program", state(2, 10, OTHER, program=13))
    write("controller_state", "no-program", state(2, 10, OTHER, program=-1))
    write("controller_state", "program-past-the-end", state(2, 10, OTHER, program=14))

    v = lambda x: (0, x[0], x[1])  # a point at offset 0
    write("process_driver", "stereo-48k",
          setup(48000.0, 512) + activate()
          + params([(3, [v(plain(0.9))]), (5, [v(plain(1.0))])])
          + process(512) + process(0, "silence") + process(4096, "impulse") + process(300, "silence"))
    write("process_driver", "mono-64bit-in-place",
          arrange(True) + setup(44100.0, 1024, wide=True) + activate()
          + process(1024, "noise", flags=2)
          + params([(0, [(0, 0, b""), (10, 1, b""), (20, 2, b"")]), (8, [v((4, b""))])])
          + process(700, "noise", flags=2) + process(1024, "dc"))
    write("process_driver", "384k-single-frames-and-flush",
          setup(384000.0, 64) + activate() + process(1, "impulse") + process(1, "silence")
          + params([(6, [v(plain(0.0))]), (7, [v(plain(1.0))])])
          + process(0, "silence", flags=4) + process(64, "noise") + process(65, "noise"))
    write("process_driver", "one-hertz",
          setup(1.0, 8192) + activate() + process(8192, "noise") + process(8192, "silence"))
    write("process_driver", "nan-input-then-finite",
          setup(48000.0, 512) + activate() + process(512, "nan") + process(512, "inf") + process(512, "noise"))
    write("process_driver", "reset-and-reconfigure",
          setup(96000.0, 512) + activate() + process(512, "loud") + activate(False)
          + setup(8000.0, 32) + activate() + process(32, "noise") + process(32, "tiny"))


if __name__ == "__main__":
    main()
