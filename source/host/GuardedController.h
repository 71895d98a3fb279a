/*
 * Stands between the host and a plug-in's edit controller by implementing the same two interfaces,
 * so host code can use it where it would use the controller. Two smart pointers hold the plug-in's
 * side: controller_ for the editing methods and units_, which may be null, for units and programs.
 * The wrapper's own lifetime is not counted, as addRef() and release() are constants, so the
 * owner's storage must outlive the pointers handed out. plugin() and pluginUnits() give the bare
 * interfaces, and calls made through those pass by this class and its marks.
 */
#pragma once
// The edit controller as the host's own code sees it: every call goes to the
// plug-in's controller inside a PluginCall (HostCalls.h) named after the
// operation, so that whatever the plug-in sends back to the host during it is
// caught. Interfaces other than IEditController and IUnitInfo are the
// controller's own, unmarked.

#include "host/HostCalls.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstunits.h"

namespace vsthost {

// Both bases derive from FUnknown, so a plain conversion of this object to FUnknown* is ambiguous
// and has to go through one of the two. A single set of queryInterface, addRef and release
// overrides serves both.
class GuardedController final : public Steinberg::Vst::IEditController, public Steinberg::Vst::IUnitInfo {
public:
    /// `controller` is not null. Calls of IUnitInfo are for a controller that
    /// has it (pluginUnits() not null), as ControllerInstance hands them out.
    explicit GuardedController(Steinberg::Vst::IEditController* controller);

    // A borrowed pointer: controller_ keeps the reference, so a caller that stores the result
    // beyond this object's life has to take one of its own.
    Steinberg::Vst::IEditController* plugin() const { return controller_.get(); }
    /// The plug-in's unit interface, or null when it has none.
    Steinberg::Vst::IUnitInfo* pluginUnits() const { return units_.get(); }

    // IPluginBase
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;
    // IEditController
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
    // Takes the controller's own state, the kind getState() writes. setComponentState() above
    // takes the processor's state instead, so the two streams are not interchangeable.
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                   Steinberg::Vst::ParameterInfo& info) override;
    // String128 is an array of 128 UTF-16 units, but as a parameter it decays to a pointer. The
    // callee can't see its size, so the caller has to supply room for all 128.
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id,
                                                        Steinberg::Vst::ParamValue valueNormalized,
                                                        Steinberg::Vst::String128 string) override;
    Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID id,
                                                        Steinberg::Vst::TChar* string,
                                                        Steinberg::Vst::ParamValue& valueNormalized) override;
    // This conversion and the two methods after it return the number itself, not a tresult, so a
    // caller gets no separate sign that a call failed.
    Steinberg::Vst::ParamValue PLUGIN_API
    normalizedParamToPlain(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API
    plainParamToNormalized(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue plainValue) override;
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                     Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;
    // A view that comes back carries a reference which the caller has to release; null means there
    // is no view for that name.
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;
    // IUnitInfo
    Steinberg::int32 PLUGIN_API getUnitCount() override;
    Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex,
                                              Steinberg::Vst::UnitInfo& info) override;
    Steinberg::int32 PLUGIN_API getProgramListCount() override;
    Steinberg::tresult PLUGIN_API getProgramListInfo(Steinberg::int32 listIndex,
                                                     Steinberg::Vst::ProgramListInfo& info) override;
    Steinberg::tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID listId,
                                                 Steinberg::int32 programIndex,
                                                 Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID listId,
                                                 Steinberg::int32 programIndex,
                                                 Steinberg::Vst::CString attributeId,
                                                 Steinberg::Vst::String128 attributeValue) override;
    Steinberg::tresult PLUGIN_API hasProgramPitchNames(Steinberg::Vst::ProgramListID listId,
                                                       Steinberg::int32 programIndex) override;
    Steinberg::tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID listId,
                                                      Steinberg::int32 programIndex,
                                                      Steinberg::int16 midiPitch,
                                                      Steinberg::Vst::String128 name) override;
    Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override;
    Steinberg::tresult PLUGIN_API selectUnit(Steinberg::Vst::UnitID unitId) override;
    Steinberg::tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType type,
                                               Steinberg::Vst::BusDirection dir, Steinberg::int32 busIndex,
                                               Steinberg::int32 channel,
                                               Steinberg::Vst::UnitID& unitId) override;
    Steinberg::tresult PLUGIN_API setUnitProgramData(Steinberg::int32 listOrUnitId,
                                                     Steinberg::int32 programIndex,
                                                     Steinberg::IBStream* data) override;

    // A pointer obtained here for one of the controller's other interfaces leads past this
    // wrapper. Its references count on the plug-in's object, unlike those on the wrapper itself.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    // Owned by the host's ControllerInstance; references never delete it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    // An IPtr to this object compiles and works, but neither prolongs nor ends its life.
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    // A counted reference, so the plug-in's controller lives at least as long as this wrapper
    // holds it.
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller_;
    // Released before controller_, since members are destroyed in the reverse of their declaration
    // order.
    Steinberg::IPtr<Steinberg::Vst::IUnitInfo> units_;
};

}  // namespace vsthost
