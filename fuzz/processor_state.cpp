// Any bytes as the processor's state stream, loaded through IComponent::setState
// into an inactive and then into an active processor. Whatever the load
// answers, the processor must go on working: its saved state has the regular
// layout with every value finite and in range, reloading that state is
// accepted and changes nothing beyond rounding, its tail report is defined, and a block of
// noise gives finite output.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"

using namespace Steinberg;
using namespace solennefuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    module();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);

    auto p = makeProcessor();
    require(p->setChannels(2) == kResultOk, "stereo refused");
    // A low rate keeps the delay memory, and so each run, small; nothing
    // checked here depends on the rate.
    require(p->setup(8000.0, 512) == kResultOk, "set-up refused");

    // Inactive: a successful load goes straight to the engine.
    p->loadState(bytes);
    const std::vector<uint8_t> saved = p->saveState();
    requireValuesInRange(parseSavedState(saved, "after a load while inactive"),
                         "after a load while inactive");
    (void)p->processor()->getTailSamples();

    require(p->setActive(true) == kResultOk, "activation refused");
    processNoiseBlock(*p, 512, "after a load while inactive");

    // Active: the values reach the engine with the next block.
    p->loadState(bytes);
    processNoiseBlock(*p, 256, "after a load while active");
    require(p->saveState() == saved, "the same stream loaded twice gave different states");

    // What the processor saved is a state it accepts as it is.
    require(p->loadState(saved) == kResultOk, "the processor refused its own saved state");
    require(sameToRounding(p->saveState(), saved), "reloading the saved state changed it");
    return 0;
}
