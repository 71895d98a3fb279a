/*
 * Exercises a ring buffer of samples that is written one at a time and read by age, where delay 1
 * is the newest sample. setMaxDelay comes first: it fixes the length, optionally adds a mirror
 * area after the line, and starts again from silence at position 0. Each write then advances the
 * position and wraps at the length, while clear zeroes the samples but leaves the position alone.
 * The tests check these rules through sizes, positions and the raw sample memory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>

#include "reverb/DelayLine.h"

namespace quorelle {
namespace solenne {
namespace {

static_assert(!std::is_copy_constructible<DelayLine>::value, "copies would duplicate memory");
static_assert(!std::is_copy_assignable<DelayLine>::value, "copies would duplicate memory");

TEST(DelayLine, LengthIsDelayPlusTwoAndAtLeastEight) {
    struct Case {
        uint64_t maxDelay;
        std::size_t length;
    };
    // Delays 0 and 6 both give the minimum of 8, and 7 is the first to exceed it with 7 + 2 = 9.
    // The last two cases show that lengths are not rounded up to a power of two: 65535 gives
    // 65537.
    const Case cases[] = {{0, 8}, {6, 8}, {7, 9}, {14, 16}, {44102, 44104}, {65534, 65536}, {65535, 65537}};
    for (const Case& c : cases) {
        DelayLine line;
        line.setMaxDelay(c.maxDelay);
        EXPECT_EQ(line.size(), c.length) << "maxDelay " << c.maxDelay;
        EXPECT_EQ(line.writePosition(), 0u);
    }
}

TEST(DelayLine, TheMirrorIsNoLongerThanTheLineAndLeavesItsLengthAlone) {
    struct Case {
        uint64_t maxDelay;
        uint64_t mirror;
        std::size_t length;
        std::size_t mirrorSize;
    };
    // The mirror is the smaller of the requested size and the line's length. A request of 256
    // yields 102 for a line of 102 samples and 256 for one of 1002.
    const Case cases[] = {{0, 256, 8, 8}, {100, 256, 102, 102}, {1000, 256, 1002, 256}, {1000, 0, 1002, 0}};
    for (const Case& c : cases) {
        DelayLine line;
        line.setMaxDelay(c.maxDelay, c.mirror);
        EXPECT_EQ(line.size(), c.length) << "maxDelay " << c.maxDelay << " mirror " << c.mirror;
        EXPECT_EQ(line.mirrorSize(), c.mirrorSize) << "maxDelay " << c.maxDelay << " mirror " << c.mirror;
        // Writing wraps at the line's length, not at the end of the mirror.
        for (std::size_t i = 0; i < c.length; ++i) {
            line.write(1.0f);
        }
        // Exactly as many writes as the line is long must bring the position back to 0.
        EXPECT_EQ(line.writePosition(), 0u);
        // Clearing silences the mirror too.
        std::fill(line.writableData(), line.writableData() + c.length + c.mirrorSize, 2.0f);
        line.clear();
        for (std::size_t i = 0; i < c.length + c.mirrorSize; ++i) {
            ASSERT_EQ(line.data()[i], 0.0f) << "sample " << i;
        }
    }
}

TEST(DelayLine, ReadReturnsTheSampleWrittenThatManyWritesAgo) {
    DelayLine line;
    line.setMaxDelay(10);  // 12 samples
    for (int i = 1; i <= 40; ++i) {
        line.write(static_cast<float>(i));
        // Every delay the buffer holds, on both sides of the wrap.
        for (int d = 1; d <= 12 && d <= i; ++d) {
            // After i writes the newest sample is i, so delay d returns i + 1 - d. With i = 40 and
            // d = 12, the oldest sample held, that is 29.
            ASSERT_EQ(line.read(static_cast<uint64_t>(d)), static_cast<float>(i + 1 - d))
                << "delay " << d << " after " << i << " writes";
        }
    }
    EXPECT_EQ(line.writePosition(), 40u % 12u);
}

TEST(DelayLine, ClearSilencesButKeepsPositionAndResizeStartsOver) {
    DelayLine line;
    line.setMaxDelay(20);
    for (int i = 0; i < 5; ++i) {
        line.write(1.0f);
    }
    line.clear();
    EXPECT_EQ(line.writePosition(), 5u);
    for (std::size_t i = 0; i < line.size(); ++i) {
        ASSERT_EQ(line.data()[i], 0.0f);
    }

    line.write(3.0f);
    // 4 + 2 is below the minimum, so the line becomes 8 long. Reading all eight delays afterwards
    // shows that the 3.0 just written did not survive.
    line.setMaxDelay(4);
    EXPECT_EQ(line.size(), 8u);
    EXPECT_EQ(line.writePosition(), 0u);
    for (uint64_t d = 1; d <= 8; ++d) {
        EXPECT_EQ(line.read(d), 0.0f);
    }
}

}  // namespace
}  // namespace solenne
}  // namespace quorelle
