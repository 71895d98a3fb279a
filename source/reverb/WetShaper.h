#pragma once
// What a mixing engineer does to a reverb's return: a low cut and a high cut
// on the wet signal, its stereo width and ducking (the wet sound lowered
// while the input is loud), all applied to the wet sound before it meets the
// dry input. At their neutral values (both cuts Off, the width 100 %, no
// ducking) the shaper is out of the path altogether and the engine's output
// is what it was without it, bit for bit.
//
// Ducking follows a peak envelope of the input (the larger channel), taken
// once a step from the step's largest magnitude: it rises towards a higher
// peak with a time constant of kDuckAttackSeconds and falls with one of
// kDuckReleaseSeconds. The reduction in dB grows in a straight line with the
// envelope's level in dBFS, from none at kDuckFloorDb to the full depth at
// 0 dBFS and above; the gain glides from step to step, frame by frame.
//
// The cuts are second-order Butterworth sections (12 dB per octave), computed
// in double so that a cutoff of 20 Hz at a high rate keeps its precision. A
// cut leaves and joins the path through a short crossfade with the unfiltered
// sound, at its end of the range, where it is nearly transparent. Cutoffs and
// width glide towards their targets in steps of kStepFrames frames, counted
// continuously over the audio, so the result never depends on how the audio
// is split into calls.

#include <cstdint>

namespace quorelle {
namespace solenne {

/// What the dry and wet sounds are mixed with, as the engine's block holds it.
struct MixWeights {
    float wet;
    float dry;
    float gainL;
    float gainR;
};

class WetShaper {
public:
    /// Frames between two smoothing steps of the cutoffs and the width.
    static constexpr int32_t kStepFrames = 32;
    /// The cutoffs at which each cut is Off (out of the path).
    static constexpr double kLowCutOffHz = 20.0;
    static constexpr double kHighCutOffHz = 20000.0;
    static constexpr double kDuckAttackSeconds = 0.01;
    static constexpr double kDuckReleaseSeconds = 0.25;
    static constexpr double kDuckFloorDb = -40.0;

    /// For the sleep bound: the largest gain from input to output of either cut
    /// (the sum of the magnitudes of its impulse response) anywhere in its
    /// range at any rate; and, for a section whose poles lie at radius r, the
    /// largest output its memory alone can give per unit of the largest value
    /// it holds is at most kMemoryGainFactor / (1 - r). Checked by the tests.
    static constexpr double kCutGainBound = 2.5;
    static constexpr double kMemoryGainFactor = 1.5;

    /// Two doubles, the left side's and the right side's.
    typedef double Double2 __attribute__((vector_size(16)));
    /// A section's memory on both sides: inputs and outputs one, two (and
    /// three) frames back, and the feed-forward sum of the latest frame.
    struct Memory {
        Double2 x1, x2, y1, y2, y3, f1;
    };

    /// A second-order section on both channels, direct form I. Frames go in
    /// pairs counted from each smoothing step: the first of a pair by the
    /// section's recursion, the second from the outputs before the first (the
    /// recursion applied twice), so that the outputs depend on one another
    /// only every other frame and the section runs at twice the speed its
    /// recursion alone allows.
    struct Cut {
        bool highPass = true;
        bool inPath = false;
        /// -1 fading out, 0 steady, +1 fading in (while inPath).
        int32_t fading = 0;
        float fade = 1.0f;   ///< share of the filtered sound, 0 to 1
        double logHz = 0.0;  ///< the cutoff now, as its natural logarithm
        /// The cutoff the latest step aimed at, and its logarithm (limited
        /// below Nyquist), kept so that a step need not take it again.
        double goalHz = -1.0;
        double goalLog = 0.0;
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double c1 = 0.0, c2 = 0.0;  ///< a1 * a1 - a2 and a1 * a2, for the second of a pair
        Memory memory{};
    };

    /// Sets the rate and clears everything; the first targets are taken at once.
    void prepare(double sampleRate);
    /// Clears the cuts' memory; the cutoffs, the width and the fades stay.
    void clear();
    /// The parameter values this block aims at (plain, as stored); with a
    /// mono output the width has no meaning and stays at 100 %.
    void setTargets(double lowCutHz, double highCutHz, double widthPercent, bool monoOutput,
                    double duckingDb = 0.0);
    /// Whether the block must go through shapeAndMix: a cut in the path, the
    /// width off 100 %, ducking or a target that will change either.
    bool active() const {
        return low.inPath || high.inPath || width != 1.0f || widthTarget != 1.0f || lowOn || highOn ||
               ducking();
    }
    /// Whether the wet sound is ducked, or will be (the envelope is followed).
    bool ducking() const {
        return duckTargetDb > 0.0 || duckDepthDb > 0.0 || duckGain != 1.0f || duckStart != 1.0f;
    }
    /// The ducking gain at the latest step, and the envelope.
    float getDuckGain() const { return duckGain; }
    double getDuckEnvelope() const { return envelope; }

