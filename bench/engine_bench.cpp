// Cost of ReverbEngine::process per stereo frame: side by side with the
// per-frame reference path on noise at the parameter table's defaults, and on
// silence after a tail that has decayed far below audibility (where subnormal
// numbers in the network can slow it down).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "params/SolenneParams.h"
#include "reverb/ReverbEngine.h"

namespace {

using quorelle::solenne::ReverbEngine;

void setTableDefaults(ReverbEngine& engine) {
    const quorelle::ParamDescriptor* rows = quorelle::solenne::getParamDescriptors();
    for (int32_t i = 0; i < quorelle::solenne::kNumParams; ++i) {
        engine.setParameter(rows[i].id, rows[i].defaultValue);
    }
}

std::vector<float> noise(std::size_t frames, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    std::vector<float> x(frames);
    for (float& v : x) {
        v = dist(rng);
    }
    return x;
}

/// Reports frames per second and the nanoseconds one stereo frame costs. The
/// counter holds nanoseconds; the console prints an "s" after every inverted
/// rate, so "68.1s" there reads as 68.1 ns.
void reportPerFrame(benchmark::State& state, int32_t blockSize) {
    const auto frames = static_cast<int64_t>(state.iterations()) * blockSize;
    state.SetItemsProcessed(frames);
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(blockSize) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// The default path next to the per-frame reference on noise through the
/// table defaults, all three engines in the same run: the reference, the
/// renderer limited to SSE2, and the renderer for the widest instruction set
/// this processor has. Each iteration renders the same number of frames on
/// each, timed separately; the counters give nanoseconds per stereo frame and
/// the reference's time divided by each renderer's. Arguments: sample rate,
/// block size.
void BM_FastAgainstReference(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto rate = static_cast<double>(state.range(0));
    const auto blockSize = static_cast<int32_t>(state.range(1));
    // Small blocks are timed in batches, so reading the clock costs nothing.
    const int32_t blocksPerTiming = std::max(1, 4096 / blockSize);

    ReverbEngine engines[3];
    engines[1].setSimdLevel(quorelle::solenne::SimdLevel::kSse2);
    const std::vector<float> inL = noise(static_cast<std::size_t>(blockSize), 1);
    const std::vector<float> inR = noise(static_cast<std::size_t>(blockSize), 2);
    std::vector<float> outL(inL.size());
    std::vector<float> outR(inR.size());
    const auto render = [&](int path) {
        ReverbEngine& engine = engines[path];
        if (path == 0) {
            engine.processReference(inL.data(), inR.data(), outL.data(), outR.data(), blockSize);
        } else {
            engine.process(inL.data(), inR.data(), outL.data(), outR.data(), blockSize);
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
    };
    for (int path = 0; path < 3; ++path) {
        engines[path].prepare(rate, blockSize);
        setTableDefaults(engines[path]);
        // Fill the network so the figures are for a running reverb.
        for (int64_t done = 0; done < static_cast<int64_t>(rate); done += blockSize) {
            render(path);
        }
    }

    double nanoseconds[3] = {0.0, 0.0, 0.0};
    for (auto _ : state) {
        for (int path = 0; path < 3; ++path) {
            const Clock::time_point start = Clock::now();
            for (int32_t b = 0; b < blocksPerTiming; ++b) {
                render(path);
            }
            nanoseconds[path] += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        }
    }
    const double frames =
        static_cast<double>(state.iterations()) * blocksPerTiming * static_cast<double>(blockSize);
    if (frames > 0.0) {
        const double reference = nanoseconds[0] / frames;
        const double sse2 = nanoseconds[1] / frames;
        const double widest = nanoseconds[2] / frames;
        state.counters["ref_ns"] = reference;
        state.counters["sse2_ns"] = sse2;
        state.counters["fast_ns"] = widest;
        state.counters["sse2_x"] = reference / sse2;
        state.counters["fast_x"] = reference / widest;
    }
    state.SetLabel(ReverbEngine::widestSimdLevel() == quorelle::solenne::SimdLevel::kAvx2 ? "fast = AVX2"
                                                                                          : "fast = SSE2");
}

/// Silence, either after a short noisy passage whose 0.3 s tail has had
/// several seconds to decay (arg 1 = 1), or from a freshly reset engine
/// (arg 1 = 0) for comparison. Arguments: sample rate, tail.
void BM_ProcessSilence(benchmark::State& state) {
    const auto rate = static_cast<double>(state.range(0));
    const bool afterTail = state.range(1) != 0;
    const int32_t blockSize = 512;
    ReverbEngine engine;
    engine.prepare(rate, blockSize);
    setTableDefaults(engine);
    engine.setParameter(quorelle::solenne::kReverbTime, 0.3);

    const std::vector<float> inL = noise(static_cast<std::size_t>(blockSize), 3);
    const std::vector<float> inR = noise(static_cast<std::size_t>(blockSize), 4);
    const std::vector<float> silence(static_cast<std::size_t>(blockSize), 0.0f);
    std::vector<float> outL(inL.size());
    std::vector<float> outR(inR.size());
    const auto oneSecond = static_cast<int64_t>(rate);
    for (int64_t done = 0; done < oneSecond; done += blockSize) {
        engine.process(afterTail ? inL.data() : silence.data(), afterTail ? inR.data() : silence.data(),
                       outL.data(), outR.data(), blockSize);
    }
    // Five seconds of silence: more than 1000 dB of decay at 0.3 s.
    for (int64_t done = 0; done < 5 * oneSecond; done += blockSize) {
        engine.process(silence.data(), silence.data(), outL.data(), outR.data(), blockSize);
    }

    for (auto _ : state) {
        engine.process(silence.data(), silence.data(), outL.data(), outR.data(), blockSize);
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
    }
    reportPerFrame(state, blockSize);
}

BENCHMARK(BM_FastAgainstReference)
    ->ArgNames({"rate", "block"})
    ->ArgsProduct({{44100, 48000, 96000}, {32, 512, 4096}});

BENCHMARK(BM_ProcessSilence)->ArgNames({"rate", "tail"})->ArgsProduct({{48000}, {1, 0}});

}  // namespace
