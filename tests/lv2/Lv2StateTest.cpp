// Presets and saved state as hosts handle them through lilv: each factory
// preset restores the table's values, a saved instance comes back with its
// control values, the state interface stores its format version and takes
// any state, and saving is safe while the plug-in runs.

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Lv2TestHost.h"
#include "params/FactoryPresets.h"
#include "params/ParamRegistry.h"
#include "params/SolenneParams.h"
#include "support/TestSignals.h"

using lv2test::Instance;
using lv2test::Node;
using lv2test::uriNode;
using lv2test::world;
using quorelle::solenne::kNumParams;

namespace {

// Lets lilv act as the host: presets and saved states are restored through a callback that
// collects port values, which are then compared with the factory table or with the instance that
// was saved. Two tests go past lilv and call the plug-in's state interface directly, with an
// in-memory store in place of the host's. The last one saves on one thread while another runs the
// plug-in. The symbols here stand in table order, so index i means the same parameter in this
// list, in Instance::controls and in the expected values; one out of place would pair values with
// the wrong port.
const char* const kSymbols[kNumParams] = {
    "pre_delay", "diffusion",  "brightness", "reverb_time", "early_late",   "mix",
    "room_size", "er_spread",  "output_l",   "output_r",    "low_cut",      "high_cut",
    "width",     "modulation", "freeze",     "ducking",     "predelay_sync"};

/// Port values as a host's set-value callback receives them, by symbol.
struct PortValues {
    std::map<std::string, float> values;
    std::vector<std::string> problems;

