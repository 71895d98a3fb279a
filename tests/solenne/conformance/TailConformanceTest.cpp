// The tail a host reads from getTailSamples decides when it stops calling a
// processor whose input went silent, and where an offline render ends: by
// then the reverb must have died away. Measured here on the rendered impulse
// response of a few settings at their extremes.

#include <algorithm>

#include "ConformanceSupport.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace conformance;

namespace {

struct TailCase {
    const char* what;
    Settings settings;
    double rate;
};

Settings with(double reverbTime, double preDelay, double room, double brightness, double spread = 1) {
    Settings s;
    s.reverbTime = reverbTime;
    s.preDelay = preDelay;
    s.room = room;
    s.brightness = brightness;
    s.spread = spread;
    s.mix = 100;  // wet only: the dry impulse would raise the peak and hide the tail
    s.earlyLate = 50;
    return s;
}

// More than 100 dB down from the peak, from the reported tail on: the loudest
// sample in the second after the tail is below 1e-5 of the loudest overall.
TEST(Tail, TheOutputHasFallen100dBBelowItsPeakByTheReportedTail) {
    const TailCase cases[] = {
        {"defaults", Settings{}, 8000.0},
        {"shortest time, smallest room", with(0.1, 0, 0, 20000), 44100.0},
        {"shortest time, largest room", with(0.1, 0, 9, 20000), 44100.0},
        {"shortest time, widest early reflections", with(0.1, 0, 4, 20000, 10), 48000.0},
        {"longest pre-delay", with(0.5, 1000, 5, 8000), 22050.0},
        {"dark medium hall", with(2.0, 300, 6, 20), 96000.0},
        {"longest time", with(20.0, 0, 9, 20000), 8000.0},
    };
    for (const TailCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = makeProcessor(c.settings, c.rate);
        settle(*p);
        const uint32 tail = p->processor()->getTailSamples();
        const size_t window = static_cast<size_t>(c.rate);
        const Signal out = plugintest::render32(*p, impulse(tail + window), 4096);
        const float loudest = peak(out);
        ASSERT_GT(loudest, 0.0f);
        const float after = peak(out, tail);
        if (after < loudest * 1e-5f) continue;
        size_t quiet = out.l.size();  // where the output falls 100 dB for good, if within the render
        while (quiet > 0 &&
               std::max(std::fabs(out.l[quiet - 1]), std::fabs(out.r[quiet - 1])) < loudest * 1e-5f)
            --quiet;
        ADD_FAILURE() << "at the reported tail of " << tail << " samples (" << tail / c.rate
                      << " s) the output is only " << 20 * std::log10(after / loudest)
                      << " dB below its peak; it stays 100 dB down only from sample " << quiet << " ("
                      << quiet / c.rate << " s) on";
    }
}

}  // namespace
