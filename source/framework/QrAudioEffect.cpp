/*
 * Holds one atomic plain value per row of the parameter table and fills it from the defaults, the
 * host's parameter changes, factory presets and saved states. Every store ends in storePlain,
 * which also counts it for readers watching for changes. Host changes and presets get there
 * through setNormalizedValue, while setState makes the same conversion itself. The bus methods
 * narrow what the host may ask for before handing the call to AudioEffect.
 */
#include "QrAudioEffect.h"

#include <bitset>
#include <cmath>

#include "framework/StateStream.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "reverb/QrDspEngine.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace quorelle {

// The array is sized from paramRegistry, which works because the class declares paramRegistry
// before paramValues and members are initialized in that order. Swapping the declarations would
// read the size of an object not yet built.
QrAudioEffect::QrAudioEffect(const ParamDescriptor* rows, int32_t count, int32_t firstAddedRow_,
                             const FUID& controllerClassId)
    : paramRegistry(rows, count),
      firstAddedRow(firstAddedRow_),
      paramValues(new std::atomic<double>[static_cast<size_t>(paramRegistry.size())]) {
    // The new atomics hold no usable values until this loop has run, so the defaults must be
    // stored before anything reads them.
    for (int32_t i = 0; i < paramRegistry.size(); ++i) storePlain(i, paramRegistry.at(i).defaultValue);
    setControllerClass(controllerClassId);
}

QrAudioEffect::~QrAudioEffect() = default;

tresult PLUGIN_API QrAudioEffect::initialize(FUnknown* context) {
    const tresult result = AudioEffect::initialize(context);
    if (result != kResultOk) return result;
    // The buses exist only once the base class has initialized successfully. setBusArrangements
    // changes these two and adds none.
    addAudioInput(STR16("Stereo In"), SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
    addAudioOutput(STR16("Stereo Out"), SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
    return kResultOk;
}

tresult PLUGIN_API QrAudioEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                     SpeakerArrangement* outputs, int32 numOuts) {
    if (numIns != 1 || numOuts != 1 || !inputs || !outputs) return kResultFalse;
    // An arrangement is a mask with one bit per speaker, so counting bits gives the channels:
    // kStereo has two bits set and counts as 2. Any layout of one or two speakers passes if both
    // sides match; one in and two out is refused.
    const size_t inCount = std::bitset<64>(inputs[0]).count();
    const size_t outCount = std::bitset<64>(outputs[0]).count();
    if (inCount != outCount || (inCount != 1 && inCount != 2)) return kResultFalse;
    // Before initialize there are no buses to arrange.
    AudioBus* in = getAudioInput(0);
    AudioBus* out = getAudioOutput(0);
    if (!in || !out) return kResultFalse;
    // Both sides are changed only after every check has passed, so a refused request leaves the
    // earlier layout whole.
    in->setArrangement(inputs[0]);
    out->setArrangement(outputs[0]);
    return kResultOk;
}

tresult PLUGIN_API QrAudioEffect::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API QrAudioEffect::setupProcessing(ProcessSetup& setup) {
    // The rate kept here has been through usableSampleRate, while the base class gets the host's
    // setup untouched, so the two can differ. Code in this class should use sampleRate.
    sampleRate = usableSampleRate(setup.sampleRate);
    maxBlockSize = setup.maxSamplesPerBlock;
    return AudioEffect::setupProcessing(setup);
}

// Each read is atomic by itself, but relaxed order promises nothing between rows: two calls during
// a preset change may return one old and one new value.
double QrAudioEffect::getPlainValue(uint32_t id) const {
    const int32_t index = paramRegistry.indexOf(id);
    return index < 0 ? 0.0 : paramValues[index].load(std::memory_order_relaxed);
}

double QrAudioEffect::getNormalizedValue(uint32_t id) const {
    const ParamDescriptor* row = paramRegistry.find(id);
    return row ? toNormalized(*row, getPlainValue(id)) : 0.0;
}

// Unknown ids are dropped here, which lets readParameterChanges pass on every queue without
// checking its id first.
void QrAudioEffect::setNormalizedValue(uint32_t id, double normalized) {
    const int32_t index = paramRegistry.indexOf(id);
    if (index >= 0) storePlain(index, toPlain(paramRegistry.at(index), normalized));
}

tresult PLUGIN_API QrAudioEffect::getControllerClassId(TUID classID) {
    if (!classID) return kInvalidArgument;
    return AudioEffect::getControllerClassId(classID);
}

// With no presets, readParameterChanges skips its program pass and treats all queues as plain
// parameter changes.
const std::vector<FactoryPreset>* QrAudioEffect::getFactoryPresets() { return nullptr; }

namespace {

// An unknown kind counts as having 0 buses in getBusCount and is kInvalidArgument in the other two
// methods.
bool knownBusKind(MediaType type, BusDirection dir) {
    return (type == kAudio || type == kEvent) && (dir == kInput || dir == kOutput);
}

}  // namespace

int32 PLUGIN_API QrAudioEffect::getBusCount(MediaType type, BusDirection dir) {
    return knownBusKind(type, dir) ? AudioEffect::getBusCount(type, dir) : 0;
}

tresult PLUGIN_API QrAudioEffect::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) {
    if (!knownBusKind(type, dir)) return kInvalidArgument;
    return AudioEffect::getBusInfo(type, dir, index, bus);
}

