/*
 * Synthesises a short dry stereo piece from kicks, filtered-noise snares and plucked strings.
 * makeDemoSignal allocates the two channels, places the voices in time and scales the sum; the add
 * functions mix into that buffer with +=, so overlapping voices add up. Snares and plucks draw
 * from one shared generator, so changing the order or number of these calls changes the noise in
 * each later voice, even with the same seed.
 */
#include "DemoSignal.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace solenne_cli {
namespace {

constexpr double kPi = 3.14159265358979323846;

void addKick(Audio& a, double at, float gain) {
    const double rate = a.sampleRate;
    const auto start = static_cast<size_t>(at * rate);
    const auto length = static_cast<size_t>(0.35 * rate);
    double phase = 0.0;
    // Channel 0's size bounds the writes to both channels, so the two must be equally long. A
    // voice that runs past the end is cut off there.
    for (size_t i = 0; i < length && start + i < a.channels[0].size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double frequency = 45.0 + 110.0 * std::exp(-t * 30.0);  // pitch drops as it thumps
        // The phase is summed step by step because the frequency moves, from 155 Hz at the start
        // towards 45 Hz; computing sin(2 * pi * f * t) from the current frequency would bend the
        // pitch differently.
        phase += 2.0 * kPi * frequency / rate;
        const auto x = static_cast<float>(std::sin(phase) * std::exp(-t * 9.0)) * gain;
        a.channels[0][start + i] += x;
        a.channels[1][start + i] += x;
    }
}

void addSnare(Audio& a, double at, float gain, std::mt19937& rng) {
    const double rate = a.sampleRate;
    const auto start = static_cast<size_t>(at * rate);
    const auto length = static_cast<size_t>(0.25 * rate);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    float previous = 0.0f;
    for (size_t i = 0; i < length && start + i < a.channels[0].size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const float n = noise(rng);
        // Subtracting 0.6 of the previous sample leaves a gain of 0.4 at the lowest frequencies
        // and 1.6 at the highest.
        const float bright = n - 0.6f * previous;  // tilt the noise towards the highs
        previous = n;
        const double body = std::sin(2.0 * kPi * 190.0 * t) * std::exp(-t * 25.0);
        const auto x = static_cast<float>((bright * 0.7 * std::exp(-t * 18.0) + body * 0.5)) * gain;
        a.channels[0][start + i] += x * 0.9f;
        a.channels[1][start + i] += x;
    }
}

// A plucked string: a burst of noise circulating in a short, softly damped loop.
void addPluck(Audio& a, double at, double frequency, float gain, float pan, std::mt19937& rng) {
    const double rate = a.sampleRate;
    const auto start = static_cast<size_t>(at * rate);
    // The loop length sets the pitch in whole samples: 220 Hz at 48000 Hz gives 218. The minimum
    // of 2 keeps the modulo valid and gives the averaging two different samples.
    const auto period = std::max<size_t>(2, static_cast<size_t>(rate / frequency));
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> loop(period);
    for (float& x : loop) x = noise(rng);
    const auto length = static_cast<size_t>(1.6 * rate);
    // Square-root panning keeps left² + right² equal to gain², so loudness does not depend on
    // position; pan must lie between 0 and 1.
    const float left = gain * std::sqrt(1.0f - pan), right = gain * std::sqrt(pan);
    for (size_t i = 0; i < length && start + i < a.channels[0].size(); ++i) {
        const size_t k = i % period;
        const float y = loop[k];
        // Averaging neighbours damps the highs faster than the lows, and a factor just under 0.5
        // makes even the lowest part lose about 0.3 % per pass.
        loop[k] = 0.4985f * (y + loop[(k + 1) % period]);
        a.channels[0][start + i] += y * left;
        a.channels[1][start + i] += y * right;
    }
}

}  // namespace

Audio makeDemoSignal(double sampleRate, uint32_t seed) {
    Audio a;
    a.sampleRate = sampleRate;
    const auto frames = static_cast<size_t>(7.0 * sampleRate);
    a.channels.assign(2, std::vector<float>(frames, 0.0f));
    std::mt19937 rng(seed);

    const double beat = 0.5;  // 120 beats per minute
    // The drums fill beats at 0 to 3.5 s; the last snare ends at 3.75 s, before the first pluck at
    // 4 s.
    for (int b = 0; b < 8; ++b) {
        if (b % 2 == 0) addKick(a, b * beat, 0.9f);
        if (b % 2 == 1) addSnare(a, b * beat, 0.6f, rng);
    }
    // A minor arpeggio, then a held chord, answering left and right.
    const double notes[] = {220.0, 261.63, 329.63, 440.0, 329.63, 261.63, 293.66, 349.23};
    for (int n = 0; n < 8; ++n) addPluck(a, 4.0 + n * 0.18, notes[n], 0.45f, n % 2 ? 0.75f : 0.25f, rng);
    // These 1.6 s notes would last until 7.2 s, so the end of the buffer trims them at 7 s.
    for (double f : {220.0, 261.63, 329.63}) addPluck(a, 5.6, f, 0.3f, 0.5f, rng);

    // Leave headroom for the reverb.
    float peak = 0.0f;
    for (const auto& channel : a.channels)
        for (float x : channel) peak = std::max(peak, std::fabs(x));
    // One factor for both channels preserves the stereo balance; a silent signal keeps a factor of
    // 1 instead of dividing by zero.
    const float scale = peak > 0.0f ? 0.5f / peak : 1.0f;
    for (auto& channel : a.channels)
        for (float& x : channel) x *= scale;
    return a;
}

}  // namespace solenne_cli
