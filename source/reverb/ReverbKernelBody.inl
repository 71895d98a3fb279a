// The body of a block renderer, written once for any vector width.
//
// Included by ReverbKernels_<isa>.cpp inside an anonymous namespace, after
// ReverbBlocks.h and after SOLENNE_KERNEL_WIDTH (4, 8 or 16 floats) is defined;
// that file is compiled for its instruction set and defines the exported
// entry point.
//
// Why runs of frames can replace the per-frame loop: every feedback path is
// at least as long as a run (BlockJob::runFrames bounds the network; a
// diffuser stage splits its work by its own delay), so within a run every
// delayed value was written by an earlier run and each stage of the signal
// flow can sweep the whole run before the next stage starts. Each sample
// still goes through the same float operations, with the same operands in
// the same order, as in the per-frame path; only the order in which
// independent samples are computed changes. Vectors run across frames,
// except in the network's low-pass filters, whose recursion runs across
// frames and whose vectors therefore run across lines (two transposes per
// group of frames).
//
// The arithmetic of each block (guard, allpass stage, low-pass filter,
// Hadamard mixing) is the per-frame path's own, from ReverbBlocks.h.
//
// Reads and writes of the same ring are ordered so that no sample is
// overwritten before the per-frame path would have read it. Nothing here
// uses the standard library: every function has internal linkage, so no code
// compiled for a wide instruction set can be shared with other translation
// units.

#ifndef SOLENNE_KERNEL_WIDTH
#error "define SOLENNE_KERNEL_WIDTH before including this file"
#endif

constexpr int32_t kWidth = SOLENNE_KERNEL_WIDTH;
constexpr int32_t kLineGroups = kLines / kWidth;

typedef float VecF __attribute__((vector_size(kWidth * sizeof(float))));
typedef int32_t VecI __attribute__((vector_size(kWidth * sizeof(int32_t))));
/// Positions and addresses, half as many to a vector.
constexpr int32_t kPositions = kWidth / 2;
typedef int64_t VecP __attribute__((vector_size(kWidth * sizeof(float))));
typedef int32_t HalfI __attribute__((vector_size(kPositions * sizeof(int32_t))));

#define SOLENNE_INLINE inline __attribute__((always_inline))

