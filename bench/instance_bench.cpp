// Many reverbs in one session: 1 to 64 engines at 48 kHz in 128-frame
// blocks, called in turn for each block as a host calls its plug-ins, each
// with audio of its own. Prints the cost per engine and frame against one
// engine alone, and the memory each engine holds.
// Options: --csv FILE writes the figures as rows of comma-separated values;
// --quick measures fewer rounds.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "BenchTiming.h"
#include "params/SolenneParams.h"
#include "reverb/ReverbEngine.h"

namespace {

using quorelle::solenne::ReverbEngine;
using solenne_bench::number;

constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 128;

struct Instance {
    ReverbEngine engine;
    std::vector<float> inL;
    std::vector<float> inR;
    std::vector<float> outL;
    std::vector<float> outR;

    explicit Instance(uint32_t seed) : inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
        for (int32_t i = 0; i < kBlock; ++i) {
            inL[static_cast<std::size_t>(i)] = dist(rng);
            inR[static_cast<std::size_t>(i)] = dist(rng);
        }
        engine.prepare(kRate, kBlock);
        const quorelle::ParamDescriptor* rows = quorelle::solenne::getParamDescriptors();
        for (int32_t i = 0; i < quorelle::solenne::kNumParams; ++i) {
            engine.setParameter(rows[i].id, rows[i].defaultValue);
        }
    }

    void render() {
        engine.process(inL.data(), inR.data(), outL.data(), outR.data(), kBlock);
        solenne_bench::keep(outL.data());
        solenne_bench::keep(outR.data());
    }
};

void reportMemory(solenne_bench::CsvOut& csv) {
    Instance one(1);
    const ReverbEngine& e = one.engine;
    const auto kib = [](std::size_t samples) {
        return static_cast<double>(samples * sizeof(float)) / 1024.0;
    };
    // Each delay line with the mirror of its start that the block renderer keeps.
    const auto held = [](const quorelle::solenne::DelayLine& line) {
        return line.size() + line.mirrorSize();
    };
    std::size_t lines = 0;
    for (int32_t k = 0; k < quorelle::solenne::kNumLines; ++k) {
        lines += held(e.getLine(k));
    }
    std::size_t diffusers = 0;
    for (int32_t j = 0; j < quorelle::solenne::kNumDiffusers; ++j) {
        diffusers += held(e.getDiffuser(j));
    }
    const std::size_t history = held(e.getHistoryL()) + held(e.getHistoryR());
    const double heap = static_cast<double>(e.heapBytes()) / 1024.0;
    const double other = heap - kib(lines + diffusers + history);
    std::printf(
        "Memory per engine at %.0f Hz: %.1f KiB (object %.1f KiB; input histories %.1f, network lines "
        "%.1f, diffuser %.1f, renderer working memory %.1f)\n\n",
        kRate, heap + static_cast<double>(sizeof(ReverbEngine)) / 1024.0,
        static_cast<double>(sizeof(ReverbEngine)) / 1024.0, kib(history), kib(lines), kib(diffusers), other);
    csv.row("memory", {number(heap + static_cast<double>(sizeof(ReverbEngine)) / 1024.0, 1),
                       number(static_cast<double>(sizeof(ReverbEngine)) / 1024.0, 1), number(kib(history), 1),
                       number(kib(lines), 1), number(kib(diffusers), 1), number(other, 1)});
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 25;
    if (solenne_bench::hasFlag(argc, argv, "--quick")) {
        rounds = 7;
    }
    solenne_bench::CsvOut csv(solenne_bench::csvPath(argc, argv));
    std::printf("instance_bench on %s\n\n", solenne_bench::platformName());
    reportMemory(csv);

    std::printf("Engines called in turn, %.0f Hz, %d-frame blocks, widest path\n", kRate, kBlock);
    std::printf("%10s %16s %12s\n", "engines", "ns/engine/frame", "vs one");
    const int counts[] = {1, 2, 4, 8, 16, 32, 64};
    double single = 0.0;
    for (const int count : counts) {
        std::vector<std::unique_ptr<Instance>> session;
        for (int i = 0; i < count; ++i) {
            session.push_back(std::make_unique<Instance>(static_cast<uint32_t>(i + 1)));
        }
        // A second of sound through every engine first.
        for (int64_t done = 0; done < static_cast<int64_t>(kRate); done += kBlock) {
            for (const auto& instance : session) {
                instance->render();
            }
        }
        // Each timed batch renders the same number of engine-frames.
        const int cycles = 512 / count > 0 ? 512 / count : 1;
        const double perCycle = solenne_bench::timeInTurns(1, rounds, cycles, [&](int) {
            for (const auto& instance : session) {
                instance->render();
            }
        })[0];
        const double perFrame = perCycle / (static_cast<double>(count) * kBlock);
        if (count == 1) {
            single = perFrame;
        }
        std::printf("%10d %16.2f %12.2f\n", count, perFrame, perFrame / single);
        csv.row("instances", {std::to_string(count), number(perFrame), number(perFrame / single)});
    }
    return 0;
}
