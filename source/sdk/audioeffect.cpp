/*
 * Keeps the bus lists and the processing set-up that a derived processor works with. A bus's place
 * in its list is the index that the arrangement calls use, so buses must be added in index order
 * before arrangements can be set. The set-up starts from defaults and is replaced whole once its
 * sample size is accepted.
 */
#include "audioeffect.h"

namespace Steinberg {
namespace Vst {

AudioEffect::AudioEffect() {
    processSetup.processMode = kRealtime;
    processSetup.symbolicSampleSize = kSample32;
    processSetup.maxSamplesPerBlock = 1024;
    processSetup.sampleRate = 44100.0;
}

AudioBus* AudioEffect::addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType,
                                     int32 flags) {
    auto* bus = new AudioBus(name, busType, flags, arr);
    // False makes the pointer take over the reference that new created; adding another would leak
    // the bus.
    audioInputs.push_back(IPtr<Vst::Bus>(bus, false));
    return bus;
}

AudioBus* AudioEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType,
                                      int32 flags) {
    auto* bus = new AudioBus(name, busType, flags, arr);
    audioOutputs.push_back(IPtr<Vst::Bus>(bus, false));
    return bus;
}

AudioBus* AudioEffect::getAudioInput(int32 index) {
    if (index < 0 || index >= static_cast<int32>(audioInputs.size())) return nullptr;
    // The cast gives nullptr for a bus of another class, so callers must check even a valid index.
    return FCast<AudioBus>(audioInputs.at(static_cast<size_t>(index)).get());
}

AudioBus* AudioEffect::getAudioOutput(int32 index) {
    if (index < 0 || index >= static_cast<int32>(audioOutputs.size())) return nullptr;
    return FCast<AudioBus>(audioOutputs.at(static_cast<size_t>(index)).get());
}

tresult PLUGIN_API AudioEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                   SpeakerArrangement* outputs, int32 numOuts) {
    if (numIns < 0 || numOuts < 0) return kInvalidArgument;
    // Both counts are checked before any bus changes: with one input bus, numIns = 2 fails and
    // leaves everything as it was. Smaller counts pass, and the remaining buses keep their
    // arrangements.
    if (numIns > static_cast<int32>(audioInputs.size()) || numOuts > static_cast<int32>(audioOutputs.size()))
        return kResultFalse;
    for (int32 i = 0; i < numIns; ++i)
        if (AudioBus* bus = getAudioInput(i)) bus->setArrangement(inputs[i]);
    for (int32 i = 0; i < numOuts; ++i)
        if (AudioBus* bus = getAudioOutput(i)) bus->setArrangement(outputs[i]);
    return kResultTrue;
}

tresult PLUGIN_API AudioEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) {
    // Any direction other than kInput reads the outputs.
    AudioBus* bus = dir == kInput ? getAudioInput(index) : getAudioOutput(index);
    if (!bus) return kInvalidArgument;
    arr = bus->getArrangement();
    return kResultTrue;
}

tresult PLUGIN_API AudioEffect::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API AudioEffect::setupProcessing(ProcessSetup& setup) {
    // The call is virtual, so an override that accepts more sample sizes widens this check too.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) return kResultFalse;
    processSetup = setup;
    return kResultOk;
}

}  // namespace Vst
}  // namespace Steinberg
