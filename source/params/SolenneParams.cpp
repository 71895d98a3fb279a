/*
 * Holds Solenne's parameter rows and the note lengths of its tempo-synced pre-delay as constant
 * tables, handed out by reference, pointer or index. Stepped rows point at the name arrays, so a
 * row's maxValue, its list count and its array must change together. The reported pre-delay is
 * kept apart from the table, and its id, 17, equals the row count and is therefore no valid row
 * index.
 */
#include "SolenneParams.h"

namespace quorelle {
namespace solenne {
namespace {

const char* const kRoomNames[10] = {
    "Small Closet", "Large Closet", "Small Room", "Medium Room",     "Large Room",
    "Small Hall",   "Medium Hall",  "Large Hall", "Small Cathedral", "Large Cathedral",
};

const char* const kSpreadNames[11] = {
    "Auto", "30 ms", "40 ms", "50 ms", "60 ms", "70 ms", "80 ms", "90 ms", "100 ms", "110 ms", "120 ms",
};

// Entry i names the length at kSyncQuarters[i], so both arrays need the same order. Lengths do not
// rise steadily: "1/16D" is 0.375 quarters and the next entry, "1/8T", is a third.
const char* const kSyncNames[kNumSyncEntries] = {
    "Off", "1/64", "1/32", "1/16T", "1/16", "1/16D", "1/8T", "1/8", "1/8D", "1/4T", "1/4", "1/4D", "1/2",
};

// The same lengths in quarter notes (a triplet two thirds, a dotted note one
// and a half of the plain one).
constexpr double kSyncQuarters[kNumSyncEntries] = {
    0.0, 1.0 / 16.0, 1.0 / 8.0, 1.0 / 6.0, 1.0 / 4.0, 3.0 / 8.0, 1.0 / 3.0,
    0.5, 0.75,       2.0 / 3.0, 1.0,       1.5,       2.0,
};

// Rows stand in id order because the index doubles as the id. Leaving one out would still compile:
// the array would end in a default row with id 0, which would then win the registry's lookup of
// PreDelay.
const ParamDescriptor kTable[kNumParams] = {
    {kPreDelay, "PreDelay", "ms", 0.0, 1000.0, 25.0, kLinear, 0, nullptr},
    {kDiffusion, "Diffusion", "%", 0.0, 100.0, 75.0, kLinear, 0, nullptr},
    {kBrightness, "Brightness", "Hz", 20.0, 20000.0, 10000.0, kLogarithmic, 0, nullptr},
    {kReverbTime, "ReverbTime", "s", 0.1, 20.0, 9.7, kLogarithmic, 0, nullptr},
    {kEarlyLate, "Early/Late", "%", 0.0, 100.0, 40.0, kLinear, 0, nullptr},
    {kMasterMix, "MasterMix", "%", 0.0, 100.0, 60.0, kLinear, 0, nullptr},
    {kRoomSize, "Room Size", "", 0.0, 9.0, 9.0, kStepped, 10, kRoomNames},
    {kErSpread, "Early Reflection Spread", "", 0.0, 10.0, 1.0, kStepped, 11, kSpreadNames},
    {kOutputLevelL, "Output Level L", "dB", -18.0, 18.0, 0.0, kLinear, 0, nullptr},
    {kOutputLevelR, "Output Level R", "dB", -18.0, 18.0, 0.0, kLinear, 0, nullptr},
    {kLowCut, "Low Cut", "Hz", 20.0, 1000.0, 20.0, kLogarithmic, 0, nullptr, kOffAtMin},
    {kHighCut, "High Cut", "Hz", 1000.0, 20000.0, 20000.0, kLogarithmic, 0, nullptr, kOffAtMax},
    {kStereoWidth, "Width", "%", 0.0, 200.0, 100.0, kLinear, 0, nullptr},
    {kModulation, "Modulation", "%", 0.0, 100.0, 0.0, kLinear, 0, nullptr, kOffAtMin},
    {kFreeze, "Freeze", "", 0.0, 1.0, 0.0, kToggle, 0, nullptr},
    {kDucking, "Ducking", "dB", 0.0, 24.0, 0.0, kLinear, 0, nullptr, kOffAtMin},
    {kPreDelaySync, "PreDelay Sync", "", 0.0, 12.0, 0.0, kStepped, kNumSyncEntries, kSyncNames},
};

ParamDescriptor preDelayInUseRow() {
    // Range, units and default repeat the PreDelay row's. The flags are set afterwards because the
    // constructor takes none and stores 0.
    ParamDescriptor row{kPreDelayInUse, "PreDelay in use", "ms", 0.0, 1000.0, 25.0, kLinear, 0, nullptr};
    row.flags = kReportedValueFlags;
    return row;
}

const ParamDescriptor kPreDelayInUseRow = preDelayInUseRow();

}  // namespace

const ParamDescriptor* getParamDescriptors() { return kTable; }

const ParamDescriptor& getPreDelayInUseDescriptor() { return kPreDelayInUseRow; }

double syncNoteQuarters(int32_t index) {
    // An index outside the list gives 0, the same answer as "Off".
    return index >= 0 && index < kNumSyncEntries ? kSyncQuarters[index] : 0.0;
}

}  // namespace solenne
}  // namespace quorelle
