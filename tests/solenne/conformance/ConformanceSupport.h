#pragma once
// What the conformance tests share on top of the plug-in test fixture: plain
// states by parameter, impulse renders, settling the smoothed controls, and
// the decay measurements that turn a rendered tail into numbers.

#include <cmath>
#include <string>
#include <vector>

#include "host/ComponentHandler.h"
#include "host/Strings.h"
#include "solenne/plugin/PluginFixture.h"

namespace conformance {

using plugintest::Signal;

/// Plain values in table order: pre-delay ms, diffusion %, brightness Hz,
/// reverb time s, early/late %, mix %, room index, spread index, output L dB, output R dB.
/// Its state holds these ten, as Solenne 1.0 saved them: the parameters added
/// since load at their defaults.
struct Settings {
    double preDelay = 25, diffusion = 75, brightness = 10000, reverbTime = 9.7, earlyLate = 40, mix = 60;
    double room = 9, spread = 1, levelL = 0, levelR = 0;

    std::vector<double> values() const {
        return {preDelay, diffusion, brightness, reverbTime, earlyLate, mix, room, spread, levelL, levelR};
    }
    std::vector<uint8_t> state() const { return plugintest::makeState(2, 10, values()); }
};

/// A set-up, active stereo processor with `settings` loaded.
std::unique_ptr<vsthost::ProcessorInstance> makeProcessor(
    const Settings& settings, double rate, int maxBlock = 512,
    Steinberg::Vst::SymbolicSampleSizes size = Steinberg::Vst::kSample32);

/// A controller with the recording handler as its host.
std::unique_ptr<vsthost::ControllerInstance> makeController(vsthost::RecordingComponentHandler& host);

/// `frames` of silence with a unit impulse on both channels at frame 0.
Signal impulse(size_t frames);
/// `frames` of silence.
Signal silence(size_t frames);

/// Runs `blocks` calls of `frames` silent frames: the smoothed controls move
/// once per call and stop moving within a few hundred calls, after which
/// output no longer depends on how many calls came before.
void settle(vsthost::ProcessorInstance& p, int blocks = 600, int frames = 8);

/// The largest magnitude over both channels in [from, to).
float peak(const Signal& s, size_t from = 0, size_t to = static_cast<size_t>(-1));
/// Every sample of both channels finite.
bool allFinite(const Signal& s);

/// Reverberation time (seconds to fall 60 dB) from the Schroeder backward
/// integral of the summed channels' energy, fitted between -5 and -35 dB;
/// NaN when the decay does not reach -35 dB.
double reverbTime(const Signal& s, double rate);

}  // namespace conformance
