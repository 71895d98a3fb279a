// The body of a block renderer, written once for any vector width.
//
// Included by ReverbKernels_<isa>.cpp inside an anonymous namespace, after
// ReverbBlocks.h and after SOLENNE_KERNEL_WIDTH (4 or 8 floats) is defined;
// that file is compiled for its instruction set and defines the exported
// entry point.
//
// Why runs of frames can replace the per-frame loop: every feedback path is
// at least as long as a run (BlockJob::runFrames bounds the network; a
// diffuser stage splits its work by its own delay), so within a run every
// delayed value was written by an earlier run and each stage of the signal
// flow can sweep the whole run before the next stage starts. Each sample
// still goes through the same float operations, with the same operands in
// the same order, as in the per-frame path; only the order in which
// independent samples are computed changes. Vectors run across frames,
// except in the network's low-pass filters, whose recursion runs across
// frames and whose vectors therefore run across lines (two transposes per
// group of frames).
//
// The arithmetic of each block (guard, allpass stage, low-pass filter,
// Hadamard mixing) is the per-frame path's own, from ReverbBlocks.h.
//
// Reads and writes of the same ring are ordered so that no sample is
// overwritten before the per-frame path would have read it. Nothing here
// uses the standard library: every function has internal linkage, so no code
// compiled for a wide instruction set can be shared with other translation
// units.

#ifndef SOLENNE_KERNEL_WIDTH
#error "define SOLENNE_KERNEL_WIDTH before including this file"
#endif

constexpr int32_t kWidth = SOLENNE_KERNEL_WIDTH;
constexpr int32_t kLineGroups = kLines / kWidth;

typedef float VecF __attribute__((vector_size(kWidth * sizeof(float))));
typedef int32_t VecI __attribute__((vector_size(kWidth * sizeof(int32_t))));

#define SOLENNE_INLINE inline __attribute__((always_inline))

