// What ReverbEngine costs per stereo frame, on noise through the parameter
// table's defaults:
//   - the per-frame reference path and the block renderer for each
//     instruction set the processor has, side by side in one run, across
//     block sizes;
//   - where the renderer's time goes, stage by stage;
//   - silence after a tail decayed far below audibility (where subnormal
//     numbers can slow a network down) against silence from the start, a
//     sleeping engine, and what falling asleep and waking cost.
// Options: --csv FILE writes the figures as rows of comma-separated values;
// --quick measures fewer rounds.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "params/SolenneParams.h"
#include "reverb/ReverbEngine.h"

namespace {

using quorelle::solenne::ReverbEngine;
using quorelle::solenne::SimdLevel;
using quorelle::solenne::simdLevelName;
using solenne_bench::Clock;
using solenne_bench::number;

constexpr double kRate = 48000.0;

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

/// An engine with its own audio, prepared and filled with a second of noise
/// so that the figures are for a running reverb.
struct Contender {
    ReverbEngine engine;
    bool reference = false;
    int32_t blockSize = 0;
    std::vector<float> inL;
    std::vector<float> inR;
    std::vector<float> outL;
    std::vector<float> outR;

    void start(double rate, int32_t frames, uint32_t seed) {
        blockSize = frames;
        inL = noise(static_cast<std::size_t>(frames), seed);
        inR = noise(static_cast<std::size_t>(frames), seed + 1);
        outL.assign(inL.size(), 0.0f);
        outR.assign(inR.size(), 0.0f);
        engine.prepare(rate, frames);
        setTableDefaults(engine);
        for (int64_t done = 0; done < static_cast<int64_t>(rate); done += frames) {
            render();
        }
    }

    void render() {
        if (reference) {
            engine.processReference(inL.data(), inR.data(), outL.data(), outR.data(), blockSize);
        } else {
            engine.process(inL.data(), inR.data(), outL.data(), outR.data(), blockSize);
        }
        solenne_bench::keep(outL.data());
        solenne_bench::keep(outR.data());
    }
};

struct Settings {
    int rounds = 25;
    /// Frames each timed batch renders, whatever the block size.
    int32_t framesPerBatch = 16384;
};

/// The reference path and every renderer this processor has at each block
/// size, timed in turns. The CSV row has a column for each of SSE2, AVX2 and
/// AVX-512, 0 where the processor lacks it.
void comparePaths(const Settings& settings, solenne_bench::CsvOut& csv) {
    const std::vector<SimdLevel> levels = ReverbEngine::simdLevelsHere();
    const int32_t blockSizes[] = {32, 64, 128, 256, 512, 1024, 4096};
    std::printf("Cost per stereo frame at %.0f Hz, ns (x = reference / renderer)\n", kRate);
    std::printf("%8s %10s", "block", "reference");
    for (const SimdLevel level : levels) {
        std::printf(" %9s %6s", simdLevelName(level), "x");
    }
    std::printf("\n");
    // Every path at every block size exists at once and all of them take
    // turns, so that a slower or faster spell of the machine falls on every
    // figure of the table alike. A turn renders enough frames that bringing
    // an engine back into the caches at its start costs little of it.
    constexpr std::size_t kBlockSizes = sizeof blockSizes / sizeof blockSizes[0];
    const int32_t framesPerTurn = 8 * settings.framesPerBatch;
    const std::size_t paths = 1 + levels.size();
    std::vector<Contender> contenders(kBlockSizes * paths);
    for (std::size_t b = 0; b < kBlockSizes; ++b) {
        for (std::size_t p = 0; p < paths; ++p) {
            Contender& path = contenders[b * paths + p];
            path.reference = p == 0;
            if (p > 0) {
                path.engine.setSimdLevel(levels[p - 1]);
            }
            path.start(kRate, blockSizes[b], 1);
        }
    }
    const std::vector<double> ns =
        solenne_bench::timeInTurns(static_cast<int>(contenders.size()), settings.rounds, 1, [&](int c) {
            Contender& path = contenders[static_cast<std::size_t>(c)];
            for (int32_t done = 0; done < framesPerTurn; done += path.blockSize) {
                path.render();
            }
        });
    std::vector<double> at512(levels.size());
    double referenceAt512 = 0.0;
    for (std::size_t b = 0; b < kBlockSizes; ++b) {
        const int32_t block = blockSizes[b];
        const auto perFrame = [&](std::size_t p) {
            const int32_t frames = (framesPerTurn + block - 1) / block * block;
            return ns[b * paths + p] / frames;
        };
        const double reference = perFrame(0);
        std::printf("%8d %10.2f", block, reference);
        std::vector<std::string> cells = {std::to_string(block), number(reference), "0", "0", "0"};
        for (std::size_t l = 0; l < levels.size(); ++l) {
            const double renderer = perFrame(l + 1);
            std::printf(" %9.2f %6.2f", renderer, reference / renderer);
            cells[2 + static_cast<std::size_t>(levels[l])] = number(renderer);
            if (block == 512) {
                at512[l] = renderer;
            }
        }
        if (block == 512) {
            referenceAt512 = reference;
        }
        std::printf("\n");
        csv.row("paths", cells);
    }
    std::printf("Reference / renderer at 512-frame blocks:");
    for (std::size_t l = 0; l < levels.size(); ++l) {
        std::printf(" %s %.2f%s", simdLevelName(levels[l]), referenceAt512 / at512[l],
                    l + 1 < levels.size() ? "," : "\n\n");
        csv.row("speedup_512", {simdLevelName(levels[l]), number(referenceAt512 / at512[l])});
    }
}

/// Each renderer at 32-frame and at 512-frame blocks, timed in turns: what
/// the fixed cost of a call adds per frame when a host asks for small blocks.
void compareBlockSizes(const Settings& settings, solenne_bench::CsvOut& csv) {
    std::printf("Cost per frame at 32-frame blocks / at 512, timed in turns:");
    const std::vector<SimdLevel> levels = ReverbEngine::simdLevelsHere();
    for (std::size_t l = 0; l < levels.size(); ++l) {
        Contender paths[2];
        const int32_t blocks[2] = {32, 512};
        for (int c = 0; c < 2; ++c) {
            paths[c].engine.setSimdLevel(levels[l]);
            paths[c].start(kRate, blocks[c], 1);
        }
        // Both batches render the same number of frames.
        const std::vector<double> ns = solenne_bench::timeInTurns(2, settings.rounds, 1, [&](int c) {
            for (int32_t done = 0; done < settings.framesPerBatch; done += blocks[c]) {
                paths[c].render();
            }
        });
        const double ratio = ns[0] / ns[1];
        std::printf(" %s %.2f%s", simdLevelName(levels[l]), ratio, l + 1 < levels.size() ? "," : "\n\n");
        csv.row("small_block_ratio", {simdLevelName(levels[l]), number(ratio)});
    }
}

/// Renders for a while before anything is timed, so that the processor's
/// clock has settled.
void warmUp() {
    Contender path;
    path.start(kRate, 512, 9);
    const Clock::time_point start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(500)) {
        path.render();
    }
}

