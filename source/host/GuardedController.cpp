/*
 * Stands in front of a plug-in's edit controller and forwards the host's calls, each under a
 * PluginCall that carries the method's name. The guard lives until the forwarded call has
 * returned, so whatever the plug-in does meanwhile, such as calling back into its handler, happens
 * inside a named host call. Controller methods go to controller_ and unit methods to units_, the
 * same plug-in object seen through its optional second interface. Arguments and results pass
 * through unchanged, and range checks are left to the plug-in.
 */
#include "host/GuardedController.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace vsthost {

GuardedController::GuardedController(IEditController* controller)
    : controller_(controller), units_(FUnknownPtr<IUnitInfo>(controller)) {}

tresult PLUGIN_API GuardedController::queryInterface(const TUID iid, void** obj) {
    // The wrapper answers for these itself; forwarding them would hand the caller the bare
    // controller, whose calls carry no guard.
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPluginBase::iid) ||
        FUnknownPrivate::iidEqual(iid, IEditController::iid)) {
        *obj = static_cast<IEditController*>(this);
        return kResultOk;
    }
    // Offered only when the controller has units. Otherwise the request falls through and the
    // controller gives the refusal.
    if (units_ && FUnknownPrivate::iidEqual(iid, IUnitInfo::iid)) {
        *obj = static_cast<IUnitInfo*>(this);
        return kResultOk;
    }
    // Other interfaces come straight from the controller, so calls made through them do not pass
    // this class.
    return controller_->queryInterface(iid, obj);
}

tresult PLUGIN_API GuardedController::initialize(FUnknown* context) {
    // The guard needs a name: an unnamed temporary would be destroyed at the end of this
    // statement, before the controller is called.
    PluginCall call("initialize");
    return controller_->initialize(context);
}

tresult PLUGIN_API GuardedController::terminate() {
    PluginCall call("terminate");
    // controller_ and units_ stay set afterwards; nothing is released here.
    return controller_->terminate();
}

// Takes the component's state, whereas setState takes the controller's own. The stream is not
// touched on the way, so reading starts where the caller left it.
tresult PLUGIN_API GuardedController::setComponentState(IBStream* state) {
    PluginCall call("setComponentState");
    return controller_->setComponentState(state);
}

tresult PLUGIN_API GuardedController::setState(IBStream* state) {
    PluginCall call("setState");
    return controller_->setState(state);
}

tresult PLUGIN_API GuardedController::getState(IBStream* state) {
    PluginCall call("getState");
    return controller_->getState(state);
}

int32 PLUGIN_API GuardedController::getParameterCount() {
    PluginCall call("getParameterCount");
    return controller_->getParameterCount();
}

// paramIndex is a position in the list, not a ParamID; the id that the methods below take comes
// from the info filled in here.
tresult PLUGIN_API GuardedController::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
    PluginCall call("getParameterInfo");
    return controller_->getParameterInfo(paramIndex, info);
}

tresult PLUGIN_API GuardedController::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                            String128 string) {
    PluginCall call("getParamStringByValue");
    return controller_->getParamStringByValue(id, valueNormalized, string);
}

tresult PLUGIN_API GuardedController::getParamValueByString(ParamID id, TChar* string,
                                                            ParamValue& valueNormalized) {
    PluginCall call("getParamValueByString");
    // The controller writes directly into the caller's variable, so after a refusal it holds
    // whatever the controller left there.
    return controller_->getParamValueByString(id, string, valueNormalized);
}

ParamValue PLUGIN_API GuardedController::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
    PluginCall call("normalizedParamToPlain");
    return controller_->normalizedParamToPlain(id, valueNormalized);
}

ParamValue PLUGIN_API GuardedController::plainParamToNormalized(ParamID id, ParamValue plainValue) {
    PluginCall call("plainParamToNormalized");
    return controller_->plainParamToNormalized(id, plainValue);
}

ParamValue PLUGIN_API GuardedController::getParamNormalized(ParamID id) {
    PluginCall call("getParamNormalized");
    return controller_->getParamNormalized(id);
}

