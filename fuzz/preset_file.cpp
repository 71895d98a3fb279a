// Any bytes as a .vstpreset file, read by the SDK's preset reader from a file
// stream into a processor and a controller, as `solenne render --preset-file`
// applies one.
// Whether or not the file is taken, both must go on working: the processor's
// saved state is regular with values in range and a block of noise gives
// finite output; the controller passes the same checks as after any state load.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "public.sdk/source/vst/vstpresetfile.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace solennefuzz;

namespace {

FUID processorClass() {
    for (const vsthost::ClassRecord& record : module().classes())
        if (record.category == kVstAudioEffectClass) return FUID::fromTUID(record.cid);
    fail("the module lists no processor class");
}

/// A file in memory that holds the current input, opened by name as the
/// command-line tool opens a preset file.
class PresetFileOnDisk {
public:
    PresetFileOnDisk() : fd_(memfd_create("preset", 0)) { require(fd_ >= 0, "memfd_create failed"); }
    ~PresetFileOnDisk() { close(fd_); }

    std::string write(const uint8_t* data, size_t size) {
        require(ftruncate(fd_, 0) == 0, "ftruncate failed");
        for (size_t done = 0; done < size;) {
            const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            require(n > 0, "pwrite failed");
            done += static_cast<size_t>(n);
        }
        return "/proc/self/fd/" + std::to_string(fd_);
    }

private:
    int fd_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    module();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FUID kProcessorClass = processorClass();
    static PresetFileOnDisk file;
    const std::string path = file.write(data, size);
    vsthost::RecordingComponentHandler host;

    auto p = makeProcessor();
    require(p->setChannels(2) == kResultOk, "stereo refused");
    // A low rate keeps the delay memory, and so each run, small; nothing
    // checked here depends on the rate.
    require(p->setup(8000.0, 256) == kResultOk, "set-up refused");
    auto c = makeController(&host);

    IBStream* stream = FileStream::open(path.c_str(), "rb");
    require(stream != nullptr, "cannot open the preset file");
    PresetFile::loadPreset(stream, kProcessorClass, p->component(), c->controller());
    stream->release();

    requireValuesInRange(parseSavedState(p->saveState(), "processor after a preset file"),
                         "processor after a preset file");
    require(p->setActive(true) == kResultOk, "activation refused");
    processNoiseBlock(*p, 256, "after a preset file");
    requireControllerUsable(*c, host, "controller after a preset file");
    return 0;
}