SOLENNE_INLINE VecF load(const float* p) {
    VecF v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

SOLENNE_INLINE void store(float* p, VecF v) { __builtin_memcpy(p, &v, sizeof v); }

SOLENNE_INLINE void copyFloats(float* to, const float* from, uint64_t count) {
    __builtin_memcpy(to, from, count * sizeof(float));
}

// __builtin_shufflevector (GCC 12 and later, Clang) picks lanes from the
// concatenation of its two operands.
#if SOLENNE_KERNEL_WIDTH == 8
/// In place: row t becomes column t.
SOLENNE_INLINE void transpose(VecF r[8]) {
#define SOLENNE_UNPACK_LO(a, b) __builtin_shufflevector(a, b, 0, 8, 1, 9, 4, 12, 5, 13)
#define SOLENNE_UNPACK_HI(a, b) __builtin_shufflevector(a, b, 2, 10, 3, 11, 6, 14, 7, 15)
#define SOLENNE_PAIRS_LO(a, b) __builtin_shufflevector(a, b, 0, 1, 8, 9, 4, 5, 12, 13)
#define SOLENNE_PAIRS_HI(a, b) __builtin_shufflevector(a, b, 2, 3, 10, 11, 6, 7, 14, 15)
#define SOLENNE_HALVES_LO(a, b) __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11)
#define SOLENNE_HALVES_HI(a, b) __builtin_shufflevector(a, b, 4, 5, 6, 7, 12, 13, 14, 15)
    const VecF t0 = SOLENNE_UNPACK_LO(r[0], r[1]);
    const VecF t1 = SOLENNE_UNPACK_HI(r[0], r[1]);
    const VecF t2 = SOLENNE_UNPACK_LO(r[2], r[3]);
    const VecF t3 = SOLENNE_UNPACK_HI(r[2], r[3]);
    const VecF t4 = SOLENNE_UNPACK_LO(r[4], r[5]);
    const VecF t5 = SOLENNE_UNPACK_HI(r[4], r[5]);
    const VecF t6 = SOLENNE_UNPACK_LO(r[6], r[7]);
    const VecF t7 = SOLENNE_UNPACK_HI(r[6], r[7]);
    const VecF s0 = SOLENNE_PAIRS_LO(t0, t2);
    const VecF s1 = SOLENNE_PAIRS_HI(t0, t2);
    const VecF s2 = SOLENNE_PAIRS_LO(t1, t3);
    const VecF s3 = SOLENNE_PAIRS_HI(t1, t3);
    const VecF s4 = SOLENNE_PAIRS_LO(t4, t6);
    const VecF s5 = SOLENNE_PAIRS_HI(t4, t6);
    const VecF s6 = SOLENNE_PAIRS_LO(t5, t7);
    const VecF s7 = SOLENNE_PAIRS_HI(t5, t7);
    r[0] = SOLENNE_HALVES_LO(s0, s4);
    r[1] = SOLENNE_HALVES_LO(s1, s5);
    r[2] = SOLENNE_HALVES_LO(s2, s6);
    r[3] = SOLENNE_HALVES_LO(s3, s7);
    r[4] = SOLENNE_HALVES_HI(s0, s4);
    r[5] = SOLENNE_HALVES_HI(s1, s5);
    r[6] = SOLENNE_HALVES_HI(s2, s6);
    r[7] = SOLENNE_HALVES_HI(s3, s7);
#undef SOLENNE_UNPACK_LO
#undef SOLENNE_UNPACK_HI
#undef SOLENNE_PAIRS_LO
#undef SOLENNE_PAIRS_HI
#undef SOLENNE_HALVES_LO
#undef SOLENNE_HALVES_HI
}

SOLENNE_INLINE VecF broadcastFirst(VecF v) { return __builtin_shufflevector(v, v, 0, 0, 0, 0, 0, 0, 0, 0); }
#elif SOLENNE_KERNEL_WIDTH == 4
/// In place: row t becomes column t.
SOLENNE_INLINE void transpose(VecF r[4]) {
    const VecF t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5);
    const VecF t1 = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7);
    const VecF t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5);
    const VecF t3 = __builtin_shufflevector(r[2], r[3], 2, 6, 3, 7);
    r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    r[1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    r[2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

SOLENNE_INLINE VecF broadcastFirst(VecF v) { return __builtin_shufflevector(v, v, 0, 0, 0, 0); }
#else
#error "unsupported SOLENNE_KERNEL_WIDTH"
#endif

/// Every lane holds x, bit for bit (no arithmetic that could touch a -0 or a
/// subnormal).
SOLENNE_INLINE VecF splat(float x) {
    const VecF first = {x};
    return broadcastFirst(first);
}

// --- Rings -------------------------------------------------------------------

/// `count` consecutive samples of a ring from position `start` (wrapped): a
/// pointer into the ring when they do not cross its end, else a copy in
/// `spare`.
SOLENNE_INLINE const float* readView(const Ring& ring, uint64_t start, int32_t count, float* spare) {
    const uint64_t begin = start & ring.mask;
    const uint64_t room = ring.mask + 1 - begin;
    const auto n = static_cast<uint64_t>(count);
    if (n <= room) {
        return ring.data + begin;
    }
    copyFloats(spare, ring.data + begin, room);
    copyFloats(spare + room, ring.data, n - room);
    return spare;
}

/// Where the ring's next `count` samples are to be produced: in the ring when
/// they fit before its end, else in `spare`. commitWrite completes it.
SOLENNE_INLINE float* writeView(const Ring& ring, int32_t count, float* spare) {
    const uint64_t room = ring.mask + 1 - ring.writePos;
    return static_cast<uint64_t>(count) <= room ? ring.data + ring.writePos : spare;
}

/// Moves `count` samples produced at `view` (from writeView) into place and
/// advances the write position past them.
SOLENNE_INLINE void commitWrite(Ring& ring, const float* view, int32_t count) {
    const auto n = static_cast<uint64_t>(count);
    if (view != ring.data + ring.writePos) {
        const uint64_t room = ring.mask + 1 - ring.writePos;
        copyFloats(ring.data + ring.writePos, view, room);
        copyFloats(ring.data, view + room, n - room);
    }
    ring.writePos = (ring.writePos + n) & ring.mask;
}

SOLENNE_INLINE void storeFinite(float* to, const float* from, uint64_t count) {
    uint64_t i = 0;
    for (; i + kWidth <= count; i += kWidth) {
        store(to + i, blocks::finiteOrZero<VecI>(load(from + i)));
    }
    for (; i < count; ++i) {
        to[i] = blocks::finiteOrZero<uint32_t>(from[i]);
    }
}

/// Appends `count` input samples to a history, non-finite ones as 0.
SOLENNE_INLINE void appendFinite(Ring& ring, const float* in, int32_t count) {
    const auto n = static_cast<uint64_t>(count);
    const uint64_t room = ring.mask + 1 - ring.writePos;
    const uint64_t first = n <= room ? n : room;
    storeFinite(ring.data + ring.writePos, in, first);
    storeFinite(ring.data, in + first, n - first);
    ring.writePos = (ring.writePos + n) & ring.mask;
}

// --- Working memory ----------------------------------------------------------

/// The scratch memory of BlockJob carved into its arrays, each of
/// kMaxRunFrames floats (or that many per line or tap).
struct Work {
    float* diffused;  ///< the diffuser's signal: its input, then each stage's output
    float* earlyL;
    float* earlyR;
    float* preDelayedL;  ///< spares for readView
    float* preDelayedR;
    float* taps;  ///< 2 * kTaps spares
    float* stageIn;
    float* stageOut;
    float* lineIn;   ///< kLines spares
    float* lineOut;  ///< kLines spares
    float* lateL;    ///< the network's late sound
    float* lateR;

    explicit Work(float* base) {
        float* p = base;
        const auto take = [&p](int32_t arrays) {
            float* start = p;
            p += arrays * kMaxRunFrames;
            return start;
        };
        diffused = take(1);
        earlyL = take(1);
        earlyR = take(1);
        preDelayedL = take(1);
        preDelayedR = take(1);
        taps = take(2 * kTaps);
        stageIn = take(1);
        stageOut = take(1);
        lineIn = take(kLines);
        lineOut = take(kLines);
        lateL = take(1);
        lateR = take(1);
    }
};

/// Block constants as vectors.
struct Coefficients {
    VecF damping;
    VecF decay[kLines];
    VecF earlyWeight;
    VecF lateWeight;
    VecF wetWeight;
    VecF dryWeight;
    VecF gainL;
    VecF gainR;
    VecF monoSumGain;
    VecF earlyTapGain;
    VecF lateSideGain;
    VecF mixingGain;
    VecF zero;
};

// --- Input side: histories, pre-delay, early reflections ----------------------

/// Appends the run to both histories, then forms the diffuser input and the
/// early reflections of every frame of the run.
void inputRun(BlockJob& job, const Work& work, int32_t offset, int32_t count, const Coefficients& c) {
    const uint64_t startL = job.historyL.writePos;
    const uint64_t startR = job.historyR.writePos;
    appendFinite(job.historyL, job.inL + offset, count);
    appendFinite(job.historyR, job.inR + offset, count);

    // Frame i reads the pre-delay before its own write: frame i - preDelay.
    const auto preDelay = static_cast<uint64_t>(job.preDelay);
    const float* pL = readView(job.historyL, startL - preDelay, count, work.preDelayedL);
    const float* pR = readView(job.historyR, startR - preDelay, count, work.preDelayedR);
    float* u = work.diffused;
    int32_t i = 0;
    for (; i + kWidth <= count; i += kWidth) {
        store(u + i, (load(pR + i) + load(pL + i)) * c.monoSumGain);
    }
    for (; i < count; ++i) {
        u[i] = (pR[i] + pL[i]) * blocks::kMonoSumGain;
    }

    // Taps read after the frame's write: tap t of frame i is frame i + 1 - t.
    const float* tapL[kTaps];
    const float* tapR[kTaps];
    for (int32_t k = 0; k < kTaps; ++k) {
        const uint64_t back = static_cast<uint64_t>(job.erTap[k]) - 1;
        tapL[k] = readView(job.historyL, startL - back, count, work.taps + k * kMaxRunFrames);
        tapR[k] = readView(job.historyR, startR - back, count, work.taps + (kTaps + k) * kMaxRunFrames);
    }
    i = 0;
    for (; i + kWidth <= count; i += kWidth) {
        VecF sumL = c.zero;
        VecF sumR = c.zero;
        for (int32_t k = 0; k < kTaps; ++k) {
            sumL = sumL + load(tapL[k] + i);
            sumR = sumR + load(tapR[k] + i);
        }
        store(work.earlyL + i, sumL * c.earlyTapGain);
        store(work.earlyR + i, sumR * c.earlyTapGain);
    }
    for (; i < count; ++i) {
        float sumL = 0.0f;
        float sumR = 0.0f;
        for (int32_t k = 0; k < kTaps; ++k) {
            sumL = sumL + tapL[k][i];
            sumR = sumR + tapR[k][i];
        }
        work.earlyL[i] = sumL * blocks::kEarlyTapGain;
        work.earlyR[i] = sumR * blocks::kEarlyTapGain;
    }
}

// --- Diffuser ----------------------------------------------------------------

/// Passes the run through the six allpass stages, one stage at a time. A
/// stage works in pieces no longer than its delay, so each piece reads only
/// what earlier pieces wrote.
void diffuseRun(BlockJob& job, const Work& work, int32_t count) {
    float* u = work.diffused;
    for (int32_t j = 0; j < kStages; ++j) {
        Ring& ring = job.diffusers[j];
        const int32_t delay = job.diffuserDelay[j];
        const float gain = job.diffuserGain[j];
        const VecF g = splat(gain);
        for (int32_t start = 0; start < count;) {
            const int32_t piece = delay < count - start ? delay : count - start;
            const float* in =
                readView(ring, ring.writePos - static_cast<uint64_t>(delay), piece, work.stageIn);
            float* out = writeView(ring, piece, work.stageOut);
            float* x = u + start;
            int32_t i = 0;
            for (; i + kWidth <= piece; i += kWidth) {
                VecF xi = load(x + i);
                store(out + i, blocks::allpass(load(in + i), g, xi));
                store(x + i, xi);
            }
            for (; i < piece; ++i) {
                float xi = x[i];
                out[i] = blocks::allpass(in[i], gain, xi);
                x[i] = xi;
            }
            commitWrite(ring, out, piece);
            start += piece;
        }
    }
}

// --- Network -----------------------------------------------------------------

/// Where one group of kWidth frames of the network comes from and goes to.
/// `at` indexes every array.
struct GroupIo {
    const float* const* lineIn;  ///< kLines arrays
    float* const* lineOut;       ///< kLines arrays
    const float* diffused;
    float* lateL;  ///< the late sound of each side
    float* lateR;
};

/// One group of kWidth frames through the network. Only the first `frames`
/// frames advance the filter states.
SOLENNE_INLINE void networkGroup(const GroupIo& io, int32_t at, int32_t frames, VecF state[kLineGroups],
                                 const Coefficients& c) {
    VecF y[kLines];
#pragma GCC unroll 16
    for (int32_t q = 0; q < kLineGroups; ++q) {
        VecF rows[kWidth];
#pragma GCC unroll 16
        for (int32_t t = 0; t < kWidth; ++t) {
            rows[t] = load(io.lineIn[q * kWidth + t] + at);
        }
        transpose(rows);
        VecF s = state[q];
#pragma GCC unroll 16
        for (int32_t t = 0; t < kWidth; ++t) {
            const VecF d = rows[t];
            const VecF next = blocks::lowpass(s, d, c.damping);
            rows[t] = next;
            if (t < frames) {
                s = next;
            }
        }
        state[q] = s;
        transpose(rows);
#pragma GCC unroll 16
        for (int32_t t = 0; t < kWidth; ++t) {
            y[q * kWidth + t] = rows[t];
        }
    }

    VecF sumL = c.zero;
#pragma GCC unroll 16
    for (int32_t k = 0; k < kLines / 2; ++k) {
        sumL = sumL + y[k];
    }
    VecF sumR = c.zero;
#pragma GCC unroll 16
    for (int32_t k = kLines / 2; k < kLines; ++k) {
        sumR = sumR + y[k];
    }
    store(io.lateL + at, c.lateSideGain * sumL);
    store(io.lateR + at, c.lateSideGain * sumR);

    VecF x[kLines];
#pragma GCC unroll 16
    for (int32_t k = 0; k < kLines; ++k) {
        x[k] = y[k] * c.decay[k];
    }
    x[0] = x[0] + load(io.diffused + at);
    blocks::hadamard(x);
#pragma GCC unroll 16
    for (int32_t k = 0; k < kLines; ++k) {
        store(io.lineOut[k] + at, c.mixingGain * x[k]);
    }
}

/// The run through the network, leaving its late sound in the working memory.
void networkRun(BlockJob& job, const Work& work, int32_t count, VecF state[kLineGroups],
                const Coefficients& c) {
    const float* lineIn[kLines];
    float* lineOut[kLines];
    for (int32_t k = 0; k < kLines; ++k) {
        const Ring& ring = job.lines[k];
        lineIn[k] = readView(ring, ring.writePos - static_cast<uint64_t>(job.lineDelay[k]), count,
                             work.lineIn + k * kMaxRunFrames);
        lineOut[k] = writeView(ring, count, work.lineOut + k * kMaxRunFrames);
    }
    const GroupIo io = {lineIn, lineOut, work.diffused, work.lateL, work.lateR};
    int32_t at = 0;
    for (; at + kWidth <= count; at += kWidth) {
        networkGroup(io, at, kWidth, state, c);
    }

    // A last, partial group goes through zero-padded copies.
    const int32_t rest = count - at;
    if (rest > 0) {
        float in[kLines][kWidth] = {};
        float out[kLines][kWidth] = {};
        const float* tailIn[kLines];
        float* tailOut[kLines];
        for (int32_t k = 0; k < kLines; ++k) {
            copyFloats(in[k], lineIn[k] + at, static_cast<uint64_t>(rest));
            tailIn[k] = in[k];
            tailOut[k] = out[k];
        }
        float diffused[kWidth] = {};
        float lateL[kWidth] = {};
        float lateR[kWidth] = {};
        const auto n = static_cast<uint64_t>(rest);
        copyFloats(diffused, work.diffused + at, n);
        const GroupIo tail = {tailIn, tailOut, diffused, lateL, lateR};
        networkGroup(tail, 0, rest, state, c);
        for (int32_t k = 0; k < kLines; ++k) {
            copyFloats(lineOut[k] + at, out[k], n);
        }
        copyFloats(work.lateL + at, lateL, n);
        copyFloats(work.lateR + at, lateR, n);
    }

    for (int32_t k = 0; k < kLines; ++k) {
        commitWrite(job.lines[k], lineOut[k], count);
    }
}

// --- Output ------------------------------------------------------------------

/// Late and early sound of the run mixed with the dry input into the block's
/// output frames. Both inputs of a frame are read before either output is
/// written (the arrays may alias).
void outputRun(BlockJob& job, const Work& work, int32_t offset, int32_t count, const Coefficients& c) {
    const float* inL = job.inL + offset;
    const float* inR = job.inR + offset;
    float* outL = job.outL + offset;
    float* outR = job.outR + offset;
    int32_t i = 0;
    for (; i + kWidth <= count; i += kWidth) {
        const VecF xL = load(inL + i);
        const VecF xR = load(inR + i);
        const VecF wetL = load(work.lateL + i) * c.lateWeight + load(work.earlyL + i) * c.earlyWeight;
        const VecF wetR = load(work.lateR + i) * c.lateWeight + load(work.earlyR + i) * c.earlyWeight;
        store(outL + i, (wetL * c.wetWeight + c.dryWeight * xL) * c.gainL);
        store(outR + i, (wetR * c.wetWeight + c.dryWeight * xR) * c.gainR);
    }
    for (; i < count; ++i) {
        const float xL = inL[i];
        const float xR = inR[i];
        const float wetL = work.lateL[i] * job.lateWeight + work.earlyL[i] * job.earlyWeight;
        const float wetR = work.lateR[i] * job.lateWeight + work.earlyR[i] * job.earlyWeight;
        outL[i] = (wetL * job.wetWeight + job.dryWeight * xL) * job.gainL;
        outR[i] = (wetR * job.wetWeight + job.dryWeight * xR) * job.gainR;
    }
}

// --- The block ---------------------------------------------------------------

/// The processor's time-stamp counter, for BlockJob::stageTicks.
SOLENNE_INLINE uint64_t ticksNow() { return __builtin_ia32_rdtsc(); }

/// Adds the ticks since `since` to the stage's counter and restarts `since`.
SOLENNE_INLINE void chargeStage(uint64_t* ticks, Stage stage, uint64_t& since) {
    const uint64_t now = ticksNow();
    ticks[stage] += now - since;
    since = now;
}

void renderBlock(BlockJob& job) {
    const Work work(job.scratch);
    Coefficients c;
    c.damping = splat(job.damping);
    for (int32_t k = 0; k < kLines; ++k) {
        c.decay[k] = splat(job.decayGain[k]);
    }
    c.earlyWeight = splat(job.earlyWeight);
    c.lateWeight = splat(job.lateWeight);
    c.wetWeight = splat(job.wetWeight);
    c.dryWeight = splat(job.dryWeight);
    c.gainL = splat(job.gainL);
    c.gainR = splat(job.gainR);
    c.monoSumGain = splat(blocks::kMonoSumGain);
    c.earlyTapGain = splat(blocks::kEarlyTapGain);
    c.lateSideGain = splat(blocks::kLateSideGain);
    c.mixingGain = splat(blocks::kMixingGain);
    c.zero = splat(0.0f);

    VecF state[kLineGroups];
    for (int32_t q = 0; q < kLineGroups; ++q) {
        state[q] = load(job.lowpassState + q * kWidth);
    }
    uint64_t* const ticks = job.stageTicks;
    for (int32_t offset = 0; offset < job.numSamples;) {
        const int32_t left = job.numSamples - offset;
        const int32_t count = job.runFrames < left ? job.runFrames : left;
        if (ticks == nullptr) {
            inputRun(job, work, offset, count, c);
            diffuseRun(job, work, count);
            networkRun(job, work, count, state, c);
            outputRun(job, work, offset, count, c);
        } else {
            uint64_t since = ticksNow();
            inputRun(job, work, offset, count, c);
            chargeStage(ticks, kStageInput, since);
            diffuseRun(job, work, count);
            chargeStage(ticks, kStageDiffuser, since);
            networkRun(job, work, count, state, c);
            chargeStage(ticks, kStageNetwork, since);
            outputRun(job, work, offset, count, c);
            chargeStage(ticks, kStageOutput, since);
        }
        offset += count;
    }
    for (int32_t q = 0; q < kLineGroups; ++q) {
        store(job.lowpassState + q * kWidth, state[q]);
    }
}

#undef SOLENNE_INLINE
