// Drives one processor through the VST3 interfaces with a sequence of host
// calls decoded from the input: set-ups at any rate (1 Hz to 384 kHz, and 0,
// negative, not-a-number, infinite and sub-hertz rates), any announced block
// size, 32- or 64-bit samples; activation; bus arrangements; parameter changes
// of any id with any value (not-a-number, infinities, huge values, many
// points, any offsets); processing calls of 0 to 8192 frames (also more than
// announced), mono or stereo, in place, with null buffers; state loads.
//
// The contract checked on every processing call: when every input sample the
// processor reads is finite (and below 1e20 in magnitude, so that no gain
// can push it past the float range), every output sample is finite, whatever
// the parameters and whatever non-finite input came before. Each buffer is
// allocated to its exact length, so a read or write outside the block is an
// AddressSanitizer report.
//
// Input format, read from the front, little-endian, zeros past the end; a
// sequence of operations, each an opcode byte (taken modulo 8) and its
// arguments:
//   0 set-up       rate u8, block u8, flags u8 [, u32 when rate selects the
//                  continuous range]; flags: bit 0 64-bit, bits 1-2 process
//                  mode, bit 3 an unsupported sample size
//   1 activation   u8: bit 0 on
//   2 processing   u8: bit 0 on (setProcessing)
//   3 arrangement  u8: bit 0 mono, bit 1 5.1 (refused)
//   4 parameters   queue count u8 (mod 12), then per queue: id u8, point
//                  count u16 (mod 1025), per point: offset u32, value u8
//                  [, f64 for a raw value]; used by the next processing call
//   5 process      frames u16, flags u8, signal u8, seed u8
//   6 state        length u8, then that many bytes for setState
//   7 queries      u8 (a sample size to ask about)

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "host/ParameterChanges.h"
#include "params/SolenneParams.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/vstspeaker.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace solennefuzz;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

constexpr double kRates[] = {1.0,      8000.0,   11025.0,  22050.0,  44100.0,  48000.0, 88200.0,
                             96000.0,  176400.0, 192000.0, 352800.0, 384000.0, 0.0,     -1.0,
                             -44100.0, kNaN,     kInf,     -kInf,    0.5,      1e-300,  5e-324};
constexpr size_t kRateCount = sizeof kRates / sizeof kRates[0];

constexpr int32 kMaxBlocks[] = {512, 0, 1, 32, 64, 1024, 4096, 8192, 65536, -1, -8192, 1 << 20};
constexpr size_t kMaxBlockCount = sizeof kMaxBlocks / sizeof kMaxBlocks[0];

constexpr int32 kMaxFrames = 8192;
constexpr size_t kMaxOperations = 256;
constexpr int64_t kFrameBudget = 1 << 16;  // per input, to keep each run short
constexpr int32 kMaxPointsPerInput = 8192;
constexpr float kLargestFiniteInput = 1e20f;

/// What the driver knows about the processor, as a host keeps it.
struct HostView {
    bool active = false;
    bool setUp = false;
    int32 setupBlock = 512;
    SymbolicSampleSizes sampleSize = kSample32;
    int channels = 2;
    int64_t framesLeft = kFrameBudget;
    int32 pointsLeft = kMaxPointsPerInput;
};

ParamValue decodeValue(ByteReader& in) {
    switch (in.u8() % 12) {
        case 0:
            return kNaN;
        case 1:
            return kInf;
        case 2:
            return -kInf;
        case 3:
            return 1e300;
        case 4:
            return -1e300;
        case 5:
            return std::numeric_limits<double>::denorm_min();
        case 6:
            return -0.0;
        case 7:
            return in.f64();
        case 8:
            return 1.0;
        case 9:
            return 0.0;
        default:
            return in.u16() / 65535.0;
    }
}

ParamID decodeId(ByteReader& in) {
    constexpr auto kRows = static_cast<uint8_t>(quorelle::solenne::kNumParams);
    const uint8_t selector = in.u8();
    if (selector < kRows) return selector;
    if (selector == kRows) return 0x7fff0000;  // the controller's program-change id
    if (selector == kRows + 1) return in.u32();
    return selector % kRows;
}

void deactivate(vsthost::ProcessorInstance& p, HostView& host) {
    if (!host.active) return;
    p.setActive(false);
    host.active = false;
}

void setUp(vsthost::ProcessorInstance& p, HostView& host, ByteReader& in) {
    const uint8_t rateSelector = in.u8();
    const uint8_t blockSelector = in.u8();
    const uint8_t flags = in.u8();
    double rate = 0.0;
    if (rateSelector % (kRateCount + 1) == kRateCount)
        rate = 1.0 + 383999.0 * (in.u32() / 4294967295.0);
    else
        rate = kRates[rateSelector % (kRateCount + 1)];
    ProcessSetup setup{};
    setup.sampleRate = rate;
    setup.maxSamplesPerBlock = kMaxBlocks[blockSelector % kMaxBlockCount];
    setup.symbolicSampleSize = (flags & 8) ? 2 : (flags & 1) ? kSample64 : kSample32;
    setup.processMode = (flags >> 1) % 3;

    // A host sets up only an inactive processor.
    deactivate(p, host);
    if (p.processor()->setupProcessing(setup) == kResultOk)
        host.sampleSize = setup.symbolicSampleSize == kSample64 ? kSample64 : kSample32;
    host.setUp = true;
    host.setupBlock = setup.maxSamplesPerBlock;
}

