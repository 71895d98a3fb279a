// A stand-in for Solenne's LV2 DSP library, for the UI's tests in hosts that
// need a plug-in to show a UI (jalv): the same URI and ports (stereo audio in
// and out, then one control input per parameter), passing the audio through.

#include <lv2/core/lv2.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t kAudioPorts = 4;

struct Stub {
    const float* in[2] = {};
    float* out[2] = {};
};

LV2_Handle instantiate(const LV2_Descriptor*, double, const char*, const LV2_Feature* const*) {
    return new (std::nothrow) Stub;
}

void connectPort(LV2_Handle handle, uint32_t port, void* data) {
    auto* stub = static_cast<Stub*>(handle);
    if (port < 2) stub->in[port] = static_cast<const float*>(data);
    if (port >= 2 && port < kAudioPorts) stub->out[port - 2] = static_cast<float*>(data);
}

void run(LV2_Handle handle, uint32_t frames) {
    auto* stub = static_cast<Stub*>(handle);
    for (int c = 0; c < 2; ++c)
        if (stub->in[c] && stub->out[c] && stub->in[c] != stub->out[c])
            std::memcpy(stub->out[c], stub->in[c], frames * sizeof(float));
}

void cleanup(LV2_Handle handle) { delete static_cast<Stub*>(handle); }

const LV2_Descriptor kDescriptor = {
    "https://www.tamsk.audio/lv2/solenne", instantiate, connectPort, nullptr, run, nullptr, cleanup, nullptr};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
