#pragma once
// A component handler that records, in order, every call a controller makes to
// its host, so tests and tools can see exactly what a DAW would receive.

#include <string>
#include <vector>

#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace vsthost {

struct HostCall {
    enum Kind { kBeginEdit, kPerformEdit, kEndEdit, kRestartComponent };
    Kind kind;
    Steinberg::Vst::ParamID id = 0;          ///< edits
    Steinberg::Vst::ParamValue value = 0.0;  ///< performEdit
    Steinberg::int32 flags = 0;              ///< restartComponent

    bool operator==(const HostCall& other) const {
        return kind == other.kind && id == other.id && value == other.value && flags == other.flags;
    }
};

std::string describe(const HostCall& call);

class RecordingComponentHandler : public Steinberg::Vst::IComponentHandler {
public:
    const std::vector<HostCall>& calls() const { return calls_; }
    void clear() { calls_.clear(); }

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    // Owned by the host; a controller's references never delete it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::vector<HostCall> calls_;
};

}  // namespace vsthost
