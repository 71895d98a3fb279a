#pragma once
// Solenne's stereo reverberator: early reflections tapped from the input
// history, and a pre-delayed, diffused mono sum feeding a sixteen-line
// feedback delay network. Free of any plug-in API.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "reverb/DelayLine.h"
#include "reverb/FreezeGlide.h"
#include "reverb/LineModulator.h"
#include "reverb/QrDspEngine.h"
#include "reverb/ReverbKernels.h"
#include "reverb/ReverbTables.h"
#include "reverb/WetShaper.h"

namespace quorelle {
namespace solenne {

/// The plain parameter values as last stored, unvalidated (clamped where used).
struct ReverbParams {
    double preDelayMs = 25.0;
    double diffusionPercent = 100.0;
    double brightnessHz = 10000.0;
    double reverbTimeSeconds = 1.5;
    double earlyLatePercent = 50.0;
    double mixPercent = 50.0;
    int32_t roomSize = 3;  ///< list index
    int32_t erSpread = 4;  ///< list index; 0 is "Auto"
    double outputLevelLdB = 0.0;
    double outputLevelRdB = 0.0;
    // Beyond the first ten, neutral by default: the engine then sounds as it
    // did before they existed.
    double lowCutHz = 20.0;       ///< 20 and below: Off
    double highCutHz = 20000.0;   ///< 20000 and above: Off
    double widthPercent = 100.0;  ///< of the wet sound's side signal
    double modulationPercent = 0.0;
    bool freeze = false;
    double duckingDb = 0.0;    ///< 0 and below: Off
    int32_t preDelaySync = 0;  ///< list index; 0 is Off
    /// Not a parameter: the host's tempo, which a synced pre-delay follows.
    double tempoBpm = 120.0;
};

/// The smoothed controls, as left by the latest block's smoothing step.
struct SmoothedControls {
    float damping = 0.0f;    ///< pole of the network's low-pass filters
    float gainL = 0.0f;      ///< linear left output gain
    float gainR = 0.0f;      ///< linear right output gain
    float diffusion = 0.0f;  ///< 0 to 1
    float earlyLate = 0.0f;  ///< 0 (late only) to 1 (early only)
    float mix = 0.0f;        ///< 0 (dry only) to 1 (wet only)
};

/// Values derived from the parameters at the start of a block and held for it.
struct BlockValues {
    std::array<int32_t, kNumLines> lineDelay{};          ///< samples, at least 1
    std::array<int32_t, kNumDiffusers> diffuserDelay{};  ///< samples, at least 1
    int32_t preDelaySamples = 1;                         ///< 1 to maxPreDelay - 1
    float dampingTarget = 0.0f;                          ///< where smoothDamping heads
    float gainTargetL = 0.0f;                            ///< where smoothGainL heads
    float gainTargetR = 0.0f;                            ///< where smoothGainR heads
    float oneMinusEarlyLate = 0.0f;                      ///< weight of the late sound
};

/// Vector instruction sets the block renderer of ReverbEngine::process can
/// use, narrowest first. Every one gives the same bits.
enum class SimdLevel : int32_t { kSse2 = 0, kAvx2 = 1, kAvx512 = 2 };

/// "SSE2", "AVX2" or "AVX-512", as benchmarks and tests print it.
const char* simdLevelName(SimdLevel level);

/// Which renderer the engines of this process use, and what timing them found.
struct RendererChoice {
    struct Timing {
        SimdLevel level;
        double nsPerFrame;  ///< the best of several turns; 0 when only one renderer exists
    };
    SimdLevel level = SimdLevel::kSse2;
    std::vector<Timing> timings;  ///< every renderer this processor has, narrowest first
};

/// The sixteen nominal line lengths (samples at 44.1 kHz) of a room index,
/// interpolated between the room 0, 4 and 9 tables; the index is clamped to 0..9.
LineLengths roomNominalLengths(int32_t room);

/// The reverberator. Allocates only in prepare; reset, setParameter and
/// process are real-time safe. Not copyable (it owns its delay memory).
class ReverbEngine : public QrDspEngine {
public:
    ReverbEngine() = default;
    ~ReverbEngine() override = default;

