#include <gtest/gtest.h>

#include <type_traits>

#include "reverb/DelayLine.h"

namespace quorelle {
namespace solenne {
namespace {

static_assert(!std::is_copy_constructible<DelayLine>::value, "copies would duplicate memory");
static_assert(!std::is_copy_assignable<DelayLine>::value, "copies would duplicate memory");

TEST(DelayLine, LengthIsSmallestPowerOfTwoHoldingDelayPlusTwoAndAtLeastEight) {
    struct Case {
        uint64_t maxDelay;
        std::size_t length;
    };
    const Case cases[] = {{0, 8},   {6, 8},         {7, 16},        {14, 16},
                          {15, 32}, {44102, 65536}, {65534, 65536}, {65535, 131072}};
    for (const Case& c : cases) {
        DelayLine line;
        line.setMaxDelay(c.maxDelay);
        EXPECT_EQ(line.size(), c.length) << "maxDelay " << c.maxDelay;
        EXPECT_EQ(line.writePosition(), 0u);
    }
}

TEST(DelayLine, ReadReturnsTheSampleWrittenThatManyWritesAgo) {
    DelayLine line;
    line.setMaxDelay(10);  // 16 samples
    for (int i = 1; i <= 40; ++i) {
        line.write(static_cast<float>(i));
    }
    EXPECT_EQ(line.read(1), 40.0f);
    EXPECT_EQ(line.read(12), 29.0f);
    EXPECT_EQ(line.read(16), 25.0f);
    // Delays wrap around the buffer: 17 is 1 again, 0 is 16.
    EXPECT_EQ(line.read(17), 40.0f);
    EXPECT_EQ(line.read(0), 25.0f);
    EXPECT_EQ(line.writePosition(), 40u % 16u);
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