    // lilv calls this for the port values of a state, with `self` being the PortValues given to
    // lilv_state_restore. A value that is not a single float is noted in `problems` and left out
    // of `values`, so a test sees both the complaint and the gap.
    static void set(const char* symbol, void* self, const void* value, uint32_t size, uint32_t type) {
        auto* ports = static_cast<PortValues*>(self);
        if (type != world().urids.map(LV2_ATOM__Float) || size != sizeof(float)) {
            // Null for a type without a known URI. The message has to catch that, because building
            // a std::string from null is undefined.
            const char* typeUri = world().urids.unmap(type);
            ports->problems.push_back(std::string(symbol) + " comes as " +
                                      (typeUri ? typeUri : "no known type"));
            return;
        }
        float v;
        // Copied as bytes because `value` is an untyped pointer that promises no float alignment.
        std::memcpy(&v, value, sizeof v);
        ports->values[symbol] = v;
    }
};

/// The table's values as the ports hold them.
std::map<std::string, float> portValues(const std::vector<double>& plain) {
    // The table holds doubles and the ports floats; rounding the expected values the same way lets
    // the tests compare exactly. `plain` must have kNumParams entries in table order.
    std::map<std::string, float> values;
    for (int32_t i = 0; i < kNumParams; ++i)
        values[kSymbols[i]] = static_cast<float>(plain[static_cast<size_t>(i)]);
    return values;
}

// A preset's URI holds its position and name; hosts store it, so it never changes.
TEST(Lv2Presets, EachFactoryPresetRestoresTheTablesValues) {
    // Entry p ends the URI of preset p in the factory list, so the two lists must keep the same
    // order.
    const char* const fragments[] = {
        "01-ambience-1",      "02-ambience-2", "03-bright-hall",   "04-warm-hall",
        "05-chamber",         "06-drum-hall",  "07-drum-room",     "08-plate-wanna-be",
        "09-public-restroom", "10-slap-back",  "11-state-capitol", "12-voice-over-1",
        "13-voice-over-2",    "14-wash",
    };
    const auto& presets = quorelle::solenne::getFactoryPresetList();
    // Stops on a mismatch, because the loop below indexes `fragments` with positions from the
    // preset list.
    ASSERT_EQ(presets.size(), std::size(fragments));
    ASSERT_TRUE(world().plugin);
    LilvWorld* w = world().world;
    const Node presetClass = uriNode(w, LV2_PRESETS__Preset);
    LilvNodes* related = lilv_plugin_get_related(world().plugin, presetClass.get());
    EXPECT_EQ(lilv_nodes_size(related), presets.size()) << "the manifest lists every preset";

    // A preset's settings are keyed by parameter id; the registry turns an id into its table row.
    const quorelle::ParamRegistry registry(quorelle::solenne::getParamDescriptors(), kNumParams);
    Instance instance(48000);
    for (size_t p = 0; p < presets.size(); ++p) {
        SCOPED_TRACE(presets[p].name);
        const Node uri =
            uriNode(w, std::string("https://www.tamsk.audio/lv2/solenne/presets#") + fragments[p]);
        EXPECT_TRUE(lilv_nodes_contains(related, uri.get()));
        // As hosts do: the preset's own file, then its state, restored into the instance.
        lilv_world_load_resource(w, uri.get());
        // Built from what the line above loaded into the world, hence the order. The state is
        // owned here and freed once its label and values have been read.
        LilvState* state = lilv_state_new_from_world(w, world().urids.mapper(), uri.get());
        ASSERT_TRUE(state);
        EXPECT_STREQ(lilv_state_get_label(state), presets[p].name.c_str());
        PortValues restored;
        lilv_state_restore(state, instance.get(), &PortValues::set, &restored, 0, world().urids.features());
        lilv_state_free(state);

        // NaN marks a parameter the preset does not set. NaN is unequal even to itself, so a
        // preset that leaves one out fails the comparison below whatever was restored.
        std::vector<double> expected(kNumParams, std::nan(""));
        for (const auto& [id, value] : presets[p].settings)
            expected[static_cast<size_t>(registry.indexOf(static_cast<uint32_t>(id)))] = value;
        EXPECT_EQ(restored.values, portValues(expected));
        // The message is evaluated only when the check fails, so front() is not reached on an
        // empty list.
        EXPECT_TRUE(restored.problems.empty()) << restored.problems.front();
    }
    lilv_nodes_free(related);
}

// The counterpart of PortValues::set: lilv asks for a port by symbol while it saves, and `self` is
// the Instance. A symbol outside the table gets null with size and type 0.
const void* portValue(const char* symbol, void* self, uint32_t* size, uint32_t* type) {
    auto* instance = static_cast<Instance*>(self);
    for (int32_t i = 0; i < kNumParams; ++i) {
        if (std::strcmp(symbol, kSymbols[i]) != 0) continue;
        *size = sizeof(float);
        *type = world().urids.map(LV2_ATOM__Float);
        // Points at the float the control port itself reads, so the instance has to outlive the
        // save.
        return &instance->controls[static_cast<size_t>(i)];
    }
    *size = 0;
    *type = 0;
    return nullptr;
}

// Takes the port values through portValue and the properties through the plug-in's own save. No
// directories are given, as no files are involved. The caller frees the state.
LilvState* saveInstance(Instance& instance) {
    return lilv_state_new_from_instance(world().plugin, instance.get(), world().urids.mapper(), nullptr,
                                        nullptr, nullptr, nullptr, &portValue, &instance,
                                        LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, world().urids.features());
}

// A session saved as text and loaded into another instance, as Qtractor keeps one.
TEST(Lv2State, ASavedInstanceComesBackWithItsControlValues) {
    Instance saved(48000);
    ASSERT_TRUE(saved);
    // Fourteen values for kNumParams slots: the rest, from freeze on, become 0. Those given are
    // exact as floats (120.5, 0.75, -6.5), so the trip through decimal text can be compared
    // without a tolerance.
    saved.controls = {120.5f, 33.0f, 2500.0f, 0.75f,  12.5f,   90.0f,  2.0f,
                      7.0f,   -6.5f, 3.25f,   150.0f, 8000.0f, 150.0f, 40.0f};
    saved.activate();
    LilvState* state = saveInstance(saved);
    ASSERT_TRUE(state);
    // Port values are not counted as properties, so 1 is what the plug-in stored through its state
    // interface.
    EXPECT_EQ(lilv_state_get_num_properties(state), 1u) << "the format version and nothing else";
    char* text = lilv_state_to_string(world().world, world().urids.mapper(), world().urids.unmapper(), state,
                                      "urn:solenne-test:session", nullptr);
    // Freed before the text is parsed, so what comes back can come from the text alone.
    lilv_state_free(state);
    ASSERT_TRUE(text);
    const std::string saveText = text;
    EXPECT_NE(saveText.find("<https://www.tamsk.audio/lv2/solenne#formatVersion>"), std::string::npos)
        << saveText;

    LilvState* loaded = lilv_state_new_from_string(world().world, world().urids.mapper(), text);
    lilv_free(text);
    ASSERT_TRUE(loaded);
    // Made at another sample rate than the saved instance, 44100 against 48000: the values must
    // not depend on it.
    Instance restoredInstance(44100);
    PortValues restored;
    // The values land in `restored`. This instance's own `controls` are not written, which is why
    // the comparison uses the map.
    lilv_state_restore(loaded, restoredInstance.get(), &PortValues::set, &restored, 0,
                       world().urids.features());
    lilv_state_free(loaded);
    std::map<std::string, float> expected;
    for (int32_t i = 0; i < kNumParams; ++i) expected[kSymbols[i]] = saved.controls[static_cast<size_t>(i)];
    EXPECT_EQ(restored.values, expected);
    EXPECT_TRUE(restored.problems.empty()) << restored.problems.front();
}

/// What the state interface's save hands the host, and a state for its restore to read.
struct StateStore {
    struct Entry {
        uint32_t key, type, flags;
        std::vector<uint8_t> value;
    };
    std::vector<Entry> entries;

