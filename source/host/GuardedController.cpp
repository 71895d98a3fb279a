#include "host/GuardedController.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace vsthost {

GuardedController::GuardedController(IEditController* controller) : controller_(controller) {
    if (controller_) units_ = FUnknownPtr<IUnitInfo>(controller_);
}

tresult PLUGIN_API GuardedController::queryInterface(const TUID iid, void** obj) {
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPluginBase::iid) ||
        FUnknownPrivate::iidEqual(iid, IEditController::iid)) {
        *obj = static_cast<IEditController*>(this);
        return kResultOk;
    }
    if (units_ && FUnknownPrivate::iidEqual(iid, IUnitInfo::iid)) {
        *obj = static_cast<IUnitInfo*>(this);
        return kResultOk;
    }
    return controller_ ? controller_->queryInterface(iid, obj) : kNoInterface;
}

tresult PLUGIN_API GuardedController::initialize(FUnknown* context) {
    if (!controller_) return kResultFalse;
    PluginCall call("initialize");
    return controller_->initialize(context);
}

tresult PLUGIN_API GuardedController::terminate() {
    if (!controller_) return kResultFalse;
    PluginCall call("terminate");
    return controller_->terminate();
}

tresult PLUGIN_API GuardedController::setComponentState(IBStream* state) {
    if (!controller_) return kResultFalse;
    PluginCall call("setComponentState");
    return controller_->setComponentState(state);
}

tresult PLUGIN_API GuardedController::setState(IBStream* state) {
    if (!controller_) return kResultFalse;
    PluginCall call("setState");
    return controller_->setState(state);
}

tresult PLUGIN_API GuardedController::getState(IBStream* state) {
    if (!controller_) return kResultFalse;
    PluginCall call("getState");
    return controller_->getState(state);
}

int32 PLUGIN_API GuardedController::getParameterCount() {
    if (!controller_) return 0;
    PluginCall call("getParameterCount");
    return controller_->getParameterCount();
}

tresult PLUGIN_API GuardedController::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
    if (!controller_) return kResultFalse;
    PluginCall call("getParameterInfo");
    return controller_->getParameterInfo(paramIndex, info);
}

tresult PLUGIN_API GuardedController::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                            String128 string) {
    if (!controller_) return kResultFalse;
    PluginCall call("getParamStringByValue");
    return controller_->getParamStringByValue(id, valueNormalized, string);
}

tresult PLUGIN_API GuardedController::getParamValueByString(ParamID id, TChar* string,
                                                            ParamValue& valueNormalized) {
    if (!controller_) return kResultFalse;
    PluginCall call("getParamValueByString");
    return controller_->getParamValueByString(id, string, valueNormalized);
}

ParamValue PLUGIN_API GuardedController::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
    if (!controller_) return 0.0;
    PluginCall call("normalizedParamToPlain");
    return controller_->normalizedParamToPlain(id, valueNormalized);
}

ParamValue PLUGIN_API GuardedController::plainParamToNormalized(ParamID id, ParamValue plainValue) {
    if (!controller_) return 0.0;
    PluginCall call("plainParamToNormalized");
    return controller_->plainParamToNormalized(id, plainValue);
}

ParamValue PLUGIN_API GuardedController::getParamNormalized(ParamID id) {
    if (!controller_) return 0.0;
    PluginCall call("getParamNormalized");
    return controller_->getParamNormalized(id);
}

tresult PLUGIN_API GuardedController::setParamNormalized(ParamID id, ParamValue value) {
    if (!controller_) return kResultFalse;
    PluginCall call("setParamNormalized");
    return controller_->setParamNormalized(id, value);
}

tresult PLUGIN_API GuardedController::setComponentHandler(IComponentHandler* handler) {
    if (!controller_) return kResultFalse;
    PluginCall call("setComponentHandler");
    return controller_->setComponentHandler(handler);
}

IPlugView* PLUGIN_API GuardedController::createView(FIDString name) {
    if (!controller_) return nullptr;
    PluginCall call("createView");
    return controller_->createView(name);
}

int32 PLUGIN_API GuardedController::getUnitCount() {
    if (!units_) return 0;
    PluginCall call("getUnitCount");
    return units_->getUnitCount();
}

tresult PLUGIN_API GuardedController::getUnitInfo(int32 unitIndex, UnitInfo& info) {
    if (!units_) return kResultFalse;
    PluginCall call("getUnitInfo");
    return units_->getUnitInfo(unitIndex, info);
}

int32 PLUGIN_API GuardedController::getProgramListCount() {
    if (!units_) return 0;
    PluginCall call("getProgramListCount");
    return units_->getProgramListCount();
}

tresult PLUGIN_API GuardedController::getProgramListInfo(int32 listIndex, ProgramListInfo& info) {
    if (!units_) return kResultFalse;
    PluginCall call("getProgramListInfo");
    return units_->getProgramListInfo(listIndex, info);
}

tresult PLUGIN_API GuardedController::getProgramName(ProgramListID listId, int32 programIndex,
                                                     String128 name) {
    if (!units_) return kResultFalse;
    PluginCall call("getProgramName");
    return units_->getProgramName(listId, programIndex, name);
}

tresult PLUGIN_API GuardedController::getProgramInfo(ProgramListID listId, int32 programIndex,
                                                     Steinberg::Vst::CString attributeId,
                                                     String128 attributeValue) {
    if (!units_) return kResultFalse;
    PluginCall call("getProgramInfo");
    return units_->getProgramInfo(listId, programIndex, attributeId, attributeValue);
}

tresult PLUGIN_API GuardedController::hasProgramPitchNames(ProgramListID listId, int32 programIndex) {
    if (!units_) return kResultFalse;
    PluginCall call("hasProgramPitchNames");
    return units_->hasProgramPitchNames(listId, programIndex);
}

tresult PLUGIN_API GuardedController::getProgramPitchName(ProgramListID listId, int32 programIndex,
                                                          int16 midiPitch, String128 name) {
    if (!units_) return kResultFalse;
    PluginCall call("getProgramPitchName");
    return units_->getProgramPitchName(listId, programIndex, midiPitch, name);
}

UnitID PLUGIN_API GuardedController::getSelectedUnit() {
    if (!units_) return kRootUnitId;
    PluginCall call("getSelectedUnit");
    return units_->getSelectedUnit();
}

tresult PLUGIN_API GuardedController::selectUnit(UnitID unitId) {
    if (!units_) return kResultFalse;
    PluginCall call("selectUnit");
    return units_->selectUnit(unitId);
}

tresult PLUGIN_API GuardedController::getUnitByBus(MediaType type, BusDirection dir, int32 busIndex,
                                                   int32 channel, UnitID& unitId) {
    if (!units_) return kResultFalse;
    PluginCall call("getUnitByBus");
    return units_->getUnitByBus(type, dir, busIndex, channel, unitId);
}

tresult PLUGIN_API GuardedController::setUnitProgramData(int32 listOrUnitId, int32 programIndex,
                                                         IBStream* data) {
    if (!units_) return kResultFalse;
    PluginCall call("setUnitProgramData");
    return units_->setUnitProgramData(listOrUnitId, programIndex, data);
}

}  // namespace vsthost
