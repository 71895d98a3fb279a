// The sound of a build, written to one file so that two builds (Linux and
// Windows) can be compared sample by sample:
//
//   sound_print render BUNDLE OUT     renders through BUNDLE as a host does,
//                                     and through the engine of this build
//   sound_print compare A B           compares two such files
//
// What is rendered: the impulse response of every factory preset (chosen by a
// program change, as hosts choose them), and noise under sample-accurate
// changes of every parameter, a program change and blocks of uneven sizes, in
// 32- and 64-bit processing; then the same noise through the engine linked
// into this program, on the per-frame path and on each instruction set the
// processor offers to the block renderer.
//
// The file: "SNDPRINT", then sections of [name length u32][name][count u32]
// [count doubles], little-endian as both platforms are.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "host/Module.h"
#include "host/ParameterChanges.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"
#include "params/FactoryPreset.h"
#include "params/SolenneParams.h"
#include "reverb/ReverbEngine.h"
#include "support/TestSignals.h"

namespace {

using Steinberg::kResultOk;
using Steinberg::Vst::kSample32;
using Steinberg::Vst::kSample64;
using Steinberg::Vst::SymbolicSampleSizes;

constexpr char kMagic[8] = {'S', 'N', 'D', 'P', 'R', 'I', 'N', 'T'};
constexpr int32_t kNumPresets = 14;

struct Section {
    std::string name;
    std::vector<double> samples;  // left and right, one block after the other
};

/// A processor from the bundle, stereo, set up and active.
std::unique_ptr<vsthost::ProcessorInstance> openProcessor(const vsthost::Module& module, double rate,
                                                          int maxBlock, SymbolicSampleSizes size) {
    std::string error;
    auto p = vsthost::ProcessorInstance::create(module, error);
    if (!p) {
        std::cerr << "sound_print: " << error << "\n";
        return nullptr;
    }
    if (p->setChannels(2) != kResultOk || p->setup(rate, maxBlock, size) != kResultOk ||
        p->setActive(true) != kResultOk) {
        std::cerr << "sound_print: the processor refused the set-up\n";
        return nullptr;
    }
    return p;
}

/// Runs `frames` frames through `p` in blocks of `blockSize(call)`; `input`
/// fills a block's input (first frame, frames, buffers), `changes` adds the
/// block's parameter points. Returns false when a call fails.
template <typename Input, typename Changes, typename BlockSize>
bool run(vsthost::ProcessorInstance& p, SymbolicSampleSizes size, int64_t frames, BlockSize blockSize,
         Input input, Changes changes, std::vector<double>& out) {
    const int capacity = 512;
    vsthost::ProcessBuffers buffers(2, capacity, size);
    vsthost::ParameterChanges points;
    int64_t done = 0;
    for (int call = 0; done < frames; ++call) {
        const int n = static_cast<int>(std::min<int64_t>(std::min(blockSize(call), capacity), frames - done));
        points.clear();
        changes(call, n, points);
        input(done, n, buffers);
        if (p.process(buffers.prepare(n, &points)) != kResultOk) {
            std::cerr << "sound_print: process failed at frame " << done << "\n";
            return false;
        }
        for (int ch = 0; ch < 2; ++ch) {
            for (int i = 0; i < n; ++i) {
                out.push_back(size == kSample64 ? buffers.output64(ch)[i]
                                                : static_cast<double>(buffers.output32(ch)[i]));
            }
        }
        done += n;
    }
    return true;
}

void setInput(vsthost::ProcessBuffers& buffers, int ch, int i, double value) {
    if (buffers.sampleSize() == kSample64) {
        buffers.input64(ch)[i] = value;
    } else {
        buffers.input32(ch)[i] = static_cast<float>(value);
    }
}

/// Every factory preset's impulse response at 48 kHz: a program change at
/// the first frame, a unit impulse on the left, half a second later one on the
/// right, two seconds in all.
bool presetImpulses(const vsthost::Module& module, std::vector<Section>& sections) {
    constexpr double kRate = 48000.0;
    constexpr int64_t kFrames = 96000;
    constexpr int64_t kRightImpulse = 24000;
    for (int32_t preset = 0; preset < kNumPresets; ++preset) {
        auto p = openProcessor(module, kRate, 512, kSample32);
        if (!p) return false;
        Section s{"impulse response of preset " + std::to_string(preset), {}};
        const auto input = [&](int64_t first, int n, vsthost::ProcessBuffers& buffers) {
            for (int i = 0; i < n; ++i) {
                setInput(buffers, 0, i, first + i == 0 ? 1.0 : 0.0);
                setInput(buffers, 1, i, first + i == kRightImpulse ? 1.0 : 0.0);
            }
        };
        const auto changes = [&](int call, int, vsthost::ParameterChanges& points) {
            if (call == 0) {
                points.add(quorelle::kFactoryProgramListId, 0, preset / static_cast<double>(kNumPresets - 1));
            }
        };
        if (!run(
                *p, kSample32, kFrames, [](int) { return 512; }, input, changes, s.samples))
            return false;
        sections.push_back(std::move(s));
    }
    return true;
}

/// Block sizes a host may use one after another, one frame included.
int unevenBlock(int call) {
    static const int sizes[] = {512, 1, 37, 256, 64, 333, 2, 128, 500};
    return sizes[call % 9];
}

/// A point for every parameter now and then, several per block, a program
/// change in the middle: the values walk through each parameter's range.
void automation(int call, int n, vsthost::ParameterChanges& points) {
    for (uint32_t id = 0; id < static_cast<uint32_t>(quorelle::solenne::kNumParams); ++id) {
        if ((call + static_cast<int>(id)) % 3 != 0) continue;
        const double phase = 0.37 * call + 1.3 * id;
        const double value = 0.5 + 0.5 * std::sin(phase);
        points.add(id, static_cast<int32_t>((id * 7) % static_cast<uint32_t>(n)), value);
        if (n > 8) points.add(id, n - 1, 0.5 + 0.5 * std::sin(phase + 0.2));
    }
    if (call == 40) points.add(quorelle::kFactoryProgramListId, 0, 5.0 / (kNumPresets - 1));
}

/// Stereo noise under automation through the bundle, 32- and 64-bit.
bool automatedNoise(const vsthost::Module& module, std::vector<Section>& sections) {
    struct Run {
        const char* name;
        double rate;
        SymbolicSampleSizes size;
    };
    const Run runs[] = {{"noise under automation, 32-bit, 44.1 kHz", 44100.0, kSample32},
                        {"noise under automation, 64-bit, 96 kHz", 96000.0, kSample64}};
    constexpr int64_t kFrames = 200000;
    const std::vector<float> left = testsupport::noise(kFrames, 11);
    const std::vector<float> right = testsupport::noise(kFrames, 12);
    for (const Run& r : runs) {
        auto p = openProcessor(module, r.rate, 512, r.size);
        if (!p) return false;
        Section s{r.name, {}};
        const auto input = [&](int64_t first, int n, vsthost::ProcessBuffers& buffers) {
            for (int i = 0; i < n; ++i) {
                setInput(buffers, 0, i, left[static_cast<size_t>(first + i)]);
                setInput(buffers, 1, i, right[static_cast<size_t>(first + i)]);
            }
        };
        if (!run(*p, r.size, kFrames, unevenBlock, input, automation, s.samples)) return false;
        sections.push_back(std::move(s));
    }
    return true;
}

/// The same noise through the engine itself, block by block with new values
/// between blocks, on the per-frame path and on each instruction set.
void engineNoise(std::vector<Section>& sections) {
    using quorelle::solenne::ReverbEngine;
    using quorelle::solenne::SimdLevel;
    struct Path {
        const char* name;
        bool reference;
        SimdLevel level;
    };
    std::vector<Path> paths = {{"engine, per-frame path", true, SimdLevel::kSse2}};
    // Every instruction set this processor offers, each with its own renderer.
    const struct {
        const char* name;
        SimdLevel level;
    } renderers[] = {{"engine, block renderer with SSE2", SimdLevel::kSse2},
                     {"engine, block renderer with AVX2", SimdLevel::kAvx2},
                     {"engine, block renderer with AVX-512", SimdLevel::kAvx512}};
    for (const auto& r : renderers)
        if (r.level <= ReverbEngine::widestSimdLevel()) paths.push_back({r.name, false, r.level});
    constexpr int64_t kFrames = 150000;
    const std::vector<float> left = testsupport::noise(kFrames, 21);
    const std::vector<float> right = testsupport::noise(kFrames, 22);
    const quorelle::ParamDescriptor* rows = quorelle::solenne::getParamDescriptors();
    for (const Path& path : paths) {
        auto engine = std::make_unique<ReverbEngine>();
        engine->setSimdLevel(path.level);
        engine->prepare(48000.0, 512);
        Section s{path.name, {}};
        std::vector<float> outL(512), outR(512);
        int64_t done = 0;
        for (int call = 0; done < kFrames; ++call) {
            const int n = static_cast<int>(std::min<int64_t>(unevenBlock(call), kFrames - done));
            for (uint32_t id = 0; id < static_cast<uint32_t>(quorelle::solenne::kNumParams); ++id) {
                if ((call + static_cast<int>(id)) % 4 != 0) continue;
                const quorelle::ParamDescriptor& row = rows[id];
                const double x = 0.5 + 0.5 * std::sin(0.29 * call + 0.7 * id);
                engine->setParameter(id, row.minValue + x * (row.maxValue - row.minValue));
            }
            const float* inL = left.data() + done;
            const float* inR = right.data() + done;
            if (path.reference) {
                engine->processReference(inL, inR, outL.data(), outR.data(), n);
            } else {
                engine->process(inL, inR, outL.data(), outR.data(), n);
            }
            s.samples.insert(s.samples.end(), outL.begin(), outL.begin() + n);
            s.samples.insert(s.samples.end(), outR.begin(), outR.begin() + n);
            done += n;
        }
        sections.push_back(std::move(s));
    }
}

bool writeSections(const std::string& path, const std::vector<Section>& sections) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(kMagic, sizeof kMagic);
    for (const Section& s : sections) {
        const auto nameLength = static_cast<uint32_t>(s.name.size());
        const auto count = static_cast<uint32_t>(s.samples.size());
        out.write(reinterpret_cast<const char*>(&nameLength), 4);
        out.write(s.name.data(), nameLength);
        out.write(reinterpret_cast<const char*>(&count), 4);
        out.write(reinterpret_cast<const char*>(s.samples.data()),
                  static_cast<std::streamsize>(s.samples.size() * sizeof(double)));
    }
    out.close();
    if (!out) {
        std::cerr << "sound_print: cannot write " << path << "\n";
        return false;
    }
    return true;
}

