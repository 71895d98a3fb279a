#pragma once
// The editor's parameter host in an LV2 UI: the plug-in's control ports.
//
// Values: a local copy of every parameter, normalized, which the host's
// port_event() updates (control ports carry plain values: ms, %, Hz, s, an
// index, dB) and the editor's own edits set; and of each value the plug-in
// reports on a control output (the pre-delay in use), which only the host's
// port_event() sets: the UI never writes an output. Edits: the plain value written
// to the parameter's port with the host's write_function, format 0 (a
// float); gestures: ui:touch around them, when the host offers it.
//
// Nothing goes to the host from inside a call the host makes into the UI
// (instantiate, port_event, show, hide, cleanup): what the editor does then
// (a gesture that ends as its window closes) waits for the next idle(), the
// UI's own turn, or is dropped with the UI.

#include <lv2/ui/ui.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "framework_editor/QrParameterHost.h"
#include "lv2/SolenneLv2Identity.h"
#include "params/ParamRegistry.h"

namespace quorelle {
namespace lv2ui {

class PortParameters : public QrParameterHost {
public:
    /// `registry` and `reported` (the rows of the reported values, may be
    /// none) outlive this object; `touch` may be none.
    PortParameters(const ParamRegistry& registry, LV2UI_Write_Function write, LV2UI_Controller controller,
                   const LV2UI_Touch* touch, const ParamRegistry* reported = nullptr);

    double normalized(int32_t id) const override;
    void beginEdit(int32_t id) override;
    void performEdit(int32_t id, double normalized) override;
    void endEdit(int32_t id) override;

    /// The port of a parameter, or -1 for an id not in the table.
    int32_t portOf(int32_t id) const;
    /// A value the host reports for a port (port_event with format 0): a
    /// parameter's or a reported value's output. Other ports are ignored
    /// (the host's time input among them), and so is a parameter's while
    /// the user's gesture on it lasts: the host reports back what the
    /// gesture sent.
    void portEvent(uint32_t port, float plain);
    /// The value a parameter's port held when the plug-in last told its
    /// values (its notification output; for hosts that report no values of
    /// their own setting). Ignored like a port event during a gesture, and
    /// for a short while after the user's last edit of the port until it
    /// tells that edit's value: until then it may tell values the host set
    /// before that edit reached the plug-in.
    void notifiedValue(uint32_t port, float plain);

    /// Marks a call of the host's into the UI for its duration (calls nest).
    class HostCall {
    public:
        explicit HostCall(PortParameters& parameters) : parameters(parameters) { ++parameters.hostCallDepth; }
        ~HostCall() { --parameters.hostCallDepth; }
        HostCall(const HostCall&) = delete;
        HostCall& operator=(const HostCall&) = delete;

    private:
        PortParameters& parameters;
    };
    /// Sends what waited; call from idle(), outside any other call of the host's.
    void sendDeferred();
    /// Forgets what waits (the UI goes away).
    void dropDeferred() { pending.clear(); }

private:
    struct Call {
        enum Kind { kTouch, kRelease, kWrite } kind;
        uint32_t port;
        float value;
    };
    /// The table index of a value reported for `port`, or -1 when it is to
    /// be ignored: no parameter's port, not a finite number, or a gesture on
    /// the parameter in progress.
    int32_t rowForPortValue(uint32_t port, float plain) const;
    /// The index of a reported value in reportedValues, or -1 for an id that is none.
    int32_t reportedIndex(int32_t id) const;
    void call(const Call& c);
    void send(const Call& c);

    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Touch* touch;
    std::vector<double> values;  ///< normalized, by table index
    /// Normalized, by index in the reported values' table.
    std::vector<double> reportedValues;
    std::vector<int32_t> gestures;  ///< gestures in progress, by table index
    /// The user's last edit of each parameter and when it was made, until the
    /// plug-in tells that value or the while is over; by table index.
    struct LastEdit {
        float plain = 0;
        std::chrono::steady_clock::time_point when;
        bool waiting = false;
    };
    std::vector<LastEdit> lastEdits;
    std::vector<Call> pending;
    int32_t hostCallDepth = 0;
};

}  // namespace lv2ui
}  // namespace quorelle