    void prepare(double sampleRate, int32_t maxBlockSize) override;
    void reset() override;
    void setParameter(uint32_t id, double plainValue) override;
    /// Stores a plain value in `values` as setParameter stores it in the
    /// engine: list indices rounded half up, nothing clamped (values are
    /// limited where they are used). Unknown ids are ignored.
    static void storeParameter(ReverbParams& values, uint32_t id, double plainValue);
    /// Renders in runs of frames with vector instructions. Gives exactly the
    /// bits of processReference. Both run with denormal numbers flushed to
    /// zero and restore the caller's floating-point mode on return.
    void process(const float* inL, const float* inR, float* outL, float* outR, int32_t numSamples) override;
    /// A mono output keeps only the right channel: the width of the wet
    /// sound then means nothing and stays at 100 %.
    void setMonoOutput(bool mono) override;
    /// The host's tempo, for a pre-delay in time with the song; values that
    /// are not a tempo (not a number, 0 or below, above kMaxTempoBpm) are
    /// ignored. Before the first one: 120 BPM.
    void setTempo(double bpm) override;
    static constexpr double kMaxTempoBpm = 1000.0;
    /// The pre-delay a block with these values uses, in ms: the PreDelay
    /// value, or the synced note length at their tempo, limited to 0..1000.
    static double preDelayInUseMs(const ReverbParams& values);
    /// The pre-delay the latest block used, in ms.
    double preDelayInUseMs() const { return usedPreDelayMs; }
    /// Reported to hosts: 0 is preDelayInUseMs().
    int32_t reportedCount() const override { return 1; }
    double reportedValue(int32_t index) const override { return index == 0 ? usedPreDelayMs : 0.0; }

    /// The same contract and output as process, by the straightforward
    /// per-frame path: the reference the fast path is checked against.
    void processReference(const float* inL, const float* inR, float* outL, float* outR, int32_t numSamples);

    /// Samples from an input's onset until its reverberation has died away:
    /// the pre-delay, the path through the diffuser and the room's longest
    /// line, and twice the reverb time (by then the late sound has fallen
    /// 120 dB), each value limited as a block limits it. At sample rate
    /// `rate`, which may differ from the prepared one; 0 when the values give
    /// no number.
    static int64_t tailSamples(const ReverbParams& values, double rate);
    /// The tail of the stored parameter values at sample rate `rate`.
    int64_t tailSamples(double rate) const { return tailSamples(params, rate); }

    /// The widest instruction set this processor offers to process.
    static SimdLevel widestSimdLevel();
    /// Every instruction set this processor offers to process, narrowest
    /// first (for tests and benchmarks; allocates).
    static std::vector<SimdLevel> simdLevelsHere();
    /// The renderer that is fastest on this processor (the widest is not
    /// always: on some processors AVX-512 is slower than AVX2). Found once
    /// per process, at the first prepare of an engine that was not given a
    /// level: every renderer this processor has renders the same noise in
    /// turns, and the least time of each counts. Every renderer gives the
    /// same bits, so the choice changes only the cost.
    static const RendererChoice& fastestRenderer();
    /// Makes process use at most `level` (never more than the processor
    /// has), for tests and benchmarks. Without it, prepare takes the
    /// fastest renderer.
    void setSimdLevel(SimdLevel level);
    SimdLevel getSimdLevel() const { return simdLevel; }
    /// For benchmarks of whole plug-ins, whose engines nobody else reaches:
    /// every engine prepared afterwards in this process that was not given a
    /// level takes `level` (never more than the processor has) instead of
    /// the fastest renderer. clearProcessRenderer goes back to the fastest.
    static void setProcessRenderer(SimdLevel level);
    static void clearProcessRenderer();

    /// Sleeping, on unless turned off here: once the input has been exactly
    /// zero long enough that nothing the engine still holds can make an
    /// output sample of magnitude 2^-24 or more, process clears the memory
    /// and writes exact zeros without computing them, until a block brings
    /// input that is not zero; that block is processed from the cleared
    /// memory. The controls go on moving as if it were awake. processReference
    /// never sleeps (and wakes an engine that was asleep).
    void setSleepEnabled(bool enabled);
    /// Whether the latest process call found the engine asleep, or put it to sleep.
    bool isAsleep() const { return asleep; }
    /// True after a process call that found the engine asleep and wrote zeros.
    bool wroteSilence() const override { return wroteZeros; }
    /// Times the engine has fallen asleep since prepare.
    int64_t getSleepCount() const { return sleepCount; }
    /// Times process has measured its memory to decide whether to sleep, since prepare.
    int64_t getSleepChecks() const { return sleepChecks; }
    /// The largest output magnitude the engine's memory can still produce
    /// with silent input from now on, whatever the parameters other than the
    /// room size do (see ReverbEngineSleep.cpp); infinity while the input
    /// history or the diffuser still hold anything. Scans the whole delay
    /// memory: for tests and diagnostics.
    double memoryOutputBound() const;