    // Keeps a copy of the bytes, so the plug-in may pass the address of a local. A key stored
    // twice makes two entries, which the count in the save test would show.
    static LV2_State_Status store(LV2_State_Handle self, uint32_t key, const void* value, size_t size,
                                  uint32_t type, uint32_t flags) {
        const auto* bytes = static_cast<const uint8_t*>(value);
        static_cast<StateStore*>(self)->entries.push_back({key, type, flags, {bytes, bytes + size}});
        return LV2_STATE_SUCCESS;
    }
    // Answers the first entry with the key and points into its vector, so `entries` must not
    // change while the value is in use. For an absent key it returns null and leaves size, type
    // and flags untouched.
    static const void* retrieve(LV2_State_Handle self, uint32_t key, size_t* size, uint32_t* type,
                                uint32_t* flags) {
        for (const Entry& e : static_cast<StateStore*>(self)->entries) {
            if (e.key != key) continue;
            *size = e.value.size();
            *type = e.type;
            *flags = e.flags;
            return e.value.data();
        }
        return nullptr;
    }
};

// The pointer comes from the plug-in's extension data and may be null, so the tests assert it
// before they call through it.
const LV2_State_Interface* stateInterface(const Instance& instance) {
    return static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance.get(), LV2_STATE__interface));
}

// The plug-in needs a URID map to name its key and can get one at either moment. The cases switch
// the two sources on and off; with neither, save has to report the missing feature and store
// nothing.
TEST(Lv2State, SavesItsFormatVersionWithTheMapFromInstantiationOrFromSave) {
    const uint32_t key = world().urids.map("https://www.tamsk.audio/lv2/solenne#formatVersion");
    const uint32_t atomInt = world().urids.map(LV2_ATOM__Int);
    struct Case {
        const char* what;
        bool mapAtInstantiation;
        bool mapAtSave;
        LV2_State_Status status;
    };
    const Case cases[] = {
        {"the map from instantiation", true, false, LV2_STATE_SUCCESS},
        {"the map given to save", false, true, LV2_STATE_SUCCESS},
        {"no map anywhere", false, false, LV2_STATE_ERR_NO_FEATURE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Instance instance(48000, c.mapAtInstantiation);
        ASSERT_TRUE(instance);
        const LV2_State_Interface* state = stateInterface(instance);
        ASSERT_TRUE(state && state->save && state->restore);
        StateStore store;
        // A list with nothing but its terminator: a valid array that offers no feature.
        const LV2_Feature* const none[] = {nullptr};
        EXPECT_EQ(state->save(lilv_instance_get_handle(instance.get()), &StateStore::store, &store, 0,
                              c.mapAtSave ? world().urids.features() : none),
                  c.status);
        if (c.status != LV2_STATE_SUCCESS) {
            EXPECT_TRUE(store.entries.empty());
            continue;
        }
        ASSERT_EQ(store.entries.size(), 1u);
        const auto& e = store.entries[0];
        EXPECT_EQ(e.key, key);
        EXPECT_EQ(e.type, atomInt);
        EXPECT_EQ(e.flags, static_cast<uint32_t>(LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE));
        // Compared as bytes in the machine's own order, which fixes the length too: a 1 saved in
        // 64 bits would give eight bytes and fail.
        const int32_t one = 1;
        EXPECT_EQ(e.value, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&one),
                                                reinterpret_cast<const uint8_t*>(&one) + sizeof one));
    }
}

