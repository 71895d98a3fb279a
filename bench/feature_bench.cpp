// What the parameters beyond the first ten cost: the engine (the renderer it
// chooses) on noise at 48 kHz, at 32 and 512 frames a block, with every
// parameter at the table's defaults (neutral) and with each new one in use,
// then all of them together, timed in turns within one run (the median of the
// rounds). Printed: ns per stereo frame and the ratio to neutral.
// Options: --csv FILE also writes the figures as rows; --quick measures fewer rounds.

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BenchTiming.h"
#include "params/SolenneParams.h"
#include "reverb/ReverbEngine.h"

namespace {

using namespace quorelle::solenne;
using solenne_bench::number;

constexpr double kRate = 48000.0;
constexpr int32_t kSizes[2] = {32, 512};

struct Setting {
    const char* name;
    std::vector<std::pair<ParamId, double>> values;
};

/// One engine with its own audio.
class Contender {
public:
    explicit Contender(const Setting& setting) : inL(512), inR(512), outL(512), outR(512) {
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
        for (float& v : inL) v = dist(rng);
        for (float& v : inR) v = dist(rng);
        engine.prepare(kRate, 512);
        const quorelle::ParamDescriptor* rows = getParamDescriptors();
        for (int32_t i = 0; i < kNumParams; ++i) engine.setParameter(rows[i].id, rows[i].defaultValue);
        for (const auto& v : setting.values) engine.setParameter(v.first, v.second);
        for (int32_t done = 0; done < static_cast<int32_t>(kRate); done += 512) block(512);
    }
    void block(int32_t frames) {
        engine.process(inL.data(), inR.data(), outL.data(), outR.data(), frames);
        solenne_bench::keep(outL.data());
    }

private:
    ReverbEngine engine;
    std::vector<float> inL, inR, outL, outR;
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = solenne_bench::hasFlag(argc, argv, "--quick") ? 41 : 201;
    const std::vector<Setting> settings = {
        {"neutral", {}},
        {"Low Cut 200 Hz", {{kLowCut, 200.0}}},
        {"High Cut 5 kHz", {{kHighCut, 5000.0}}},
        {"both cuts", {{kLowCut, 200.0}, {kHighCut, 5000.0}}},
        {"Width 150 %", {{kStereoWidth, 150.0}}},
        {"Modulation 100 %", {{kModulation, 100.0}}},
        {"all four", {{kLowCut, 200.0}, {kHighCut, 5000.0}, {kStereoWidth, 150.0}, {kModulation, 100.0}}},
        {"Freeze on", {{kFreeze, 1.0}}},
        {"Ducking 12 dB", {{kDucking, 12.0}}},
        {"Sync 1/8", {{kPreDelaySync, 7.0}}},
        {"these three", {{kFreeze, 1.0}, {kDucking, 12.0}, {kPreDelaySync, 7.0}}},
        {"all seven",
         {{kLowCut, 200.0},
          {kHighCut, 5000.0},
          {kStereoWidth, 150.0},
          {kModulation, 100.0},
          {kFreeze, 1.0},
          {kDucking, 12.0},
          {kPreDelaySync, 7.0}}},
    };
    std::vector<std::unique_ptr<Contender>> contenders;
    for (const Setting& s : settings) contenders.push_back(std::make_unique<Contender>(s));
    const int count = static_cast<int>(settings.size());
    constexpr int32_t kBatchFrames = 2048;
    const std::vector<double> perBatch = solenne_bench::timeInTurns(
        2 * count, rounds, 4,
        [&](int c) {
            const int32_t frames = kSizes[c / count];
            for (int32_t done = 0; done < kBatchFrames; done += frames) contenders[c % count]->block(frames);
        },
        1);

    std::printf(
        "Parameters beyond the ten, ns per stereo frame at 48 kHz on noise, renderer %s "
        "(median of %d rounds in turns)\n",
        simdLevelName(ReverbEngine::fastestRenderer().level), rounds);
    std::printf("%-18s %8s %7s | %8s %7s\n", "setting", "ns@32", "x", "ns@512", "x");
    solenne_bench::CsvOut csv(solenne_bench::csvPath(argc, argv));
    for (int s = 0; s < count; ++s) {
        const double small = perBatch[static_cast<size_t>(s)] / kBatchFrames;
        const double large = perBatch[static_cast<size_t>(count + s)] / kBatchFrames;
        const double small0 = perBatch[0] / kBatchFrames,
                     large0 = perBatch[static_cast<size_t>(count)] / kBatchFrames;
        std::printf("%-18s %8s %7s | %8s %7s\n", settings[static_cast<size_t>(s)].name,
                    number(small, 2).c_str(), number(small / small0, 3).c_str(), number(large, 2).c_str(),
                    number(large / large0, 3).c_str());
        csv.row("features", {settings[static_cast<size_t>(s)].name, number(small, 4),
                             number(small / small0, 4), number(large, 4), number(large / large0, 4)});
    }
    std::printf("x: against every parameter at its default\n");
    return 0;
}
