/*
 * Holds the checks and helpers behind a fuzz run, where a broken expectation ends in fail and so
 * in an abort. Instances come from the one module that module() opens on its first call. Saved
 * states arrive as raw bytes, and parseSavedState must accept their layout before values are
 * compared or range-checked. requireControllerUsable ties these together: it reads the parameters,
 * changes programs, then saves, reloads and saves again. ByteReader turns the fuzz input into
 * numbers and byte runs from a single advancing position.
 */
#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/ComponentHandler.h"
#include "host/ProcessBuffers.h"
#include "params/SolenneParams.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace solennefuzz {

const vsthost::Module& module() {
    // Never closed: unloading would unmap the module's coverage counters.
    static const vsthost::Module* const loaded = [] {
        std::string error;
        std::unique_ptr<vsthost::Module> m = vsthost::Module::open(SOLENNE_FUZZ_MODULE, error);
        if (!m) fail("cannot open the module " SOLENNE_FUZZ_MODULE, error.c_str());
        // Giving up ownership leaves only a raw pointer in the static, so no destructor closes the
        // module at exit either.
        return m.release();
    }();
    return *loaded;
}

// A null result never reaches the caller, because fail does not return.
std::unique_ptr<vsthost::ProcessorInstance> makeProcessor() {
    std::string error;
    auto p = vsthost::ProcessorInstance::create(module(), error);
    if (!p) fail("cannot create the processor", error.c_str());
    return p;
}

std::unique_ptr<vsthost::ControllerInstance> makeController(Steinberg::Vst::IComponentHandler* handler) {
    std::string error;
    auto c = vsthost::ControllerInstance::create(module(), handler, error);
    if (!c) fail("cannot create the controller", error.c_str());
    return c;
}

// The detail must not be null, since its first character is read; an empty one drops the colon as
// well.
void fail(const char* what, const char* detail) {
    std::fprintf(stderr, "\n==solenne-fuzz== CONTRACT BROKEN: %s%s%s\n", what, *detail ? ": " : "", detail);
    std::fflush(stderr);
    std::abort();
}

bool allFinite(const float* x, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(x[i])) return false;
    return true;
}

bool allFinite(const double* x, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(x[i])) return false;
    return true;
}

SavedState parseSavedState(const std::vector<uint8_t>& bytes, const char* who) {
    using quorelle::solenne::kNumParams;
    // The exact length is checked before any copy, so the fixed offsets below stay inside the
    // buffer. With fourteen values they start at byte 8 and the program index sits at byte 120.
    require(bytes.size() == 8 + 8 * kNumParams + 4, "a saved state is not 8 bytes, a value a row and 4 bytes",
            who);
    SavedState state;
    std::memcpy(&state.version, bytes.data(), 4);
    std::memcpy(&state.count, bytes.data() + 4, 4);
    require(state.version == 2 && state.count == kNumParams, "a saved state has the wrong header", who);
    state.values.resize(kNumParams);
    std::memcpy(state.values.data(), bytes.data() + 8, 8 * kNumParams);
    std::memcpy(&state.programIndex, bytes.data() + 8 + 8 * kNumParams, 4);
    return state;
}

// Indexes the descriptor rows by position, so the state must hold no more values than there are
// rows; parseSavedState guarantees that.
void requireValuesInRange(const SavedState& state, const char* who) {
    const quorelle::ParamDescriptor* rows = quorelle::solenne::getParamDescriptors();
    for (size_t i = 0; i < state.values.size(); ++i) {
        const double v = state.values[i];
        const quorelle::ParamDescriptor& row = rows[i];
        // The slack scales with the limits: a range of 0 to 1000 would allow 0.000001 beyond
        // either end.
        const double slack = 1e-9 * (std::fabs(row.minValue) + std::fabs(row.maxValue));
        if (!std::isfinite(v) || v < row.minValue - slack || v > row.maxValue + slack) {
            char detail[160];
            std::snprintf(detail, sizeof detail, "%s: %s = %.17g", who, row.name, v);
            fail("a saved value is outside its parameter's range", detail);
        }
        // No slack applies here: 2.0 passes, but 2.0000000001 stops the run.
        if (row.kind == quorelle::kStepped && v != std::floor(v)) {
            char detail[160];
            std::snprintf(detail, sizeof detail, "%s: %s = %.17g", who, row.name, v);
            fail("a saved list index is not whole", detail);
        }
    }
}

