// The processor as a host runs it (the built bundle, through the VST3
// interfaces) next to the bare engine, on noise, on the silence after a
// decayed tail, and on input the host marks silent. The engine flushes
// denormal numbers itself, so silence costs what noise costs. A paired run
// gives the plug-in's overhead over the bare engine on noise.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/Module.h"
#include "host/ParameterChanges.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"
#include "params/SolenneParams.h"
#include "reverb/ReverbEngine.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr int kBlock = 512;
constexpr double kRate = 48000.0;
constexpr float kShortReverb = 0.3f;

enum class Input { kNoise, kSilenceAfterTail, kMarkedSilent };

const vsthost::Module& bundle() {
    static std::unique_ptr<vsthost::Module> module = [] {
        std::string error;
        auto m = vsthost::Module::open(SOLENNE_BENCH_BUNDLE, error);
        if (!m) std::fprintf(stderr, "cannot load %s: %s\n", SOLENNE_BENCH_BUNDLE, error.c_str());
        return m;
    }();
    return *module;
}

void fillNoise(float* l, float* r, int n, std::mt19937& rng) {
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    for (int i = 0; i < n; ++i) {
        l[i] = dist(rng);
        r[i] = dist(rng);
    }
}

// Seconds of silence after a burst, so the tail of a 0.3 s reverb has sunk far
// below audibility (and, without a flush, into denormal numbers).
constexpr int kDecayBlocks = static_cast<int>(6 * kRate / kBlock);

// A stereo processor from the bundle, set up at kRate and active; null (and the
// benchmark marked as failed) when the bundle cannot make one.
std::unique_ptr<vsthost::ProcessorInstance> startProcessor(benchmark::State& state) {
    std::string error;
    auto p = vsthost::ProcessorInstance::create(bundle(), error);
    if (!p) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    p->setChannels(2);
    p->setup(kRate, kBlock);
    p->setActive(true);
    return p;
}

void BM_Processor(benchmark::State& state, Input input) {
    auto p = startProcessor(state);
    if (!p) return;
    vsthost::ProcessBuffers buffers(2, kBlock);
    std::mt19937 rng(1);
    if (input == Input::kSilenceAfterTail) {
        vsthost::ParameterChanges changes;
        changes.add(quorelle::solenne::kReverbTime, 0, std::log(kShortReverb / 0.1) / std::log(200.0));
        fillNoise(buffers.input32(0), buffers.input32(1), kBlock, rng);
        p->process(buffers.prepare(kBlock, &changes));
        buffers.clear();
        for (int i = 0; i < kDecayBlocks; ++i) p->process(buffers.prepare(kBlock));
    } else {
        fillNoise(buffers.input32(0), buffers.input32(1), kBlock, rng);
    }
    ProcessData& data = buffers.prepare(kBlock);
    // Input the host marks silent is read as zeros, whatever its buffers hold.
    if (input == Input::kMarkedSilent) data.inputs[0].silenceFlags = 3;
    for (auto _ : state) {
        p->process(data);
        benchmark::DoNotOptimize(buffers.output32(0)[0]);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(kBlock),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Engine(benchmark::State& state, Input input) {
    quorelle::solenne::ReverbEngine engine;
    engine.prepare(kRate, kBlock);
    const double defaults[10] = {25, 75, 10000, 9.7, 40, 60, 9, 1, 0, 0};
    for (uint32_t id = 0; id < 10; ++id) engine.setParameter(id, defaults[id]);
    std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
    std::mt19937 rng(1);
    fillNoise(inL.data(), inR.data(), kBlock, rng);
    if (input == Input::kSilenceAfterTail) {
        engine.setParameter(quorelle::solenne::kReverbTime, kShortReverb);
        engine.process(inL.data(), inR.data(), outL.data(), outR.data(), kBlock);
        std::fill(inL.begin(), inL.end(), 0.0f);
        std::fill(inR.begin(), inR.end(), 0.0f);
        for (int i = 0; i < kDecayBlocks; ++i)
            engine.process(inL.data(), inR.data(), outL.data(), outR.data(), kBlock);
    }
    for (auto _ : state) {
        engine.process(inL.data(), inR.data(), outL.data(), outR.data(), kBlock);
        benchmark::DoNotOptimize(outL[0]);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(kBlock),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// The processor through the VST3 interface next to the bare engine (the same
/// default path, the same table defaults) on the same noise at 48 kHz, timed
/// in alternating batches within one run. overhead_pct is what the plug-in
/// adds: parameter hand-over, the floating-point mode switch and the calls.
/// Argument: frames per block (at most 512).
void BM_PluginOverhead(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto frames = static_cast<int>(state.range(0));
    const int blocksPerTiming = 8 * kBlock / frames;
    auto p = startProcessor(state);
    if (!p) return;
    vsthost::ProcessBuffers buffers(2, kBlock);
    std::mt19937 rng(1);
    fillNoise(buffers.input32(0), buffers.input32(1), kBlock, rng);
    ProcessData& data = buffers.prepare(frames);

    quorelle::solenne::ReverbEngine engine;
    engine.prepare(kRate, kBlock);
    const quorelle::ParamDescriptor* rows = quorelle::solenne::getParamDescriptors();
    for (int32_t i = 0; i < quorelle::solenne::kNumParams; ++i) {
        engine.setParameter(rows[i].id, rows[i].defaultValue);
    }
    std::vector<float> inL(buffers.input32(0), buffers.input32(0) + kBlock);
    std::vector<float> inR(buffers.input32(1), buffers.input32(1) + kBlock);
    std::vector<float> outL(kBlock), outR(kBlock);

    // Fill both reverbs first.
    for (int i = 0; i < static_cast<int>(kRate) / frames; ++i) {
        p->process(data);
        engine.process(inL.data(), inR.data(), outL.data(), outR.data(), frames);
    }

    double pluginNs = 0.0;
    double engineNs = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        for (int b = 0; b < blocksPerTiming; ++b) {
            // The engine alone, as the plug-in drives it: all values, one call.
            for (int32_t i = 0; i < quorelle::solenne::kNumParams; ++i) {
                engine.setParameter(rows[i].id, rows[i].defaultValue);
            }
            engine.process(inL.data(), inR.data(), outL.data(), outR.data(), frames);
            benchmark::DoNotOptimize(outL[0]);
        }
        engineNs += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        start = Clock::now();
        for (int b = 0; b < blocksPerTiming; ++b) {
            p->process(data);
            benchmark::DoNotOptimize(buffers.output32(0)[0]);
        }
        pluginNs += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    }
    const double total = static_cast<double>(state.iterations()) * blocksPerTiming * frames;
    if (total > 0.0) {
        state.counters["plugin_ns"] = pluginNs / total;
        state.counters["engine_ns"] = engineNs / total;
        state.counters["overhead_pct"] = (pluginNs / engineNs - 1.0) * 100.0;
    }
}

}  // namespace

BENCHMARK(BM_PluginOverhead)->Name("BM_PluginOverhead/noise_48k")->ArgName("block")->Arg(512)->Arg(32);
BENCHMARK_CAPTURE(BM_Processor, noise_48k_512, Input::kNoise);
BENCHMARK_CAPTURE(BM_Processor, silence_after_tail_48k_512, Input::kSilenceAfterTail);
BENCHMARK_CAPTURE(BM_Processor, marked_silent_input_48k_512, Input::kMarkedSilent);
BENCHMARK_CAPTURE(BM_Engine, noise_48k_512, Input::kNoise);
BENCHMARK_CAPTURE(BM_Engine, silence_after_tail_48k_512, Input::kSilenceAfterTail);
