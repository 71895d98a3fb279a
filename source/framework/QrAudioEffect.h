#pragma once
// Framework base of a processor whose parameters come from a ParamDescriptor
// table: one stereo bus in and out (mono or stereo layouts), the current plain
// value of every parameter, the host's parameter changes, and the state stream.

#include <atomic>
#include <cstdint>
#include <memory>

#include "params/FactoryPreset.h"
#include "params/ParamRegistry.h"
#include "sdk/audioeffect.h"

namespace quorelle {

class QrAudioEffect : public Steinberg::Vst::AudioEffect {
public:
    /// Rows from `firstAddedRow` on were added to the table after its first
    /// release: a state saved before them sets them to their defaults.
    QrAudioEffect(const ParamDescriptor* rows, int32_t count, int32_t firstAddedRow,
                  const Steinberg::FUID& controllerClassId);
    ~QrAudioEffect() override;

    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API getControllerClassId(Steinberg::TUID classID) override;
    // A media type or direction that does not exist is refused (the SDK's
    // component would take any direction other than input for output).
    Steinberg::int32 PLUGIN_API getBusCount(Steinberg::Vst::MediaType type,
                                            Steinberg::Vst::BusDirection dir) override;
    Steinberg::tresult PLUGIN_API getBusInfo(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                             Steinberg::int32 index, Steinberg::Vst::BusInfo& bus) override;
    Steinberg::tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType type,
                                              Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                              Steinberg::TBool state) override;

    /// The factory presets the controller publishes as its program list, or
    /// nullptr (the base has none). A program change that reaches the
    /// processor among its parameter changes applies the preset's values.
    virtual const std::vector<FactoryPreset>* getFactoryPresets();

    /// Plain value of a parameter; 0 for an id not in the table.
    double getPlainValue(uint32_t id) const;
    /// Normalized value of a parameter; 0 for an id not in the table.
    double getNormalizedValue(uint32_t id) const;
    /// Stores toPlain(row, normalized); ignores ids not in the table.
    void setNormalizedValue(uint32_t id, double normalized);

protected:
    /// Applies the last point of each incoming queue. A program change is
    /// applied first, so that the block's other changes win over the preset,
    /// and its values are reported to the host at the program's offset.
    /// Audio thread: no allocation. Answers whether a program change was applied.
    bool readParameterChanges(Steinberg::Vst::ProcessData& data);
    /// Stores the values of factory preset `index`; ignores an index out of range.
    void applyFactoryPreset(int32_t index);
    /// Tells the host the values of factory preset `index` at `offset` through
    /// the block's output changes (when it gave some), so that a host that
    /// hears of the preset from nowhere else still shows and saves them;
    /// values the block's `input` also sets are left out (the host's stand).
    void reportFactoryPreset(Steinberg::Vst::IParameterChanges* output,
                             Steinberg::Vst::IParameterChanges* input, int32_t index,
                             Steinberg::int32 offset);

    ParamRegistry paramRegistry;
    const int32_t firstAddedRow;
    /// Current plain values, one per row. Atomic so that a state load on the
    /// control thread never races with the audio thread reading them.
    std::unique_ptr<std::atomic<double>[]> paramValues;
    /// Counts the stores into paramValues (from any thread; each counted
    /// after its store), so that a reader that saw the same count before
    /// knows that no value has changed since.
    std::atomic<uint32_t> valueStores{0};
    double sampleRate = 44100.0;
    int32_t maxBlockSize = 0;

private:
    static_assert(std::atomic<double>::is_always_lock_free, "parameter values must be lock-free");
    void storePlain(int32_t index, double plain) {
        paramValues[index].store(plain, std::memory_order_relaxed);
        valueStores.fetch_add(1, std::memory_order_release);
    }
};

}  // namespace quorelle
