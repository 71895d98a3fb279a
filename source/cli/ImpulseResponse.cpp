#include "ImpulseResponse.h"

#include <algorithm>

#include "analysis/DecayAnalysis.h"
#include "irpicture/IrPicture.h"

namespace solenne_cli {

ImpulseResponse renderImpulseResponse(PluginSession& session, double sampleRate, int64_t frames) {
    Audio impulse;
    impulse.sampleRate = sampleRate;
    impulse.channels.assign(2, std::vector<float>(1, 1.0f));
    const int64_t length = frames > 0 ? frames : std::max<int64_t>(session.tailSamples(), 1);
    ImpulseResponse ir;
    ir.audio = session.render(impulse, length - 1);
    const float* channels[2] = {ir.audio.channels[0].data(), ir.audio.channels[1].data()};
    const quorelle::DecayMeasurement t30 = quorelle::measureT30(channels, 2, ir.audio.frames(), sampleRate);
    ir.t30Seconds = t30.valid ? t30.seconds : 0.0;
    ir.setReverbTime = session.reverbTimeSeconds();
    return ir;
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
    return writeIrPicture(input, path, error);
}

}  // namespace solenne_cli
