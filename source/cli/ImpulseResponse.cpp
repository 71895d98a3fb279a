#include "ImpulseResponse.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "irpicture/IrPicture.h"

namespace solenne_cli {
namespace {

// The reverb alone comes from a second instance with every setting the user
// gave and the mix at 100 %. The plug-in's output is dry * (1 - mix) +
// wet * mix, then the output levels; at 100 % the dry weight is exactly 0 and
// nothing else in the reverb depends on the mix, so this is the wet path
// itself, sample for sample, through the same output levels. Subtracting a
// dry render from the user's would give it only up to rounding, and would
// need the mix value read back exactly.
const char* const kFullMix = "MasterMix=100";

Audio renderImpulse(PluginSession& session, double sampleRate, int64_t frames) {
    Audio impulse;
    impulse.sampleRate = sampleRate;
    impulse.channels.assign(2, std::vector<float>(1, 1.0f));
    return session.render(impulse, frames - 1);
}

}  // namespace

bool measureImpulseResponse(const SessionOptions& options, double sampleRate, int64_t frames,
                            ImpulseResponse& ir, std::string& error) {
    const std::unique_ptr<PluginSession> session = PluginSession::open(options, error);
    if (!session || !session->start(sampleRate, 2, error)) return false;
    const int64_t length = frames > 0 ? frames : std::max<int64_t>(session->automaticTail(sampleRate), 1);
    ir.audio = renderImpulse(*session, sampleRate, length);
    ir.setReverbTime = session->reverbTimeSeconds();
    ir.description = session->description();

    SessionOptions wetOptions = options;
    wetOptions.settings.push_back(kFullMix);
    const std::unique_ptr<PluginSession> wet = PluginSession::open(wetOptions, error);
    if (!wet || !wet->start(sampleRate, 2, error)) return false;
    ir.wet = renderImpulse(*wet, sampleRate, length);
    const float* channels[2] = {ir.wet.channels[0].data(), ir.wet.channels[1].data()};
    ir.decay = quorelle::analyseReverbDecay(channels, 2, ir.wet.frames(), sampleRate);
    return true;
}

std::string secondsText(double seconds) {
    if (!(seconds > 0.0)) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

std::string decayReport(const ImpulseResponse& ir) {
    const quorelle::ReverbDecay& decay = ir.decay;
    const auto seconds = [](bool valid, double value) {
        if (!valid) return std::string("-");
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", value);
        return text + std::string();
    };
    std::string report = "reverb alone (mix 100 %): T30 " + secondsText(decay.t30Mid) + ", EDT " +
                         secondsText(decay.edtMid) + " (500 Hz and 1 kHz octaves)";
    if (ir.setReverbTime > 0.0) report += "; set " + secondsText(ir.setReverbTime);
    report += '\n';
    if (!(decay.t30Mid > 0.0))
        report +=
            "  (T30 needs the decay to fall 45 dB before the response ends: give a longer --length, or "
            "none)\n";

    // One column per octave band, then the whole band.
    const auto row = [&](const char* name, auto cell, const std::string& whole) {
        char text[32];
        std::snprintf(text, sizeof text, "  %-12s", name);
        report += text;
        for (const quorelle::BandDecay& band : decay.bands) {
            std::snprintf(text, sizeof text, "%7s", cell(band).c_str());
            report += text;
        }
        std::snprintf(text, sizeof text, "%7s", whole.c_str());
        report += text;
        report += '\n';
    };
    row(
        "octave (Hz)",
        [](const quorelle::BandDecay& band) {
            char text[16];
            if (band.centreHz >= 1000.0)
                std::snprintf(text, sizeof text, "%gk", band.centreHz / 1000.0);
            else
                std::snprintf(text, sizeof text, "%g", band.centreHz);
            return text + std::string();
        },
        "all");
    row(
        "T30 (s)", [&](const quorelle::BandDecay& band) { return seconds(band.t30.valid, band.t30.seconds); },
        seconds(decay.t30.valid, decay.t30.seconds));
    row(
        "EDT (s)", [&](const quorelle::BandDecay& band) { return seconds(band.edt.valid, band.edt.seconds); },
        seconds(decay.edt.valid, decay.edt.seconds));
    return report;
}

bool writeImpulsePicture(const ImpulseResponse& ir, const std::string& title, const std::string& path,
                         std::string& error) {
    IrPictureInput input;
    input.left = ir.audio.channels[0].data();
    input.right = ir.audio.channels[1].data();
    input.frames = ir.audio.frames();
    input.sampleRate = ir.audio.sampleRate;
    input.setReverbTimeSeconds = ir.setReverbTime;
    input.title = title;
    input.decay = &ir.decay;
    return writeIrPicture(input, path, error);
}

}  // namespace solenne_cli
