// What small blocks cost: the bare engine, the VST3 processor and the LV2
// plug-in, each at 32 and at 512 frames a block, on noise at 48 kHz, timed in
// turns within one run (the median of the rounds), for every renderer the
// processor has and for the one the plug-in chooses by itself.
//
// The plug-ins are Solenne's own processor and LV2 instance built into this
// program, called as hosts call them: the VST3 processor through its
// interfaces with input and output parameter changes, a process context and
// silence flags; the LV2 instance with its control ports and its
// notification output. Now and then (every 64th block) MasterMix moves, in
// all three alike. Printed per renderer:
//   - ns per stereo frame at 32 and 512 frames for each;
//   - the ratio of the two (cost per frame at 32 over 512);
//   - what each plug-in adds over the bare engine at 32 and at 512 frames.
// Options: --csv FILE also writes the figures as rows; --quick measures fewer rounds.

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "host/ParameterChanges.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"
#include "lv2/SolenneLv2.h"
#include "params/SolenneParams.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "reverb/ReverbEngine.h"
#include "solenne/SolenneProcessor.h"

namespace {

using quorelle::solenne::ReverbEngine;
using quorelle::solenne::SimdLevel;
using solenne_bench::number;
using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr double kRate = 48000.0;
constexpr int32_t kSmall = 32;
constexpr int32_t kLarge = 512;
constexpr int kChangeEvery = 64;  ///< blocks between two MasterMix moves
constexpr double kMixA = 60.0, kMixB = 55.0;

std::vector<float> noise(int32_t frames, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    std::vector<float> x(static_cast<size_t>(frames));
    for (float& v : x) v = dist(rng);
    return x;
}

void fillNoise(vsthost::ProcessBuffers& buffers, int32_t frames) {
    const std::vector<float> l = noise(frames, 1), r = noise(frames, 2);
    std::copy(l.begin(), l.end(), buffers.input32(0));
    std::copy(r.begin(), r.end(), buffers.input32(1));
}

/// What every contender does a block: its own audio, blocks of up to kLarge
/// frames. One instance runs both block sizes, so that where its memory
/// happens to lie touches both figures alike.
class Contender {
public:
    virtual ~Contender() = default;
    /// One block of `frames`; the MasterMix moves every kChangeEvery blocks.
    void block(int32_t frames) {
        const bool change = ++count_ % kChangeEvery == 0;
        if (change) mixHigh_ = !mixHigh_;
        run(frames, change, mixHigh_ ? kMixA : kMixB);
    }

protected:
    virtual void run(int32_t frames, bool change, double mix) = 0;

private:
    int64_t count_ = 0;
    bool mixHigh_ = true;
};

class EngineContender : public Contender {
public:
    explicit EngineContender(const SimdLevel* level) : buffers_(2, kLarge) {
        fillNoise(buffers_, kLarge);
        if (level) engine_.setSimdLevel(*level);
        engine_.prepare(kRate, kLarge);
        const quorelle::ParamDescriptor* rows = quorelle::solenne::getParamDescriptors();
        for (int32_t i = 0; i < quorelle::solenne::kNumParams; ++i)
            engine_.setParameter(rows[i].id, rows[i].defaultValue);
    }
    SimdLevel level() const { return engine_.getSimdLevel(); }

protected:
    void run(int32_t frames, bool change, double mix) override {
        if (change) engine_.setParameter(quorelle::solenne::kMasterMix, mix);
        engine_.process(buffers_.input32(0), buffers_.input32(1), buffers_.output32(0), buffers_.output32(1),
                        frames);
        solenne_bench::keep(buffers_.output32(0));
    }

private:
    ReverbEngine engine_;
    vsthost::ProcessBuffers buffers_;  ///< audio laid out as for the processor
};

class Vst3Contender : public Contender {
public:
    Vst3Contender() : buffers_(2, kLarge) {
        std::string error;
        FUnknown* object = quorelle::solenne::SolenneProcessor::createInstance(nullptr);
        IPtr<IComponent> component = FUnknownPtr<IComponent>(object);
        if (object) object->release();  // the creation's reference: the component holds its own
        processor_ = vsthost::ProcessorInstance::adopt(component, error);
        if (!processor_) {
            std::fprintf(stderr, "block_bench: %s\n", error.c_str());
            return;
        }
        processor_->setChannels(2);
        processor_->setup(kRate, kLarge);
        processor_->setActive(true);
        fillNoise(buffers_, kLarge);
        context_.state = ProcessContext::kPlaying | ProcessContext::kTempoValid;
        context_.sampleRate = kRate;
        context_.tempo = 120.0;
        data_ = &buffers_.prepare(kLarge, &in_);
        data_->outputParameterChanges = &out_;
        data_->processContext = &context_;
    }
    bool ok() const { return processor_ != nullptr; }

protected:
    void run(int32_t frames, bool change, double mix) override {
        // What a lean host does: the same process data every block, the
        // change queues emptied only when they hold something.
        if (in_.getParameterCount() != 0) in_.clear();
        if (out_.getParameterCount() != 0) out_.clear();
        if (change) in_.add(quorelle::solenne::kMasterMix, 0, mix / 100.0);
        data_->inputs[0].silenceFlags = 0;
        data_->numSamples = frames;
        processor_->processor()->process(*data_);
        context_.projectTimeSamples += frames;
        solenne_bench::keep(buffers_.output32(0));
    }

private:
    std::unique_ptr<vsthost::ProcessorInstance> processor_;
    vsthost::ProcessBuffers buffers_;
    vsthost::ParameterChanges in_, out_;
    ProcessContext context_{};
    ProcessData* data_ = nullptr;
};

/// URIs to URIDs, as a host maps them.
class UridMap {
public:
    UridMap() : map_{this, &UridMap::map}, feature_{LV2_URID__map, &map_} {}
    const LV2_Feature* const* features() { return list_; }

private:
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri) {
        auto& uris = static_cast<UridMap*>(handle)->uris_;
        const auto found = uris.find(uri);
        if (found != uris.end()) return found->second;
        const auto id = static_cast<LV2_URID>(uris.size() + 1);
        uris.emplace(uri, id);
        return id;
    }
    std::map<std::string, LV2_URID> uris_;
    LV2_URID_Map map_;
    LV2_Feature feature_;
    const LV2_Feature* list_[2] = {&feature_, nullptr};
};