// A controller that answers this by editing the parameter again is what the guard exposes: if it
// calls performEdit on a recording handler from in here, the violation names setParamNormalized.
tresult PLUGIN_API GuardedController::setParamNormalized(ParamID id, ParamValue value) {
    PluginCall call("setParamNormalized");
    return controller_->setParamNormalized(id, value);
}

// The handler is passed on unwrapped, so the controller calls it directly.
tresult PLUGIN_API GuardedController::setComponentHandler(IComponentHandler* handler) {
    PluginCall call("setComponentHandler");
    return controller_->setComponentHandler(handler);
}

// Only the creation is guarded. The view is returned as the plug-in made it, so later calls to it
// do not come through here.
IPlugView* PLUGIN_API GuardedController::createView(FIDString name) {
    PluginCall call("createView");
    return controller_->createView(name);
}

// The unit methods from here on use units_ without a test. They rely on queryInterface, which
// hands out this object's IUnitInfo only when units_ is set; a caller holding the class itself
// must make sure of that first.
int32 PLUGIN_API GuardedController::getUnitCount() {
    PluginCall call("getUnitCount");
    return units_->getUnitCount();
}

tresult PLUGIN_API GuardedController::getUnitInfo(int32 unitIndex, UnitInfo& info) {
    PluginCall call("getUnitInfo");
    return units_->getUnitInfo(unitIndex, info);
}

int32 PLUGIN_API GuardedController::getProgramListCount() {
    PluginCall call("getProgramListCount");
    return units_->getProgramListCount();
}

// listIndex counts the lists from 0, while the program methods below take the list's id, which is
// found in the info.
tresult PLUGIN_API GuardedController::getProgramListInfo(int32 listIndex, ProgramListInfo& info) {
    PluginCall call("getProgramListInfo");
    return units_->getProgramListInfo(listIndex, info);
}

tresult PLUGIN_API GuardedController::getProgramName(ProgramListID listId, int32 programIndex,
                                                     String128 name) {
    PluginCall call("getProgramName");
    return units_->getProgramName(listId, programIndex, name);
}

tresult PLUGIN_API GuardedController::getProgramInfo(ProgramListID listId, int32 programIndex,
                                                     Steinberg::Vst::CString attributeId,
                                                     String128 attributeValue) {
    PluginCall call("getProgramInfo");
    return units_->getProgramInfo(listId, programIndex, attributeId, attributeValue);
}

tresult PLUGIN_API GuardedController::hasProgramPitchNames(ProgramListID listId, int32 programIndex) {
    PluginCall call("hasProgramPitchNames");
    return units_->hasProgramPitchNames(listId, programIndex);
}

tresult PLUGIN_API GuardedController::getProgramPitchName(ProgramListID listId, int32 programIndex,
                                                          int16 midiPitch, String128 name) {
    PluginCall call("getProgramPitchName");
    return units_->getProgramPitchName(listId, programIndex, midiPitch, name);
}

UnitID PLUGIN_API GuardedController::getSelectedUnit() {
    PluginCall call("getSelectedUnit");
    return units_->getSelectedUnit();
}

// The guard matters here too, since a change of unit can lead a controller to notify its host
// before it returns.
tresult PLUGIN_API GuardedController::selectUnit(UnitID unitId) {
    PluginCall call("selectUnit");
    return units_->selectUnit(unitId);
}

tresult PLUGIN_API GuardedController::getUnitByBus(MediaType type, BusDirection dir, int32 busIndex,
                                                   int32 channel, UnitID& unitId) {
    PluginCall call("getUnitByBus");
    return units_->getUnitByBus(type, dir, busIndex, channel, unitId);
}

// The first argument may be a list's id or a unit's; it is passed on as it is, for the plug-in to
// tell apart.
tresult PLUGIN_API GuardedController::setUnitProgramData(int32 listOrUnitId, int32 programIndex,
                                                         IBStream* data) {
    PluginCall call("setUnitProgramData");
    return units_->setUnitProgramData(listOrUnitId, programIndex, data);
}

}  // namespace vsthost
