// The block renderer for processors with AVX-512 (the foundation set):
// 16-float vectors, one for all sixteen network lines. This file alone is
// compiled with -mavx512f (and without FMA, which would change the results);
// the engine calls it only after checking the processor.

#include "reverb/ReverbBlocks.h"
#include "reverb/ReverbKernels.h"

namespace quorelle {
namespace solenne {
namespace kernels {
namespace {

#define SOLENNE_KERNEL_WIDTH 16
#include "reverb/ReverbKernelBody.inl"
#undef SOLENNE_KERNEL_WIDTH

}  // namespace

void renderBlockAvx512(BlockJob& job) { renderBlock(job); }
bool silentInputsAvx512(const float* inL, const float* inR, int32_t numSamples) {
    return silentInputs(inL, inR, nullptr, nullptr, numSamples);
}
bool silenceIfSilentAvx512(const float* inL, const float* inR, float* outL, float* outR, int32_t numSamples) {
    return silentInputs(inL, inR, outL, outR, numSamples);
}

}  // namespace kernels
}  // namespace solenne
}  // namespace quorelle
