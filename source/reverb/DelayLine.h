#pragma once
// A circular buffer of float samples, exactly as long as its longest delay
// needs: positions wrap with a comparison, not a mask, so no memory is spent
// on rounding the length up.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorelle {
namespace solenne {

/// Delay memory for one signal. Empty until setMaxDelay; afterwards holds
/// maxDelay + 2 samples (at least 8), optionally followed by a mirror of its
/// first samples. Only setMaxDelay allocates.
/// Not copyable: an accidental copy would duplicate (and allocate) the memory.
class DelayLine {
public:
    DelayLine() = default;
    DelayLine(const DelayLine&) = delete;
    DelayLine& operator=(const DelayLine&) = delete;
    DelayLine(DelayLine&&) noexcept = default;
    DelayLine& operator=(DelayLine&&) noexcept = default;
    ~DelayLine() = default;

    /// Sizes the buffer to max(8, maxDelay + 2) samples, discarding (and
    /// releasing) the previous contents; the new buffer is silent and the
    /// write position is 0. Room for min(`mirror`, that length) more samples
    /// follows, for code that keeps there a copy of the first ones so that
    /// it can read runs of samples across the end in one piece (read and
    /// write leave it alone). Allocates.
    void setMaxDelay(uint64_t maxDelay, uint64_t mirror = 0) {
        const uint64_t length = std::max<uint64_t>(8, maxDelay + 2);
        mirrorLength = std::min(mirror, length);
        std::vector<float>(static_cast<std::size_t>(length + mirrorLength), 0.0f).swap(buffer);
        bufferLength = length;
        writePos = 0;
    }

    /// The sample written `delay` writes ago, for 1 <= delay <= size():
    /// read(1) is the most recent one.
    float read(uint64_t delay) const {
        return buffer[writePos >= delay ? writePos - delay : writePos + bufferLength - delay];
    }

    /// Appends one sample, overwriting the oldest.
    void write(float x) {
        buffer[writePos] = x;
        const uint64_t next = writePos + 1;
        writePos = next == bufferLength ? 0 : next;
    }

    /// Makes the mirror a copy of the first samples again, after writes that
    /// left it behind (read and write do).
    void refreshMirror() {
        std::copy(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(mirrorLength),
                  buffer.begin() + static_cast<std::ptrdiff_t>(bufferLength));
    }

    /// Silences the buffer and its mirror; size and write position stay.
    void clear() { std::fill(buffer.begin(), buffer.end(), 0.0f); }

    /// Buffer length in samples (0 before setMaxDelay).
    std::size_t size() const { return static_cast<std::size_t>(bufferLength); }
    /// Samples of room for the mirror after the buffer.
    std::size_t mirrorSize() const { return static_cast<std::size_t>(mirrorLength); }
    /// Index of the next write, below size().
    uint64_t writePosition() const { return writePos; }
    /// The raw buffer, for diagnostics.
    const float* data() const { return buffer.data(); }

    /// The raw buffer, for code that writes runs of samples itself: it stores
    /// them in order from writePosition() on (wrapping at size()) and then
    /// calls moveWritePosition with the index after the last one it stored,
    /// which leaves the line as that many write() calls would. Such code
    /// also keeps the mirror, if it relies on one.
    float* writableData() { return buffer.data(); }
    /// Sets the write position; `position` must be below size().
    void moveWritePosition(uint64_t position) { writePos = position; }

private:
    std::vector<float> buffer;  ///< the samples, then the mirror
    uint64_t bufferLength = 0;  ///< samples before the mirror
    uint64_t mirrorLength = 0;
    uint64_t writePos = 0;
};

}  // namespace solenne
}  // namespace quorelle
