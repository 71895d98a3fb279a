/*
 * Runs the two decay fits on the summed energy curve of the unfiltered channels, then repeats them
 * on each octave band's filtered channels. The mid-frequency figures come last because they are
 * looked up among the bands already stored.
 */
#include "analysis/ReverbDecay.h"

#include "analysis/OctaveBands.h"

namespace quorelle {
namespace {

constexpr double kMidBandsHz[] = {500.0, 1000.0};

}  // namespace

ReverbDecay analyseReverbDecay(const float* const* channels, int32_t numChannels, int64_t numFrames,
                               double sampleRate) {
    ReverbDecay decay;
    if (numFrames <= 0 || numChannels <= 0 || !(sampleRate > 0.0)) return decay;
    decay.curveDb = energyDecayCurveDb(channels, numChannels, numFrames);
    decay.t30 = fitT30(decay.curveDb, sampleRate);
    decay.edt = fitEdt(decay.curveDb, sampleRate);

    std::vector<std::vector<float>> filtered(static_cast<std::size_t>(numChannels));
    std::vector<const float*> bandChannels(static_cast<std::size_t>(numChannels));
    for (double centre : kOctaveBandCentresHz) {
        // At 22050 Hz the limit is 0.45 * 22050 = 9922.5 Hz, so the 8 kHz band (upper edge about
        // 11314 Hz) is skipped and the 4 kHz band (about 5657 Hz) stays.
        if (!octaveBandFits(centre, sampleRate)) continue;
        for (std::size_t c = 0; c < filtered.size(); ++c) {
            filtered[c] = octaveBandReversed(channels[c], numFrames, centre, sampleRate);
            // Taken anew for each band, since the assignment above replaces the vector's storage.
            bandChannels[c] = filtered[c].data();
        }
        const std::vector<double> curve = energyDecayCurveDb(bandChannels.data(), numChannels, numFrames);
        decay.bands.push_back({centre, fitT30(curve, sampleRate), fitEdt(curve, sampleRate)});
    }
    const BandDecay* low = findBand(decay, kMidBandsHz[0]);
    const BandDecay* high = findBand(decay, kMidBandsHz[1]);
    if (low && high && low->t30.valid && high->t30.valid)
        decay.t30Mid = (low->t30.seconds + high->t30.seconds) / 2.0;
    if (low && high && low->edt.valid && high->edt.valid)
        decay.edtMid = (low->edt.seconds + high->edt.seconds) / 2.0;
    return decay;
}

const BandDecay* findBand(const ReverbDecay& decay, double centreHz) {
    // Exact comparison works because the centres stored and those looked up are the same literals.
    for (const BandDecay& band : decay.bands)
        if (band.centreHz == centreHz) return &band;
    return nullptr;
}

}  // namespace quorelle