class Lv2Contender : public Contender {
public:
    explicit Lv2Contender(UridMap& urids) : plugin_(kRate, urids.features()), buffers_(2, kLarge) {
        fillNoise(buffers_, kLarge);
        namespace lv2 = quorelle::solenne::lv2;
        const quorelle::ParamDescriptor* rows = quorelle::solenne::getParamDescriptors();
        for (int32_t i = 0; i < quorelle::solenne::kNumParams; ++i) {
            controls_[static_cast<size_t>(i)] = static_cast<float>(rows[i].defaultValue);
            plugin_.connectPort(lv2::kControlPorts[i].port, &controls_[static_cast<size_t>(i)]);
        }
        plugin_.connectPort(lv2::kInL, buffers_.input32(0));
        plugin_.connectPort(lv2::kInR, buffers_.input32(1));
        plugin_.connectPort(lv2::kOutL, buffers_.output32(0));
        plugin_.connectPort(lv2::kOutR, buffers_.output32(1));
        plugin_.connectPort(lv2::kNotifyPort, &notify_);
        plugin_.activate();
    }

protected:
    void run(int32_t frames, bool change, double mix) override {
        if (change) controls_[quorelle::solenne::kMasterMix] = static_cast<float>(mix);
        notify_.sequence.atom.type = 0;
        notify_.sequence.atom.size = sizeof(notify_) - sizeof(LV2_Atom);
        plugin_.run(static_cast<uint32_t>(frames));
        solenne_bench::keep(buffers_.output32(0));
    }

private:
    quorelle::solenne::lv2::SolenneLv2 plugin_;
    vsthost::ProcessBuffers buffers_;  ///< audio laid out as for the processor
    float controls_[quorelle::solenne::kNumParams] = {};
    union {
        LV2_Atom_Sequence sequence;
        uint8_t bytes[1024];
    } notify_{};
};

struct Row {
    std::string renderer;
    double ns[6];  ///< engine, VST3, LV2 at 32 frames; the same at 512
};