    /// For benchmarks: null, or three counters (input side, diffuser, network
    /// with early reflections and output) to which process adds the processor's time-stamp ticks each
    /// stage of the block renderer takes. The default is null.
    void setStageTicks(uint64_t* ticks) { stageTicks = ticks; }

    /// Bytes of memory this engine holds beyond its own object: delay memory
    /// and the block renderer's working memory.
    std::size_t heapBytes() const;

    // Read-only inspection, for diagnostics and tests. Nothing here has any
    // effect on processing.

    double getSampleRate() const { return sampleRate; }
    /// Largest usable history delay in samples (integer part of the rate + 2).
    int32_t getMaxPreDelay() const { return maxPreDelay; }
    const ReverbParams& getParams() const { return params; }
    SmoothedControls getSmoothed() const {
        return {smoothDamping, smoothGainL, smoothGainR, smoothDiffusion, smoothEarlyLate, smoothMix};
    }
    /// Room index the decay gains were computed for; -1.0 when they are stale.
    double getRoomUsed() const { return roomUsed; }
    /// Spread index the tap delays were computed for; -1 when they are stale.
    int32_t getSpreadUsed() const { return spreadUsed; }
    const std::array<float, kNumLines>& getDecayGains() const { return decayGain; }
    const std::array<int32_t, kNumErTaps>& getErTaps() const { return erTap; }
    const std::array<float, kNumLines>& getLowpassStates() const { return lowpassState; }
    /// The values of the latest process call (defaults before the first one).
    const BlockValues& getBlockValues() const { return block; }
    const DelayLine& getHistoryL() const { return preDelayL; }
    const DelayLine& getHistoryR() const { return preDelayR; }
    const DelayLine& getLine(int32_t k) const { return lines[static_cast<std::size_t>(k)]; }
    const DelayLine& getDiffuser(int32_t j) const { return diffusers[static_cast<std::size_t>(j)]; }
    /// The cuts and the width of the wet sound.
    const WetShaper& getShaper() const { return shaper; }
    /// The modulation of the lines' reads, and the lines' allpass outputs.
    const LineModulator& getModulator() const { return modulator; }
    const std::array<float, kNumLines>& getAllpassStates() const { return allpassState; }
    const FreezeGlide& getFreeze() const { return freeze; }

private:
    struct LateSignal {
        float left;
        float right;
    };

    /// Turns the stored parameters into this block's values and advances the
    /// smoothed controls one step. Runs on every process call; recomputes a
    /// value only when what it depends on changed.
    void beginBlock();
    /// The block values that follow from the stored parameters and the rate,
    /// each recomputed only when what it depends on changed.
    void updateBlockValues();
    /// Recomputes the decay gains and tap delays for a clamped room and spread.
    void updateRoom(int32_t room, int32_t spread);
    /// One frame of the feedback delay network fed with diffuser output u.
    LateSignal stepNetwork(float u);
    /// The block renderer, or the per-frame path where runs would be short.
    void render(const float* inL, const float* inR, float* outL, float* outR, int32_t numSamples);
    /// Whether every sample of both inputs is zero (either sign), with the
    /// chosen renderer's instruction set.
    bool silentBlock(const float* inL, const float* inR, int32_t numSamples) const;
    /// Asleep: whether the block's input is silent, and if so zeros on both
    /// outputs (with the chosen renderer's instruction set). When it answers
    /// false the outputs may hold some zeros, and the inputs are untouched.
    bool stayAsleep(const float* inL, const float* inR, float* outL, float* outR, int32_t numSamples) const;
    /// Whether every sample in both input histories was written after the
    /// input fell silent, so that they hold nothing but zeros.
    bool historiesClear() const;
    /// After a processed block: counts silent frames and, when the input
    /// history is known to be clear and a check is due, measures the memory
    /// and falls asleep if it can no longer be heard.
    void considerSleep(bool silentInput, int32_t numSamples);
    /// The per-frame path over a block, after beginBlock.
    void renderFrames(const float* inL, const float* inR, float* outL, float* outR, int32_t numSamples);
    /// One frame of the per-frame path up to the wet sound, which it answers
    /// (left, right); diffuserGain holds the block's stage gains.
    LateSignal frameWet(float xL, float xR, const float* diffuserGain);
    /// The block's mix of dry and wet sound and output levels.
    MixWeights mixWeights() const { return {smoothMix, 1.0f - smoothMix, smoothGainL, smoothGainR}; }
    /// Frames per run of the block renderer for this block's delays; small
    /// values mean the per-frame path serves better.
    int32_t blockRunFrames() const;
    /// Frames per run while the lines are modulated: runFrames, shortened to
    /// whole modulation steps and by what a modulated read reaches further.
    int32_t modulatedRunLength() const;
    /// Sets what renderJob keeps from block to block: the delay memory, the
    /// delays, gains and taps, and where the working memory starts.
    void fillRenderJob();

