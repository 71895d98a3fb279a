#pragma once
// Flush-to-zero and denormals-are-zero for the lifetime of the guard; the
// caller's floating-point mode is restored on exit. The engine's processing
// entry points hold one, so that no caller has to remember it. A decaying reverb tail
// otherwise sinks into denormal numbers that cost many times a normal value.

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define QR_HAVE_MXCSR 1
#endif

namespace quorelle {

class DenormalGuard {
public:
    DenormalGuard() {
#ifdef QR_HAVE_MXCSR
        saved_ = _mm_getcsr();
        _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero);
#endif
    }
    ~DenormalGuard() {
#ifdef QR_HAVE_MXCSR
        _mm_setcsr(saved_);
#endif
    }
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
#ifdef QR_HAVE_MXCSR
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    unsigned saved_ = 0;
#endif
};

}  // namespace quorelle
