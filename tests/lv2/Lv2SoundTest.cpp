// The LV2 plug-in sounds exactly like the VST3 plug-in: the same input,
// settings and block splits through both bundles give the same bits, at
// three rates, in separate and shared buffers, in one block or in pieces
// down to 0 and 1 frames. Values out of range or not a number, and ports left
// unconnected, sound as the values they stand for; run never allocates; and
// activation clears the tail.

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Lv2TestHost.h"
#include "host/Module.h"
#include "host/ParameterChanges.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"
#include "params/ParamRegistry.h"
#include "params/SolenneParams.h"
#include "support/AllocationCounter.h"
#include "support/TestSignals.h"

using lv2test::Instance;
using quorelle::ParamDescriptor;
using quorelle::solenne::kNumParams;

namespace {

const ParamDescriptor& row(int32_t index) { return quorelle::solenne::getParamDescriptors()[index]; }

/// A value both formats can hold exactly: the float an LV2 port carries, and
/// a normalized value the VST3 processor turns into exactly that plain value
/// with the table's own conversion.
struct SharedValue {
    float plain = 0.0f;
    double normalized = 0.0;
};

/// The shared value nearest `target` in row `index`: floats from `target`
/// upwards, each with the normalized values around its own until one maps
/// back onto it (a logarithmic row does not hit every float).
SharedValue sharedValue(int32_t index, double target) {
    const ParamDescriptor& r = row(index);
    float plain = static_cast<float>(target);
    for (int candidates = 0; candidates < 1000; ++candidates) {
        double normalized = quorelle::toNormalized(r, plain);
        for (int step = 0; step < 64; ++step) {
            const double back = quorelle::toPlain(r, normalized);
            if (back == static_cast<double>(plain)) return {plain, normalized};
            normalized = std::nextafter(normalized, back < plain ? 2.0 : -1.0);
        }
        plain = std::nextafter(plain, std::numeric_limits<float>::infinity());
    }
    ADD_FAILURE() << "no value near " << target << " that both formats hold for " << r.name;
    return {};
}

using Settings = std::array<SharedValue, kNumParams>;

Settings sharedSettings(const std::array<double, kNumParams>& targets) {
    Settings settings;
    for (int32_t i = 0; i < kNumParams; ++i)
        settings[static_cast<size_t>(i)] = sharedValue(i, targets[static_cast<size_t>(i)]);
    return settings;
}

// Two settings every row differs between, none at a default.
const Settings& settingsA() {
    static const Settings s =
        sharedSettings({30.0, 80.0, 8000.0, 1.2, 45.0, 50.0, 4, 3, -2.0, 1.5, 80.0, 12000.0, 150.0, 30.0});
    return s;
}
const Settings& settingsB() {
    static const Settings s =
        sharedSettings({5.0, 100.0, 15000.0, 3.0, 20.0, 70.0, 7, 0, 0.5, -3.0, 300.0, 6000.0, 40.0, 70.0});
    return s;
}

/// Frames rendered under one set of values: what the LV2 ports hold, and the
/// parameter changes the VST3 processor gets (at the segment's first block;
/// a row without one keeps its value).
struct Segment {
    std::array<float, kNumParams> ports{};
    std::vector<std::pair<uint32_t, double>> changes;
    std::vector<int> blocks;
};

Segment segmentOf(const Settings& settings, std::vector<int> blocks) {
    Segment segment;
    for (int32_t i = 0; i < kNumParams; ++i) {
        segment.ports[static_cast<size_t>(i)] = settings[static_cast<size_t>(i)].plain;
        segment.changes.emplace_back(row(i).id, settings[static_cast<size_t>(i)].normalized);
    }
    segment.blocks = std::move(blocks);
    return segment;
}

struct Stereo {
    std::vector<float> l, r;
};

Stereo testInput(size_t frames, size_t soundingFrames) {
    Stereo in{testsupport::noise(frames, 21), testsupport::noise(frames, 22)};
    std::fill(in.l.begin() + static_cast<std::ptrdiff_t>(soundingFrames), in.l.end(), 0.0f);
    std::fill(in.r.begin() + static_cast<std::ptrdiff_t>(soundingFrames), in.r.end(), 0.0f);
    return in;
}

int largestBlock(const std::vector<Segment>& segments) {
    int largest = 1;
    for (const Segment& s : segments)
        for (int n : s.blocks) largest = std::max(largest, n);
    return largest;
}

/// How the LV2 host lays out the audio ports.
struct Lv2Layout {
    bool inPlace = false;               ///< outputs share the input arrays
    std::vector<uint32_t> unconnected;  ///< ports left unconnected, control ports included
};

bool contains(const std::vector<uint32_t>& ports, uint32_t port) {
    return std::find(ports.begin(), ports.end(), port) != ports.end();
}

Stereo renderLv2(double rate, const Lv2Layout& layout, const std::vector<Segment>& segments,
                 const Stereo& in) {
    Instance lv2(rate);
    if (!lv2) return {};
    const size_t capacity = static_cast<size_t>(largestBlock(segments));
    std::vector<float> inL(capacity), inR(capacity), outL(capacity), outR(capacity);
    float* ports[4] = {inL.data(), inR.data(), layout.inPlace ? inL.data() : outL.data(),
                       layout.inPlace ? inR.data() : outR.data()};
    for (uint32_t port = 0; port < 4; ++port)
        lv2.connect(port, contains(layout.unconnected, port) ? nullptr : ports[port]);
    for (int32_t i = 0; i < kNumParams; ++i)
        if (contains(layout.unconnected, lv2test::controlPort(i)))
            lv2.connect(lv2test::controlPort(i), nullptr);
    lv2.activate();
    Stereo out{std::vector<float>(in.l.size()), std::vector<float>(in.l.size())};
    size_t at = 0;
    for (const Segment& segment : segments) {
        lv2.controls = segment.ports;
        for (int n : segment.blocks) {
            std::copy_n(in.l.begin() + static_cast<std::ptrdiff_t>(at), n, inL.begin());
            std::copy_n(in.r.begin() + static_cast<std::ptrdiff_t>(at), n, inR.begin());
            lv2.run(static_cast<uint32_t>(n));
            std::copy_n(ports[2], n, out.l.begin() + static_cast<std::ptrdiff_t>(at));
            std::copy_n(ports[3], n, out.r.begin() + static_cast<std::ptrdiff_t>(at));
            at += static_cast<size_t>(n);
        }
    }
    return out;
}

const vsthost::Module* vst3Module() {
    static std::unique_ptr<vsthost::Module> module = [] {
        std::string error;
        auto m = vsthost::Module::open(SOLENNE_TEST_BUNDLE, error);
        if (!m) ADD_FAILURE() << "cannot load " << SOLENNE_TEST_BUNDLE << ": " << error;
        return m;
    }();
    return module.get();
}

Stereo renderVst3(double rate, bool inPlace, const std::vector<Segment>& segments, const Stereo& in) {
    if (!vst3Module()) return {};
    std::string error;
    auto processor = vsthost::ProcessorInstance::create(*vst3Module(), error);
    if (!processor) {
        ADD_FAILURE() << error;
        return {};
    }
    const int capacity = largestBlock(segments);
    EXPECT_EQ(processor->setChannels(2), Steinberg::kResultOk);
    EXPECT_EQ(processor->setup(rate, capacity), Steinberg::kResultOk);
    EXPECT_EQ(processor->setActive(true), Steinberg::kResultOk);
    vsthost::ProcessBuffers buffers(2, capacity);
    buffers.setInPlace(inPlace);
    vsthost::ParameterChanges changes;
    Stereo out{std::vector<float>(in.l.size()), std::vector<float>(in.l.size())};
    size_t at = 0;
    for (const Segment& segment : segments) {
        bool first = true;
        for (int n : segment.blocks) {
            changes.clear();
            for (const auto& [id, normalized] : segment.changes)
                if (first) changes.add(id, 0, normalized);
            first = false;
            std::copy_n(in.l.begin() + static_cast<std::ptrdiff_t>(at), n, buffers.input32(0));
            std::copy_n(in.r.begin() + static_cast<std::ptrdiff_t>(at), n, buffers.input32(1));
            EXPECT_EQ(processor->process(buffers.prepare(n, &changes)), Steinberg::kResultOk);
            std::copy_n(buffers.output32(0), n, out.l.begin() + static_cast<std::ptrdiff_t>(at));
            std::copy_n(buffers.output32(1), n, out.r.begin() + static_cast<std::ptrdiff_t>(at));
            at += static_cast<size_t>(n);
        }
    }
    return out;
}

::testing::AssertionResult sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return ::testing::AssertionFailure()
                   << "first difference at frame " << i << ": " << a[i] << " and " << b[i];
    return ::testing::AssertionSuccess();
}