bool sameToRounding(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    const SavedState x = parseSavedState(a, "comparing states");
    const SavedState y = parseSavedState(b, "comparing states");
    if (x.programIndex != y.programIndex) return false;
    for (size_t i = 0; i < x.values.size(); ++i)
        if (std::fabs(x.values[i] - y.values[i]) > 1e-12 * (1.0 + std::fabs(x.values[i]))) return false;
    return true;
}

void processNoiseBlock(vsthost::ProcessorInstance& p, int32_t frames, const char* who) {
    vsthost::ProcessBuffers buffers(2, frames);
    uint32_t seed = 12345u;
    for (int c = 0; c < 2; ++c)
        for (int32_t i = 0; i < frames; ++i) {
            // Unsigned arithmetic wraps modulo 2^32, and the signed reading scaled by 2^-31 lies
            // within -1 to 1. The first step gives 87628868, a sample of about 0.041. The seed
            // carries on into the second channel, so the two differ, yet every call repeats the
            // same noise.
            seed = seed * 1664525u + 1013904223u;
            buffers.input32(c)[i] = static_cast<float>(static_cast<int32_t>(seed)) * 0x1p-31f;
        }
    require(p.process(buffers.prepare(frames)) == Steinberg::kResultOk, "process refused a block", who);
    for (int c = 0; c < 2; ++c)
        require(allFinite(buffers.output32(c), frames), "finite input gave a non-finite output", who);
}

// The host must be the handler this controller was created with, or its edits would not show up in
// the recorded calls. The controller is left changed, on the last program tried.
void requireControllerUsable(vsthost::ControllerInstance& c, vsthost::RecordingComponentHandler& host,
                             const char* who) {
    IEditController* controller = c.controller();
    const int32 count = controller->getParameterCount();
    // One host parameter a row, the reported pre-delay and the program change.
    require(count == quorelle::solenne::kNumParams + 2, "the parameter count changed", who);
    for (int32 i = 0; i < count; ++i) {
        ParameterInfo info{};
        require(controller->getParameterInfo(i, info) == kResultOk, "a parameter info is missing", who);
        const ParamValue value = controller->getParamNormalized(info.id);
        // Written as a positive range test, so NaN fails it too.
        require(value >= 0.0 && value <= 1.0, "a normalized value left 0..1", who);
        for (ParamValue shown : {value, 0.0, 1.0}) {
            String128 text{};
            require(controller->getParamStringByValue(info.id, shown, text) == kResultOk,
                    "a display text was refused", who);
            require(text[0] != 0, "a display text is empty", who);
        }
    }

    const int64_t programId = c.programChangeId();
    require(programId >= 0, "the program-change parameter is missing", who);
    const auto id = static_cast<ParamID>(programId);
    // Two different programs, so that at least one of them is a real change.
    for (ParamValue program : {0.0, 7.0 / 13.0}) {
        // Forgets earlier calls, so that the edits checked below belong to this program change
        // alone.
        host.clear();
        controller->setParamNormalized(id, program);
        for (const vsthost::HostCall& call : host.calls())
            if (call.kind == vsthost::HostCall::kPerformEdit)
                require(call.value >= 0.0 && call.value <= 1.0, "a program change sent a value outside 0..1",
                        who);
    }

    // Saved after the program changes, so the round trip runs on values they have set.
    const std::vector<uint8_t> saved = c.saveState();
    const SavedState state = parseSavedState(saved, who);
    requireValuesInRange(state, who);
    // An index of -1 is accepted besides the programs 0 to 13.
    require(state.programIndex >= -1 && state.programIndex < 14, "the saved program index is not a program",
            who);
    require(c.loadState(saved) == kResultOk, "the controller refused its own saved state", who);
    require(sameToRounding(c.saveState(), saved), "reloading the saved state changed it", who);
}

std::vector<uint8_t> ByteReader::bytes(size_t n) {
    // The position can lie beyond the end after take, and the unsigned subtraction would then wrap
    // to a huge count. With 10 bytes, position 8 and n of 4, two bytes are returned.
    const size_t available = pos_ < size_ ? size_ - pos_ : 0;
    const size_t count = n < available ? n : available;
    if (count == 0) return {};
    std::vector<uint8_t> out(data_ + pos_, data_ + pos_ + count);
    pos_ += count;
    return out;
}

// The position advances even past the end, where missing bytes count as zero: 34 12 in hex reads
// as 0x1234, a lone final 34 as 0x0034. At most 8 bytes fit, as a larger shift would be undefined.
uint64_t ByteReader::take(size_t n) {
    uint64_t value = 0;
    for (size_t i = 0; i < n; ++i, ++pos_)
        if (pos_ < size_) value |= static_cast<uint64_t>(data_[pos_]) << (8 * i);
    return value;
}

}  // namespace solennefuzz
