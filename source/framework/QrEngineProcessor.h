#pragma once
// A processor that drives one DSP engine block by block: host parameter
// changes in, the plain values that changed to the engine, one engine call
// per block in 32-bit (on the host's arrays) or 64-bit samples (through float
// scratch).
// Input channels the host marks silent are read as zeros without touching
// their buffers; output channels whose block is exactly zero are marked
// silent for the host, and only those.

#include <algorithm>
#include <atomic>
#include <bitset>
#include <new>
#include <type_traits>
#include <vector>

#include "framework/QrAudioEffect.h"
#include "plugin_core/EngineDriver.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "reverb/QrDspEngine.h"

namespace quorelle {

template <typename Engine>
class QrEngineProcessor : public QrAudioEffect {
    static_assert(std::is_base_of<QrDspEngine, Engine>::value, "Engine must implement QrDspEngine");

public:
    /// `reported` describes the engine's reported values (as many rows as
    /// the engine reports), which go to the host as read-only parameters.
    QrEngineProcessor(const ParamDescriptor* rows, int32_t count, int32_t firstAddedRow,
                      const Steinberg::FUID& controllerClassId, const ParamDescriptor* reported = nullptr)
        : QrAudioEffect(rows, count, firstAddedRow, controllerClassId), driver_(rows, count) {
        const int32_t n = reported ? engine.reportedCount() : 0;
        reported_.assign(reported, reported + n);
        told_.assign(static_cast<size_t>(n), 0.0);
    }

    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override {
        if (state) {
            engine.reset();
            // The arrangement is settled before activation: a mono output
            // keeps only the engine's right channel.
            Steinberg::Vst::SpeakerArrangement output = 0;
            if (getBusArrangement(Steinberg::Vst::kOutput, 0, output) == Steinberg::kResultOk)
                engine.setMonoOutput(std::bitset<64>(output).count() < 2);
        }
        active_.store(state != 0);
        tellAll_.store(true);
        return QrAudioEffect::setActive(state);
    }

    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override {
        const Steinberg::tresult result = QrAudioEffect::setState(state);
        // Every value goes to the engine again after a state load: at the
        // next block for an active processor (pushing here as well would race
        // with that block), at once otherwise.
        if (result == Steinberg::kResultOk) {
            handOverAll_.store(true);
            tellAll_.store(true);
            if (!active_.load()) pushChangedParameters();
        }
        return result;
    }

    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override {
        const Steinberg::tresult verdict = QrAudioEffect::setupProcessing(setup);
        try {
            engine.prepare(sampleRate, maxBlockSize);
        } catch (const std::bad_alloc&) {
            // Without its delay memory the engine cannot run: process leaves the audio alone.
            isPrepared = false;
            return Steinberg::kOutOfMemory;
        }
        // Only 64-bit processing goes through the float copies: a host that
        // announces 32-bit samples gets none. Announced sizes beyond the cap
        // are grown to on demand, not reserved up front.
        if (setup.symbolicSampleSize == Steinberg::Vst::kSample64) {
            reserveScratch(std::min(maxBlockSize, kMaxReservedBlock));
        } else {
            for (auto& buffer : scratch_) std::vector<float>().swap(buffer);
            // Zeros for the inputs a host marks silent (64-bit processing
            // fills its float copies with zeros instead).
            reserveSilence(std::min(maxBlockSize, kMaxReservedBlock));
        }
        isPrepared = true;
        return verdict;
    }

    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override {
        // After a program change every value goes to the engine again.
        if (readParameterChanges(data)) driver_.markAllChanged();
        pushChangedParameters();
        const Steinberg::Vst::ProcessContext* context = data.processContext;
        if (context && (context->state & Steinberg::Vst::ProcessContext::kTempoValid)) {
            engine.setTempo(context->tempo);
            hostTempo_.store(context->tempo, std::memory_order_relaxed);
        }
        if (data.numInputs == 0 || data.numOutputs == 0 || !data.inputs || !data.outputs || !isPrepared)
            return Steinberg::kResultOk;
        Steinberg::Vst::AudioBusBuffers& in = data.inputs[0];
        Steinberg::Vst::AudioBusBuffers& out = data.outputs[0];
        out.silenceFlags = 0;
        if (data.numSamples <= 0) return Steinberg::kResultOk;
        if (data.symbolicSampleSize == Steinberg::Vst::kSample32) {
            if (process32(in, out, data.numSamples))
                out.silenceFlags =
                    engine.wroteSilence() && out.numChannels <= 2
                        ? allChannels(out.numChannels)
                        : silentChannels(out.channelBuffers32, out.numChannels, data.numSamples);
        } else {
            if (process64(in, out, data.numSamples))
                out.silenceFlags =
                    engine.wroteSilence() && out.numChannels <= 2
                        ? allChannels(out.numChannels)
                        : silentChannels(out.channelBuffers64, out.numChannels, data.numSamples);
        }
        tellReported(data.outputParameterChanges);
        return Steinberg::kResultOk;
    }

