#include "analysis/OctaveBands.h"

#include <cmath>
#include <complex>

namespace quorelle {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kPrototypeOrder = 3;
/// Highest upper band edge, as a fraction of the rate: room for the bilinear
/// transform to keep the band's shape.
constexpr double kHighestEdge = 0.45;

double lowerEdge(double centreHz) { return centreHz / std::sqrt(2.0); }
double upperEdge(double centreHz) { return centreHz * std::sqrt(2.0); }

}  // namespace

bool octaveBandFits(double centreHz, double sampleRate) {
    return centreHz > 0.0 && sampleRate > 0.0 && upperEdge(centreHz) < kHighestEdge * sampleRate;
}

std::vector<Biquad> octaveBandSections(double centreHz, double sampleRate) {
    if (!octaveBandFits(centreHz, sampleRate)) return {};
    using Complex = std::complex<double>;

    // Analog edges pre-warped so that the bilinear transform puts the digital
    // band edges exactly at the nominal frequencies.
    const double twoFs = 2.0 * sampleRate;
    const double w1 = twoFs * std::tan(kPi * lowerEdge(centreHz) / sampleRate);
    const double w2 = twoFs * std::tan(kPi * upperEdge(centreHz) / sampleRate);
    const double w0Squared = w1 * w2;
    const double bandwidth = w2 - w1;

    // Each prototype pole p becomes the two roots of s^2 - p B s + w0^2; the
    // band-pass's zeros are at s = 0 and at infinity, which the bilinear
    // transform puts at z = 1 and z = -1, one of each per section.
    std::vector<Biquad> sections;
    for (int k = 0; k < kPrototypeOrder; ++k) {
        const Complex p = std::polar(1.0, kPi * (2.0 * k + kPrototypeOrder + 1) / (2.0 * kPrototypeOrder));
        const Complex pb = p * bandwidth;
        const Complex root = std::sqrt(pb * pb - 4.0 * w0Squared);
        for (const Complex s : {(pb + root) / 2.0, (pb - root) / 2.0}) {
            // One of each conjugate pair of digital poles makes a section.
            const Complex z = (twoFs + s) / (twoFs - s);
            if (z.imag() <= 0.0) continue;
            Biquad section;
            section.b0 = 1.0;
            section.b1 = 0.0;
            section.b2 = -1.0;
            section.a1 = -2.0 * z.real();
            section.a2 = std::norm(z);
            sections.push_back(section);
        }
    }

    // Unit gain at the (geometric) centre, shared over the sections.
    const double gain = cascadeGain(sections, centreHz, sampleRate);
    const double each = std::pow(1.0 / gain, 1.0 / static_cast<double>(sections.size()));
    for (Biquad& section : sections) {
        section.b0 *= each;
        section.b1 *= each;
        section.b2 *= each;
    }
    return sections;
}

double cascadeGain(const std::vector<Biquad>& sections, double hz, double sampleRate) {
    using Complex = std::complex<double>;
    const Complex zInv = std::polar(1.0, -2.0 * kPi * hz / sampleRate);
    double gain = 1.0;
    for (const Biquad& s : sections) {
        const Complex num = s.b0 + zInv * (s.b1 + zInv * s.b2);
        const Complex den = 1.0 + zInv * (s.a1 + zInv * s.a2);
        gain *= std::abs(num / den);
    }
    return gain;
}

std::vector<float> octaveBandReversed(const float* x, int64_t frames, double centreHz, double sampleRate) {
    const std::vector<Biquad> sections = octaveBandSections(centreHz, sampleRate);
    if (sections.empty() || frames <= 0) return {};
    const auto count = static_cast<std::size_t>(frames);
    std::vector<double> work(x, x + count);
    for (const Biquad& s : sections) {
        // Transposed direct form II in double, from the last frame to the first.
        double z1 = 0.0;
        double z2 = 0.0;
        for (std::size_t n = count; n-- > 0;) {
            const double in = work[n];
            const double out = s.b0 * in + z1;
            z1 = s.b1 * in - s.a1 * out + z2;
            z2 = s.b2 * in - s.a2 * out;
            work[n] = out;
        }
    }
    return std::vector<float>(work.begin(), work.end());
}

}  // namespace quorelle
