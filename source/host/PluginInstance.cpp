/*
 * Drives a VST3 plug-in's two halves, the audio processor and the edit controller, through
 * creation, initialization, use and termination. Both creation paths pick a class from a module,
 * and an instance whose initialization fails drops its plug-in pointer so that its destructor does
 * not terminate it. On the processor side, setup() must come before process(), because it stores
 * the sample rate and reserves the output queues that each block uses. State travels as byte
 * vectors, which makeStream and streamBytes turn into SDK streams and back.
 */
#include "PluginInstance.h"

#include <cstring>

#include "host/HostCalls.h"
#include "host/Strings.h"
#include "public.sdk/source/common/memorystream.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace vsthost {

// Writing leaves the stream's cursor at the end, so it is moved back to 0; otherwise a plug-in
// loading its state would find nothing left to read. The stream starts with one reference, which
// the deleter gives up through release() instead of delete, so a plug-in that took its own
// reference can still hold it.
std::unique_ptr<IBStream, void (*)(IBStream*)> makeStream(const std::vector<uint8_t>& bytes) {
    auto* stream = new MemoryStream();
    if (!bytes.empty()) {
        int32 written = 0;
        stream->write(const_cast<uint8_t*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
        stream->seek(0, IBStream::kIBSeekSet, nullptr);
    }
    return {stream, [](IBStream* s) { s->release(); }};
}

// Copies the stream's whole content whatever the cursor's position, so no seek is needed after a
// plug-in has written. A null stream or another IBStream implementation gives an empty vector, the
// same answer as a stream nobody wrote to.
std::vector<uint8_t> streamBytes(IBStream* stream) {
    auto* memory = dynamic_cast<MemoryStream*>(stream);
    if (!memory) return {};
    const auto* data = reinterpret_cast<const uint8_t*>(memory->getData());
    return std::vector<uint8_t>(data, data + memory->getSize());
}

std::unique_ptr<ProcessorInstance> ProcessorInstance::create(const Module& module, const TUID cid,
                                                             std::string& error) {
    IPtr<IComponent> component = module.create<IComponent>(cid);
    if (!component) {
        error = "the factory created no processor for that class";
        return nullptr;
    }
    return adopt(component, error);
}

std::unique_ptr<ProcessorInstance> ProcessorInstance::adopt(IPtr<IComponent> component, std::string& error) {
    if (!component) {
        error = "no processor";
        return nullptr;
    }
    std::unique_ptr<ProcessorInstance> instance(new ProcessorInstance());
    instance->component_ = component;
    // Asks the same object for its audio interface, so component_ and processor_ are two
    // references to one plug-in object.
    instance->processor_ = FUnknownPtr<IAudioProcessor>(instance->component_);
    if (!instance->processor_) {
        error = "the component is not an audio processor";
        return nullptr;
    }
    // The plug-in may use the host context until it is terminated. host_ is declared before
    // component_ and processor_, so it is destroyed after them; keep that member order.
    instance->host_ = std::make_unique<HostContext>();
    PluginCall call("initialize");
    if (instance->component_->initialize(instance->host_.get()) != kResultOk) {
        error = "the processor's initialize failed";
        // With component_ null, the destructor returns early and does not call terminate() on a
        // component whose initialize() failed.
        instance->processor_ = nullptr;
        instance->component_ = nullptr;
        return nullptr;
    }
    return instance;
}

// The first matching class decides: if creating it fails, that error is returned and later classes
// are not tried.
std::unique_ptr<ProcessorInstance> ProcessorInstance::create(const Module& module, std::string& error) {
    for (const ClassRecord& record : module.classes())
        if (record.category == kVstAudioEffectClass) return create(module, record.cid, error);
    error = "the module has no audio processor class";
    return nullptr;
}

tresult ProcessorInstance::process(ProcessData& data) {
    // The caller's own pointers are remembered because null means "fill this in" here, and both
    // fields are put back before returning.
    ProcessContext* const givenContext = data.processContext;
    IParameterChanges* const givenOutput = data.outputParameterChanges;
    if (!givenContext) {
        // Read once, so that the kTempoValid flag and the tempo value agree even if another thread
        // calls setTempo() during the block.
        const double tempo = tempo_.load(std::memory_order_relaxed);
        context_ = ProcessContext();
        context_.state = ProcessContext::kPlaying | ProcessContext::kContTimeValid;
        if (tempo > 0.0) context_.state |= ProcessContext::kTempoValid;
        context_.sampleRate = sampleRate_;
        // This is the block's first sample, as position_ advances only after the processor's call.
        // After activation, two blocks of 512 samples carry 0 and then 512; a block of 0 samples
        // leaves the position where it was, and so does one with the caller's own context.
        context_.projectTimeSamples = position_;
        context_.continousTimeSamples = position_;
        context_.tempo = tempo > 0.0 ? tempo : 0.0;
        data.processContext = &context_;
    }
    if (!givenOutput) {
        output_.clear();
        data.outputParameterChanges = &output_;
    }
    tresult result = kResultOk;
    {
        PluginCall call("process");
        result = processor_->process(data);
    }
    // The processor's call is over: what it reported may go on now.
    if (!givenContext && data.numSamples > 0) position_ += data.numSamples;
    if (!givenOutput && listener_) forwardOutput(data.inputParameterChanges);
    // Without this, the next call with the same ProcessData would take this object's context and
    // output queue for the caller's own, and would neither refresh nor forward them.
    data.processContext = givenContext;
    data.outputParameterChanges = givenOutput;
    return result;
}

// Only the last point of each queue counts, on both sides. If the processor reports a value at
// offset 32 and the input's last point for that parameter is at 64 or at 32, the report is
// dropped; if it is at 10, the report goes to the listener. Without input changes, each queue that
// has a point is forwarded.
void ProcessorInstance::forwardOutput(IParameterChanges* input) {
    for (int32 q = 0; q < output_.getParameterCount(); ++q) {
        const ParamValueQueue& reported = output_.queue(q);
        int32 offset = 0;
        ParamValue value = 0.0;
        if (!reported.last(offset, value)) continue;
        bool overridden = false;
        const int32 inputs = input ? input->getParameterCount() : 0;
        for (int32 i = 0; i < inputs && !overridden; ++i) {
            IParamValueQueue* sent = input->getParameterData(i);
            if (!sent || sent->getParameterId() != reported.id()) continue;
            const int32 points = sent->getPointCount();
            int32 sentOffset = 0;
            ParamValue sentValue = 0.0;
            overridden = points > 0 && sent->getPoint(points - 1, sentOffset, sentValue) == kResultOk &&
                         sentOffset >= offset;
        }
        if (!overridden) listener_->processorReported(reported.id(), value);
    }
}

ProcessorInstance::~ProcessorInstance() {
    if (!component_) return;
    PluginCall call("terminate");
    // active_ holds the last state the component accepted, so a component that refused an earlier
    // deactivation is asked again before terminate().
    if (active_) component_->setActive(false);
    component_->terminate();
}

tresult ProcessorInstance::setChannels(int channels) {
    // Any count other than 1 is treated as stereo.
    SpeakerArrangement arr = channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
    SpeakerArrangement in = arr, out = arr;
    PluginCall call("setBusArrangements");
    return processor_->setBusArrangements(&in, 1, &out, 1);
}

tresult ProcessorInstance::setup(double sampleRate, int32_t maxBlock, SymbolicSampleSizes sampleSize,
                                 ProcessModes mode) {
    ProcessSetup setup{};
    setup.processMode = mode;
    setup.symbolicSampleSize = sampleSize;
    setup.maxSamplesPerBlock = maxBlock;
    setup.sampleRate = sampleRate;
    sampleRate_ = sampleRate;
    // The processor's output changes are written on the audio thread: their
    // room is allocated here, once.
    output_.reserve(kOutputQueues, kOutputPoints);
    PluginCall call("setupProcessing");
    return processor_->setupProcessing(setup);
}

tresult ProcessorInstance::setActive(bool active) {
    PluginCall call("setActive");
    const tresult result = component_->setActive(active);
    // A refused change leaves both the flag and the transport position as they were.
    if (result == kResultOk) active_ = active;
    // The transport starts again from the beginning with each activation.
    if (result == kResultOk && active) position_ = 0;
    return result;
}

std::vector<uint8_t> ProcessorInstance::saveState() const {
    auto stream = makeStream();
    PluginCall call("getState");
    component_->getState(stream.get());
    return streamBytes(stream.get());
}

tresult ProcessorInstance::loadState(const std::vector<uint8_t>& bytes) {
    auto stream = makeStream(bytes);
    PluginCall call("setState");
    return component_->setState(stream.get());
}

std::unique_ptr<ControllerInstance> ControllerInstance::create(const Module& module, const TUID cid,
                                                               IComponentHandler* handler,
                                                               std::string& error) {
    std::unique_ptr<ControllerInstance> instance(new ControllerInstance());
    IPtr<IEditController> controller = module.create<IEditController>(cid);
    if (!controller) {
        error = "the factory created no controller for that class";
        return nullptr;
    }
    instance->guarded_ = std::make_unique<GuardedController>(controller);
    instance->context_ = std::make_unique<HostContext>();
    if (instance->guarded_->initialize(instance->context_.get()) != kResultOk) {
        error = "the controller's initialize failed";
        // Dropping the controller makes the destructor skip setComponentHandler() and terminate()
        // for a controller that never initialized.
        instance->guarded_.reset();
        return nullptr;
    }
    if (handler) instance->guarded_->setComponentHandler(handler);
    return instance;
}

std::unique_ptr<ControllerInstance> ControllerInstance::create(const Module& module,
                                                               IComponentHandler* handler,
                                                               std::string& error) {
    for (const ClassRecord& record : module.classes()) {
        if (record.category == kVstComponentControllerClass)
            return create(module, record.cid, handler, error);
    }
    error = "the module has no controller class";
    return nullptr;
}

ControllerInstance::~ControllerInstance() {
    if (!guarded_) return;
    // The handler belongs to the caller, so the controller is told to let go of it before it is
    // terminated.
    guarded_->setComponentHandler(nullptr);
    guarded_->terminate();
}

// ParamID is an unsigned 32-bit type; the wider signed result keeps -1 distinct from every
// possible id.
int64_t ControllerInstance::programChangeId() const {
    const int32 count = guarded_->getParameterCount();
    for (int32 i = 0; i < count; ++i) {
        ParameterInfo info{};
        if (guarded_->getParameterInfo(i, info) == kResultOk &&
            (info.flags & ParameterInfo::kIsProgramChange))
            return info.id;
    }
    return -1;
}

std::string ControllerInstance::valueText(ParamID id, double normalized) const {
    String128 text{};
    if (guarded_->getParamStringByValue(id, normalized, text) != kResultOk) return std::string();
    // 128 is the length of String128, which bounds the read even if the controller leaves out the
    // terminating zero.
    return toUtf8(text, 128);
}

bool ControllerInstance::valueFromText(ParamID id, const std::string& text, double& normalized) const {
    String128 wide{};
    copyToString128(text, wide);
    ParamValue value = 0.0;
    if (guarded_->getParamValueByString(id, wide, value) != kResultOk) return false;
    // Written only on success, so the caller's value survives a text the controller refuses.
    normalized = value;
    return true;
}

std::vector<uint8_t> ControllerInstance::saveState() const {
    auto stream = makeStream();
    guarded_->getState(stream.get());
    return streamBytes(stream.get());
}

tresult ControllerInstance::loadState(const std::vector<uint8_t>& bytes) {
    auto stream = makeStream(bytes);
    return guarded_->setState(stream.get());
}

// Takes the processor's state, as ProcessorInstance::saveState() returns it, so that the
// controller can bring its parameters in line; the controller's own state goes through
// loadState().
tresult ControllerInstance::loadComponentState(const std::vector<uint8_t>& bytes) {
    auto stream = makeStream(bytes);
    return guarded_->setComponentState(stream.get());
}

}  // namespace vsthost