SOLENNE_INLINE VecF load(const float* p) {
    VecF v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

SOLENNE_INLINE void store(float* p, VecF v) { __builtin_memcpy(p, &v, sizeof v); }

SOLENNE_INLINE void copyFloats(float* to, const float* from, uint64_t count) {
    __builtin_memcpy(to, from, count * sizeof(float));
}

// __builtin_shufflevector (GCC 12 and later, Clang) picks lanes from the
// concatenation of its two operands.
#if SOLENNE_KERNEL_WIDTH == 8
/// In place: row t becomes column t.
SOLENNE_INLINE void transpose(VecF r[8]) {
#define SOLENNE_UNPACK_LO(a, b) __builtin_shufflevector(a, b, 0, 8, 1, 9, 4, 12, 5, 13)
#define SOLENNE_UNPACK_HI(a, b) __builtin_shufflevector(a, b, 2, 10, 3, 11, 6, 14, 7, 15)
#define SOLENNE_PAIRS_LO(a, b) __builtin_shufflevector(a, b, 0, 1, 8, 9, 4, 5, 12, 13)
#define SOLENNE_PAIRS_HI(a, b) __builtin_shufflevector(a, b, 2, 3, 10, 11, 6, 7, 14, 15)
#define SOLENNE_HALVES_LO(a, b) __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11)
#define SOLENNE_HALVES_HI(a, b) __builtin_shufflevector(a, b, 4, 5, 6, 7, 12, 13, 14, 15)
    const VecF t0 = SOLENNE_UNPACK_LO(r[0], r[1]);
    const VecF t1 = SOLENNE_UNPACK_HI(r[0], r[1]);
    const VecF t2 = SOLENNE_UNPACK_LO(r[2], r[3]);
    const VecF t3 = SOLENNE_UNPACK_HI(r[2], r[3]);
    const VecF t4 = SOLENNE_UNPACK_LO(r[4], r[5]);
    const VecF t5 = SOLENNE_UNPACK_HI(r[4], r[5]);
    const VecF t6 = SOLENNE_UNPACK_LO(r[6], r[7]);
    const VecF t7 = SOLENNE_UNPACK_HI(r[6], r[7]);
    const VecF s0 = SOLENNE_PAIRS_LO(t0, t2);
    const VecF s1 = SOLENNE_PAIRS_HI(t0, t2);
    const VecF s2 = SOLENNE_PAIRS_LO(t1, t3);
    const VecF s3 = SOLENNE_PAIRS_HI(t1, t3);
    const VecF s4 = SOLENNE_PAIRS_LO(t4, t6);
    const VecF s5 = SOLENNE_PAIRS_HI(t4, t6);
    const VecF s6 = SOLENNE_PAIRS_LO(t5, t7);
    const VecF s7 = SOLENNE_PAIRS_HI(t5, t7);
    r[0] = SOLENNE_HALVES_LO(s0, s4);
    r[1] = SOLENNE_HALVES_LO(s1, s5);
    r[2] = SOLENNE_HALVES_LO(s2, s6);
    r[3] = SOLENNE_HALVES_LO(s3, s7);
    r[4] = SOLENNE_HALVES_HI(s0, s4);
    r[5] = SOLENNE_HALVES_HI(s1, s5);
    r[6] = SOLENNE_HALVES_HI(s2, s6);
    r[7] = SOLENNE_HALVES_HI(s3, s7);
#undef SOLENNE_UNPACK_LO
#undef SOLENNE_UNPACK_HI
#undef SOLENNE_PAIRS_LO
#undef SOLENNE_PAIRS_HI
#undef SOLENNE_HALVES_LO
#undef SOLENNE_HALVES_HI
}

SOLENNE_INLINE VecF broadcastFirst(VecF v) { return __builtin_shufflevector(v, v, 0, 0, 0, 0, 0, 0, 0, 0); }
#elif SOLENNE_KERNEL_WIDTH == 4
/// In place: row t becomes column t.
SOLENNE_INLINE void transpose(VecF r[4]) {
    const VecF t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5);
    const VecF t1 = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7);
    const VecF t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5);
    const VecF t3 = __builtin_shufflevector(r[2], r[3], 2, 6, 3, 7);
    r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    r[1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    r[2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

SOLENNE_INLINE VecF broadcastFirst(VecF v) { return __builtin_shufflevector(v, v, 0, 0, 0, 0); }
#elif SOLENNE_KERNEL_WIDTH == 16
/// Lane j of the first half of a transpose step: a's lane j where bit `span`
/// of j is clear, else b's lane j - span.
template <int span, int j>
constexpr int lowLane() {
    return (j & span) == 0 ? j : kWidth + j - span;
}
/// Lane j of the second half: a's lane j + span where bit `span` is clear,
/// else b's lane j.
template <int span, int j>
constexpr int highLane() {
    return (j & span) == 0 ? j + span : kWidth + j;
}

/// One step of the transpose: every pair of rows `span` apart exchanges the
/// blocks of `span` lanes that sit on the other's side of the diagonal.
template <int span>
SOLENNE_INLINE void transposeStep(VecF r[16]) {
#define SOLENNE_LANES(f)                                                                              \
    f<span, 0>(), f<span, 1>(), f<span, 2>(), f<span, 3>(), f<span, 4>(), f<span, 5>(), f<span, 6>(), \
        f<span, 7>(), f<span, 8>(), f<span, 9>(), f<span, 10>(), f<span, 11>(), f<span, 12>(),        \
        f<span, 13>(), f<span, 14>(), f<span, 15>()
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) {
        if ((i & span) == 0) {
            const VecF a = r[i];
            const VecF b = r[i + span];
            r[i] = __builtin_shufflevector(a, b, SOLENNE_LANES(lowLane));
            r[i + span] = __builtin_shufflevector(a, b, SOLENNE_LANES(highLane));
        }
    }
#undef SOLENNE_LANES
}

/// In place: row t becomes column t.
SOLENNE_INLINE void transpose(VecF r[16]) {
    transposeStep<1>(r);
    transposeStep<2>(r);
    transposeStep<4>(r);
    transposeStep<8>(r);
}

SOLENNE_INLINE VecF broadcastFirst(VecF v) {
    return __builtin_shufflevector(v, v, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}
#else
#error "unsupported SOLENNE_KERNEL_WIDTH"
#endif

/// Every lane holds x, bit for bit (no arithmetic that could touch a -0 or a
/// subnormal).
SOLENNE_INLINE VecF splat(float x) {
    const VecF first = {x};
    return broadcastFirst(first);
}

// --- Rings -------------------------------------------------------------------

/// The position `back` samples before position `from` (both within the ring,
/// back at most its length).
SOLENNE_INLINE uint64_t positionBehind(const Ring& ring, uint64_t from, uint64_t back) {
    return from >= back ? from - back : from + ring.length - back;
}

/// Copies `count` samples between places that do not overlap.
SOLENNE_INLINE void copyRun(float* to, const float* from, uint64_t count) {
    uint64_t i = 0;
    for (; i + kWidth <= count; i += kWidth) {
        store(to + i, load(from + i));
    }
    for (; i < count; ++i) {
        to[i] = from[i];
    }
}

SOLENNE_INLINE VecP loadPositions(const void* p) {
    VecP v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

SOLENNE_INLINE void storePositions(void* p, VecP v) { __builtin_memcpy(p, &v, sizeof v); }

/// kPositions delays (int32) widened to positions.
SOLENNE_INLINE VecP loadDelays(const int32_t* p) {
    HalfI v;
    __builtin_memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, VecP);
}

/// positionBehind for kPositions places at once: `back` before `from` in
/// rings of the given lengths.
SOLENNE_INLINE VecP positionsBehind(VecP from, VecP back, VecP length) {
    const VecP at = from - back;
    return at + ((at < 0) & length);
}

/// The addresses of the samples at `positions` in the memory at `data`.
SOLENNE_INLINE VecP addresses(VecP data, VecP positions) {
    return data + positions * static_cast<int64_t>(sizeof(float));
}

/// Completes a write of `count` samples (at most the mirror's length) stored
/// from writeAt on and moves the write position past them. The ring and its
/// mirror then agree again: what went into the mirror also goes to the
/// ring's start, and what went to the start also into the mirror.
SOLENNE_INLINE void commitWrite(Ring& ring, int32_t count) {
    const uint64_t from = ring.writePos;
    const uint64_t end = from + static_cast<uint64_t>(count);
    if (end > ring.length) {
        copyRun(ring.data, ring.data + ring.length, end - ring.length);
    }
    if (from < ring.mirror) {
        const uint64_t stop = end < ring.mirror ? end : ring.mirror;
        copyRun(ring.data + ring.length + from, ring.data + from, stop - from);
    }
    ring.writePos = end >= ring.length ? end - ring.length : end;
}

/// Where the next samples of a ring are written, in order: a run of them
/// that crosses the end goes on into the mirror. commitWrite completes it.
SOLENNE_INLINE float* writeAt(const Ring& ring) { return ring.data + ring.writePos; }

/// The samples from position `begin` on, in order: a run of them that
/// crosses the end reads on into the mirror.
SOLENNE_INLINE const float* readAt(const Ring& ring, uint64_t begin) { return ring.data + begin; }

SOLENNE_INLINE void storeFinite(float* to, const float* from, uint64_t count) {
    uint64_t i = 0;
    for (; i + kWidth <= count; i += kWidth) {
        store(to + i, blocks::finiteOrZero<VecI>(load(from + i)));
    }
    for (; i < count; ++i) {
        to[i] = blocks::finiteOrZero<uint32_t>(from[i]);
    }
}

/// Appends `count` input samples to a history, non-finite ones as 0.
SOLENNE_INLINE void appendFinite(Ring& ring, const float* in, int32_t count) {
    storeFinite(writeAt(ring), in, static_cast<uint64_t>(count));
    commitWrite(ring, count);
}

/// Runs shorter than this are not prefetched: the few lines they read sit
/// next to what the run before them read, and asking for them costs more
/// than it saves.
constexpr int32_t kPrefetchFrom = 64;

/// Asks for the cache lines of `count` samples from each of the `kStreams`
/// places ahead of use (to write them when `forWriting`), the streams side by
/// side, so that a short run costs few instructions.
template <int32_t kStreams, bool forWriting, typename Pointer>
SOLENNE_INLINE void prefetchRuns(const Pointer (&from)[kStreams], int32_t count) {
    constexpr int32_t kFloatsPerLine = 16;
    if (count < kPrefetchFrom) return;
    for (int32_t i = 0; i < count; i += kFloatsPerLine) {
#pragma GCC unroll 16
        for (int32_t k = 0; k < kStreams; ++k) {
            __builtin_prefetch(from[k] + i, forWriting ? 1 : 0);
        }
    }
}

// --- Working memory ----------------------------------------------------------

/// The scratch memory of BlockJob carved into its arrays.
struct Work {
    float* diffused;  ///< the diffuser's signal: its input, then each stage's output (kMaxRunFrames)
    float* filtered;  ///< the lines' low-pass filter outputs, frame by frame (kLines per frame)

    explicit Work(float* base) : diffused(base), filtered(base + kMaxRunFrames) {}
};

/// Block constants as vectors.
struct Coefficients {
    VecF damping;
    VecF decay[kLines];
    VecF earlyWeight;
    VecF lateWeight;
    VecF wetWeight;
    VecF dryWeight;
    VecF gainL;
    VecF gainR;
    VecF monoSumGain;
    VecF earlyTapGain;
    VecF lateSideGain;
    VecF mixingGain;
    VecF zero;
};

// --- Input side: histories, pre-delay, early reflections ----------------------

/// Where a run reads and writes the histories: each early-reflection tap and
/// the pre-delay, and where the run is appended. The two histories have one
/// length and one write position, so every delay reads both at the same
/// place.
struct HistoryViews {
    const float* tapL[kTaps];
    const float* tapR[kTaps];
    const float* preDelayed[2];
    float* append[2];
};

/// The run's places in the histories, whose memory it asks for ahead of use.
HistoryViews historyViews(const BlockJob& job, int32_t count) {
    HistoryViews views;
    const uint64_t start = job.historyL.writePos;
    // Taps read after the frame's write: tap t of frame i is frame i + 1 - t.
    const VecP zero = {};
    const VecP from = zero + static_cast<int64_t>(start);
    const VecP length = zero + static_cast<int64_t>(job.historyL.length);
    const VecP dataL = zero + reinterpret_cast<int64_t>(job.historyL.data);
    const VecP dataR = zero + reinterpret_cast<int64_t>(job.historyR.data);
#pragma GCC unroll 8
    for (int32_t k = 0; k < kTaps; k += kPositions) {
        const VecP at = positionsBehind(from, loadDelays(job.erTap + k) - 1, length);
        storePositions(views.tapL + k, addresses(dataL, at));
        storePositions(views.tapR + k, addresses(dataR, at));
    }
    // Frame i reads the pre-delay before its own write: frame i - preDelay.
    const uint64_t preDelayed = positionBehind(job.historyL, start, static_cast<uint64_t>(job.preDelay));
    views.preDelayed[0] = readAt(job.historyL, preDelayed);
    views.preDelayed[1] = readAt(job.historyR, preDelayed);
    views.append[0] = writeAt(job.historyL);
    views.append[1] = writeAt(job.historyR);
    prefetchRuns<kTaps, false>(views.tapL, count);
    prefetchRuns<kTaps, false>(views.tapR, count);
    prefetchRuns<2, false>(views.preDelayed, count);
    prefetchRuns<2, true>(views.append, count);
    return views;
}

/// Appends the run to both histories and forms the diffuser input of every
/// frame of the run.
void inputRun(BlockJob& job, const Work& work, int32_t offset, int32_t count, const HistoryViews& views,
              const Coefficients& c) {
    appendFinite(job.historyL, job.inL + offset, count);
    appendFinite(job.historyR, job.inR + offset, count);
    const float* pL = views.preDelayed[0];
    const float* pR = views.preDelayed[1];
    float* u = work.diffused;
    int32_t i = 0;
    for (; i + kWidth <= count; i += kWidth) {
        store(u + i, (load(pR + i) + load(pL + i)) * c.monoSumGain);
    }
    for (; i < count; ++i) {
        u[i] = (pR[i] + pL[i]) * blocks::kMonoSumGain;
    }
}

// --- Diffuser ----------------------------------------------------------------

/// Asks for the diffuser memory a run of `count` frames reads and writes.
void prefetchDiffusers(const BlockJob& job, int32_t count) {
    if (count < kPrefetchFrom) return;
    const float* in[kStages];
    float* out[kStages];
    for (int32_t j = 0; j < kStages; ++j) {
        const Ring& ring = job.diffusers[j];
        in[j] =
            readAt(ring, positionBehind(ring, ring.writePos, static_cast<uint64_t>(job.diffuserDelay[j])));
        out[j] = writeAt(ring);
    }
    prefetchRuns<kStages, false>(in, count);
    prefetchRuns<kStages, true>(out, count);
}

/// Passes the run through the six allpass stages, all six for a vector of
/// frames before the next vector, in pieces no longer than the shortest
/// stage delay: each piece then reads only what earlier pieces wrote.
void diffuseRun(BlockJob& job, const Work& work, int32_t count) {
    int32_t shortest = job.diffuserDelay[0];
    VecF g[kStages];
    for (int32_t j = 0; j < kStages; ++j) {
        shortest = job.diffuserDelay[j] < shortest ? job.diffuserDelay[j] : shortest;
        g[j] = splat(job.diffuserGain[j]);
    }
    for (int32_t start = 0; start < count;) {
        const int32_t piece = shortest < count - start ? shortest : count - start;
        const float* in[kStages];
        float* out[kStages];
        for (int32_t j = 0; j < kStages; ++j) {
            const Ring& ring = job.diffusers[j];
            in[j] = readAt(ring,
                           positionBehind(ring, ring.writePos, static_cast<uint64_t>(job.diffuserDelay[j])));
            out[j] = writeAt(ring);
        }
        float* u = work.diffused + start;
        int32_t i = 0;
        for (; i + kWidth <= piece; i += kWidth) {
            VecF x = load(u + i);
#pragma GCC unroll 6
            for (int32_t j = 0; j < kStages; ++j) {
                store(out[j] + i, blocks::allpass(load(in[j] + i), g[j], x));
            }
            store(u + i, x);
        }
        for (; i < piece; ++i) {
            float x = u[i];
            for (int32_t j = 0; j < kStages; ++j) {
                out[j][i] = blocks::allpass(in[j][i], job.diffuserGain[j], x);
            }
            u[i] = x;
        }
        for (int32_t j = 0; j < kStages; ++j) {
            commitWrite(job.diffusers[j], piece);
        }
        start += piece;
    }
}

// --- Network -----------------------------------------------------------------

/// A group's line samples, each line's kWidth frames from lineIn[k] + inAt,
/// transposed: rows[q][t] holds frame t of line group q's lines.
SOLENNE_INLINE void loadLineRows(const float* const* lineIn, int32_t inAt, VecF rows[kLineGroups][kWidth]) {
#pragma GCC unroll 16
    for (int32_t q = 0; q < kLineGroups; ++q) {
#pragma GCC unroll 16
        for (int32_t t = 0; t < kWidth; ++t) {
            rows[q][t] = load(lineIn[q * kWidth + t] + inAt);
        }
        transpose(rows[q]);
    }
}

/// A group's filtered frames, stored frame by frame (kLines values a frame):
/// the transpose back waits for the whole recursion, so mixGroup does it, off
/// the critical path.
SOLENNE_INLINE void storeFiltered(float* filtered, int32_t at, VecF rows[kLineGroups][kWidth]) {
#pragma GCC unroll 16
    for (int32_t q = 0; q < kLineGroups; ++q) {
#pragma GCC unroll 16
        for (int32_t t = 0; t < kWidth; ++t) {
            store(filtered + (at + t) * kLines + q * kWidth, rows[q][t]);
        }
    }
}

/// One group of kWidth frames through the lines' low-pass filters: reads
/// each line's delayed samples at lineIn[k] + inAt and stores the filtered
/// ones of frame at + t, line k at filtered + (at + t) * kLines + k. Only the first `frames` frames
/// advance the filter states. The filters' recursion is the network's
/// critical path, so this pass does nothing else: the line groups step
/// through the frames side by side and their chains overlap.
SOLENNE_INLINE void filterGroup(const float* const* lineIn, int32_t inAt, int32_t at, int32_t frames,
                                float* filtered, VecF state[kLineGroups], const Coefficients& c) {
    VecF rows[kLineGroups][kWidth];
    loadLineRows(lineIn, inAt, rows);
#pragma GCC unroll 16
    for (int32_t t = 0; t < kWidth; ++t) {
#pragma GCC unroll 16
        for (int32_t q = 0; q < kLineGroups; ++q) {
            const VecF next = blocks::lowpass(state[q], rows[q][t], c.damping);
            rows[q][t] = next;
            if (t < frames) {
                state[q] = next;
            }
        }
    }
    storeFiltered(filtered, at, rows);
}

/// What a modulated run carries from one group of frames to the next: the
/// lines' allpass outputs, and each line's newest sample of the group (the
/// next group's first x1, while the step goes on).
struct ModulatedCarry {
    VecF allpass[kLineGroups];
    VecF last[kLineGroups];
    bool lastValid;
};

/// A step's frame numbers as floats (and those a last, partial group's
/// padding reaches past the step's end): each frame's number is then a
/// broadcast from memory and not a conversion.
struct StepFrameNumbers {
    float value[kModulationStep + kWidth];
    constexpr StepFrameNumbers() : value() {
        for (int32_t i = 0; i < kModulationStep + kWidth; ++i) value[i] = static_cast<float>(i);
    }
};
constexpr StepFrameNumbers kStepFrameNumbers;

/// filterGroup for modulated lines: line k's samples x0 for the group's
/// frames start at lineIn[k] + inAt (the step's offset included), x1 is the
/// sample before each; the allpass read a = eta (x0 - a') + x1 goes into the
/// low-pass filter in place of x0. `stepFrame` is the group's first frame
/// within its step, whose etas `m` holds at `step`.
SOLENNE_INLINE void filterGroupModulated(const float* const* lineIn, int32_t inAt, int32_t at, int32_t frames,
                                         float* filtered, VecF state[kLineGroups], ModulatedCarry& carry,
                                         const LineModulation& m, int32_t step, int32_t stepFrame,
                                         const Coefficients& c) {
    VecF rows[kLineGroups][kWidth];
    VecF before[kLineGroups];
    loadLineRows(lineIn, inAt, rows);
    if (carry.lastValid && stepFrame != 0) {
        for (int32_t q = 0; q < kLineGroups; ++q) before[q] = carry.last[q];
    } else {
        // A step's first group: the sample before it, line by line.
        float first[kLines];
        for (int32_t k = 0; k < kLines; ++k) first[k] = lineIn[k][inAt - 1];
        for (int32_t q = 0; q < kLineGroups; ++q) before[q] = load(first + q * kWidth);
    }
    VecF* const allpass = carry.allpass;
    VecF etaStart[kLineGroups];
    VecF etaSlope[kLineGroups];
    for (int32_t q = 0; q < kLineGroups; ++q) {
        etaStart[q] = load(m.etaStart[step] + q * kWidth);
        etaSlope[q] = load(m.etaSlope[step] + q * kWidth);
    }
#pragma GCC unroll 16
    for (int32_t t = 0; t < kWidth; ++t) {
        const VecF frame = splat(kStepFrameNumbers.value[stepFrame + t]);
#pragma GCC unroll 16
        for (int32_t q = 0; q < kLineGroups; ++q) {
            const VecF x0 = rows[q][t];
            const VecF eta = etaStart[q] + etaSlope[q] * frame;
            const VecF read = eta * (x0 - allpass[q]) + before[q];
            before[q] = x0;
            const VecF next = blocks::lowpass(state[q], read, c.damping);
            rows[q][t] = next;
            if (t < frames) {
                allpass[q] = read;
                state[q] = next;
            }
        }
    }
    for (int32_t q = 0; q < kLineGroups; ++q) carry.last[q] = before[q];
    carry.lastValid = frames == kWidth;
    storeFiltered(filtered, at, rows);
}

/// Where a modulated run reads each line for the group of frames from
/// `frame` (counted from the call's first frame) on: the step and the frame
/// within it, and the lines' x0 for the group's first frame.
struct ModulatedReads {
    const float* in[kLines];
    int32_t step;
    int32_t stepFrame;
};

SOLENNE_INLINE ModulatedReads modulatedReads(const LineModulation& m, int32_t frame) {
    ModulatedReads r;
    const int32_t at = m.stepFrame + frame;
    r.step = at / kModulationStep;
    r.stepFrame = at % kModulationStep;
    for (int32_t k = 0; k < kLines; ++k) {
        r.in[k] = m.base[k] + frame + m.offset[r.step][k];
    }
    return r;
}

/// The late sound of both sides for one group of frames.
struct Late {
    VecF left;
    VecF right;
};

/// One group of kWidth filtered frames through the rest of the network: the
/// late sound of each side, then decay, injection of the diffused input and
/// the mixing matrix into the values written back to the lines.
SOLENNE_INLINE Late mixGroup(const Work& work, int32_t at, float* const* lineOut, int32_t outAt,
                             const Coefficients& c) {
    VecF y[kLines];
#pragma GCC unroll 16
    for (int32_t q = 0; q < kLineGroups; ++q) {
        VecF rows[kWidth];
#pragma GCC unroll 16
        for (int32_t t = 0; t < kWidth; ++t) {
            rows[t] = load(work.filtered + (at + t) * kLines + q * kWidth);
        }
        transpose(rows);
#pragma GCC unroll 16
        for (int32_t t = 0; t < kWidth; ++t) {
            y[q * kWidth + t] = rows[t];
        }
    }
    VecF sumL = c.zero;
#pragma GCC unroll 16
    for (int32_t k = 0; k < kLines / 2; ++k) {
        sumL = sumL + y[k];
    }
    VecF sumR = c.zero;
#pragma GCC unroll 16
    for (int32_t k = kLines / 2; k < kLines; ++k) {
        sumR = sumR + y[k];
    }

    VecF x[kLines];
#pragma GCC unroll 16
    for (int32_t k = 0; k < kLines; ++k) {
        x[k] = y[k] * c.decay[k];
    }
    x[0] = x[0] + load(work.diffused + at);
    blocks::hadamard(x);
#pragma GCC unroll 16
    for (int32_t k = 0; k < kLines; ++k) {
        store(lineOut[k] + outAt, c.mixingGain * x[k]);
    }
    return {c.lateSideGain * sumL, c.lateSideGain * sumR};
}

/// One group of kWidth frames of early reflections and output: the taps
/// summed in tap order, then late and early sound mixed with the dry input.
/// Both inputs of a frame are read before either output is written (the
/// arrays may alias).
template <bool kWet>
SOLENNE_INLINE void outputGroup(const BlockJob& job, const HistoryViews& taps, int32_t offset, int32_t at,
                                const Late& late, const Coefficients& c) {
    VecF earlyL = c.zero;
    VecF earlyR = c.zero;
#pragma GCC unroll 16
    for (int32_t k = 0; k < kTaps; ++k) {
        earlyL = earlyL + load(taps.tapL[k] + at);
        earlyR = earlyR + load(taps.tapR[k] + at);
    }
    earlyL = earlyL * c.earlyTapGain;
    earlyR = earlyR * c.earlyTapGain;
    const VecF wetL = late.left * c.lateWeight + earlyL * c.earlyWeight;
    const VecF wetR = late.right * c.lateWeight + earlyR * c.earlyWeight;
    if (kWet) {
        store(job.wetL + offset + at, wetL);
        store(job.wetR + offset + at, wetR);
        return;
    }
    const VecF xL = load(job.inL + offset + at);
    const VecF xR = load(job.inR + offset + at);
    store(job.outL + offset + at, (wetL * c.wetWeight + c.dryWeight * xL) * c.gainL);
    store(job.outR + offset + at, (wetR * c.wetWeight + c.dryWeight * xR) * c.gainR);
}

/// The last frames of a run that fill no whole vector, one at a time, after
/// mixGroup has left their late sound in `lateL` and `lateR` (indexed from
/// the group's first frame).
void outputFrames(const BlockJob& job, const HistoryViews& taps, int32_t offset, int32_t at, int32_t count,
                  const float* lateL, const float* lateR) {
    for (int32_t i = 0; i < count; ++i) {
        float earlyL = 0.0f;
        float earlyR = 0.0f;
        for (int32_t k = 0; k < kTaps; ++k) {
            earlyL = earlyL + taps.tapL[k][at + i];
            earlyR = earlyR + taps.tapR[k][at + i];
        }
        earlyL = earlyL * blocks::kEarlyTapGain;
        earlyR = earlyR * blocks::kEarlyTapGain;
        const int32_t n = offset + at + i;
        const float wetL = lateL[i] * job.lateWeight + earlyL * job.earlyWeight;
        const float wetR = lateR[i] * job.lateWeight + earlyR * job.earlyWeight;
        if (job.wetL) {
            job.wetL[n] = wetL;
            job.wetR[n] = wetR;
            continue;
        }
        const float xL = job.inL[n];
        const float xR = job.inR[n];
        job.outL[n] = (wetL * job.wetWeight + job.dryWeight * xL) * job.gainL;
        job.outR[n] = (wetR * job.wetWeight + job.dryWeight * xR) * job.gainR;
    }
}

/// commitWrite for every line: the write positions move on together, and
/// commitWrite itself runs only for the lines of a vector in which some run
/// crossed its line's end or touched its mirrored start.
SOLENNE_INLINE void commitLines(LineRings& rings, int32_t count) {
    const VecP zero = {};
    const VecP run = zero + static_cast<int64_t>(count);
#pragma GCC unroll 8
    for (int32_t k = 0; k < kLines; k += kPositions) {
        const VecP from = loadPositions(rings.writePos + k);
        const VecP length = loadPositions(rings.length + k);
        const VecP end = from + run;
        const VecP copies = (end > length) | (from < loadPositions(rings.mirror + k));
        if (__builtin_memcmp(&copies, &zero, sizeof copies) != 0) {
            for (int32_t j = k; j < k + kPositions; ++j) {
                Ring ring = {rings.data[j], rings.length[j], rings.writePos[j], rings.mirror[j]};
                commitWrite(ring, count);
            }
        }
        storePositions(rings.writePos + k, end - ((end >= length) & length));
    }
}

/// Where the network's lines are read and written during a run.
struct LineViews {
    const float* in[kLines];
    float* out[kLines];
};

LineViews lineViews(const BlockJob& job, int32_t count) {
    LineViews views;
    const LineRings& rings = job.lines;
#pragma GCC unroll 8
    for (int32_t k = 0; k < kLines; k += kPositions) {
        const VecP data = loadPositions(rings.data + k);
        const VecP writePos = loadPositions(rings.writePos + k);
        const VecP readPos =
            positionsBehind(writePos, loadDelays(job.lineDelay + k), loadPositions(rings.length + k));
        storePositions(views.in + k, addresses(data, readPos));
        storePositions(views.out + k, addresses(data, writePos));
    }
    prefetchRuns<kLines, false>(views.in, count);
    prefetchRuns<kLines, true>(views.out, count);
    return views;
}

/// Frames of a run filtered before the input side and the diffuser run: the
/// filters depend on nothing those stages produce, so the processor can work
/// on both while the filters' recursion holds it up.
constexpr int32_t kLeadFrames = 32;
static_assert(kLeadFrames % kWidth == 0, "the lead is a whole number of groups");

/// Filters the first whole groups of a run, up to kLeadFrames frames; returns
/// how many frames it filtered.
int32_t filterLead(const BlockJob& job, const LineViews& views, const Work& work, int32_t offset,
                   int32_t count, VecF state[kLineGroups], ModulatedCarry& carry, const Coefficients& c) {
    const int32_t whole = count - count % kWidth;
    const int32_t lead = whole < kLeadFrames ? whole : kLeadFrames;
    // The states in locals, which no store through a float pointer can touch.
    VecF s[kLineGroups];
    for (int32_t q = 0; q < kLineGroups; ++q) {
        s[q] = state[q];
    }
    if (job.modulation) {
        ModulatedCarry local = carry;
        for (int32_t at = 0; at < lead; at += kWidth) {
            const ModulatedReads r = modulatedReads(*job.modulation, offset + at);
            filterGroupModulated(r.in, 0, at, kWidth, work.filtered, s, local, *job.modulation, r.step,
                                 r.stepFrame, c);
        }
        carry = local;
    } else {
        for (int32_t at = 0; at < lead; at += kWidth) {
            filterGroup(views.in, at, at, kWidth, work.filtered, s, c);
        }
    }
    for (int32_t q = 0; q < kLineGroups; ++q) {
        state[q] = s[q];
    }
    return lead;
}

/// The rest of the run through the network, the early reflections and the
/// output stage, after filterLead has filtered its first `lead` frames. The
/// filters' recursion sets the pace; everything else follows it `lead`
/// frames behind, so that the processor works on both at once. Within a run
/// the lines are read before they are written (a run is no longer than any
/// line delay), so the order of groups is free.
template <bool kModulated, bool kWet>
void networkRunWith(BlockJob& job, const Work& work, LineViews& views, const HistoryViews& taps,
                    int32_t offset, int32_t count, int32_t lead, VecF state[kLineGroups],
                    ModulatedCarry& carry, const Coefficients& c) {
    const int32_t whole = count - count % kWidth;
    const int32_t rest = count - whole;

    VecF s[kLineGroups];
    for (int32_t q = 0; q < kLineGroups; ++q) {
        s[q] = state[q];
    }
    // Only modulated runs carry anything from group to group.
    ModulatedCarry a;
    if (kModulated) a = carry;
    int32_t mixed = 0;
    for (int32_t at = lead; at < whole; at += kWidth) {
        if (kModulated) {
            const ModulatedReads r = modulatedReads(*job.modulation, offset + at);
            filterGroupModulated(r.in, 0, at, kWidth, work.filtered, s, a, *job.modulation, r.step,
                                 r.stepFrame, c);
        } else {
            filterGroup(views.in, at, at, kWidth, work.filtered, s, c);
        }
        outputGroup<kWet>(job, taps, offset, mixed, mixGroup(work, mixed, views.out, mixed, c), c);
        mixed += kWidth;
    }
    for (; mixed < whole; mixed += kWidth) {
        outputGroup<kWet>(job, taps, offset, mixed, mixGroup(work, mixed, views.out, mixed, c), c);
    }

    if (rest > 0) {
        // A last, partial group goes through zero-padded copies; the working
        // memory has room for its whole vectors.
        if (kModulated) {
            // The sample before the group's first too, for the allpass reads.
            float in[kLines][kWidth + 1] = {};
            const float* tailIn[kLines];
            const ModulatedReads r = modulatedReads(*job.modulation, offset + whole);
            for (int32_t k = 0; k < kLines; ++k) {
                copyFloats(in[k], r.in[k] - 1, static_cast<uint64_t>(rest) + 1);
                tailIn[k] = in[k] + 1;
            }
            filterGroupModulated(tailIn, 0, whole, rest, work.filtered, s, a, *job.modulation, r.step,
                                 r.stepFrame, c);
        } else {
            float in[kLines][kWidth] = {};
            const float* tailIn[kLines];
            for (int32_t k = 0; k < kLines; ++k) {
                copyFloats(in[k], views.in[k] + whole, static_cast<uint64_t>(rest));
                tailIn[k] = in[k];
            }
            filterGroup(tailIn, 0, whole, rest, work.filtered, s, c);
        }
        float out[kLines][kWidth];
        float* tailOut[kLines];
        for (int32_t k = 0; k < kLines; ++k) {
            tailOut[k] = out[k];
        }
        const Late late = mixGroup(work, whole, tailOut, 0, c);
        for (int32_t k = 0; k < kLines; ++k) {
            copyFloats(views.out[k] + whole, out[k], static_cast<uint64_t>(rest));
        }
        float lateL[kWidth];
        float lateR[kWidth];
        store(lateL, late.left);
        store(lateR, late.right);
        outputFrames(job, taps, offset, whole, rest, lateL, lateR);
    }
    for (int32_t q = 0; q < kLineGroups; ++q) {
        state[q] = s[q];
    }
    if (kModulated) carry = a;

    commitLines(job.lines, count);
}

/// networkRunWith for the kind of run the job asks for, each kind a loop of its own.
void networkRun(BlockJob& job, const Work& work, LineViews& views, const HistoryViews& taps, int32_t offset,
                int32_t count, int32_t lead, VecF state[kLineGroups], ModulatedCarry& carry,
                const Coefficients& c) {
    if (job.modulation) {
        job.wetL ? networkRunWith<true, true>(job, work, views, taps, offset, count, lead, state, carry, c)
                 : networkRunWith<true, false>(job, work, views, taps, offset, count, lead, state, carry, c);
    } else {
        job.wetL ? networkRunWith<false, true>(job, work, views, taps, offset, count, lead, state, carry, c)
                 : networkRunWith<false, false>(job, work, views, taps, offset, count, lead, state, carry, c);
    }
}

// --- The block ---------------------------------------------------------------

/// The processor's time-stamp counter, for BlockJob::stageTicks.
SOLENNE_INLINE uint64_t ticksNow() { return __builtin_ia32_rdtsc(); }

/// Adds the ticks since `since` to the stage's counter and restarts `since`.
SOLENNE_INLINE void chargeStage(uint64_t* ticks, Stage stage, uint64_t& since) {
    const uint64_t now = ticksNow();
    ticks[stage] += now - since;
    since = now;
}

void renderBlock(BlockJob& job) {
    const Work work(job.scratch);
    Coefficients c;
    c.damping = splat(job.damping);
    for (int32_t k = 0; k < kLines; ++k) {
        c.decay[k] = splat(job.decayGain[k]);
    }
    c.earlyWeight = splat(job.earlyWeight);
    c.lateWeight = splat(job.lateWeight);
    c.wetWeight = splat(job.wetWeight);
    c.dryWeight = splat(job.dryWeight);
    c.gainL = splat(job.gainL);
    c.gainR = splat(job.gainR);
    c.monoSumGain = splat(blocks::kMonoSumGain);
    c.earlyTapGain = splat(blocks::kEarlyTapGain);
    c.lateSideGain = splat(blocks::kLateSideGain);
    c.mixingGain = splat(blocks::kMixingGain);
    c.zero = splat(0.0f);

    VecF state[kLineGroups];
    ModulatedCarry carry;
    carry.lastValid = false;
    for (int32_t q = 0; q < kLineGroups; ++q) {
        state[q] = load(job.lowpassState + q * kWidth);
    }
    if (job.modulation) {
        for (int32_t q = 0; q < kLineGroups; ++q) {
            carry.allpass[q] = load(job.modulation->allpass + q * kWidth);
            carry.last[q] = c.zero;
        }
    }
    uint64_t* const ticks = job.stageTicks;
    for (int32_t offset = 0; offset < job.numSamples;) {
        const int32_t left = job.numSamples - offset;
        const int32_t count = job.runFrames < left ? job.runFrames : left;
        if (ticks == nullptr) {
            LineViews views = lineViews(job, count);
            const HistoryViews taps = historyViews(job, count);
            prefetchDiffusers(job, count);
            const int32_t lead = filterLead(job, views, work, offset, count, state, carry, c);
            inputRun(job, work, offset, count, taps, c);
            diffuseRun(job, work, count);
            networkRun(job, work, views, taps, offset, count, lead, state, carry, c);
        } else {
            uint64_t since = ticksNow();
            LineViews views = lineViews(job, count);
            const int32_t lead = filterLead(job, views, work, offset, count, state, carry, c);
            chargeStage(ticks, kStageNetwork, since);
            const HistoryViews taps = historyViews(job, count);
            prefetchDiffusers(job, count);
            inputRun(job, work, offset, count, taps, c);
            chargeStage(ticks, kStageInput, since);
            diffuseRun(job, work, count);
            chargeStage(ticks, kStageDiffuser, since);
            networkRun(job, work, views, taps, offset, count, lead, state, carry, c);
            chargeStage(ticks, kStageNetwork, since);
        }
        offset += count;
    }
    for (int32_t q = 0; q < kLineGroups; ++q) {
        store(job.lowpassState + q * kWidth, state[q]);
        if (job.modulation) store(job.modulation->allpass + q * kWidth, carry.allpass[q]);
    }
}

#undef SOLENNE_INLINE

/// The bits of a vector's lanes but their signs, ORed: zero when every lane
/// is a zero of either sign.
inline __attribute__((always_inline)) uint64_t magnitudeBits(VecI bits) {
    VecI magnitude;
    for (int32_t l = 0; l < kWidth; ++l) magnitude[l] = 0x7fffffff;
    bits &= magnitude;
    uint64_t words[kWidth / 2];
    __builtin_memcpy(words, &bits, sizeof words);
    uint64_t all = 0;
    for (int32_t w = 0; w < kWidth / 2; ++w) all |= words[w];
    return all;
}

/// Whether every sample of both inputs is zero, either sign; when `zeroL`
/// and `zeroR` are not null, also writes zeros to them in the same pass, as
/// far as it got (they must not overlap the inputs). The bits are ORed
/// together and looked at after the first chunk (so that sound leaves at
/// once) and then every eighth, so that silence is read at the speed of
/// memory. (A subnormal sample counts as sound, though flushed it is silence:
/// the engine then merely stays awake.)
inline __attribute__((always_inline)) bool silentInputs(const float* inL, const float* inR, float* zeroL,
                                                        float* zeroR, int32_t numSamples) {
    constexpr int32_t kChunk = 4 * kWidth;
    const VecF zero = {};
    const float* inputs[2] = {inL, inR};
    float* outputs[2] = {zeroL, zeroR};
    const int32_t chunks = numSamples / kChunk;
    for (int32_t side = 0; side < 2; ++side) {
        const float* in = inputs[side];
        float* out = outputs[side];
        VecI any = {};
        for (int32_t c = 0; c < chunks; ++c) {
            for (int32_t j = 0; j < kChunk; j += kWidth) {
                VecI bits;
                __builtin_memcpy(&bits, in + c * kChunk + j, sizeof bits);
                any |= bits;
                if (out) store(out + c * kChunk + j, zero);
            }
            if ((c & 7) == 0 && magnitudeBits(any) != 0) return false;
        }
        if (magnitudeBits(any) != 0) return false;
        for (int32_t i = chunks * kChunk; i < numSamples; ++i) {
            if (in[i] != 0.0f) return false;
            if (out) out[i] = 0.0f;
        }
    }
    return true;
}
