// The audio-thread operations never allocate. The global allocation
// functions of this test program are replaced to count calls.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "EngineTestSupport.h"

namespace {
long allocationCount = 0;
}  // namespace

void* operator new(std::size_t size) {
    ++allocationCount;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace quorelle {
namespace solenne {
namespace {

TEST(RealTimeSafety, ProcessResetAndSetParameterDoNotAllocate) {
    ReverbEngine engine;
    engine.prepare(48000.0, 512);
    const test::Stereo in = test::noise(4099, 12);
    test::Stereo out(4099);

    const long before = allocationCount;
    for (SimdLevel level : {SimdLevel::kSse2, ReverbEngine::widestSimdLevel()}) {
        engine.setSimdLevel(level);
        for (double room : {0.0, 9.0, 4.0}) {
            test::applySettings(engine, {{kRoomSize, room}, {kReverbTime, room + 1.0}});
            engine.setParameter(77, 1.0);
            // Larger than the block size announced to prepare.
            engine.process(in.left.data(), in.right.data(), out.left.data(), out.right.data(),
                           4099);
            engine.processReference(in.left.data(), in.right.data(), out.left.data(),
                                    out.right.data(), 100);
            engine.process(nullptr, nullptr, nullptr, nullptr, 0);
            engine.reset();
        }
    }
    EXPECT_EQ(allocationCount, before);

    // The counter works: prepare is where the memory comes from.
    engine.prepare(96000.0, 512);
    EXPECT_GT(allocationCount, before);
}

}  // namespace
}  // namespace solenne
}  // namespace quorelle