// Gives each state to a fresh instance and renders the same noise as an instance that had no
// restore. Equal samples show that the restore left no trace; this relies on two fresh instances
// rendering alike.
TEST(Lv2State, RestoreTakesAnyStateAndLeavesTheSoundAlone) {
    const uint32_t key = world().urids.map("https://www.tamsk.audio/lv2/solenne#formatVersion");
    const uint32_t atomInt = world().urids.map(LV2_ATOM__Int);
    const uint32_t atomFloat = world().urids.map(LV2_ATOM__Float);
    // Copies the bytes of its argument, whose type sets the length: int32_t{1} gives four,
    // int64_t{1} eight. That is how one case keeps the Int type with a wrong size.
    auto bytesOf = [](auto value) {
        const auto* b = reinterpret_cast<const uint8_t*>(&value);
        return std::vector<uint8_t>(b, b + sizeof value);
    };
    struct Case {
        const char* what;
        std::vector<StateStore::Entry> entries;
    };
    const Case cases[] = {
        {"this version", {{key, atomInt, LV2_STATE_IS_POD, bytesOf(int32_t{1})}}},
        {"a later version", {{key, atomInt, LV2_STATE_IS_POD, bytesOf(int32_t{99})}}},
        {"no version", {}},
        {"a version of another type", {{key, atomFloat, LV2_STATE_IS_POD, bytesOf(1.0f)}}},
        {"a version of another size", {{key, atomInt, LV2_STATE_IS_POD, bytesOf(int64_t{1})}}},
        {"something unknown beside it",
         {{key, atomInt, LV2_STATE_IS_POD, bytesOf(int32_t{1})},
          {world().urids.map("urn:solenne-test:unknown"), atomInt, 0, bytesOf(int32_t{7})}}},
    };
    const std::vector<float> input = testsupport::noise(2048, 11);
    // Runs one block in place: ports 0 and 2 share `left`, 1 and 3 share `right`. The buffers go
    // away on return, so the ports must be connected again before another run.
    auto render = [&input](Instance& instance) {
        std::vector<float> left = input, right = input;
        instance.connect(0, left.data());
        instance.connect(1, right.data());
        instance.connect(2, left.data());
        instance.connect(3, right.data());
        instance.run(static_cast<uint32_t>(input.size()));
        // Both channels in one vector, 2048 samples each, so a single comparison covers them.
        left.insert(left.end(), right.begin(), right.end());
        return left;
    };
    Instance untouched(48000);
    untouched.activate();
    const std::vector<float> expected = render(untouched);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Instance instance(48000);
        ASSERT_TRUE(instance);
        StateStore store;
        store.entries = c.entries;
        const LV2_State_Interface* state = stateInterface(instance);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->restore(lilv_instance_get_handle(instance.get()), &StateStore::retrieve, &store, 0,
                                 world().urids.features()),
                  LV2_STATE_SUCCESS);
        instance.activate();
        // Compared inside EXPECT_TRUE so that a failure does not print sample values.
        EXPECT_TRUE(render(instance) == expected);
    }
}

// Hosts may save while the audio thread runs the plug-in (ThreadSanitizer
// builds check this for races).
TEST(Lv2Concurrency, StateSavesWhileThePluginRuns) {
    Instance instance(48000);
    ASSERT_TRUE(instance);
    instance.activate();
    std::atomic<bool> stop{false};
    // The thread owns its buffers and connects them before the first block. Nothing refills them,
    // so a block takes in what the one before wrote.
    std::thread audio([&] {
        std::vector<float> left = testsupport::noise(256, 3), right = testsupport::noise(256, 4);
        instance.connect(0, left.data());
        instance.connect(1, right.data());
        instance.connect(2, left.data());
        instance.connect(3, right.data());
        while (!stop.load()) instance.run(256);
    });
    // Each save reads the controls while run() may read them too. The test writes none of them
    // meanwhile, so it adds no race of its own.
    for (int i = 0; i < 200; ++i) {
        LilvState* state = saveInstance(instance);
        EXPECT_TRUE(state);
        EXPECT_EQ(lilv_state_get_num_properties(state), 1u);
        lilv_state_free(state);
    }
    stop.store(true);
    // Has to be reached before `audio` goes out of scope: destroying a joinable std::thread ends
    // the program. The buffers and the instance stay valid until the thread is done.
    audio.join();
}

}  // namespace