/// The renderer's time split by stage at 512-frame blocks: the shares of the
/// time-stamp ticks applied to the time per frame of the same run.
void splitStages(const Settings& settings, solenne_bench::CsvOut& csv) {
    const int32_t block = 512;
    const char* names[] = {"histories and pre-delay", "diffuser", "network, early taps and mixing"};
    const char* keys[] = {"input", "diffuser", "network"};
    std::printf("Where the block renderer's time goes at %.0f Hz, %d frames, ns per frame\n", kRate, block);
    for (const SimdLevel level : ReverbEngine::simdLevelsHere()) {
        Contender path;
        path.engine.setSimdLevel(level);
        path.start(kRate, block, 1);
        uint64_t ticks[3] = {0, 0, 0};
        path.engine.setStageTicks(ticks);
        const int batch = settings.framesPerBatch / block;
        const double perBlock =
            solenne_bench::timeInTurns(1, settings.rounds, batch, [&](int) { path.render(); })[0];
        path.engine.setStageTicks(nullptr);
        double total = 0.0;
        for (const uint64_t t : ticks) {
            total += static_cast<double>(t);
        }
        const double perFrame = perBlock / block;
        std::printf("  %s: %.2f in all;", simdLevelName(level), perFrame);
        std::vector<std::string> cells = {simdLevelName(level), number(perFrame)};
        for (int s = 0; s < 3; ++s) {
            const double share = total > 0.0 ? static_cast<double>(ticks[s]) / total : 0.0;
            std::printf(" %s %.2f%s", names[s], share * perFrame, s < 2 ? "," : "\n");
            cells.push_back(keys[s]);
            cells.push_back(number(share * perFrame));
        }
        csv.row("stages", cells);
    }
    std::printf("\n");
}

/// The renderer engines take by themselves, and why.
void printRendererChoice() {
    const quorelle::solenne::RendererChoice& choice = ReverbEngine::fastestRenderer();
    std::printf(
        "Renderer the engines take: %s, the fastest in a brief timing at the first preparation "
        "(ns per frame at 48 kHz, 512 frames:",
        simdLevelName(choice.level));
    for (const auto& timing : choice.timings)
        std::printf(" %s %.2f", simdLevelName(timing.level), timing.nsPerFrame);
    std::printf(")\n\n");
}

