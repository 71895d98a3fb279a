// What the audio thread may rely on: no allocation in process, the caller's
// floating-point mode untouched, and state loads racing with processing.

#include <xmmintrin.h>

#include <atomic>
#include <thread>

#include "PluginFixture.h"
#include "params/SolenneParams.h"
#include "support/AllocationCounter.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace plugintest;

namespace {

TEST(ProcessorRealtime, ProcessDoesNotAllocate) {
    for (auto size : {kSample32, kSample64}) {
        for (int channels : {1, 2}) {
            SCOPED_TRACE(testing::Message()
                         << (size == kSample32 ? "32" : "64") << "-bit, " << channels << " ch");
            auto p = makeProcessor(48000, 512, channels, size);
            vsthost::ProcessBuffers buffers(channels, 512, size);
            vsthost::ParameterChanges changes;
            for (ParamID id = 0; id < static_cast<ParamID>(quorelle::solenne::kNumParams); ++id)
                changes.add(id, 0, 0.3);
            buffers.prepare(512, &changes);  // any host-side allocation happens before counting
            std::size_t allocations = 0;
            {
                alloccount::Scope scope;
                for (int block : {512, 1, 200, 0, 512}) p->process(buffers.prepare(block, &changes));
                allocations = scope.count();
            }
            EXPECT_EQ(allocations, 0u);
        }
    }
}

TEST(ProcessorRealtime, CallersFloatingPointModeIsRestored) {
    auto p = makeProcessor();
    vsthost::ProcessBuffers buffers(2, 256);
    const unsigned original = _mm_getcsr();
    for (unsigned mode : {original & ~0x8040u, original | 0x8040u, (original & ~0x6000u) | 0x2000u}) {
        _mm_setcsr(mode);
        p->process(buffers.prepare(256));
        const unsigned after = _mm_getcsr();
        _mm_setcsr(original);
        EXPECT_EQ(after & ~0x3Fu, mode & ~0x3Fu) << std::hex << mode;  // ignore sticky exception flags
    }
}

// Loads on the control thread while the audio thread processes: the values are
// atomics and nothing locks; ThreadSanitizer builds check this for races.
TEST(ProcessorRealtime, StateLoadsConcurrentWithProcessingAreSafe) {
    auto p = makeProcessor(48000, 256);
    const auto a = makeState(2, 10, {10, 20, 500, 0.5, 20, 80, 1, 2, -3, 3});
    const auto b = makeState(2, 10, {900, 90, 15000, 12, 80, 20, 8, 9, 3, -3});
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        vsthost::ProcessBuffers buffers(2, 256);
        for (int i = 0; i < 256; ++i) buffers.input32(0)[i] = buffers.input32(1)[i] = (i % 7) * 0.1f;
        while (!stop.load()) {
            p->process(buffers.prepare(256));
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i) ASSERT_TRUE(std::isfinite(buffers.output32(c)[i]));
        }
    });
    for (int i = 0; i < 300; ++i) EXPECT_EQ(p->loadState(i % 2 ? a : b), kResultOk);
    stop.store(true);
    audio.join();
    EXPECT_EQ(stateValues(p->saveState()), joined(stateValues(a), laterDefaults()));
}

}  // namespace
