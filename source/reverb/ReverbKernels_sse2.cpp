// The block renderer for the x86-64 baseline: 4-float vectors (SSE2).

#include "reverb/ReverbBlocks.h"
#include "reverb/ReverbKernels.h"

namespace quorelle {
namespace solenne {
namespace kernels {
namespace {

#define SOLENNE_KERNEL_WIDTH 4
#include "reverb/ReverbKernelBody.inl"
#undef SOLENNE_KERNEL_WIDTH

}  // namespace

void renderBlockSse2(BlockJob& job) { renderBlock(job); }

}  // namespace kernels
}  // namespace solenne
}  // namespace quorelle