TEST(Lv2Sound, TheSameBitsAsTheVst3PluginForTheSameInputSettingsAndBlocks) {
    constexpr int kSegmentFrames = 6000;
    struct Split {
        const char* name;
        std::vector<int> blocks;  ///< one segment's frames
    };
    const Split splits[] = {
        {"one block a segment", {kSegmentFrames}},
        {"pieces, empty and single frames among them", {0, 1, 700, 1, 0, 64, 2047, 1, 1, 0, 3185}},
    };
    const Stereo input = testInput(2 * kSegmentFrames, kSegmentFrames + kSegmentFrames / 2);
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        for (bool inPlace : {false, true}) {
            for (const Split& split : splits) {
                SCOPED_TRACE(testing::Message() << rate << " Hz, " << (inPlace ? "shared" : "separate")
                                                << " buffers, " << split.name);
                const std::vector<Segment> segments = {segmentOf(settingsA(), split.blocks),
                                                       segmentOf(settingsB(), split.blocks)};
                const Stereo lv2 = renderLv2(rate, {inPlace, {}}, segments, input);
                const Stereo vst3 = renderVst3(rate, inPlace, segments, input);
                EXPECT_TRUE(sameBits(lv2.l, vst3.l)) << "left";
                EXPECT_TRUE(sameBits(lv2.r, vst3.r)) << "right";
                // The comparison means something: the reverberation outlasts the input.
                ASSERT_EQ(lv2.l.size(), input.l.size());
                EXPECT_NE(lv2.l.back(), 0.0f);
            }
        }
    }
}

