// The bundle as an LV2 host reads it through lilv: the plug-in's identity,
// and every port against the parameter table. Port indices and symbols are
// written out here, not taken from the plug-in's own header: hosts store
// them in sessions, so they must never change.

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/port-props/port-props.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/units/units.h>
#include <sord/sord.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Lv2TestHost.h"
#include "lv2/SolenneLv2Identity.h"
#include "lv2/ttl/Lv2Turtle.h"
#include "params/SolenneParams.h"
#include "solenne/SolenneVersion.h"

using lv2test::Node;
using lv2test::uriNode;
using lv2test::world;
using quorelle::ParamDescriptor;

namespace {

// A missing node becomes a readable "(none)", so a comparison fails with a clear message instead
// of building a string from a null pointer. The result is a copy and stays valid after the node is
// freed.
std::string text(const LilvNode* node) { return node ? lilv_node_as_string(node) : std::string("(none)"); }

// The first value of `predicate` on `subject` as text.
std::string valueOf(const LilvNode* subject, const std::string& predicate) {
    // The null object is the wildcard of the query. lilv hands back a new node that the caller
    // owns, so it goes into a Node with its deleter, and the text is copied out before that
    // deleter runs.
    const Node p = uriNode(world().world, predicate);
    const Node value(lilv_world_get(world().world, subject, p.get(), nullptr), lilv_node_free);
    return text(value.get());
}

// A null collection, which lilv returns when nothing matches, counts as not containing the URI, so
// a missing predicate fails an expectation rather than crashing the test.
bool nodesContain(const LilvNodes* nodes, const std::string& uri) {
    const Node node = uriNode(world().world, uri);
    return nodes && lilv_nodes_contains(nodes, node.get());
}

const std::string kLv2 = "http://lv2plug.in/ns/lv2core#";
const std::string kDoap = "http://usefulinc.com/ns/doap#";

TEST(Lv2Plugin, NamesItselfAndAsksForNothing) {
    const LilvPlugin* plugin = world().plugin;
    // Everything below dereferences the plug-in, so a bundle that was not found has to end the
    // test here.
    ASSERT_TRUE(plugin);
    EXPECT_TRUE(lilv_plugin_verify(plugin));
    // This node belongs to the plug-in and must not be freed, unlike the name, project and author
    // nodes below, which are new and therefore held in a Node.
    const LilvNode* uri = lilv_plugin_get_uri(plugin);
    EXPECT_EQ(text(uri), "https://www.tamsk.audio/lv2/solenne");

    const Node name(lilv_plugin_get_name(plugin), lilv_node_free);
    EXPECT_EQ(text(name.get()), "Solenne");
    // LV2 wants the general Plugin class stated explicitly beside the more specific one, because a
    // host need not infer one from the other. Both are therefore looked for.
    const Node rdfType = uriNode(world().world, "http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
    LilvNodes* types = lilv_plugin_get_value(plugin, rdfType.get());
    EXPECT_TRUE(nodesContain(types, kLv2 + "Plugin"));
    EXPECT_TRUE(nodesContain(types, kLv2 + "ReverbPlugin"));
    lilv_nodes_free(types);
    EXPECT_EQ(valueOf(uri, kDoap + "license"), "https://spdx.org/licenses/GPL-3.0-or-later");

    // The project, and the maintainer hosts show as the author: the vendor of the VST3 module.
    const Node project(lilv_plugin_get_project(plugin), lilv_node_free);
    EXPECT_EQ(text(project.get()), "https://www.tamsk.audio/lv2/solenne#project");
    EXPECT_EQ(valueOf(project.get(), kDoap + "name"), "Solenne");
    const Node author(lilv_plugin_get_author_name(plugin), lilv_node_free);
    const Node homepage(lilv_plugin_get_author_homepage(plugin), lilv_node_free);
    EXPECT_EQ(text(author.get()), SOLENNE_VENDOR);
    EXPECT_EQ(text(homepage.get()), SOLENNE_VENDOR_URL);

    // The version is the module's, in LV2's numbering.
    const auto version = quorelle::solenne::lv2::lv2VersionOf(SOLENNE_VERSION);
    // The comparison is between texts, so the Turtle has to carry the plain decimal number,
    // without leading zeros or a fraction.
    EXPECT_EQ(valueOf(uri, kLv2 + "minorVersion"), std::to_string(version.minor));
    EXPECT_EQ(valueOf(uri, kLv2 + "microVersion"), std::to_string(version.micro));

    // A null or empty collection both have size 0, so this holds whether or not the Turtle
    // mentions the predicate at all.
    LilvNodes* required = lilv_plugin_get_required_features(plugin);
    EXPECT_EQ(lilv_nodes_size(required), 0u) << "a host that offers nothing must be able to load it";
    lilv_nodes_free(required);
    LilvNodes* optional = lilv_plugin_get_optional_features(plugin);
    EXPECT_TRUE(nodesContain(optional, kLv2 + "hardRTCapable"));
    lilv_nodes_free(optional);
    // This feature would tell hosts not to pass one buffer as both input and output. Declaring it
    // would contradict the shared buffers that the sound tests render with.
    const Node inPlaceBroken = uriNode(world().world, kLv2 + "inPlaceBroken");
    EXPECT_FALSE(lilv_plugin_has_feature(plugin, inPlaceBroken.get()));
    // Pre-delay is part of the effect, not latency. If a port were marked as reporting latency,
    // hosts would shift other tracks to compensate for it.
    EXPECT_FALSE(lilv_plugin_has_latency(plugin));
    // A host can read here that the plug-in offers the state interface, without loading the binary
    // to ask for it.
    LilvNodes* extensions = lilv_plugin_get_extension_data(plugin);
    EXPECT_TRUE(nodesContain(extensions, LV2_STATE__interface));
    lilv_nodes_free(extensions);
}

// LV2 takes an odd minor version for a development release and the higher
// (minor, micro) pair as the newer plug-in.
TEST(Lv2Plugin, EveryReleaseNumbersEvenAndHigherThanTheOneBefore) {
    using quorelle::solenne::lv2::lv2VersionOf;
    // Each entry must be newer than its neighbour on the left. The list crosses the places where a
    // numbering scheme can slip: 0.999.9 to 1.0.0 carries into the major number, and 1.0.1 to
    // 1.0.10 would go wrong if numbers were compared by their leading digits.
    const char* const ascending[] = {"0.0.0",  "0.0.1", "0.1.0", "0.999.9", "1.0.0",  "1.0.1",
                                     "1.0.10", "1.1.0", "1.2.0", "2.0.0",   "2.10.3", "10.0.0"};
    // Starting below zero lets the first entry, 0.0.0, pass the same "higher than before" check as
    // the rest.
    int64_t minor = -1, micro = -1;
    for (const char* version : ascending) {
        const auto v = lv2VersionOf(version);
        EXPECT_EQ(v.minor % 2, 0) << version;
        // The pair is compared as a host does it: minor decides, and micro counts only when the
        // minors are equal. Comparing neighbours is enough, since the order is transitive.
        EXPECT_TRUE(v.minor > minor || (v.minor == minor && v.micro > micro)) << version;
        minor = v.minor;
        micro = v.micro;
    }
    // Malformed versions must throw rather than yield a number. The sign and the leading space are
    // inputs that lenient integer parsers accept, and 1000 as the middle field is refused although
    // 999 is accepted above.
    for (const char* bad :
         {"", "1", "1.0", "1.0.0.0", "1..0", "a.b.c", "1.0.x", "-1.0.0", "1.1000.0", " 1.0.0"})
        EXPECT_THROW(lv2VersionOf(bad), std::invalid_argument) << "\"" << bad << "\"";
}

// The ports hosts keep in sessions and presets by index and symbol: the audio
// pairs, the first ten parameters at 4 to 13, the notification output at 14,
// the parameters added since at 15 to 21, the time input at 22 and the
// pre-delay in use at 23.
TEST(Lv2Plugin, PortsAreTheAudioPairsTheParametersAndTheNotifications) {
    const LilvPlugin* plugin = world().plugin;
    ASSERT_TRUE(plugin);
    LilvWorld* w = world().world;
    // The total is 4 audio ports, 17 parameters and 3 others: notify, time and the pre-delay in
    // use. The lookups by index below rely on it.
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin), 24u);

