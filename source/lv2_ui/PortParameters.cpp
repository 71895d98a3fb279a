/*
 * Keeps the UI's local copy of the parameter values and turns the editor's edits into host calls.
 * Edits store a normalized value, convert it to plain units and go through call(), which sends
 * them at once or queues them while the host is calling in. Values from the host or the plug-in
 * come the other way through rowForPortValue(), which drops those for a parameter under a gesture.
 * The per-parameter vectors share one index, the row in the registry's table.
 */
#include "lv2_ui/PortParameters.h"

#include <cmath>

namespace quorelle {
namespace lv2ui {
namespace {

// The control outputs of the values the plug-in reports, and their ids.
struct ReportedPort {
    uint32_t port;
    int32_t id;
};
constexpr ReportedPort kReportedPorts[] = {
    {solenne::lv2::kPreDelayInUsePort, solenne::kPreDelayInUse},
};

}  // namespace

PortParameters::PortParameters(const ParamRegistry& registry, LV2UI_Write_Function write,
                               LV2UI_Controller controller, const LV2UI_Touch* touch,
                               const ParamRegistry* reported)
    : QrParameterHost(registry, reported), write(write), controller(controller), touch(touch) {
    // Until the host reports them, the table's defaults (hosts report every
    // control port's value right after instantiating the UI).
    for (const ParamDescriptor& row : registry.rows()) values.push_back(toNormalized(row, row.defaultValue));
    // Sized from values, so this must follow the loop that fills it; any valid row then indexes
    // all three vectors.
    gestures.assign(values.size(), 0);
    lastEdits.assign(values.size(), LastEdit{});
    if (reported)
        for (const ParamDescriptor& row : reported->rows())
            reportedValues.push_back(toNormalized(row, row.defaultValue));
}

// Negative ids are refused before the cast, which would turn -1 into 4294967295.
int32_t PortParameters::reportedIndex(int32_t id) const {
    return id >= 0 && reportedRegistry() ? reportedRegistry()->indexOf(static_cast<uint32_t>(id)) : -1;
}

int32_t PortParameters::portOf(int32_t id) const {
    if (!has(id)) return -1;
    return solenne::lv2::portOfRow(registry().indexOf(static_cast<uint32_t>(id)));
}

// Parameters are looked up first, then reported values; an id in neither table reads as 0.0.
double PortParameters::normalized(int32_t id) const {
    if (has(id)) return values[static_cast<size_t>(registry().indexOf(static_cast<uint32_t>(id)))];
    const int32_t index = reportedIndex(id);
    return index < 0 ? 0.0 : reportedValues[static_cast<size_t>(index)];
}

void PortParameters::beginEdit(int32_t id) {
    if (!has(id)) return;
    ++gestures[static_cast<size_t>(registry().indexOf(static_cast<uint32_t>(id)))];
    call({Call::kTouch, static_cast<uint32_t>(portOf(id)), 0.0f});
}

void PortParameters::performEdit(int32_t id, double normalized) {
    if (!has(id)) return;
    const int32_t index = registry().indexOf(static_cast<uint32_t>(id));
    const double n = normalized < 0.0 ? 0.0 : normalized > 1.0 ? 1.0 : normalized;
    values[static_cast<size_t>(index)] = n;
    const float plain = static_cast<float>(toPlain(registry().at(index), n));
    // The plain value is kept as the float that is sent, so notifiedValue() can compare for exact
    // equality.
    lastEdits[static_cast<size_t>(index)] = {plain, std::chrono::steady_clock::now(), true};
    call({Call::kWrite, static_cast<uint32_t>(portOf(id)), plain});
}

void PortParameters::endEdit(int32_t id) {
    if (!has(id)) return;
    int32_t& open = gestures[static_cast<size_t>(registry().indexOf(static_cast<uint32_t>(id)))];
    // The count stops at zero: at -1, the next beginEdit() would only bring it to 0 and host
    // values would get through during that gesture.
    if (open > 0) --open;
    call({Call::kRelease, static_cast<uint32_t>(portOf(id)), 0.0f});
}

int32_t PortParameters::rowForPortValue(uint32_t port, float plain) const {
    const int32_t index = solenne::lv2::rowOfPort(port);
    // The row comes from the port map, not the table, so it is checked against the table's size
    // before it indexes a vector.
    if (index < 0 || index >= registry().size() || !std::isfinite(plain)) return -1;
    return gestures[static_cast<size_t>(index)] > 0 ? -1 : index;
}

void PortParameters::portEvent(uint32_t port, float plain) {
    for (const ReportedPort& r : kReportedPorts) {
        if (r.port != port) continue;
        const int32_t index = reportedIndex(r.id);
        if (index >= 0 && std::isfinite(plain))
            reportedValues[static_cast<size_t>(index)] = toNormalized(
                reportedRegistry()->rows()[static_cast<size_t>(index)], static_cast<double>(plain));
        // A reported port ends here even when its value was ignored, so it is never looked up as a
        // parameter's.
        return;
    }
    const int32_t index = rowForPortValue(port, plain);
    if (index < 0) return;
    // The host's own word on the port ends any wait for the last edit.
    lastEdits[static_cast<size_t>(index)].waiting = false;
    values[static_cast<size_t>(index)] = toNormalized(registry().at(index), static_cast<double>(plain));
}

void PortParameters::notifiedValue(uint32_t port, float plain) {
    const int32_t index = rowForPortValue(port, plain);
    if (index < 0) return;
    LastEdit& edit = lastEdits[static_cast<size_t>(index)];
    if (edit.waiting) {
        // A notification of an older value may still be on its way when the
        // edit is made; the plug-in tells the edit's value once it has it.
        constexpr auto kWhile = std::chrono::milliseconds(500);
        const bool over = std::chrono::steady_clock::now() - edit.when > kWhile;
        // After an edit to 20, a 12 arriving 100 ms later is dropped, while a 20 ends the wait;
        // once 500 ms have passed, a 12 is taken too.
        if (plain != edit.plain && !over) return;
        edit.waiting = false;
    }
    values[static_cast<size_t>(index)] = toNormalized(registry().at(index), static_cast<double>(plain));
}

void PortParameters::call(const Call& c) {
    if (hostCallDepth > 0) {
        pending.push_back(c);
        return;
    }
    // In the order they were made: what a host call left waiting goes first.
    sendDeferred();
    send(c);
}

void PortParameters::sendDeferred() {
    std::vector<Call> calls;
    // Swapped out first, so a call queued while these are sent lands in the emptied list and does
    // not disturb the loop; it waits for the next send.
    calls.swap(pending);
    for (const Call& c : calls) send(c);
}

void PortParameters::send(const Call& c) {
    switch (c.kind) {
        case Call::kTouch:
        case Call::kRelease:
            // One host function serves both ends of a gesture: true for a touch, false for a
            // release.
            if (touch && touch->touch) touch->touch(touch->handle, c.port, c.kind == Call::kTouch);
            break;
        case Call::kWrite:
            if (write) write(controller, c.port, sizeof(float), 0, &c.value);
            break;
    }
}

}  // namespace lv2ui
}  // namespace quorelle
