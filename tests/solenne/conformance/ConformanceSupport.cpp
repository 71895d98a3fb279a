/*
 * Builds plug-in instances for the tests, feeds them test signals and reduces rendered output to
 * numbers. The two factories report trouble as non-fatal test failures and can still return null,
 * so a caller must check the pointer before use. For a decay measurement the pieces form a chain:
 * settle the processor, render an impulse, then pass the result to reverbTime.
 */
#include "ConformanceSupport.h"

#include <algorithm>
#include <limits>

using namespace Steinberg;

namespace conformance {

std::unique_ptr<vsthost::ProcessorInstance> makeProcessor(const Settings& settings, double rate, int maxBlock,
                                                          Vst::SymbolicSampleSizes size) {
    auto p = plugintest::makeProcessor(rate, maxBlock, 2, size);
    if (p) {
        EXPECT_EQ(p->loadState(settings.state()), kResultOk);
    }
    return p;
}

std::unique_ptr<vsthost::ControllerInstance> makeController(vsthost::RecordingComponentHandler& host) {
    std::string error;
    auto c = vsthost::ControllerInstance::create(plugintest::module(), &host, error);
    EXPECT_TRUE(c) << error;
    return c;
}

Signal impulse(size_t frames) {
    Signal s = silence(frames);
    if (frames > 0) s.l[0] = s.r[0] = 1.0f;
    return s;
}

Signal silence(size_t frames) { return {std::vector<float>(frames), std::vector<float>(frames)}; }

void settle(vsthost::ProcessorInstance& p, int blocks, int frames) {
    plugintest::render32(p, silence(static_cast<size_t>(blocks) * static_cast<size_t>(frames)), frames);
}

float peak(const Signal& s, size_t from, size_t to) {
    to = std::min(to, s.l.size());
    float m = 0.0f;
    // A NaN sample never replaces m, because ordering comparisons with NaN are false; allFinite is
    // the function that detects one.
    for (size_t i = from; i < to; ++i) m = std::max({m, std::fabs(s.l[i]), std::fabs(s.r[i])});
    return m;
}

bool allFinite(const Signal& s) {
    for (size_t i = 0; i < s.l.size(); ++i)
        if (!std::isfinite(s.l[i]) || !std::isfinite(s.r[i])) return false;
    return true;
}

double reverbTime(const Signal& s, double rate) {
    const size_t n = s.l.size();
    // Holds at i the energy from frame i to the end. The extra zero slot starts the backward sum
    // and keeps remaining[0] valid for an empty signal.
    std::vector<double> remaining(n + 1, 0.0);
    for (size_t i = n; i-- > 0;)
        remaining[i] = remaining[i + 1] + double(s.l[i]) * s.l[i] + double(s.r[i]) * s.r[i];
    if (remaining[0] <= 0.0) return std::numeric_limits<double>::quiet_NaN();
    // Least-squares line through the integral in dB between -5 and -35 dB.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    size_t count = 0;
    bool reached = false;
    for (size_t i = 0; i < n; ++i) {
        const double db = 10.0 * std::log10(remaining[i] / remaining[0]);
        if (db > -5.0) continue;
        // Once only digital silence is left, the energy is zero and db is minus infinity, which
        // ends the fit here too.
        if (db < -35.0) {
            reached = true;
            break;
        }
        const double t = static_cast<double>(i) / rate;
        sx += t;
        sy += db;
        sxx += t * t;
        sxy += t * db;
        ++count;
    }
    // With a single point the divisor below would be zero.
    if (!reached || count < 2) return std::numeric_limits<double>::quiet_NaN();
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    // The slope is in dB per second: -20 gives -60 / -20 = 3 seconds.
    return -60.0 / slope;
}

}  // namespace conformance