    {
        // This port sits between the tenth and the eleventh parameter. Parameters added later had
        // to go after it, because moving it would break the indices that hosts have stored.
        const LilvPort* notify = lilv_plugin_get_port_by_index(plugin, 14);
        ASSERT_TRUE(notify);
        EXPECT_EQ(text(lilv_port_get_symbol(plugin, notify)), "notify");
        const Node atomPort = uriNode(w, LV2_ATOM__AtomPort);
        const Node output = uriNode(w, kLv2 + "OutputPort");
        EXPECT_TRUE(lilv_port_is_a(plugin, notify, atomPort.get()));
        EXPECT_TRUE(lilv_port_is_a(plugin, notify, output.get()));
        // The buffer type tells the host to lay the port's memory out as an event sequence, which
        // is the form the notification tests read back.
        const Node bufferType = uriNode(w, LV2_ATOM__bufferType);
        LilvNodes* types = lilv_port_get_value(plugin, notify, bufferType.get());
        EXPECT_EQ(types ? text(lilv_nodes_get_first(types)) : std::string(), LV2_ATOM__Sequence);
        lilv_nodes_free(types);
        // Hosts that know no atom ports (lv2apply) may leave it unconnected.
        const Node optional = uriNode(w, kLv2 + "connectionOptional");
        EXPECT_TRUE(lilv_port_has_property(plugin, notify, optional.get()));
    }

