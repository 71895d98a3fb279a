#pragma once
// Shared set-up of the plug-in tests: the built bundle, opened once per test
// program as a host opens it, and processor instances made from it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "host/Module.h"
#include "host/ParameterChanges.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"
#include "support/TestBundle.h"
#include "support/TestSignals.h"

namespace plugintest {

/// The bundle, loaded once for the whole test program.
inline const vsthost::Module& module() { return testsupport::testBundle(); }

/// An initialized processor; when `rate` > 0 also arranged, set up and active.
inline std::unique_ptr<vsthost::ProcessorInstance> makeProcessor(
    double rate = 48000.0, int maxBlock = 512, int channels = 2,
    Steinberg::Vst::SymbolicSampleSizes size = Steinberg::Vst::kSample32) {
    std::string error;
    auto p = vsthost::ProcessorInstance::create(module(), error);
    EXPECT_TRUE(p) << error;
    if (p && rate > 0.0) {
        EXPECT_EQ(p->setChannels(channels), Steinberg::kResultOk);
        EXPECT_EQ(p->setup(rate, maxBlock, size), Steinberg::kResultOk);
        EXPECT_EQ(p->setActive(true), Steinberg::kResultOk);
    }
    return p;
}

using testsupport::noise;

/// Plain values from a state stream: the count the header gives (as many of
/// them as the stream holds), as doubles after the 8-byte header.
inline std::vector<double> stateValues(const std::vector<uint8_t>& state) {
    std::vector<double> values;
    int32_t count = 0;
    if (state.size() >= 8) std::memcpy(&count, state.data() + 4, 4);
    for (size_t offset = 8; offset + 8 <= state.size() && static_cast<int32_t>(values.size()) < count;
         offset += 8) {
        double v;
        std::memcpy(&v, state.data() + offset, 8);
        values.push_back(v);
    }
    return values;
}

/// Builds a state stream: version, count, values, optional program index.
inline std::vector<uint8_t> makeState(int32_t version, int32_t count, const std::vector<double>& values,
                                      bool withProgram = true, int32_t program = 0) {
    std::vector<uint8_t> bytes;
    auto put = [&bytes](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    put(&version, 4);
    put(&count, 4);
    for (double v : values) put(&v, 8);
    if (withProgram) put(&program, 4);
    return bytes;
}

/// The plain table defaults in table order.
inline std::vector<double> defaultValues() {
    return {25, 75, 10000, 9.7, 40, 60, 9, 1, 0, 0, 20, 20000, 100, 0, 0, 0, 0};
}
/// The defaults of the ten rows Solenne 1.0 had, for states as 1.0 saved them.
inline std::vector<double> firstTenDefaults() { return {25, 75, 10000, 9.7, 40, 60, 9, 1, 0, 0}; }
/// The defaults of the rows added after 1.0 (Low Cut, High Cut, Width,
/// Modulation, Freeze, Ducking, PreDelay Sync).
inline std::vector<double> laterDefaults() { return {20, 20000, 100, 0, 0, 0, 0}; }
/// `first` followed by `rest`.
inline std::vector<double> joined(std::vector<double> first, const std::vector<double>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

}  // namespace plugintest

namespace plugintest {

/// Two channels of samples (the second is ignored for mono).
struct Signal {
    std::vector<float> l, r;
};

/// Runs `in` through the processor in blocks of `block` frames in 32-bit samples.
inline Signal render32(vsthost::ProcessorInstance& p, const Signal& in, int block, int channels = 2,
                       bool inPlace = false) {
    vsthost::ProcessBuffers buffers(channels, block, Steinberg::Vst::kSample32);
    buffers.setInPlace(inPlace);
    Signal out{std::vector<float>(in.l.size()), std::vector<float>(in.l.size())};
    for (size_t start = 0; start < in.l.size(); start += static_cast<size_t>(block)) {
        const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(block), in.l.size() - start));
        for (int c = 0; c < channels; ++c)
            std::memcpy(buffers.input32(c), (c == 0 ? in.l : in.r).data() + start, sizeof(float) * n);
        EXPECT_EQ(p.process(buffers.prepare(n)), Steinberg::kResultOk);
        for (int c = 0; c < channels; ++c)
            std::memcpy((c == 0 ? out.l : out.r).data() + start, buffers.output32(c), sizeof(float) * n);
    }
    return out;
}

/// The same in 64-bit samples; the results are narrowed back to float for comparison
/// (the test inputs are float-exact, and the processor widens float results).
inline Signal render64(vsthost::ProcessorInstance& p, const Signal& in, int block, int channels = 2) {
    vsthost::ProcessBuffers buffers(channels, block, Steinberg::Vst::kSample64);
    Signal out{std::vector<float>(in.l.size()), std::vector<float>(in.l.size())};
    for (size_t start = 0; start < in.l.size(); start += static_cast<size_t>(block)) {
        const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(block), in.l.size() - start));
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i) buffers.input64(c)[i] = (c == 0 ? in.l : in.r)[start + i];
        EXPECT_EQ(p.process(buffers.prepare(n)), Steinberg::kResultOk);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i) {
                const double y = buffers.output64(c)[i];
                EXPECT_EQ(static_cast<double>(static_cast<float>(y)), y) << "not a widened float";
                (c == 0 ? out.l : out.r)[start + i] = static_cast<float>(y);
            }
    }
    return out;
}

/// Bitwise equality of two sample arrays, reporting the first difference.
inline ::testing::AssertionResult sameSamples(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "sizes " << a.size() << " vs " << b.size();
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return ::testing::AssertionFailure()
                   << "first difference at " << i << ": " << a[i] << " vs " << b[i];
    return ::testing::AssertionSuccess();
}

}  // namespace plugintest
