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

    std::printf(
        "Engines called in turn, %.0f Hz, %d-frame blocks, widest path; the sessions timed in turns\n", kRate,
        kBlock);
    std::printf("%10s %16s %12s\n", "engines", "ns/engine/frame", "vs one");
    // Every session exists at once and the sessions take turns, so that a
    // slower or faster spell of the machine falls on all of them alike.
    const int counts[] = {1, 2, 4, 8, 16, 32, 64};
    constexpr int kSessions = sizeof counts / sizeof counts[0];
    std::vector<std::vector<std::unique_ptr<Instance>>> sessions(kSessions);
    uint32_t seed = 1;
    for (int s = 0; s < kSessions; ++s) {
        for (int i = 0; i < counts[s]; ++i) {
            sessions[static_cast<std::size_t>(s)].push_back(std::make_unique<Instance>(seed++));
        }
    }
    const auto renderCycle = [](const std::vector<std::unique_ptr<Instance>>& session) {
        for (const auto& instance : session) {
            instance->render();
        }
    };
    // A second of sound through every engine first.
    for (const auto& session : sessions) {
        for (int64_t done = 0; done < static_cast<int64_t>(kRate); done += kBlock) {
            renderCycle(session);
        }
    }
    // Each turn renders the same number of engine-blocks in every session,
    // enough that bringing a session back into the caches at the start of its
    // turn costs little of it.
    constexpr int kEngineBlocksPerTurn = 8192;
    const std::vector<double> perTurn = solenne_bench::timeInTurns(kSessions, rounds, 1, [&](int s) {
        const auto& session = sessions[static_cast<std::size_t>(s)];
        for (int cycle = 0; cycle < kEngineBlocksPerTurn / counts[s]; ++cycle) {
            renderCycle(session);
        }
    });
    const double single = perTurn[0] / (static_cast<double>(kEngineBlocksPerTurn) * kBlock);
    for (int s = 0; s < kSessions; ++s) {
        const double perFrame =
            perTurn[static_cast<std::size_t>(s)] / (static_cast<double>(kEngineBlocksPerTurn) * kBlock);
        std::printf("%10d %16.2f %12.2f\n", counts[s], perFrame, perFrame / single);
        csv.row("instances", {std::to_string(counts[s]), number(perFrame), number(perFrame / single)});
    }
    return 0;
}