    /// The tempo the host gave last (0 before any).
    double lastHostTempo() const { return hostTempo_.load(std::memory_order_relaxed); }

    /// Hands the engine, in table order, every parameter's plain value that
    /// changed since the engine last received it, through the driver every
    /// format shares; every value after a state load or a program change.
    void pushChangedParameters() {
        if (handOverAll_.load(std::memory_order_relaxed) && handOverAll_.exchange(false))
            driver_.markAllChanged();
        // The values are read only when some were stored since they were last
        // read (a store that lands meanwhile is read at the next block).
        const uint32_t stores = valueStores.load(std::memory_order_acquire);
        if (stores != storesRead_) {
            storesRead_ = stores;
            // By table index: the values are stored in table order, so no id lookups per block.
            for (int32_t i = 0; i < paramRegistry.size(); ++i)
                driver_.setPlain(i, paramValues[i].load(std::memory_order_relaxed));
        }
        driver_.pushChanged(engine);
    }

protected:
    Engine engine;
    bool isPrepared = false;

private:
    // Channel c of a bus, or channel 0 when the bus has fewer channels; null
    // when the bus brings no usable buffers (a host flushing parameters only).
    template <typename Sample>
    static Sample* channel(Sample** buffers, int32_t numChannels, int32_t c) {
        if (!buffers || numChannels <= 0) return nullptr;
        return buffers[c < numChannels ? c : 0];
    }

    // Whether the host marks input channel c (channel 0 for a mono bus's right side) silent.
    static bool markedSilent(const Steinberg::Vst::AudioBusBuffers& bus, int32_t c) {
        const int32_t used = c < bus.numChannels ? c : 0;
        return used < 64 && (bus.silenceFlags >> used) & 1u;
    }

    // A bit for each of the first numChannels channels (two at most: the
    // engine writes no more).
    static Steinberg::uint64 allChannels(int32_t numChannels) {
        return numChannels >= 2 ? 3u : numChannels == 1 ? 1u : 0u;
    }

    // A bit for every output channel whose block is exactly zero.
    template <typename Sample>
    static Steinberg::uint64 silentChannels(Sample** buffers, int32_t numChannels, int32_t n) {
        Steinberg::uint64 flags = 0;
        for (int32_t c = 0; c < numChannels && c < 64; ++c) {
            const Sample* samples = buffers[c];
            int32_t i = 0;
            while (i < n && samples[i] == Sample(0)) ++i;
            if (i == n) flags |= Steinberg::uint64(1) << c;
        }
        return flags;
    }

    // Answers whether the engine ran over the block.
    bool process32(Steinberg::Vst::AudioBusBuffers& in, Steinberg::Vst::AudioBusBuffers& out, int32_t n) {
        const float* inL = channel(in.channelBuffers32, in.numChannels, 0);
        const float* inR = channel(in.channelBuffers32, in.numChannels, 1);
        float* outL = channel(out.channelBuffers32, out.numChannels, 0);
        float* outR = channel(out.channelBuffers32, out.numChannels, 1);
        if (!inL || !inR || !outL || !outR) return false;
        const bool silentL = markedSilent(in, 0), silentR = markedSilent(in, 1);
        if (silentL || silentR) {
            // A host that sends more than it announced costs one allocation
            // here; when even that fails the block stays unprocessed.
            if (static_cast<size_t>(n) > silence_.size() && !reserveSilence(n)) return false;
            if (silentL) inL = silence_.data();
            if (silentR) inR = silence_.data();
        }
        EngineDriver::process(engine, inL, inR, outL, outR, n);
        return true;
    }