tresult PLUGIN_API QrAudioEffect::activateBus(MediaType type, BusDirection dir, int32 index, TBool state) {
    if (!knownBusKind(type, dir)) return kInvalidArgument;
    return AudioEffect::activateBus(type, dir, index, state);
}

namespace {

// The value and sample offset of a queue's last point; false when the queue has none.
bool lastPoint(IParamValueQueue* queue, ParamValue& value, int32& offset) {
    // Points are ordered by sample offset, so the last one is the value that holds when the block
    // ends. A point that cannot be read is treated like an empty queue.
    const int32 points = queue->getPointCount();
    return points > 0 && queue->getPoint(points - 1, offset, value) == kResultOk;
}

bool lastPoint(IParamValueQueue* queue, ParamValue& value) {
    int32 offset = 0;
    return lastPoint(queue, value, offset);
}

/// Whether the block's input changes hold a point for parameter `id`.
bool setsParameter(IParameterChanges* input, ParamID id) {
    if (!input) return false;
    const int32 queues = input->getParameterCount();
    for (int32 q = 0; q < queues; ++q) {
        IParamValueQueue* queue = input->getParameterData(q);
        // A queue without points sets nothing, just as lastPoint skips it, so it must not keep a
        // preset value from being reported.
        if (queue && queue->getParameterId() == id && queue->getPointCount() > 0) return true;
    }
    return false;
}

}  // namespace

// Two passes are needed because the host may list its queues in any order. If a preset sets a
// parameter to 2.0 and the same block sets it to 3.0, the result is 3.0 even when that parameter's
// queue comes before the program's.
bool QrAudioEffect::readParameterChanges(ProcessData& data) {
    IParameterChanges* changes = data.inputParameterChanges;
    if (!changes) return false;
    bool programChanged = false;
    const int32 queues = changes->getParameterCount();
    const std::vector<FactoryPreset>* presets = getFactoryPresets();
    if (presets && !presets->empty()) {
        for (int32 q = 0; q < queues; ++q) {
            IParamValueQueue* queue = changes->getParameterData(q);
            ParamValue value = 0.0;
            int32 offset = 0;
            if (!queue || queue->getParameterId() != kFactoryProgramListId ||
                !lastPoint(queue, value, offset))
                continue;
            // Only the queue's last point counts, so two program changes in one block apply just
            // the second preset.
            const int32_t index = programIndexFor(value, static_cast<int32_t>(presets->size()));
            applyFactoryPreset(index);
            reportFactoryPreset(data.outputParameterChanges, changes, index, offset);
            programChanged = true;
        }
    }
    // The program's own queue comes by again in this pass and has no effect unless the table has a
    // row with its id.
    for (int32 q = 0; q < queues; ++q) {
        IParamValueQueue* queue = changes->getParameterData(q);
        ParamValue value = 0.0;
        if (!queue || !lastPoint(queue, value)) continue;
        setNormalizedValue(queue->getParameterId(), value);
    }
    return programChanged;
}