bool readSections(const std::string& path, std::vector<Section>& sections) {
    std::ifstream in(path, std::ios::binary);
    char magic[sizeof kMagic] = {};
    if (!in.read(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
        std::cerr << "sound_print: " << path << " is missing or not a sound print\n";
        return false;
    }
    uint32_t nameLength = 0;
    while (in.read(reinterpret_cast<char*>(&nameLength), 4)) {
        Section s;
        uint32_t count = 0;
        if (nameLength > 1000) break;
        s.name.resize(nameLength);
        if (!in.read(s.name.data(), nameLength) || !in.read(reinterpret_cast<char*>(&count), 4)) break;
        s.samples.resize(count);
        if (!in.read(reinterpret_cast<char*>(s.samples.data()),
                     static_cast<std::streamsize>(count * sizeof(double))))
            break;
        sections.push_back(std::move(s));
        nameLength = 0;
    }
    if (!in.eof() || nameLength != 0) {
        std::cerr << "sound_print: " << path << " is cut short\n";
        return false;
    }
    return true;
}

int render(const std::string& bundle, const std::string& outPath) {
    std::string error;
    auto module = vsthost::Module::open(bundle, error);
    if (!module) {
        std::cerr << "sound_print: cannot load " << bundle << ": " << error << "\n";
        return 1;
    }
    std::vector<Section> sections;
    if (!presetImpulses(*module, sections) || !automatedNoise(*module, sections)) return 1;
    engineNoise(sections);
    return writeSections(outPath, sections) ? 0 : 1;
}

/// Prints, section by section, whether the two agree bit for bit and else the
/// largest difference; fails when a section is missing or a difference
/// reaches 1e-6 of full scale.
int compare(const std::string& pathA, const std::string& pathB) {
    std::vector<Section> a, b;
    if (!readSections(pathA, a) || !readSections(pathB, b)) return 1;
    if (a.size() != b.size()) {
        std::cerr << "sound_print: " << a.size() << " sections against " << b.size() << "\n";
        return 1;
    }
    constexpr double kLimit = 1e-6;
    bool ok = true;
    double largest = 0.0;
    size_t identical = 0;
    for (size_t k = 0; k < a.size(); ++k) {
        const Section& x = a[k];
        const Section& y = b[k];
        if (x.name != y.name || x.samples.size() != y.samples.size()) {
            std::cout << "\"" << x.name << "\" (" << x.samples.size() << " samples) against \"" << y.name
                      << "\" (" << y.samples.size() << ")\n";
            ok = false;
            continue;
        }
        double worst = 0.0;
        size_t where = 0, differing = 0;
        for (size_t i = 0; i < x.samples.size(); ++i) {
            const double d = std::fabs(x.samples[i] - y.samples[i]);
            if (std::memcmp(&x.samples[i], &y.samples[i], sizeof(double)) != 0) ++differing;
            if (!(d <= worst)) {  // NaN counts as the worst
                worst = std::isnan(d) ? INFINITY : d;
                where = i;
            }
        }
        if (differing == 0) {
            ++identical;
            std::cout << x.name << ": bit-identical (" << x.samples.size() << " samples)\n";
        } else {
            std::printf("%s: %zu of %zu samples differ, largest difference %.3g at sample %zu\n",
                        x.name.c_str(), differing, x.samples.size(), worst, where);
        }
        largest = std::max(largest, worst);
        if (!(worst < kLimit)) ok = false;
    }
    std::printf("%zu of %zu sections bit-identical; largest difference %.3g (limit %.0e)\n", identical,
                a.size(), largest, kLimit);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "render" && argc == 4) return render(argv[2], argv[3]);
    if (command == "compare" && argc == 4) return compare(argv[2], argv[3]);
    std::cerr << "usage: sound_print render BUNDLE OUT | sound_print compare A B\n";
    return 2;
}
