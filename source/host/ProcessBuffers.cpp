/*
 * Owns the sample memory for one input and one output bus and describes it in the SDK's
 * structures. The constructor allocates arrays for the chosen sample size, bindPointers() builds
 * the channel pointer tables and buses over them, and prepare() fills a ProcessData that refers to
 * those buses. Whatever changes which arrays the outputs use has to bind again, or the buses would
 * keep the old addresses.
 */
#include "ProcessBuffers.h"

#include <algorithm>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace vsthost {

// Negative sizes become 0. Only the arrays of the chosen sample size get channels, so the
// accessors of the other width must not be called.
ProcessBuffers::ProcessBuffers(int channels, int maxSamples, SymbolicSampleSizes sampleSize)
    : channels_(std::max(0, channels)), capacity_(std::max(0, maxSamples)), sampleSize_(sampleSize) {
    const auto n = static_cast<size_t>(channels_);
    const auto len = static_cast<size_t>(capacity_);
    if (sampleSize_ == kSample32) {
        in32_.assign(n, std::vector<float>(len, 0.0f));
        out32_.assign(n, std::vector<float>(len, 0.0f));
    } else {
        in64_.assign(n, std::vector<double>(len, 0.0));
        out64_.assign(n, std::vector<double>(len, 0.0));
    }
    bindPointers();
}

// In place, the output is the input's own array, so writing a sample here overwrites the input.
float* ProcessBuffers::output32(int channel) {
    return inPlace_ ? input32(channel) : out32_[static_cast<size_t>(channel)].data();
}

double* ProcessBuffers::output64(int channel) {
    return inPlace_ ? input64(channel) : out64_[static_cast<size_t>(channel)].data();
}

void ProcessBuffers::setInPlace(bool inPlace) {
    inPlace_ = inPlace;
    bindPointers();
}

void ProcessBuffers::clear() {
    // The arrays of the unused sample size hold no channels, so looping over them does nothing.
    for (auto* set : {&in32_, &out32_})
        for (auto& channel : *set) std::fill(channel.begin(), channel.end(), 0.0f);
    for (auto* set : {&in64_, &out64_})
        for (auto& channel : *set) std::fill(channel.begin(), channel.end(), 0.0);
}

void ProcessBuffers::bindPointers() {
    inPtr32_.assign(static_cast<size_t>(channels_), nullptr);
    outPtr32_.assign(static_cast<size_t>(channels_), nullptr);
    inPtr64_.assign(static_cast<size_t>(channels_), nullptr);
    outPtr64_.assign(static_cast<size_t>(channels_), nullptr);
    for (int c = 0; c < channels_; ++c) {
        const auto i = static_cast<size_t>(c);
        if (sampleSize_ == kSample32) {
            inPtr32_[i] = input32(c);
            outPtr32_[i] = output32(c);
        } else {
            inPtr64_[i] = input64(c);
            outPtr64_[i] = output64(c);
        }
    }
    inBus_ = AudioBusBuffers();
    outBus_ = AudioBusBuffers();
    inBus_.numChannels = channels_;
    outBus_.numChannels = channels_;
    if (sampleSize_ == kSample32) {
        // The 32- and 64-bit pointers of AudioBusBuffers share one union, so just the member
        // matching sampleSize_ may be set.
        inBus_.channelBuffers32 = inPtr32_.data();
        outBus_.channelBuffers32 = outPtr32_.data();
    } else {
        inBus_.channelBuffers64 = inPtr64_.data();
        outBus_.channelBuffers64 = outPtr64_.data();
    }
}

// Refills the one data_ member, so a later call overwrites what an earlier one returned. With a
// capacity of 512, a request for 600 samples is cut to 512. changes is stored as a bare pointer
// and must outlive the processing call.
ProcessData& ProcessBuffers::prepare(int numSamples, IParameterChanges* changes) {
    data_ = ProcessData();
    data_.processMode = kRealtime;
    data_.symbolicSampleSize = sampleSize_;
    data_.numSamples = std::min(numSamples, capacity_);
    data_.numInputs = 1;
    data_.numOutputs = 1;
    data_.inputs = &inBus_;
    data_.outputs = &outBus_;
    data_.inputParameterChanges = changes;
    // A plug-in may skip input marked silent, so the flags are reset before each block.
    inBus_.silenceFlags = 0;
    return data_;
}

}  // namespace vsthost
