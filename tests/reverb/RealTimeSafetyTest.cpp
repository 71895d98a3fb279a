// The audio-thread operations never allocate (the shared allocation counter
// replaces this program's allocation functions).

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "support/AllocationCounter.h"

namespace quorelle {
namespace solenne {
namespace {

TEST(RealTimeSafety, ProcessResetAndSetParameterDoNotAllocate) {
    ReverbEngine engine;
    engine.prepare(48000.0, 512);
    const test::Stereo in = test::noise(4099, 12);
    test::Stereo out(4099);
    const test::Stereo silence(4099);

    {
        alloccount::Scope allocations;
        for (SimdLevel level : {SimdLevel::kSse2, ReverbEngine::widestSimdLevel()}) {
            engine.setSimdLevel(level);
            for (double room : {0.0, 9.0, 4.0}) {
                // The parameters beyond the ten in use too.
                test::applySettings(engine, {{kRoomSize, room},
                                             {kReverbTime, room + 1.0},
                                             {kLowCut, 150.0},
                                             {kHighCut, 6000.0},
                                             {kStereoWidth, 160.0},
                                             {kModulation, 70.0},
                                             {kFreeze, room == 4.0 ? 0.0 : 1.0},
                                             {kDucking, 12.0},
                                             {kPreDelaySync, 7.0}});
                engine.setTempo(97.0 + room);
                engine.setParameter(77, 1.0);
                // Larger than the block size announced to prepare.
                engine.process(in.left.data(), in.right.data(), out.left.data(), out.right.data(), 4099);
                engine.processReference(in.left.data(), in.right.data(), out.left.data(), out.right.data(),
                                        100);
                engine.process(nullptr, nullptr, nullptr, nullptr, 0);
                engine.reset();
            }
            // Falling asleep (the look at the memory), sleeping, and waking,
            // with Freeze off.
            engine.setParameter(kFreeze, 0.0);
            for (int b = 0; b < 3; ++b) {
                engine.process(silence.left.data(), silence.right.data(), out.left.data(), out.right.data(),
                               4099);
            }
            EXPECT_TRUE(engine.isAsleep());
            engine.process(in.left.data(), in.right.data(), out.left.data(), out.right.data(), 4099);
        }
        EXPECT_EQ(allocations.count(), 0u);
    }

    // The counter works: prepare is where the memory comes from.
    alloccount::Scope allocations;
    engine.prepare(96000.0, 512);
    EXPECT_GT(allocations.count(), 0u);
}

}  // namespace
}  // namespace solenne
}  // namespace quorelle
