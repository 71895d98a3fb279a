#pragma once
// A circular buffer of float samples whose length is a power of two, so every
// position wraps with one AND.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorelle {
namespace solenne {

/// Delay memory for one signal. Empty until setMaxDelay; afterwards holds a
/// power-of-two number of samples (at least 8). Only setMaxDelay allocates.
/// Not copyable: an accidental copy would duplicate (and allocate) the memory.
class DelayLine {
public:
    DelayLine() = default;
    DelayLine(const DelayLine&) = delete;
    DelayLine& operator=(const DelayLine&) = delete;
    DelayLine(DelayLine&&) noexcept = default;
    DelayLine& operator=(DelayLine&&) noexcept = default;
    ~DelayLine() = default;

    /// Sizes the buffer to the smallest power of two not below
    /// max(8, maxDelay + 2), discarding (and releasing) the previous contents;
    /// the new buffer is silent and the write position is 0. Allocates.
    void setMaxDelay(uint64_t maxDelay) {
        const uint64_t needed = std::max<uint64_t>(8, maxDelay + 2);
        uint64_t length = 1;
        while (length < needed) {
            length *= 2;
        }
        std::vector<float>(static_cast<std::size_t>(length), 0.0f).swap(buffer);
        mask = length - 1;
        writePos = 0;
    }

    /// The sample written `delay` writes ago: read(1) is the most recent one.
    /// Unsigned wrap-around folds any delay into the buffer.
    float read(uint64_t delay) const { return buffer[(writePos - delay) & mask]; }

    /// Appends one sample, overwriting the oldest.
    void write(float x) {
        buffer[writePos] = x;
        writePos = (writePos + 1) & mask;
    }

    /// Silences the buffer; size and write position stay.
    void clear() { std::fill(buffer.begin(), buffer.end(), 0.0f); }

    /// Buffer length in samples (0 before setMaxDelay).
    std::size_t size() const { return buffer.size(); }
    /// Index of the next write, below size().
    uint64_t writePosition() const { return writePos; }
    /// The raw buffer, for diagnostics.
    const float* data() const { return buffer.data(); }

    /// The raw buffer, for code that writes runs of samples itself: it stores
    /// them in order from writePosition() on (wrapping at size()) and then
    /// calls advanceWritePosition, which leaves the line as that many write()
    /// calls would.
    float* writableData() { return buffer.data(); }
    void advanceWritePosition(uint64_t count) { writePos = (writePos + count) & mask; }

private:
    std::vector<float> buffer;
    uint64_t writePos = 0;
    uint64_t mask = 0;
};

}  // namespace solenne
}  // namespace quorelle
