#pragma once
// What every fuzz target shares: the plug-in module of this build, opened once
// per process as a host opens it, fresh instances made from it, a forward
// byte reader for the driver's input, and checks that stop the run.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "host/ComponentHandler.h"
#include "host/Module.h"
#include "host/PluginInstance.h"

namespace solennefuzz {

/// The module, opened on first use and kept open for the whole process (its
/// coverage counters must stay mapped while the fuzzer runs).
const vsthost::Module& module();

/// A fresh, initialized processor and controller; a failure stops the run.
std::unique_ptr<vsthost::ProcessorInstance> makeProcessor();
std::unique_ptr<vsthost::ControllerInstance> makeController(Steinberg::Vst::IComponentHandler* handler);

/// Reports a broken contract and aborts, which libFuzzer records as a crash.
[[noreturn]] void fail(const char* what, const char* detail = "");

inline void require(bool condition, const char* what, const char* detail = "") {
    if (!condition) fail(what, detail);
}

/// Every value finite.
bool allFinite(const float* x, int32_t n);
bool allFinite(const double* x, int32_t n);

/// A state stream as the processor writes it: 124 bytes for fourteen values.
struct SavedState {
    int32_t version = 0;
    int32_t count = 0;
    std::vector<double> values;
    int32_t programIndex = 0;
};
/// Parses bytes written by getState; a layout other than version 2 with a
/// value per row and a program index stops the run.
SavedState parseSavedState(const std::vector<uint8_t>& bytes, const char* who);
/// Every saved value is finite and inside its parameter's range.
void requireValuesInRange(const SavedState& state, const char* who);

/// Two saved states hold the same program index and the same values to
/// within rounding (a value goes through a normalized form when loaded).
bool sameToRounding(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

/// A controller after some load still works: every normalized value in 0..1,
/// every display text defined, program changes that send finite edits in
/// range, and a saved state with finite values in range that it accepts back.
void requireControllerUsable(vsthost::ControllerInstance& c, vsthost::RecordingComponentHandler& host,
                             const char* who);

/// Runs one block of stereo noise in 32-bit samples through a processor
/// that is set up; every output sample must be finite.
void processNoiseBlock(vsthost::ProcessorInstance& p, int32_t frames, const char* who);

/// Reads little-endian values from the front of the input; past the end
/// every read gives zeros.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    uint8_t u8() { return static_cast<uint8_t>(take(1)); }
    uint16_t u16() { return static_cast<uint16_t>(take(2)); }
    uint32_t u32() { return static_cast<uint32_t>(take(4)); }
    double f64() {
        const uint64_t bits = take(8);
        double x;
        std::memcpy(&x, &bits, sizeof x);
        return x;
    }
    /// Up to n raw bytes.
    std::vector<uint8_t> bytes(size_t n);

private:
    uint64_t take(size_t n);

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace solennefuzz