void arrange(vsthost::ProcessorInstance& p, HostView& host, ByteReader& in) {
    const uint8_t flags = in.u8();
    deactivate(p, host);
    if (flags & 2) {
        SpeakerArrangement a = SpeakerArr::k51, b = SpeakerArr::k51;
        require(p.processor()->setBusArrangements(&a, 1, &b, 1) != kResultOk, "5.1 was accepted");
        return;
    }
    const int channels = (flags & 1) ? 1 : 2;
    require(p.setChannels(channels) == kResultOk, "a mono or stereo arrangement was refused");
    host.channels = channels;
}

void addParameterChanges(vsthost::ParameterChanges& changes, HostView& host, ByteReader& in) {
    const int queues = in.u8() % 12;
    for (int q = 0; q < queues; ++q) {
        const ParamID id = decodeId(in);
        int points = in.u16() % 1025;
        if (points > host.pointsLeft) points = host.pointsLeft;
        host.pointsLeft -= points;
        int32 index = 0;
        IParamValueQueue* queue = changes.addParameterData(id, index);
        for (int k = 0; k < points && queue; ++k) {
            const auto offset = static_cast<int32>(in.u32());
            queue->addPoint(offset, decodeValue(in), index);
        }
    }
}

/// Fills a channel with one of a few kinds of signal; false when some sample
/// is not a finite value below kLargestFiniteInput.
template <typename Sample>
bool fillSignal(Sample* x, int32 n, uint8_t kind, uint32_t seed) {
    auto noise = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(seed)) * 0x1p-31f;
    };
    for (int32 i = 0; i < n; ++i) {
        switch (kind % 9) {
            case 0:
                x[i] = 0;
                break;
            case 1:
                x[i] = static_cast<Sample>(noise());
                break;
            case 2:
                x[i] = i == 0 ? Sample(1) : Sample(0);
                break;
            case 3:
                x[i] = 1;
                break;
            case 4:
                x[i] = static_cast<Sample>(noise() * 1e6f);
                break;
            case 5:
                x[i] = static_cast<Sample>(noise() * 1e-40f);
                break;
            case 6:
                x[i] = static_cast<Sample>(noise() * kLargestFiniteInput);
                break;
            case 7:
                x[i] = i == n / 2 ? std::numeric_limits<Sample>::quiet_NaN() : static_cast<Sample>(noise());
                break;
            default:
                x[i] = i % 3 == 0 ? std::numeric_limits<Sample>::infinity() : static_cast<Sample>(noise());
                break;
        }
    }
    for (int32 i = 0; i < n; ++i)
        if (!(std::fabs(static_cast<double>(x[i])) <= kLargestFiniteInput)) return false;
    return true;
}

template <typename Sample>
Sample** channelPointers(AudioBusBuffers& bus);
template <>
float** channelPointers<float>(AudioBusBuffers& bus) {
    return bus.channelBuffers32;
}
template <>
double** channelPointers<double>(AudioBusBuffers& bus) {
    return bus.channelBuffers64;
}

template <typename Sample>
void bindChannels(AudioBusBuffers& bus, Sample** pointers);
template <>
void bindChannels<float>(AudioBusBuffers& bus, float** pointers) {
    bus.channelBuffers32 = pointers;
}
template <>
void bindChannels<double>(AudioBusBuffers& bus, double** pointers) {
    bus.channelBuffers64 = pointers;
}