    {
        // The host's time positions, for a pre-delay in time with the song.
        const LilvPort* time = lilv_plugin_get_port_by_index(plugin, 22);
        ASSERT_TRUE(time);
        EXPECT_EQ(text(lilv_port_get_symbol(plugin, time)), "time");
        EXPECT_TRUE(lilv_port_is_a(plugin, time, uriNode(w, LV2_ATOM__AtomPort).get()));
        EXPECT_TRUE(lilv_port_is_a(plugin, time, uriNode(w, kLv2 + "InputPort").get()));
        const Node position = uriNode(w, LV2_TIME__Position);
        // Hosts look at the declared event types to decide which ports get transport information.
        // Without this declaration a synced pre-delay might never learn the song's tempo.
        EXPECT_TRUE(lilv_port_supports_event(plugin, time, position.get()));
        const Node bufferType = uriNode(w, LV2_ATOM__bufferType);
        LilvNodes* types = lilv_port_get_value(plugin, time, bufferType.get());
        EXPECT_EQ(types ? text(lilv_nodes_get_first(types)) : std::string(), LV2_ATOM__Sequence);
        lilv_nodes_free(types);
        EXPECT_TRUE(lilv_port_has_property(plugin, time, uriNode(w, kLv2 + "connectionOptional").get()));

        const LilvPort* inUse = lilv_plugin_get_port_by_index(plugin, 23);
        ASSERT_TRUE(inUse);
        EXPECT_EQ(text(lilv_port_get_symbol(plugin, inUse)), "predelay_in_use");
        EXPECT_TRUE(lilv_port_is_a(plugin, inUse, uriNode(w, kLv2 + "ControlPort").get()));
        EXPECT_TRUE(lilv_port_is_a(plugin, inUse, uriNode(w, kLv2 + "OutputPort").get()));
        // lilv allocates each of the three nodes and leaves a pointer null when the Turtle has no
        // such value. An output port needs no default, so only the minimum and maximum are
        // required, and freeing a null node is harmless.
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(plugin, inUse, &def, &min, &max);
        // The null checks come first so that a missing limit fails the expectation instead of
        // being read. The limits are milliseconds.
        EXPECT_TRUE(min && max && lilv_node_as_float(min) == 0.0f && lilv_node_as_float(max) == 1000.0f);
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);
    }

    const char* const audio[4] = {"in_l", "in_r", "out_l", "out_r"};
    const Node audioClass = uriNode(w, kLv2 + "AudioPort");
    const Node controlClass = uriNode(w, kLv2 + "ControlPort");
    const Node inputClass = uriNode(w, kLv2 + "InputPort");
    const Node outputClass = uriNode(w, kLv2 + "OutputPort");
    for (uint32_t index = 0; index < 4; ++index) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, index);
        ASSERT_TRUE(port) << index;
        EXPECT_EQ(text(lilv_port_get_symbol(plugin, port)), audio[index]);
        EXPECT_TRUE(lilv_port_is_a(plugin, port, audioClass.get())) << index;
        // Indices 0 and 1 are the inputs, 2 and 3 the outputs. The sound tests connect their
        // buffers by these same numbers.
        EXPECT_TRUE(lilv_port_is_a(plugin, port, (index < 2 ? inputClass : outputClass).get())) << index;
    }

    // Holds what is specific to LV2 and has to be written by hand. Names, ranges, defaults and
    // kinds are taken from the parameter table instead.
    struct Row {
        const char* symbol;
        const char* unit;                         ///< the units: resource, or empty for none
        std::optional<float> off = std::nullopt;  ///< the value of a scale point labelled "Off"
    };
    // Row i describes parameter i of the table, so the order must match the table's, and a new
    // parameter needs its row at the same position.
    const Row rows[quorelle::solenne::kNumParams] = {
        {"pre_delay", LV2_UNITS__ms},
        {"diffusion", LV2_UNITS__pc},
        {"brightness", LV2_UNITS__hz},
        {"reverb_time", LV2_UNITS__s},
        {"early_late", LV2_UNITS__pc},
        {"mix", LV2_UNITS__pc},
        {"room_size", ""},
        {"er_spread", ""},
        {"output_l", LV2_UNITS__db},
        {"output_r", LV2_UNITS__db},
        {"low_cut", LV2_UNITS__hz, 20.0f},
        {"high_cut", LV2_UNITS__hz, 20000.0f},
        {"width", LV2_UNITS__pc},
        {"modulation", LV2_UNITS__pc, 0.0f},
        {"freeze", ""},
        {"ducking", LV2_UNITS__db, 0.0f},
        {"predelay_sync", ""},
    };
    const Node unitPredicate = uriNode(w, LV2_UNITS__unit);
    const Node logarithmic = uriNode(w, LV2_PORT_PROPS__logarithmic);
    const Node integer = uriNode(w, kLv2 + "integer");
    const Node enumeration = uriNode(w, kLv2 + "enumeration");
    const ParamDescriptor* table = quorelle::solenne::getParamDescriptors();
    for (int32_t i = 0; i < quorelle::solenne::kNumParams; ++i) {
        const ParamDescriptor& row = table[i];
        SCOPED_TRACE(row.name);
        // Parameter index and port index do not run in step throughout: parameter 9 is port 13,
        // but parameter 10 is port 15, because port 14 is the notification output. The mapping has
        // to go through controlPort.
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, lv2test::controlPort(i));
        ASSERT_TRUE(port);
        EXPECT_EQ(text(lilv_port_get_symbol(plugin, port)), rows[i].symbol);
        EXPECT_TRUE(lilv_port_is_a(plugin, port, controlClass.get()));
        EXPECT_TRUE(lilv_port_is_a(plugin, port, inputClass.get()));
        const Node name(lilv_port_get_name(plugin, port), lilv_node_free);
        EXPECT_EQ(text(name.get()), row.name);

        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(plugin, port, &def, &min, &max);
        // All three are required here, because an input control needs a range and a default for
        // the host to show it, and the reads below need the nodes.
        ASSERT_TRUE(def && min && max);
        // The comparison is exact after narrowing the table's double to float, so the Turtle must
        // print enough digits to give back the same float.
        EXPECT_EQ(lilv_node_as_float(def), static_cast<float>(row.defaultValue));
        EXPECT_EQ(lilv_node_as_float(min), static_cast<float>(row.minValue));
        EXPECT_EQ(lilv_node_as_float(max), static_cast<float>(row.maxValue));
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);

        // A port without a unit yields no nodes, which becomes the empty text that the rows use
        // for "none". A unit added by mistake therefore fails as well as a missing one.
        LilvNodes* units = lilv_port_get_value(plugin, port, unitPredicate.get());
        EXPECT_EQ(units ? text(lilv_nodes_get_first(units)) : std::string(), rows[i].unit);
        lilv_nodes_free(units);
        // Comparing the two truth values checks both directions: the property must be there for a
        // logarithmic row and absent for any other. The checks below work the same way.
        EXPECT_EQ(lilv_port_has_property(plugin, port, logarithmic.get()),
                  row.kind == quorelle::kLogarithmic);
        // A stepped row without list entries must be marked neither integer nor enumeration, so
        // the kind alone does not decide.
        const bool list = row.kind == quorelle::kStepped && row.listCount > 0;
        EXPECT_EQ(lilv_port_has_property(plugin, port, integer.get()), list);
        EXPECT_EQ(lilv_port_has_property(plugin, port, enumeration.get()), list);
        EXPECT_EQ(lilv_port_has_property(plugin, port, uriNode(w, kLv2 + "toggled").get()),
                  row.kind == quorelle::kToggle);

        // Sorting by value makes the comparison independent of the order in which lilv returns the
        // points. Two points with the same value would merge here; the order and the number of
        // list entries are checked in the next test.
        std::map<float, std::string> points;
        LilvScalePoints* scale = lilv_port_get_scale_points(plugin, port);
        LILV_FOREACH(scale_points, it, scale) {
            const LilvScalePoint* point = lilv_scale_points_get(scale, it);
            // The point is only borrowed from the collection, but value and label are copied into
            // the map, so they outlive the freeing of the collection below.
            points[lilv_node_as_float(lilv_scale_point_get_value(point))] =
                text(lilv_scale_point_get_label(point));
        }
        lilv_scale_points_free(scale);
        std::map<float, std::string> expected;
        // Entry k stands for the value minValue + k, so a list of three starting at 1 would expect
        // points at 1, 2 and 3. For a row that is not a list, the loop does not run.
        for (int32_t k = 0; list && k < row.listCount; ++k)
            expected[static_cast<float>(row.minValue + k)] = row.listStrings[k];
        // After this, a row with neither a list nor an "Off" value expects an empty map, so stray
        // scale points are caught too.
        if (rows[i].off) expected[*rows[i].off] = "Off";
        EXPECT_EQ(points, expected);
    }
}