/// Silence against noise at 512-frame blocks, all timed in turns in one run:
///   - awake on silence (sleeping turned off), after a short reverb's tail
///     has had five seconds to decay and from a freshly prepared engine: the
///     engine flushes denormal numbers itself, so silence costs no more than
///     noise;
///   - asleep (the default), after the same tail;
/// then what falling asleep and waking cost: one look at the memory, and the
/// block that brings input to a sleeping engine.
void timeSilence(const Settings& settings, solenne_bench::CsvOut& csv) {
    const int32_t block = 512;
    enum { kFromStart, kAfterTail, kNoise, kAsleep, kCount };
    Contender paths[kCount];
    for (int c = 0; c < kCount; ++c) {
        Contender& path = paths[c];
        path.engine.setSleepEnabled(c == kAsleep);
        path.start(kRate, block, c == kNoise ? 5 : 3);
        path.engine.setParameter(quorelle::solenne::kReverbTime, 0.3);
        if (c == kNoise) {
            continue;
        }
        if (c == kFromStart) {
            path.inL.assign(path.inL.size(), 0.0f);
            path.inR.assign(path.inR.size(), 0.0f);
        }
        for (int64_t done = 0; done < static_cast<int64_t>(kRate); done += block) {
            path.render();
        }
        path.inL.assign(path.inL.size(), 0.0f);
        path.inR.assign(path.inR.size(), 0.0f);
        for (int64_t done = 0; done < 5 * static_cast<int64_t>(kRate); done += block) {
            path.render();
        }
    }
    const bool asleep = paths[kAsleep].engine.isAsleep();
    const int batch = settings.framesPerBatch / block;
    std::vector<double> ns =
        solenne_bench::timeInTurns(kCount, settings.rounds, batch, [&](int c) { paths[c].render(); });
    for (double& v : ns) {
        v /= block;
    }
    std::printf(
        "Silence at %.0f Hz, %d frames, %s, ns per frame (x = / noise):\n"
        "  awake, after a decayed tail %.2f (%.2fx), from the start %.2f (%.2fx); noise %.2f\n"
        "  asleep after the tail %.3f (%.4fx)%s\n",
        kRate, block, simdLevelName(paths[kNoise].engine.getSimdLevel()), ns[kAfterTail],
        ns[kAfterTail] / ns[kNoise], ns[kFromStart], ns[kFromStart] / ns[kNoise], ns[kNoise], ns[kAsleep],
        ns[kAsleep] / ns[kNoise], asleep ? "" : " (NOT ASLEEP)");
    csv.row("silence", {number(ns[kAfterTail]), number(ns[kFromStart]), number(ns[kNoise])});
    csv.row("asleep", {number(ns[kAsleep]), number(ns[kAsleep] / ns[kNoise], 4)});

    // Falling asleep: the look at the memory that decides it, on an engine
    // whose histories are clear (a reset one).
    Contender& sleeper = paths[kAsleep];
    sleeper.engine.reset();
    const int looks = 200;
    volatile double sink = 0.0;
    const std::vector<double> lookNs = solenne_bench::timeInTurns(
        1, settings.rounds, looks, [&](int) { sink = sink + sleeper.engine.memoryOutputBound(); });
    // Waking: a block of noise to a sleeping engine, which then falls asleep
    // again on a silent block (the reset in between makes that immediate).
    std::vector<float> quietL(static_cast<std::size_t>(block), 0.0f), quietR = quietL;
    const std::vector<float> noiseL = noise(static_cast<std::size_t>(block), 11);
    const std::vector<float> noiseR = noise(static_cast<std::size_t>(block), 12);
    double wakeNs = 1e300;
    for (int round = 0; round < settings.rounds * 8; ++round) {
        sleeper.engine.reset();
        sleeper.engine.process(quietL.data(), quietR.data(), sleeper.outL.data(), sleeper.outR.data(), block);
        const Clock::time_point start = Clock::now();
        sleeper.engine.process(noiseL.data(), noiseR.data(), sleeper.outL.data(), sleeper.outR.data(), block);
        const double took = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        wakeNs = took < wakeNs ? took : wakeNs;
        solenne_bench::keep(sleeper.outL.data());
    }
    std::printf(
        "  one look at the memory to decide on sleeping %.1f us (%.0f frames of noise); the block that "
        "wakes a sleeping engine %.2f ns per frame (%.2fx)\n\n",
        lookNs[0] / 1000.0, lookNs[0] / ns[kNoise], wakeNs / block, wakeNs / block / ns[kNoise]);
    csv.row("waking", {number(lookNs[0] / 1000.0), number(wakeNs / block)});
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (solenne_bench::hasFlag(argc, argv, "--quick")) {
        settings.rounds = 7;
    }
    solenne_bench::CsvOut csv(solenne_bench::csvPath(argc, argv));
    std::printf("engine_bench on %s, widest instruction set %s\n", solenne_bench::platformName(),
                simdLevelName(ReverbEngine::widestSimdLevel()));
    printRendererChoice();
    warmUp();
    comparePaths(settings, csv);
    compareBlockSizes(settings, csv);
    splitStages(settings, csv);
    timeSilence(settings, csv);
    return 0;
}