/// One processing call laid out as the flags say; checks the outputs.
template <typename Sample>
void processBlock(vsthost::ProcessorInstance& p, HostView& host, vsthost::ParameterChanges* changes,
                  int32 frames, uint8_t flags, uint8_t signal, uint8_t seed) {
    const int inChannels = (flags & 1) ? 1 : 2;
    const int outChannels = (flags & 64) ? 3 - inChannels : inChannels;  // a mismatch a host should not send
    const bool inPlace = (flags & 2) != 0;
    const int32 length = frames > 0 ? frames : 0;

    std::vector<std::vector<Sample>> inputs(static_cast<size_t>(inChannels), std::vector<Sample>(length));
    std::vector<std::vector<Sample>> outputs(static_cast<size_t>(outChannels), std::vector<Sample>(length));
    std::vector<Sample*> inPointers, outPointers;
    bool inputFinite = true;
    for (int c = 0; c < inChannels; ++c) {
        inputFinite &= fillSignal(inputs[c].data(), length, signal, seed * 977u + static_cast<uint32_t>(c));
        inPointers.push_back(inputs[c].data());
    }
    for (int c = 0; c < outChannels; ++c)
        outPointers.push_back(inPlace && c < inChannels ? inputs[c].data() : outputs[c].data());
    if (flags & 8) {  // one channel without a buffer
        if (inChannels == 2)
            inPointers[1] = nullptr;
        else
            outPointers[0] = nullptr;
    }

    AudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = inChannels;
    outBus.numChannels = outChannels;
    bindChannels<Sample>(inBus, inPointers.data());
    bindChannels<Sample>(outBus, outPointers.data());
    if (flags & 4) {  // buses without channel buffers, as when a host flushes parameters
        bindChannels<Sample>(inBus, static_cast<Sample**>(nullptr));
        bindChannels<Sample>(outBus, static_cast<Sample**>(nullptr));
    }

    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = sizeof(Sample) == sizeof(float) ? kSample32 : kSample64;
    data.numSamples = frames;
    data.numInputs = (flags & 32) ? 0 : 1;
    data.numOutputs = 1;
    data.inputs = (flags & 128) ? nullptr : &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = changes;
    require(p.process(data) == kResultOk, "process answered something other than kResultOk");
    host.framesLeft -= length;

    if (!inputFinite) return;
    for (int c = 0; c < outChannels; ++c) {
        Sample** bound = channelPointers<Sample>(outBus);
        if (!bound || !bound[c]) continue;
        if (!allFinite(bound[c], length)) {
            char detail[96];
            std::snprintf(detail, sizeof detail, "output channel %d of a %d-frame block", c, frames);
            fail("finite input gave a non-finite output", detail);
        }
    }
}

void process(vsthost::ProcessorInstance& p, HostView& host, vsthost::ParameterChanges& changes,
             ByteReader& in) {
    const uint16_t frameSelector = in.u16();
    const uint8_t flags = in.u8();
    const uint8_t signal = in.u8();
    const uint8_t seed = in.u8();
    int32 frames = 0;
    if (frameSelector & 0x8000) {
        const int32 special[] = {0, 1, -1, host.setupBlock, host.setupBlock + 1, kMaxFrames, 2, -kMaxFrames};
        frames = special[frameSelector % 8];
    } else {
        frames = frameSelector % (kMaxFrames + 1);
    }
    if (frames > kMaxFrames) frames = kMaxFrames;
    if (frames > host.framesLeft) frames = static_cast<int32>(host.framesLeft);

    // Mostly the set-up's sample size; bit 4 sends the other one.
    const bool wide = (host.sampleSize == kSample64) != ((flags & 16) != 0);
    if (wide)
        processBlock<double>(p, host, changes.empty() ? nullptr : &changes, frames, flags, signal, seed);
    else
        processBlock<float>(p, host, changes.empty() ? nullptr : &changes, frames, flags, signal, seed);
    changes.clear();
}

void loadState(vsthost::ProcessorInstance& p, ByteReader& in) {
    const std::vector<uint8_t> bytes = in.bytes(in.u8());
    p.loadState(bytes);
    requireValuesInRange(parseSavedState(p.saveState(), "state load in a sequence"),
                         "state load in a sequence");
}

void query(vsthost::ProcessorInstance& p, ByteReader& in) {
    (void)p.processor()->getTailSamples();
    (void)p.processor()->getLatencySamples();
    (void)p.processor()->canProcessSampleSize(static_cast<int32>(in.u8()) - 128);
    SpeakerArrangement arrangement = 0;
    (void)p.processor()->getBusArrangement(kInput, 0, arrangement);
    (void)p.processor()->getBusArrangement(kOutput, 1, arrangement);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    module();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    auto p = makeProcessor();
    HostView host;
    vsthost::ParameterChanges changes;

    for (size_t op = 0; op < kMaxOperations && !in.empty() && host.framesLeft > 0; ++op) {
        switch (in.u8() % 8) {
            case 0:
                setUp(*p, host, in);
                break;
            case 1:
                if (in.u8() & 1) {
                    host.active = p->setActive(true) == kResultOk;
                } else {
                    deactivate(*p, host);
                }
                break;
            case 2: {
                const uint8_t flags = in.u8();
                (void)p->processor()->setProcessing((flags & 1) ? 1 : 0);
                // The tempo the host's transport gives from now on: any double,
                // none at all included.
                if (flags & 2) p->setTempo(in.f64());
                break;
            }
            case 3:
                arrange(*p, host, in);
                break;
            case 4:
                addParameterChanges(changes, host, in);
                break;
            case 5:
                process(*p, host, changes, in);
                break;
            case 6:
                loadState(*p, in);
                break;
            default:
                query(*p, in);
                break;
        }
    }

    // Whatever happened, a regular set-up afterwards gives a working processor.
    deactivate(*p, host);
    require(p->setChannels(2) == kResultOk, "stereo refused at the end");
    require(p->setup(8000.0, 256) == kResultOk, "a regular set-up was refused at the end");
    require(p->setActive(true) == kResultOk, "activation refused at the end");
    processNoiseBlock(*p, 256, "a regular block at the end of a sequence");
    return 0;
}
