// What ReverbEngine costs per stereo frame, on noise through the parameter
// table's defaults:
//   - the per-frame reference path, the block renderer limited to SSE2 and
//     the widest renderer, side by side in one run, across block sizes;
//   - where the renderer's time goes, stage by stage;
//   - silence after a tail decayed far below audibility (where subnormal
//     numbers can slow a network down) against silence from the start.
// Options: --csv FILE writes the figures as rows of comma-separated values;
// --quick measures fewer rounds.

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

const char* levelName(SimdLevel level) { return level == SimdLevel::kAvx2 ? "AVX2" : "SSE2"; }

/// The reference, SSE2 and (where the processor has it) AVX2 paths at each
/// block size, timed in turns.
void comparePaths(const Settings& settings, solenne_bench::CsvOut& csv) {
    const bool haveAvx2 = ReverbEngine::widestSimdLevel() == SimdLevel::kAvx2;
    const int32_t blockSizes[] = {32, 64, 128, 256, 512, 1024, 4096};
    std::printf("Cost per stereo frame at %.0f Hz, ns (ratio = reference / path)\n", kRate);
    std::printf("%8s %11s %10s %10s %8s %8s\n", "block", "reference", "SSE2", "AVX2", "SSE2 x", "AVX2 x");
    double fastAt32 = 0.0;
    double fastAt512 = 0.0;
    double sse2At32 = 0.0;
    double sse2At512 = 0.0;
    double ratioAt512 = 0.0;
    for (const int32_t block : blockSizes) {
        const int contenders = haveAvx2 ? 3 : 2;
        std::vector<Contender> paths(static_cast<std::size_t>(contenders));
        paths[0].reference = true;
        paths[1].engine.setSimdLevel(SimdLevel::kSse2);
        if (haveAvx2) {
            paths[2].engine.setSimdLevel(SimdLevel::kAvx2);
        }
        for (Contender& path : paths) {
            path.start(kRate, block, 1);
        }
        const int batch = settings.framesPerBatch / block > 0 ? settings.framesPerBatch / block : 1;
        const std::vector<double> ns = solenne_bench::timeInTurns(
            contenders, settings.rounds, batch, [&](int c) { paths[static_cast<std::size_t>(c)].render(); });
        const double reference = ns[0] / block;
        const double sse2 = ns[1] / block;
        const double avx2 = haveAvx2 ? ns[2] / block : 0.0;
        std::printf("%8d %11.2f %10.2f %10s %8.2f %8s\n", block, reference, sse2,
                    haveAvx2 ? number(avx2, 2).c_str() : "-", reference / sse2,
                    haveAvx2 ? number(reference / avx2, 2).c_str() : "-");
        csv.row("paths", {std::to_string(block), number(reference), number(sse2), number(avx2)});
        const double fast = haveAvx2 ? avx2 : sse2;
        if (block == 32) {
            fastAt32 = fast;
            sse2At32 = sse2;
        }
        if (block == 512) {
            fastAt512 = fast;
            sse2At512 = sse2;
            ratioAt512 = reference / fast;
        }
    }
    std::printf("Small blocks, cost per frame at 32 frames / at 512: widest %.2f, SSE2 %.2f\n",
                fastAt32 / fastAt512, sse2At32 / sse2At512);
    std::printf("Large blocks, reference / widest path at 512 frames: %.2f\n\n", ratioAt512);
    csv.row("summary", {"small_block_ratio", number(fastAt32 / fastAt512)});
    csv.row("summary", {"sse2_small_block_ratio", number(sse2At32 / sse2At512)});
    csv.row("summary", {"speedup_512", number(ratioAt512)});
}

/// The renderer's time split by stage at 512-frame blocks: the shares of the
/// time-stamp ticks applied to the time per frame of the same run.
void splitStages(const Settings& settings, solenne_bench::CsvOut& csv) {
    const int32_t block = 512;
    const char* names[] = {"pre-delay and taps", "diffuser", "network", "mixing"};
    const char* keys[] = {"input", "diffuser", "network", "mixing"};
    std::printf("Where the block renderer's time goes at %.0f Hz, %d frames, ns per frame\n", kRate, block);
    std::vector<SimdLevel> levels = {SimdLevel::kSse2};
    if (ReverbEngine::widestSimdLevel() == SimdLevel::kAvx2) {
        levels.push_back(SimdLevel::kAvx2);
    }
    for (const SimdLevel level : levels) {
        Contender path;
        path.engine.setSimdLevel(level);
        path.start(kRate, block, 1);
        uint64_t ticks[4] = {0, 0, 0, 0};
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
        std::printf("  %s: %.2f in all;", levelName(level), perFrame);
        std::vector<std::string> cells = {levelName(level), number(perFrame)};
        for (int s = 0; s < 4; ++s) {
            const double share = total > 0.0 ? static_cast<double>(ticks[s]) / total : 0.0;
            std::printf(" %s %.2f%s", names[s], share * perFrame, s < 3 ? "," : "\n");
            cells.push_back(keys[s]);
            cells.push_back(number(share * perFrame));
        }
        csv.row("stages", cells);
    }
    std::printf("\n");
}

/// The widest path on silence: after a short reverb's tail has had five
/// seconds to decay, and from a freshly prepared engine.
void timeSilence(const Settings& settings, solenne_bench::CsvOut& csv) {
    const int32_t block = 512;
    Contender paths[2];
    for (int tail = 0; tail < 2; ++tail) {
        Contender& path = paths[tail];
        path.start(kRate, block, 3);
        path.engine.setParameter(quorelle::solenne::kReverbTime, 0.3);
        if (tail == 0) {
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
    const int batch = settings.framesPerBatch / block;
    const std::vector<double> ns =
        solenne_bench::timeInTurns(2, settings.rounds, batch, [&](int c) { paths[c].render(); });
    std::printf(
        "Silence at %.0f Hz, %d frames, widest path, ns per frame: after a decayed tail %.2f, "
        "from the start %.2f\n\n",
        kRate, block, ns[1] / block, ns[0] / block);
    csv.row("silence", {number(ns[1] / block), number(ns[0] / block)});
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (solenne_bench::hasFlag(argc, argv, "--quick")) {
        settings.rounds = 7;
    }
    solenne_bench::CsvOut csv(solenne_bench::csvPath(argc, argv));
    std::printf("engine_bench on %s, widest instruction set %s\n\n", solenne_bench::platformName(),
                levelName(ReverbEngine::widestSimdLevel()));
    comparePaths(settings, csv);
    splitStages(settings, csv);
    timeSilence(settings, csv);
    return 0;
}