TEST(Lv2Sound, BadControlValuesSoundAsTheValuesTheyStandFor) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float given;                       ///< the port's value
        bool unconnected;                  ///< the port is not connected at all
        std::optional<double> normalized;  ///< what the VST3 processor gets; none keeps the default
    };
    const Case cases[] = {
        {"not a number", std::nanf(""), false, std::nullopt},
        {"unconnected", 0.0f, true, std::nullopt},
        {"plus infinity", inf, false, 1.0},
        {"minus infinity", -inf, false, 0.0},
        {"far above the range", 1e30f, false, 1.0},
        {"far below the range", -1e30f, false, 0.0},
    };
    const std::vector<int> blocks = {512, 0, 1, 511};
    const Stereo input = testInput(1024, 700);
    for (int32_t i = 0; i < kNumParams; ++i) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << row(i).name << ", " << c.what);
            Segment lv2 = segmentOf(settingsA(), blocks);
            Segment vst3 = lv2;
            lv2.ports[static_cast<size_t>(i)] = c.given;
            vst3.changes.erase(vst3.changes.begin() + i);
            if (c.normalized) vst3.changes.emplace_back(row(i).id, *c.normalized);
            Lv2Layout layout;
            if (c.unconnected) layout.unconnected.push_back(lv2test::controlPort(i));
            const Stereo a = renderLv2(48000, layout, {lv2}, input);
            const Stereo b = renderVst3(48000, false, {vst3}, input);
            EXPECT_TRUE(sameBits(a.l, b.l)) << "left";
            EXPECT_TRUE(sameBits(a.r, b.r)) << "right";
        }
    }
}