    /// Shapes `count` wet frames (in place) and mixes them with the dry input:
    /// out = (shaped wet * wet weight + dry weight * in) * gain, channel by
    /// channel. Each input frame is read before the output frame is written.
    void shapeAndMix(float* wetL, float* wetR, const float* inL, const float* inR, float* outL, float* outR,
                     int32_t count, const MixWeights& mix);
    /// Moves the glides on over `count` frames without sound (while the engine
    /// sleeps), exactly as shapeAndMix would.
    void advance(int32_t count);

    /// Factor by which the shaper can raise the wet sound's magnitude from
    /// now on, its targets included (1 when it is and stays out of the path).
    double gainBound() const;
    /// The largest magnitude the cuts' memory alone can still give, summed
    /// over both cuts (0 when they are out of the path). A cut that is still
    /// gliding counts as at the lowest cutoff of its range, where the bound is
    /// largest.
    double memoryBound() const;

    // Inspection for tests.
    const Cut& lowCut() const { return low; }
    const Cut& highCut() const { return high; }
    float getWidth() const { return width; }

private:
    void step();
    void stepCut(Cut& cut, double targetHz, bool on);
    void setCoefficients(Cut& cut) const;
    double logOfCutoff(Cut& cut, double hz) const;
    double limitHz(double hz) const;

public:
    typedef float Float4 __attribute__((vector_size(16)));

private:
    /// What the width, the ducking gain and the mix need for the frames of one step.
    struct Width {
        float start;
        float glide;  ///< per frame
        bool widen;
        int32_t phase;
        MixWeights mix;
        bool duck;
        float duckStart;
        float duckGlide;  ///< per frame
    };
    /// The envelope's step from the latest step's peak, and the gain it gives.
    void stepDucking();
    /// Takes the frames' largest magnitude into the step's peak.
    void trackPeak(const float* inL, const float* inR, int32_t count);
    Width widthOf(const MixWeights& mix) const;
    /// Width, ducking gain and mix of frame i, and of frames i to i + 3 (the
    /// same arithmetic side by side).
    static void mixFrame(const Width& w, float l, float r, const float* inL, const float* inR, float* outL,
                         float* outR, int32_t i);
    static void mixFour(const Width& w, Float4 l, Float4 r, const float* inL, const float* inR, float* outL,
                        float* outR, int32_t i);
    /// The cuts, the width and the mix over `count` frames, from frame
    /// `phase` of the step on.
    template <bool kLow, bool kHigh>
    void filterSegment(const float* wetL, const float* wetR, const float* inL, const float* inR, float* outL,
                       float* outR, int32_t count, const MixWeights& mix);
    /// The cuts alone, in place, while one fades in or out.
    void filterFading(float* wetL, float* wetR, int32_t count);
    /// Width and mix alone over `count` frames, four at a time when `vectors`.
    void mixSegment(const float* wetL, const float* wetR, const float* inL, const float* inR, float* outL,
                    float* outR, int32_t count, const MixWeights& mix, bool vectors) const;

    double rate = 44100.0;
    double stepShare = 0.0;  ///< of the remaining distance covered per step
    float fadeStep = 1.0f;   ///< per frame of a crossfade
    bool started = false;    ///< false until the first targets were taken
    int32_t phase = 0;       ///< frames since the latest step
    Cut low;
    Cut high;
    double lowTargetHz = kLowCutOffHz;
    double highTargetHz = kHighCutOffHz;
    bool lowOn = false;
    bool highOn = false;
    float width = 1.0f;       ///< at the latest step
    float widthStart = 1.0f;  ///< at the step before it: the frames between glide from there
    float widthTarget = 1.0f;
    double duckDepthDb = 0.0;  ///< gliding towards duckTargetDb
    double duckTargetDb = 0.0;
    double attackShare = 0.0;   ///< of the distance to a higher peak, per step
    double releaseShare = 0.0;  ///< of the distance to a lower one
    double envelope = 0.0;      ///< of the input's magnitude
    float stepPeak = 0.0f;      ///< the input's largest magnitude in the step so far
    float duckGain = 1.0f;      ///< at the latest step
    float duckStart = 1.0f;     ///< at the step before it
};

}  // namespace solenne
}  // namespace quorelle
