#pragma once
// What the editor knows of the plug-in format it is shown in: values in,
// edits and gestures out. The editor reads each parameter's normalized value
// (0 to 1) and hands the user's gestures and edits on; the texts it shows and
// reads come from the parameter table, the same whatever the format. One
// adapter per format implements the values and the edits: the VST3 edit
// controller, or an LV2 UI's ports.
//
// Ids are the table's parameter ids, or the ids of values the plug-in reports
// (read-only: the editor shows them and never edits them). All calls come
// from the UI thread.

#include <cstdint>
#include <string>

#include "params/ParamRegistry.h"

namespace quorelle {

class QrParameterHost {
public:
    /// `registry` is the format's table of the parameters, `reported` (may be
    /// none) that of the values the plug-in reports; both must outlive this object.
    explicit QrParameterHost(const ParamRegistry& registry, const ParamRegistry* reported = nullptr)
        : table(registry), reportedTable(reported) {}
    virtual ~QrParameterHost() = default;
    QrParameterHost(const QrParameterHost&) = delete;
    QrParameterHost& operator=(const QrParameterHost&) = delete;

    /// The parameter's current normalized value as the host last set or the
    /// editor last edited it; a reported value's as the host last told it.
    virtual double normalized(int32_t id) const = 0;
    /// A gesture on the parameter starts (a drag, a menu opened).
    virtual void beginEdit(int32_t id) = 0;
    /// Takes the value as the parameter's own and hands it to the host.
    virtual void performEdit(int32_t id, double normalized) = 0;
    /// The gesture begun with beginEdit ends.
    virtual void endEdit(int32_t id) = 0;
    /// Each refresh of the open editor, before it reads the values: the UI
    /// thread's own turn, outside any call of the host's.
    virtual void onRefresh() {}

    const ParamRegistry& registry() const { return table; }
    /// The table of the values the plug-in reports, or none.
    const ParamRegistry* reportedRegistry() const { return reportedTable; }
    bool has(int32_t id) const { return id >= 0 && table.find(static_cast<uint32_t>(id)) != nullptr; }
    /// The row of a value the plug-in reports, or none.
    const ParamDescriptor* reportedRow(int32_t id) const {
        return id >= 0 && reportedTable ? reportedTable->find(static_cast<uint32_t>(id)) : nullptr;
    }
    /// The display text of a normalized value ("9.70 s"), also of a reported
    /// value; empty for an unknown id.
    std::string text(int32_t id, double normalized) const;
    /// The default as the table gives it, normalized; -1 for an unknown id.
    double defaultNormalized(int32_t id) const;

    /// A typed value as the table reads it (ValueText.h).
    struct TypedValue {
        bool ok = false;
        double normalized = 0.0;  ///< when ok
        std::string brief;        ///< when refused: why, in a few words
    };
    TypedValue readText(int32_t id, const std::string& text) const;

private:
    const ParamRegistry& table;
    const ParamRegistry* reportedTable;
};

}  // namespace quorelle