// A list port's scale points, read from the plug-in's Turtle into a model as
// hosts' RDF libraries keep it, come in value order. (lilv 0.24 itself hands
// them out in the order of the memory it allocated them in, whatever the
// Turtle says; a host that takes its order as the value order may show the
// wrong entry there.)
TEST(Lv2Plugin, ListEntriesAreInValueOrderInTheModel) {
    SordWorld* sw = sord_world_new();
    // The subject-first index serves the walk from a port to its points, and the object-first
    // index serves the search for a port by its symbol. The last argument leaves out graph names,
    // which the single file does not need.
    SordModel* model = sord_new(sw, SORD_SPO | SORD_OPS, false);
    const std::string file = std::string(SOLENNE_LV2_BUNDLE) + "/solenne.ttl";
    SerdEnv* env = serd_env_new(nullptr);
    SerdReader* reader = sord_new_reader(model, env, SERD_TURTLE, nullptr);
    // The serd node made from this string only points into it, so the string has to live until the
    // base URI has been set. Relative references in the Turtle are resolved against that base.
    const std::string base = "file://" + file;
    SerdNode baseNode = serd_node_from_string(SERD_URI, reinterpret_cast<const uint8_t*>(base.c_str()));
    serd_env_set_base_uri(env, &baseNode);
    ASSERT_EQ(serd_reader_read_file(reader, reinterpret_cast<const uint8_t*>(file.c_str())), SERD_SUCCESS);
    // Each call returns a reference that the caller owns, which is why the three keys are released
    // one by one at the end.
    auto uriOf = [sw](const std::string& u) {
        return sord_new_uri(sw, reinterpret_cast<const uint8_t*>(u.c_str()));
    };
    SordNode* symbolKey = uriOf(kLv2 + "symbol");
    SordNode* pointKey = uriOf(kLv2 + "scalePoint");
    SordNode* valueKey = uriOf("http://www.w3.org/1999/02/22-rdf-syntax-ns#value");
    // Counts the list parameters actually examined. Without it, the test would pass with nothing
    // checked if the filter below skipped every row.
    int lists = 0;
    const ParamDescriptor* table = quorelle::solenne::getParamDescriptors();
    for (int32_t i = 0; i < quorelle::solenne::kNumParams; ++i) {
        if (table[i].kind != quorelle::kStepped || table[i].listCount == 0) continue;
        ++lists;
        const std::string symbol = quorelle::solenne::lv2::kControlPorts[i].symbol;
        // The literal has neither datatype nor language, so it equals only a symbol written as a
        // plain string in the Turtle.
        SordNode* symbolText =
            sord_new_literal(sw, nullptr, reinterpret_cast<const uint8_t*>(symbol.c_str()), nullptr);
        // Exactly one of subject, predicate and object may be left null, and sord_get returns the
        // node that fills it. Here that is the port whose symbol matches, as a new reference to be
        // freed.
        SordNode* port = sord_get(model, nullptr, symbolKey, symbolText, nullptr);
        ASSERT_TRUE(port) << symbol;
        std::vector<float> values;
        // The points arrive in the order of the model's index, which need not be the order in
        // which the file lists them. That order is what this test examines, so the values are
        // collected unsorted.
        SordIter* it = sord_search(model, port, pointKey, nullptr, nullptr);
        for (; !sord_iter_end(it); sord_iter_next(it)) {
            // Goes one step further, from the scale point to its value. The iterator's node is
            // borrowed, while the value is a new reference that is released inside the loop.
            SordNode* value =
                sord_get(model, sord_iter_get_node(it, SORD_OBJECT), valueKey, nullptr, nullptr);
            ASSERT_TRUE(value) << symbol;
            // Reading the literal as a number makes "3" and "3.0" count as the same value.
            values.push_back(std::stof(reinterpret_cast<const char*>(sord_node_get_string(value))));
            sord_node_free(sw, value);
        }
        sord_iter_free(it);
        std::vector<float> expected;
        for (int32_t k = 0; k < table[i].listCount; ++k)
            expected.push_back(static_cast<float>(table[i].minValue + k));
        // Comparing vectors checks the order, the number and any repetition of the entries at
        // once, which the sorted map of the test above cannot do.
        EXPECT_EQ(values, expected) << symbol;
        sord_node_free(sw, port);
        sord_node_free(sw, symbolText);
    }
    EXPECT_EQ(lists, 3) << "Room Size, Early Reflection Spread and PreDelay Sync";
    // Things are released before what they depend on: nodes before the world that holds them, the
    // reader before the environment and the model it writes to, and the world last.
    sord_node_free(sw, symbolKey);
    sord_node_free(sw, pointKey);
    sord_node_free(sw, valueKey);
    serd_reader_free(reader);
    serd_env_free(env);
    sord_free(model);
    sord_world_free(sw);
}

}  // namespace
