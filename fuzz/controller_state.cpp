// Any bytes as the processor's state handed to the controller
// (setComponentState) and as the controller's own state (setState). Whatever
// the loads answer, the controller must go on working: every parameter's
// normalized value stays in 0..1, every display text is defined, a program
// change sends finite edits in range, and its saved state has the regular
// layout with finite values in range that it accepts back unchanged (to rounding).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "host/ComponentHandler.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace solennefuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    module();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    vsthost::RecordingComponentHandler host;

    {
        auto c = makeController(&host);
        c->loadComponentState(bytes);
        requireControllerUsable(*c, host, "after setComponentState");
    }
    {
        auto c = makeController(&host);
        c->loadState(bytes);
        requireControllerUsable(*c, host, "after setState");
    }
    return 0;
}