    double sampleRate = 44100.0;
    float smoothDiffusion = 1.0f;
    float smoothDamping = 0.3f;
    float smoothEarlyLate = 0.5f;
    float smoothMix = 0.5f;
    float smoothGainL = 1.0f;
    float smoothGainR = 1.0f;
    /// False from prepare until the first block has set the smoothed controls.
    bool smoothingStarted = false;
    /// Whether the last block's smoothing step left every smoothed control
    /// as it found it, bit for bit: the next step would do the same.
    bool smoothingSettled = false;
    /// Whether a value was stored since the last block computed its values.
    bool paramsTouched = true;
    double roomUsed = -1.0;
    int32_t spreadUsed = -1;
    ReverbParams params;
    DelayLine preDelayL;
    DelayLine preDelayR;
    std::array<DelayLine, kNumDiffusers> diffusers;
    std::array<DelayLine, kNumLines> lines;
    std::array<float, kNumLines> lowpassState{};
    std::array<float, kNumLines> decayGain{};
    std::array<int32_t, kNumErTaps> erTap{};
    int32_t maxPreDelay = 0;
    BlockValues block;
    /// The stored values (the room clamped) the block values were computed
    /// from; valid from the first block after prepare.
    ReverbParams blockInputs;
    bool blockValuesValid = false;
    /// blockRunFrames() for the block values, computed with them.
    int32_t runFrames = 0;
    /// modulatedRunLength() for the block values, computed with them.
    int32_t modulatedRunFrames = 0;
    /// The renderer of an engine that was not given a level.
    static SimdLevel defaultSimdLevel();
    SimdLevel simdLevel = SimdLevel::kSse2;  ///< set by prepare unless setSimdLevel chose
    bool simdLevelChosen = false;
    /// Working memory of the block renderer (allocated in prepare).
    std::vector<float> renderScratch;
    /// The wet sound of up to kMaxRunFrames frames on each side, on its way
    /// through the shaper (allocated in prepare).
    std::vector<float> wetScratch;
    WetShaper shaper;
    bool monoOutput = false;
    LineModulator modulator;
    /// Whether this block's lines are read modulated (decided at its start).
    bool modulatingBlock = false;
    FreezeGlide freeze;
    /// The input as it enters the engine while freezing fades it out, for a
    /// run (allocated in prepare).
    std::vector<float> frozenInput;
    /// Whether frozenInput holds nothing but zeros (while the freeze holds).
    bool frozenInputSilent = false;
    /// The lines' gains and the damping for the freeze's current step (the
    /// per-frame path).
    std::array<float, kNumLines> frozenGain{};
    float frozenDamping = 0.0f;
    /// Takes the freeze's step when one is due, then sets frozenGain and
    /// frozenDamping for the step under way.
    void stepFreeze();
    /// The pre-delay the block values were computed for, in ms.
    double usedPreDelayMs = 25.0;
    /// Each line's latest modulated read.
    std::array<float, kNumLines> allpassState{};
    kernels::LineModulation modulationJob{};
    /// Fills modulationJob for a run of `count` frames from the renderer job's
    /// write positions, taking the modulation's steps up to the run's end.
    void fillModulation(int32_t count);
    /// Whether every delay line's mirror holds a copy of its first samples,
    /// as the block renderer needs; the per-frame path leaves them behind.
    bool mirrorsCurrent = true;
    /// The block renderer's job. What changes only with the delay memory, the
    /// block values or the per-frame path (which moves the write positions)
    /// is set when they change (renderJobCurrent false); the audio and the
    /// smoothed controls on every call. Between block-path calls its rings'
    /// write positions are the delay lines' own.
    kernels::BlockJob renderJob{};
    bool renderJobCurrent = false;
    uint64_t* stageTicks = nullptr;
    bool sleepEnabled = true;
    bool asleep = false;
    bool wroteZeros = false;  ///< the latest process call was asleep throughout
    /// Consecutive frames of exactly zero input; at least the history's
    /// length once reset has cleared it.
    int64_t silentFrames = 0;
    /// Silent frames still to come before the next measurement of the memory.
    int64_t framesToCheck = 0;
    int64_t sleepCount = 0;
    int64_t sleepChecks = 0;
};

}  // namespace solenne
}  // namespace quorelle
