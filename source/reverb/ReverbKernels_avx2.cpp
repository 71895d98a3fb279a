// The block renderer for processors with AVX2: 8-float vectors. This file
// alone is compiled with -mavx2 (and without FMA, which would change the
// results); the engine calls it only after checking the processor.

#include "reverb/ReverbBlocks.h"
#include "reverb/ReverbKernels.h"

namespace quorelle {
namespace solenne {
namespace kernels {
namespace {

#define SOLENNE_KERNEL_WIDTH 8
#include "reverb/ReverbKernelBody.inl"
#undef SOLENNE_KERNEL_WIDTH

}  // namespace

void renderBlockAvx2(BlockJob& job) { renderBlock(job); }
bool silentInputsAvx2(const float* inL, const float* inR, int32_t numSamples) {
    return silentInputs(inL, inR, nullptr, nullptr, numSamples);
}
bool silenceIfSilentAvx2(const float* inL, const float* inR, float* outL, float* outR, int32_t numSamples) {
    return silentInputs(inL, inR, outL, outR, numSamples);
}

}  // namespace kernels
}  // namespace solenne
}  // namespace quorelle