/// Times the three contenders at both block sizes (null: the renderer the
/// plug-in chooses).
Row measure(const SimdLevel* level, int rounds, UridMap& urids) {
    if (level) {
        ReverbEngine::setProcessRenderer(*level);
    } else {
        ReverbEngine::clearProcessRenderer();
    }
    std::vector<std::unique_ptr<Contender>> contenders;
    auto engine = std::make_unique<EngineContender>(level);
    const SimdLevel used = engine->level();
    contenders.push_back(std::move(engine));
    contenders.push_back(std::make_unique<Vst3Contender>());
    contenders.push_back(std::make_unique<Lv2Contender>(urids));
    // A second of sound first, so that the figures are for a running reverb.
    for (auto& c : contenders)
        for (int32_t done = 0; done < static_cast<int32_t>(kRate); done += kLarge) c->block(kLarge);
    // Timed: each contender at 32 frames, then each at 512, in turns. Each
    // batch covers 2048 frames, whatever the block size, after as many
    // untimed frames of the same contender and size.
    constexpr int32_t kBatchFrames = 2048;
    const std::vector<double> perBatch = solenne_bench::timeInTurns(
        6, rounds, 4,
        [&](int c) {
            Contender& contender = *contenders[static_cast<size_t>(c % 3)];
            const int32_t frames = c < 3 ? kSmall : kLarge;
            for (int32_t done = 0; done < kBatchFrames; done += frames) contender.block(frames);
        },
        1);
    Row row;
    row.renderer = std::string(level ? "" : "chosen: ") + quorelle::solenne::simdLevelName(used);
    for (size_t c = 0; c < 6; ++c) row.ns[c] = perBatch[c] / kBatchFrames;
    ReverbEngine::clearProcessRenderer();
    return row;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = solenne_bench::hasFlag(argc, argv, "--quick") ? 41 : 201;
    UridMap urids;
    std::vector<Row> rows;
    for (const SimdLevel level : ReverbEngine::simdLevelsHere())
        rows.push_back(measure(&level, rounds, urids));
    rows.push_back(measure(nullptr, rounds, urids));

    std::printf("Small blocks, ns per stereo frame at 48 kHz on noise (median of %d rounds in turns)\n",
                rounds);
    std::printf("%-18s %8s %8s %8s | %8s %8s %8s | %7s %7s %7s | %8s %8s %8s %8s\n", "renderer", "eng32",
                "vst32", "lv2_32", "eng512", "vst512", "lv2_512", "eng x", "vst3 x", "lv2 x", "vst3%32",
                "lv2%32", "vst3%512", "lv2%512");
    const std::string csv = solenne_bench::csvPath(argc, argv);
    FILE* out = csv.empty() ? nullptr : std::fopen(csv.c_str(), "w");
    if (out)
        std::fprintf(out,
                     "renderer,engine_32,vst3_32,lv2_32,engine_512,vst3_512,lv2_512,engine_ratio,vst3_ratio,"
                     "lv2_ratio,vst3_overhead_32,lv2_overhead_32,vst3_overhead_512,lv2_overhead_512\n");
    for (const Row& r : rows) {
        const double* n = r.ns;
        const double ratio[3] = {n[0] / n[3], n[1] / n[4], n[2] / n[5]};
        const double over[4] = {100 * (n[1] / n[0] - 1), 100 * (n[2] / n[0] - 1), 100 * (n[4] / n[3] - 1),
                                100 * (n[5] / n[3] - 1)};
        std::printf("%-18s %8s %8s %8s | %8s %8s %8s | %7s %7s %7s | %7s%% %7s%% %7s%% %7s%%\n",
                    r.renderer.c_str(), number(n[0], 2).c_str(), number(n[1], 2).c_str(),
                    number(n[2], 2).c_str(), number(n[3], 2).c_str(), number(n[4], 2).c_str(),
                    number(n[5], 2).c_str(), number(ratio[0], 3).c_str(), number(ratio[1], 3).c_str(),
                    number(ratio[2], 3).c_str(), number(over[0], 1).c_str(), number(over[1], 1).c_str(),
                    number(over[2], 1).c_str(), number(over[3], 1).c_str());
        if (out)
            std::fprintf(out, "%s,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.2f,%.2f,%.2f,%.2f\n",
                         r.renderer.c_str(), n[0], n[1], n[2], n[3], n[4], n[5], ratio[0], ratio[1], ratio[2],
                         over[0], over[1], over[2], over[3]);
    }
    if (out) std::fclose(out);
    std::printf("x: cost per frame at %d frames over %d; %%: what the plug-in adds over the bare engine\n",
                kSmall, kLarge);
    return 0;
}
