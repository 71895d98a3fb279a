#pragma once
// Framework edit controller built from a ParamDescriptor table: one 0-to-1
// host parameter per row with display texts and text entry, the factory
// presets as the "Factory" program list, program changes that push a preset's
// values to the host, and the controller state in the processor's layout.
//
// Calls back into the host. Nothing goes into the component handler
// (restartComponent, beginEdit / performEdit / endEdit, or anything else)
// from inside a call that the host is making into the plug-in: the
// controller's own operations, its views' (attached, removed, keys), state
// loads, set-up and tear-down, on any thread. Hosts may hold a plain lock
// around such a call and take the same lock in their handler, so a call back
// from inside it would wait for ever. What such a call gives rise to waits:
// edits in a queue, a restart as a pending mark, and both go out on the UI
// thread's next turn (QrUiTurn), in the order they were made, or from an open
// editor's timer. Calls that start from the editor's own events (a drag, a
// typed value, a timer tick) go out at once, after anything still waiting.
// Every host-facing operation that can lead to such a call holds a HostCall
// for its duration; so does the editor for the view calls it serves.

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "framework/QrUiTurn.h"
#include "params/FactoryPreset.h"
#include "params/ParamRegistry.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

namespace quorelle {

class QrEditController : public Steinberg::Vst::EditControllerEx1 {
public:
    /// Rows from `firstAddedRow` on were added to the table after its first
    /// release: a state saved before them sets them to their defaults. The
    /// `reportedCount` rows of `reported` describe values the processor
    /// reports (read-only parameters after the table's, in no state).
    QrEditController(const ParamDescriptor* rows, int32_t count, int32_t firstAddedRow,
                     const ParamDescriptor* reported = nullptr, int32_t reportedCount = 0);
    ~QrEditController() override;

    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    /// Cancels whatever still waits to be sent, then the SDK's terminate.
    Steinberg::tresult PLUGIN_API terminate() override;
    /// A new handler: its run loop becomes the first choice for deferred
    /// calls; none (nullptr) cancels what waits.
    Steinberg::tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;
    /// Answers kInvalidArgument for an index out of range (the SDK's container would throw).
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                   Steinberg::Vst::ParameterInfo& info) override;
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id,
                                                        Steinberg::Vst::ParamValue valueNormalized,
                                                        Steinberg::Vst::String128 string) override;
    Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID id,
                                                        Steinberg::Vst::TChar* string,
                                                        Steinberg::Vst::ParamValue& valueNormalized) override;
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                     Steinberg::Vst::ParamValue value) override;
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

    // Calls a host makes with an index or a buffer: a bad one is refused with
    // kInvalidArgument where the SDK's implementation would throw or crash.
    Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex,
                                              Steinberg::Vst::UnitInfo& info) override;
    Steinberg::tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID listId,
                                                 Steinberg::int32 programIndex,
                                                 Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID listId,
                                                 Steinberg::int32 programIndex,
                                                 Steinberg::Vst::CString attributeId,
                                                 Steinberg::Vst::String128 attributeValue) override;
    Steinberg::tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID listId,
                                                      Steinberg::int32 programIndex,
                                                      Steinberg::int16 midiPitch,
                                                      Steinberg::Vst::String128 name) override;

    /// A new editor view bound to this controller, or nullptr (the base has none).
    virtual Steinberg::IPlugView* createEditor();
    /// The read-only factory presets, or nullptr (the base has none).
    virtual const std::vector<FactoryPreset>* getFactoryPresets();

    /// Sends preset `index`'s values to the parameters and the host as ordinary
    /// edits; the current program stays as it is. Ignores an index out of range.
    /// (A program change from the host sets the values without edits.)
    void applyFactoryPreset(int32_t index);

    const ParamRegistry& getParamRegistry() const { return paramRegistry; }
    /// The values the processor reports, described as rows.
    const ParamRegistry& getReportedRegistry() const { return reportedRegistry; }
    int32_t getCurrentProgram() const { return currentProgram; }

    // Edits to the host: sent at once, or queued while a host call is in
    // progress (see the top of this file). kResultFalse without a handler.
    Steinberg::tresult beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult performEdit(Steinberg::Vst::ParamID id,
                                   Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::tresult endEdit(Steinberg::Vst::ParamID id) override;

    /// Marks, on the UI thread, that the host is inside a call into the
    /// plug-in; when the outermost one ends, whatever it left waiting asks
    /// for the UI thread's next turn. On other threads, or without a
    /// controller (null), it does nothing.
    class HostCall {
    public:
        explicit HostCall(QrEditController* controller);
        ~HostCall();
        HostCall(const HostCall&) = delete;
        HostCall& operator=(const HostCall&) = delete;

    private:
        QrEditController* controller;  ///< null when not on the UI thread
    };

    /// Sends what waits, when called on the UI thread outside any host call
    /// (an editor's timer tick, the UI thread's turn); otherwise nothing.
    void sendDeferred();
    /// True while something waits to be sent to the host.
    bool hasDeferred() const;
    /// The frame of the open editor (null once it is removed): its run loop
    /// is the second choice for deferred calls, after the handler's.
    void setEditorFrame(Steinberg::FUnknown* frame);

protected:
    ParamRegistry paramRegistry;
    ParamRegistry reportedRegistry;
    const int32_t firstAddedRow;
    bool isLoadingState = false;
    int32_t currentProgram = -1;
    bool hasProgramList = false;

private:
    struct PendingEdit {
        enum Kind { kBegin, kPerform, kEnd } kind;
        Steinberg::Vst::ParamID id;
        Steinberg::Vst::ParamValue value;
    };
    Steinberg::tresult edit(const PendingEdit& call);
    void sendEdit(const PendingEdit& call);
    /// Asks for the host to re-read `flags` (kParamValuesChanged, ...) later.
    void deferRestart(Steinberg::int32 flags);
    /// At the end of the outermost host call: asks for a turn when something waits.
    void requestTurn();
    void dropDeferred();
    bool onUiThread() const { return std::this_thread::get_id() == uiThread; }

    std::thread::id uiThread = std::this_thread::get_id();
    int32_t hostCallDepth = 0;                        ///< UI thread only
    std::vector<PendingEdit> pendingEdits;            ///< UI thread only
    std::atomic<Steinberg::int32> pendingRestart{0};  ///< flags; set from any thread
    QrUiTurn uiTurn{[this] { sendDeferred(); }};

    /// Applies a state stream; `adoptProgram` takes its program index as the
    /// current program. Asks the host to re-read the values when any changed.
    Steinberg::tresult loadState(Steinberg::IBStream* state, bool adoptProgram);
    /// The part of loadState that reads the stream and sets the values.
    Steinberg::tresult applyState(Steinberg::IBStream* state, bool adoptProgram);
    /// Every host parameter's normalized value, the program's included, by index.
    std::vector<double> normalizedValues();
    /// Sets preset `index`'s values, each as a complete edit to the host when `sendEdits`.
    void setPresetValues(int32_t index, bool sendEdits);
    int32_t presetCount();
};

}  // namespace quorelle