TEST(Lv2Sound, UnconnectedAudioPortsReadAsSilenceAndWriteNowhere) {
    constexpr uint32_t inL = 0, inR = 1, outL = 2, outR = 3;
    struct Case {
        const char* what;
        std::vector<uint32_t> unconnected;
        bool silentLeft, silentRight;  ///< the VST3 reference gets zeros on these inputs
        bool compareLeft, compareRight;
    };
    const Case cases[] = {
        {"left input", {inL}, true, false, true, true},
        {"both inputs", {inL, inR}, true, true, true, true},
        {"left output", {outL}, false, false, false, true},
        {"left input and left output", {inL, outL}, true, false, false, true},
        {"both outputs", {outL, outR}, false, false, false, false},
        {"every audio port", {inL, inR, outL, outR}, true, true, false, false},
    };
    // Blocks no longer than the buffers the plug-in sets aside for unconnected
    // ports, so that each is one engine call as in the VST3 reference.
    // Long enough in all for the late sound, which mixes the channels, to
    // come back through an input that wrongly read an output.
    std::vector<int> blocks = {512, 0, 1, 687};
    blocks.resize(blocks.size() + 20, 1000);
    const Stereo input = testInput(21200, 4000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Segment> segments = {segmentOf(settingsA(), blocks)};
        Stereo silenced = input;
        if (c.silentLeft) std::fill(silenced.l.begin(), silenced.l.end(), 0.0f);
        if (c.silentRight) std::fill(silenced.r.begin(), silenced.r.end(), 0.0f);
        const Stereo a = renderLv2(48000, {false, c.unconnected}, segments, input);
        const Stereo b = renderVst3(48000, false, segments, silenced);
        if (c.compareLeft) {
            EXPECT_TRUE(sameBits(a.l, b.l)) << "left";
        }
        if (c.compareRight) {
            EXPECT_TRUE(sameBits(a.r, b.r)) << "right";
        }
        // A longer block goes through in pieces; it only has to work.
        const Stereo longer =
            renderLv2(48000, {false, c.unconnected}, {segmentOf(settingsA(), {5000})}, testInput(5000, 5000));
        EXPECT_TRUE(std::all_of(longer.r.begin(), longer.r.end(), [](float x) { return std::isfinite(x); }));
    }
}

TEST(Lv2Sound, ActivationClearsTheTail) {
    Instance lv2(48000);
    ASSERT_TRUE(lv2);
    std::vector<float> left = testsupport::noise(4096, 5), right = testsupport::noise(4096, 6);
    for (uint32_t port = 0; port < 4; ++port) lv2.connect(port, port % 2 ? right.data() : left.data());
    lv2.activate();
    lv2.run(4096);
    auto silentBlock = [&] {
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        lv2.run(512);
        return std::all_of(left.begin(), left.begin() + 512, [](float x) { return x == 0.0f; }) &&
               std::all_of(right.begin(), right.begin() + 512, [](float x) { return x == 0.0f; });
    };
    EXPECT_FALSE(silentBlock()) << "the tail goes on while the instance stays active";
    lilv_instance_deactivate(lv2.get());
    lv2.activate();
    EXPECT_TRUE(silentBlock());
}