    bool process64(Steinberg::Vst::AudioBusBuffers& in, Steinberg::Vst::AudioBusBuffers& out, int32_t n) {
        const double* inL = channel(in.channelBuffers64, in.numChannels, 0);
        const double* inR = channel(in.channelBuffers64, in.numChannels, 1);
        double* outL = channel(out.channelBuffers64, out.numChannels, 0);
        double* outR = out.numChannels >= 2 ? channel(out.channelBuffers64, out.numChannels, 1) : nullptr;
        if (!inL || !inR || !outL || (out.numChannels >= 2 && !outR)) return false;
        // A host that sends more than it announced costs one allocation here;
        // when even that fails the block stays unprocessed rather than throwing.
        if (static_cast<size_t>(n) > scratch_[0].size() && !reserveScratch(n)) return false;
        float* s[4] = {scratch_[0].data(), scratch_[1].data(), scratch_[2].data(), scratch_[3].data()};
        const bool silentL = markedSilent(in, 0), silentR = markedSilent(in, 1);
        for (int32_t i = 0; i < n; ++i) {
            s[0][i] = silentL ? 0.0f : static_cast<float>(inL[i]);
            s[1][i] = silentR ? 0.0f : static_cast<float>(inR[i]);
        }
        EngineDriver::process(engine, s[0], s[1], s[2], s[3], n);
        if (outR) {
            for (int32_t i = 0; i < n; ++i) outL[i] = static_cast<double>(s[2][i]);
            for (int32_t i = 0; i < n; ++i) outR[i] = static_cast<double>(s[3][i]);
        } else {
            // Mono keeps the engine's right channel, as in 32-bit processing,
            // where both engine outputs share the one channel and the right
            // one is written last.
            for (int32_t i = 0; i < n; ++i) outL[i] = static_cast<double>(s[3][i]);
        }
        return true;
    }

    bool reserveScratch(int32_t frames) {
        const size_t size = static_cast<size_t>(std::max(frames, 0));
        try {
            for (auto& buffer : scratch_)
                if (buffer.size() < size) buffer.assign(size, 0.0f);
        } catch (const std::bad_alloc&) {
            for (auto& buffer : scratch_) std::vector<float>().swap(buffer);
            return false;
        }
        return true;
    }

    bool reserveSilence(int32_t frames) {
        const size_t size = static_cast<size_t>(std::max(frames, 0));
        try {
            if (silence_.size() < size) silence_.assign(size, 0.0f);
        } catch (const std::bad_alloc&) {
            std::vector<float>().swap(silence_);
            return false;
        }
        return true;
    }

    /// After a block: each reported value that changed since the host was
    /// last told (every one after activation or a state load) goes out as a
    /// point at the block's start.
    void tellReported(Steinberg::Vst::IParameterChanges* output) {
        if (!output || reported_.empty()) return;
        const bool all = tellAll_.load(std::memory_order_relaxed) && tellAll_.exchange(false);
        for (size_t i = 0; i < reported_.size(); ++i) {
            const double value = engine.reportedValue(static_cast<int32_t>(i));
            if (!all && value == told_[i]) continue;
            Steinberg::int32 queueIndex = 0;
            Steinberg::Vst::IParamValueQueue* queue = output->addParameterData(reported_[i].id, queueIndex);
            Steinberg::int32 pointIndex = 0;
            if (queue &&
                queue->addPoint(0, toNormalized(reported_[i], value), pointIndex) == Steinberg::kResultOk)
                told_[i] = value;
        }
    }

    static constexpr int32_t kMaxReservedBlock = 1 << 20;
    /// The plain values the engine was last handed (the audio thread's copy of
    /// paramValues; the values it holds are always in range already).
    EngineDriver driver_;
    std::vector<float> scratch_[4];
    std::vector<float> silence_;  ///< zeros, read in place of inputs marked silent
    std::atomic<bool> active_{false};
    /// Set by a state load (any thread): the next push hands over every value.
    std::atomic<bool> handOverAll_{false};
    /// valueStores as the last read of the values found it (the pushing thread's).
    uint32_t storesRead_ = ~0u;
    std::vector<ParamDescriptor> reported_;
    std::vector<double> told_;  ///< the reported values as the host was last told them
    std::atomic<bool> tellAll_{true};
    std::atomic<double> hostTempo_{0.0};
};

}  // namespace quorelle
