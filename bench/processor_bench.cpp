// The processor as a host runs it (the built bundle, through the VST3
// interfaces) next to the bare engine, on noise, on the silence after a
// decayed tail, and on input the host marks silent. The engine flushes
// denormal numbers itself, and sleeps once the tail can no longer be heard.
// Paired runs give the plug-in's overhead over the bare engine on noise and
// the cost of sleeping instances against awake ones.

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
            // The engine alone: its values set once, one call a block.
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

/// One plug-in instance with audio of its own, for the sleeping figures.
struct Voice {
    std::unique_ptr<vsthost::ProcessorInstance> processor;
    vsthost::ProcessBuffers buffers{2, kBlock};

    void run() {
        processor->process(buffers.data());
        benchmark::DoNotOptimize(buffers.output32(0)[0]);
    }
    bool outputMarkedSilent() const {
        return const_cast<vsthost::ProcessBuffers&>(buffers).data().outputs[0].silenceFlags == 3;
    }
};

/// Sleeping through the plug-in, timed in turns within one run at the table
/// defaults (ReverbTime 9.7 s, the largest room), each figure per stereo
/// frame and as a ratio to the noise cost of the same run:
///   - one instance on noise; one asleep after a second of noise and the
///     silence that let its tail die away; the same with the host marking
///     its input silent;
///   - sessions of 64 instances: all on noise, and 60 asleep with 4 on noise.
void BM_Sleeping(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    std::mt19937 rng(7);
    const auto makeVoice = [&](bool sleeping, bool markSilent) -> std::unique_ptr<Voice> {
        auto v = std::make_unique<Voice>();
        v->processor = startProcessor(state);
        if (!v->processor) return nullptr;
        fillNoise(v->buffers.input32(0), v->buffers.input32(1), kBlock, rng);
        v->buffers.prepare(kBlock);
        for (int i = 0; i < static_cast<int>(kRate) / kBlock; ++i) v->run();
        if (sleeping) {
            v->buffers.clear();
            v->buffers.prepare(kBlock);
            // Until the output has been marked silent for a second.
            int quietBlocks = 0;
            for (int i = 0; i < 200 * static_cast<int>(kRate) / kBlock && quietBlocks < kRate / kBlock; ++i) {
                v->run();
                quietBlocks = v->outputMarkedSilent() ? quietBlocks + 1 : 0;
            }
            if (markSilent) {
                // What the host marks silent is not read: noise left in the buffers changes nothing.
                fillNoise(v->buffers.input32(0), v->buffers.input32(1), kBlock, rng);
                v->buffers.data().inputs[0].silenceFlags = 3;
            }
        }
        return v;
    };
    auto noisy = makeVoice(false, false);
    auto asleep = makeVoice(true, false);
    auto marked = makeVoice(true, true);
    if (!noisy || !asleep || !marked) return;
    std::vector<std::unique_ptr<Voice>> awake64, mixed64;
    for (int i = 0; i < 64; ++i) {
        awake64.push_back(makeVoice(false, false));
        mixed64.push_back(makeVoice(i >= 4, false));
        if (!awake64.back() || !mixed64.back()) return;
    }
    if (!asleep->outputMarkedSilent() || !mixed64.back()->outputMarkedSilent()) {
        state.SkipWithError("the silent instances did not fall asleep");
        return;
    }

    // The single instances take turns among themselves, and the sessions
    // among themselves, each turn long enough for its working set to settle.
    const int batch = 32;
    double ns[5] = {0, 0, 0, 0, 0};
    const auto timed = [&](int which, int blocks, auto&& body) {
        const Clock::time_point start = Clock::now();
        for (int b = 0; b < blocks; ++b) body();
        ns[which] += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        for (int turn = 0; turn < 8; ++turn) {
            timed(0, batch, [&] { noisy->run(); });
            timed(1, batch, [&] { asleep->run(); });
            timed(2, batch, [&] { marked->run(); });
        }
        timed(3, batch, [&] {
            for (auto& v : awake64) v->run();
        });
        timed(4, batch, [&] {
            for (auto& v : mixed64) v->run();
        });
    }
    const double frames = static_cast<double>(state.iterations()) * batch * kBlock;
    if (frames <= 0.0) return;
    for (int c = 0; c < 3; ++c) ns[c] /= 8.0;
    for (double& v : ns) v /= frames;
    state.counters["noise_ns"] = ns[0];
    state.counters["asleep_ns"] = ns[1];
    state.counters["asleep_x"] = ns[1] / ns[0];
    state.counters["marked_ns"] = ns[2];
    state.counters["marked_x"] = ns[2] / ns[0];
    state.counters["s64_awake_ns"] = ns[3];
    state.counters["s64_60asleep_ns"] = ns[4];
    state.counters["s64_60asleep_x"] = ns[4] / ns[3];
}

}  // namespace

BENCHMARK(BM_PluginOverhead)->Name("BM_PluginOverhead/noise_48k")->ArgName("block")->Arg(512)->Arg(32);
BENCHMARK_CAPTURE(BM_Processor, noise_48k_512, Input::kNoise);
BENCHMARK_CAPTURE(BM_Processor, silence_after_tail_48k_512, Input::kSilenceAfterTail);
BENCHMARK_CAPTURE(BM_Processor, marked_silent_input_48k_512, Input::kMarkedSilent);
BENCHMARK_CAPTURE(BM_Engine, noise_48k_512, Input::kNoise);
BENCHMARK_CAPTURE(BM_Engine, silence_after_tail_48k_512, Input::kSilenceAfterTail);
BENCHMARK(BM_Sleeping)->Name("BM_Sleeping/defaults_48k_512")->Unit(benchmark::kMillisecond)->MinTime(2.0);