TEST(Lv2Sound, RunDoesNotAllocate) {
    for (bool inPlace : {false, true}) {
        for (bool unconnectedInput : {false, true}) {
            SCOPED_TRACE(testing::Message() << (inPlace ? "shared" : "separate") << " buffers"
                                            << (unconnectedInput ? ", the right input unconnected" : ""));
            Instance lv2(48000);
            ASSERT_TRUE(lv2);
            std::vector<float> inL(4096, 0.25f), inR(4096, -0.25f), outL(4096), outR(4096);
            lv2.connect(0, inL.data());
            lv2.connect(1, unconnectedInput ? nullptr : inR.data());
            lv2.connect(2, inPlace ? inL.data() : outL.data());
            lv2.connect(3, inPlace ? inR.data() : outR.data());
            lv2.activate();
            size_t allocations = 0;
            {
                alloccount::Scope scope;
                for (uint32_t frames : {512u, 1u, 0u, 200u, 4096u, 512u}) {
                    lv2.controls = {900.0f, 10.0f, 300.0f, 15.0f, 90.0f, 100.0f, 1.0f, 9.0f, 6.0f, -6.0f};
                    lv2.run(frames);
                    lv2.controls[3] = std::nanf("");
                    lv2.run(frames);
                }
                allocations = scope.count();
            }
            EXPECT_EQ(allocations, 0u);
        }
    }
}

}  // namespace

namespace {

// The notification port's events after one block: each event's float values.
std::vector<std::vector<float>> notified(Instance& lv2, uint32_t frames = 64) {
    lv2.run(frames);
    lv2test::UridMap& urids = lv2test::world().urids;
    std::vector<std::vector<float>> events;
    const LV2_Atom_Sequence* sequence = &lv2.notifications();
    if (sequence->atom.size == 0) return events;
    EXPECT_EQ(sequence->atom.type, urids.map(LV2_ATOM__Sequence));
    LV2_ATOM_SEQUENCE_FOREACH(sequence, event) {
        EXPECT_EQ(event->time.frames, 0);
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
        EXPECT_EQ(object->atom.type, urids.map(LV2_ATOM__Object));
        EXPECT_EQ(object->body.otype, urids.map("https://www.tamsk.audio/lv2/solenne#ControlValues"));
        const LV2_Atom* values = nullptr;
        lv2_atom_object_get(object, urids.map("https://www.tamsk.audio/lv2/solenne#values"), &values, 0);
        std::vector<float> v;
        if (values && values->type == urids.map(LV2_ATOM__Vector)) {
            const auto* vector = reinterpret_cast<const LV2_Atom_Vector*>(values);
            EXPECT_EQ(vector->body.child_type, urids.map(LV2_ATOM__Float));
            const auto* f = reinterpret_cast<const float*>(vector + 1);
            v.assign(f, f + (values->size - sizeof(LV2_Atom_Vector_Body)) / sizeof(float));
        }
        events.push_back(v);
    }
    return events;
}

// The notification output tells the control ports' values as the ports hold
// them: in the first block, then once after each change, never when nothing
// changed; without urid:map the port is left empty.
TEST(Lv2Notifications, TellEveryControlValueOnceAfterAChange) {
    Instance lv2(48000);
    ASSERT_TRUE(lv2);
    lv2.activate();
    std::vector<float> defaults(lv2.controls.begin(), lv2.controls.end());
    auto first = notified(lv2);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], defaults);
    EXPECT_TRUE(notified(lv2).empty()) << "nothing changed";
    lv2.controls[quorelle::solenne::kReverbTime] = 0.6f;
    lv2.controls[quorelle::solenne::kMasterMix] = 250.0f;  // out of range: told as the port holds it
    auto changed = notified(lv2, 0);
    ASSERT_EQ(changed.size(), 1u) << "an empty block tells it too";
    EXPECT_EQ(changed[0][quorelle::solenne::kReverbTime], 0.6f);
    EXPECT_EQ(changed[0][quorelle::solenne::kMasterMix], 250.0f);
    EXPECT_TRUE(notified(lv2).empty());

    Instance bare(48000, false);
    ASSERT_TRUE(bare);
    bare.activate();
    bare.run(64);
    EXPECT_EQ(bare.notifications().atom.size, 0u) << "without urid:map";
}

}  // namespace

