// Inputs the fuzz targets (fuzz/) found to break the plug-in, kept as
// regression cases. Each also lives in the target's corpus as regress-*.
//
// A processor that mishandles a set-up can hang instead of crashing, so each
// case runs in a child process that an alarm ends; a hang then fails the
// case instead of stalling the suite.

#include <unistd.h>

#include <limits>

#include "ConformanceSupport.h"
#include "public.sdk/source/vst/vstpresetfile.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace conformance;

namespace {

// Set up at `rate`, then play noise: every output sample finite; then set up
// regularly again: still a working reverb.
void setUpAtThenPlay(double rate) {
#ifndef _WIN32
    alarm(10);  // (Windows has no alarm: there CTest's timeout ends a hang)
#endif
    std::string error;
    auto p = vsthost::ProcessorInstance::create(plugintest::module(), error);
    if (!p || p->setChannels(2) != kResultOk) std::_Exit(2);
    p->setup(rate, 256);
    if (p->setActive(true) != kResultOk) std::_Exit(3);
    vsthost::ProcessBuffers buffers(2, 256);
    const auto noise = plugintest::noise(256, 91);
    for (int block = 0; block < 8; ++block) {
        for (int c = 0; c < 2; ++c) std::memcpy(buffers.input32(c), noise.data(), sizeof(float) * 256);
        p->process(buffers.prepare(256));
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                if (!std::isfinite(buffers.output32(c)[i])) std::_Exit(4);
    }
    p->setActive(false);
    if (p->setup(48000.0, 256) != kResultOk || p->setActive(true) != kResultOk) std::_Exit(5);
    for (int c = 0; c < 2; ++c) std::memcpy(buffers.input32(c), noise.data(), sizeof(float) * 256);
    p->process(buffers.prepare(256));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            if (!std::isfinite(buffers.output32(c)[i])) std::_Exit(6);
    std::_Exit(0);
}

// fuzz/corpus/process_driver/regress-infinite-sample-rate and
// regress-denormal-sample-rate: a set-up with an infinite rate converted it to
// an integer (undefined behaviour; in practice a delay size that never fits),
// and with the smallest positive rate the filters, computed with denormals
// flushed to zero, divided zero by zero.
TEST(FuzzFindings, SetUpAtAnUnusableRateLeavesAWorkingProcessor) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    const double rates[] = {std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                            0.5};
    for (double rate : rates)
        EXPECT_EXIT(setUpAtThenPlay(rate), testing::ExitedWithCode(0), "") << "rate " << rate;
}

// fuzz/corpus/preset_file/regress-chunk-list-offset-far-past-the-end.vstpreset:
// a preset file whose chunk list lies about 2^62 bytes past its end. Read from a
// file, as the command-line tool reads presets, it is refused and changes nothing.
TEST(FuzzFindings, APresetFileWithItsChunkListFarPastTheEndIsRefused) {
    const std::string path = std::string(SOLENNE_SOURCE_DIR) +
                             "/fuzz/corpus/preset_file/regress-chunk-list-offset-far-past-the-end.vstpreset";
    auto p = plugintest::makeProcessor(0);
    vsthost::RecordingComponentHandler host;
    auto c = makeController(host);
    const auto before = p->saveState();
    IBStream* file = FileStream::open(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << path;
    TUID cid;
    std::memcpy(cid, plugintest::module().classes()[0].cid, sizeof cid);
    EXPECT_FALSE(PresetFile::loadPreset(file, FUID::fromTUID(cid), p->component(), c->controller()));
    file->release();
    EXPECT_EQ(p->saveState(), before);
}

}  // namespace
