#pragma once
// The framework's stereo audio engine interface. A processor owns one engine
// and drives it only through these operations; the engine knows nothing of
// any plug-in API (no buses, no normalized values, no streams, no threads).

#include <cstdint>

namespace quorelle {

/// Sample rates an engine runs at. Outside this range (or not a number) the
/// rate is taken as kFallbackSampleRate: a denormal, infinite or absurd rate
/// would otherwise give no usable delay memory or non-finite coefficients.
constexpr double kMinSampleRate = 1.0;
constexpr double kMaxSampleRate = 1536000.0;
constexpr double kFallbackSampleRate = 44100.0;

/// `rate` when it lies in [kMinSampleRate, kMaxSampleRate], else the fallback.
inline double usableSampleRate(double rate) {
    return rate >= kMinSampleRate && rate <= kMaxSampleRate ? rate : kFallbackSampleRate;
}

/// A stereo engine working on plain parameter values and 32-bit float
/// channel arrays. The caller never runs two operations at the same time.
class QrDspEngine {
public:
    /// Releases everything the engine allocated.
    virtual ~QrDspEngine() {}

    /// Sets the sample rate and (re)allocates all sample memory for it, leaving
    /// the engine silent and ready to process. The only operation that
    /// allocates; may be called any number of times between blocks.
    virtual void prepare(double sampleRate, int32_t maxBlockSize) = 0;

    /// Clears all signal memory so that no tail of earlier audio remains. Keeps
    /// the sample rate, the stored parameter values and any smoothed control
    /// values. Real-time safe.
    virtual void reset() = 0;

    /// Stores the plain value (table units) of one parameter; unknown ids are
    /// ignored. Only the last value stored before a block counts for that
    /// block. Real-time safe.
    virtual void setParameter(uint32_t id, double plainValue) = 0;

    /// Renders numSamples stereo frames, reading element i of each input and
    /// writing element i of each output, nothing outside the range. Input frame
    /// i is read before output frame i is written, so outputs may alias inputs
    /// and inL may equal inR; when outL equals outR the right channel remains.
    /// Real-time safe.
    virtual void process(const float* inL, const float* inR, float* outL, float* outR,
                         int32_t numSamples) = 0;

    /// Whether the output is mono (only its right channel is kept); an engine
    /// that makes no use of it ignores it. Real-time safe.
    virtual void setMonoOutput(bool /*mono*/) {}

    /// The host's tempo in beats per minute, given before a block when the
    /// host knows it; an engine that makes no use of it ignores it.
    /// Real-time safe.
    virtual void setTempo(double /*bpm*/) {}

    /// Values the engine reports to the host (read-only parameters), as
    /// plain values, after a block: how many and each by index.
    virtual int32_t reportedCount() const { return 0; }
    virtual double reportedValue(int32_t /*index*/) const { return 0.0; }

    /// Whether the latest process call wrote exact zeros to both outputs
    /// (an engine that knows it, because it was idle, says so; one that does
    /// not know answers false and the caller looks at the samples).
    virtual bool wroteSilence() const { return false; }
};

}  // namespace quorelle