namespace {

/// A sequence holding one time:Position at frame 0 with the tempo given, as
/// the atom type `type` (atom:Float, atom:Double, atom:Int or atom:Long), or
/// an empty sequence when `bpm` is negative.
struct TimeSequence {
    union alignas(8) {
        LV2_Atom_Sequence sequence;
        uint8_t bytes[256];
    } buffer{};
    TimeSequence(double bpm, const char* type = LV2_ATOM__Float) {
        lv2test::UridMap& urids = lv2test::world().urids;
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, urids.mapper());
        lv2_atom_forge_set_buffer(&forge, buffer.bytes, sizeof buffer.bytes);
        LV2_Atom_Forge_Frame sequence, object;
        lv2_atom_forge_sequence_head(&forge, &sequence, 0);
        if (bpm >= 0.0) {
            lv2_atom_forge_frame_time(&forge, 0);
            lv2_atom_forge_object(&forge, &object, 0, urids.map(LV2_TIME__Position));
            lv2_atom_forge_key(&forge, urids.map(LV2_TIME__beatsPerMinute));
            if (std::strcmp(type, LV2_ATOM__Double) == 0) {
                lv2_atom_forge_double(&forge, bpm);
            } else if (std::strcmp(type, LV2_ATOM__Int) == 0) {
                lv2_atom_forge_int(&forge, static_cast<int32_t>(bpm));
            } else if (std::strcmp(type, LV2_ATOM__Long) == 0) {
                lv2_atom_forge_long(&forge, static_cast<int64_t>(bpm));
            } else {
                lv2_atom_forge_float(&forge, static_cast<float>(bpm));
            }
            lv2_atom_forge_pop(&forge, &object);
        }
        lv2_atom_forge_pop(&forge, &sequence);
    }
};

constexpr uint32_t kTimePort = 22;
constexpr uint32_t kPreDelayInUsePort = 23;

}  // namespace

// A synced pre-delay takes its tempo from the time input: the pre-delay in
// use goes out on its port, and the sound is PreDelay's at that time.
// Without a time position the tempo stays as it was (120 BPM at first).
TEST(Lv2Sync, ATimePositionSetsTheTempoOfASyncedPreDelay) {
    struct Step {
        const char* what;
        double bpm;  ///< of the block's time position; negative for none
        const char* type;
        float inUse;  ///< ms
    };
    const Step steps[] = {
        {"no position yet: 120 BPM", -1.0, LV2_ATOM__Float, 250.0f},
        {"90 BPM as a float", 90.0, LV2_ATOM__Float, 1000.0f / 3.0f},
        {"no position: stays", -1.0, LV2_ATOM__Float, 1000.0f / 3.0f},
        {"100 BPM as a double", 100.0, LV2_ATOM__Double, 300.0f},
        {"150 BPM as an int", 150.0, LV2_ATOM__Int, 200.0f},
        {"60 BPM as a long", 60.0, LV2_ATOM__Long, 500.0f},
        {"0 BPM is no tempo", 0.0, LV2_ATOM__Float, 500.0f},
    };
    Instance synced(48000), plain(48000);
    ASSERT_TRUE(synced && plain);
    std::vector<float> in = testsupport::noise(512, 9);
    std::vector<float> a(512), b(512);
    synced.connect(0, in.data());
    synced.connect(1, in.data());
    synced.connect(2, a.data());
    synced.connect(3, a.data());
    plain.connect(0, in.data());
    plain.connect(1, in.data());
    plain.connect(2, b.data());
    plain.connect(3, b.data());
    float inUse = -1.0f;
    synced.connect(kPreDelayInUsePort, &inUse);
    synced.controls[quorelle::solenne::kPreDelaySync] = 7.0f;  // 1/8
    synced.activate();
    plain.activate();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        TimeSequence time(step.bpm, step.type);
        synced.connect(kTimePort, &time.buffer.sequence);
        plain.controls[quorelle::solenne::kPreDelay] = step.inUse;
        for (int block = 0; block < 4; ++block) {
            size_t allocations = 0;
            {
                alloccount::Scope scope;
                synced.run(512);
                allocations = scope.count();
            }
            EXPECT_EQ(allocations, 0u) << "reading the time position";
            plain.run(512);
            EXPECT_FLOAT_EQ(inUse, step.inUse);
            ASSERT_EQ(a, b) << "block " << block;
        }
    }
}
