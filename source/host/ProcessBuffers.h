#pragma once
// Audio buffers and the ProcessData of one processing call, as a host lays them
// out: one input bus and one output bus of the same channel count, 32- or 64-bit.

#include <vector>

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace vsthost {

class ProcessBuffers {
public:
    /// `channels` per bus (1 = mono, 2 = stereo), room for `maxSamples` per channel.
    ProcessBuffers(int channels, int maxSamples,
                   Steinberg::Vst::SymbolicSampleSizes sampleSize = Steinberg::Vst::kSample32);

    int channels() const { return channels_; }
    int capacity() const { return capacity_; }
    Steinberg::Vst::SymbolicSampleSizes sampleSize() const { return sampleSize_; }

    float* input32(int channel) { return in32_[static_cast<size_t>(channel)].data(); }
    float* output32(int channel);
    double* input64(int channel) { return in64_[static_cast<size_t>(channel)].data(); }
    double* output64(int channel);

    /// Outputs share the input arrays, as hosts that process in place do.
    void setInPlace(bool inPlace);
    /// Sets every sample of both buses to 0.
    void clear();

    /// The ProcessData for a call of `numSamples` (at most capacity()); its
    /// pointers stay valid while this object lives and is not changed.
    Steinberg::Vst::ProcessData& prepare(int numSamples,
                                         Steinberg::Vst::IParameterChanges* changes = nullptr);
    Steinberg::Vst::ProcessData& data() { return data_; }
    Steinberg::Vst::AudioBusBuffers& inputBus() { return inBus_; }
    Steinberg::Vst::AudioBusBuffers& outputBus() { return outBus_; }

private:
    void bindPointers();

    int channels_;
    int capacity_;
    Steinberg::Vst::SymbolicSampleSizes sampleSize_;
    bool inPlace_ = false;
    std::vector<std::vector<float>> in32_, out32_;
    std::vector<std::vector<double>> in64_, out64_;
    std::vector<float*> inPtr32_, outPtr32_;
    std::vector<double*> inPtr64_, outPtr64_;
    Steinberg::Vst::AudioBusBuffers inBus_{};
    Steinberg::Vst::AudioBusBuffers outBus_{};
    Steinberg::Vst::ProcessData data_{};
};

}  // namespace vsthost
