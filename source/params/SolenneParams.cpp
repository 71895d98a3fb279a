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
};

}  // namespace

const ParamDescriptor* getParamDescriptors() { return kTable; }

}  // namespace solenne
}  // namespace quorelle