// Rows the preset does not list keep their current values. The values are stored one by one, so
// another thread can briefly see a mix of old and new.
void QrAudioEffect::applyFactoryPreset(int32_t index) {
    const std::vector<FactoryPreset>* presets = getFactoryPresets();
    if (!presets || index < 0 || index >= static_cast<int32_t>(presets->size())) return;
    // Through the normalized value, exactly as the controller's edits of the
    // same preset would arrive.
    for (const auto& [id, plain] : (*presets)[static_cast<size_t>(index)].settings) {
        const ParamDescriptor* row = paramRegistry.find(static_cast<uint32_t>(id));
        if (row) setNormalizedValue(row->id, toNormalized(*row, plain));
    }
}

void QrAudioEffect::reportFactoryPreset(IParameterChanges* output, IParameterChanges* input, int32_t index,
                                        int32 offset) {
    const std::vector<FactoryPreset>* presets = getFactoryPresets();
    if (!output || !presets || index < 0 || index >= static_cast<int32_t>(presets->size())) return;
    for (const auto& [id, plain] : (*presets)[static_cast<size_t>(index)].settings) {
        const ParamDescriptor* row = paramRegistry.find(static_cast<uint32_t>(id));
        if (!row) continue;
        // A value the host sets in the same block ends up as the host set
        // it: the preset's would tell the host something that does not hold.
        if (setsParameter(input, row->id)) continue;
        int32 queueIndex = 0;
        IParamValueQueue* queue = output->addParameterData(row->id, queueIndex);
        int32 pointIndex = 0;
        // Points carry normalized values, hence the conversion from the preset's plain one. If the
        // host hands back no queue, that value goes unreported but stays applied in the processor.
        if (queue) queue->addPoint(offset, toNormalized(*row, plain), pointIndex);
    }
}

// Values are written as plain numbers in row order, without ids, and setState matches them by
// position. New rows therefore belong at the end of the table; inserting or reordering rows would
// load older states into the wrong parameters.
tresult PLUGIN_API QrAudioEffect::getState(IBStream* state) try {
    if (!state) return kInvalidArgument;
    const int32_t count = paramRegistry.size();
    std::unique_ptr<double[]> values(new double[static_cast<size_t>(count)]);
    for (int32_t i = 0; i < count; ++i) values[i] = paramValues[i].load(std::memory_order_relaxed);
    writeState(state, values.get(), count, 0);
    return kResultOk;
} catch (const std::bad_alloc&) {
    return kOutOfMemory;
}

tresult PLUGIN_API QrAudioEffect::setState(IBStream* state) try {
    if (!state) return kInvalidArgument;
    const int32_t rows = paramRegistry.size();
    const StateContents contents = readState(state, rows);
    // Nothing has been stored at this point, so a stream without a readable header leaves all
    // current values as they were.
    if (!contents.headerRead) return kResultFalse;
    // Values are applied up to where the stream ended: a truncated state keeps what was read.
    for (size_t i = 0; i < contents.values.size(); ++i) {
        const double stored = contents.values[i];
        if (std::isnan(stored)) continue;  // not a number: keep the current value
        const ParamDescriptor& row = paramRegistry.at(static_cast<int32_t>(i));
        const int32_t index = paramRegistry.indexOf(row.id);
        if (index < 0) continue;
        // The stored plain value takes the same route through the normalized form as a host edit
        // or a preset, so all three end up at the same plain value for the same setting.
        storePlain(index, toPlain(paramRegistry.at(index), toNormalized(row, stored)));
    }
    // Rows the state was written without.
    for (int32_t i = firstRowToDefault(contents, rows, firstAddedRow); i < rows; ++i)
        storePlain(i, paramRegistry.at(i).defaultValue);
    // A truncated state answers kResultFalse although it has taken effect in part: the values read
    // before the cut and any defaults set above remain.
    return contents.valuesComplete ? kResultOk : kResultFalse;
} catch (const std::bad_alloc&) {
    return kOutOfMemory;
}

}  // namespace quorelle
