// The UI's Turtle as hosts read it through lilv, from the bundle the jalv
// tests load (the build's Solenne.lv2 when it has a manifest, else the
// stand-in): the plug-in names one UI, an X11 UI that suil can embed in GTK
// (as Ardour and jalv.gtk do), whose binary is the built library, which needs
// the idle interface and offers the idle and show interfaces and reads
// ui:scaleFactor, and which asks for the pre-delay in use, a control output.

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <suil/suil.h>

#include <cstdlib>
#include <set>
#include <string>

#include "lv2/SolenneLv2Identity.h"

namespace {

constexpr char kPluginUri[] = "https://www.tamsk.audio/lv2/solenne";
constexpr char kUiUri[] = "https://www.tamsk.audio/lv2/solenne#ui";

unsigned suilSupport(const char* container, const char* ui) { return suil_ui_supported(container, ui); }

std::set<std::string> uris(const LilvNodes* nodes) {
    std::set<std::string> out;
    LILV_FOREACH(nodes, i, nodes)
    out.insert(lilv_node_as_uri(lilv_nodes_get(nodes, i)));
    return out;
}

TEST(UiDescription, NamesOneX11UiThatSuilEmbedsInGtkWithItsLibraryFeaturesAndInterfaces) {
    const std::string bundle = SOLENNE_LV2_BUNDLE "/";
    LilvWorld* world = lilv_world_new();
    LilvNode* bundleUri = lilv_new_file_uri(world, nullptr, bundle.c_str());
    lilv_world_load_bundle(world, bundleUri);
    LilvNode* pluginUri = lilv_new_uri(world, kPluginUri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), pluginUri);
    ASSERT_TRUE(plugin) << "no plug-in in " << bundle;

    LilvUIs* uis = lilv_plugin_get_uis(plugin);
    ASSERT_EQ(lilv_uis_size(uis), 1u);
    const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
    EXPECT_STREQ(lilv_node_as_uri(lilv_ui_get_uri(ui)), kUiUri);
    const LilvNode* type = nullptr;
    LilvNode* gtk = lilv_new_uri(world, LV2_UI__GtkUI);
    EXPECT_GT(lilv_ui_is_supported(ui, suilSupport, gtk, &type), 0u) << "suil cannot show it in GTK";
    ASSERT_TRUE(type);
    EXPECT_STREQ(lilv_node_as_uri(type), LV2_UI__X11UI);
    char* binary = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
    EXPECT_STREQ(binary, SOLENNE_LV2_UI_LIBRARY);
    lilv_free(binary);

    // The rest of the description is in the UI's own file, which hosts load on demand.
    lilv_world_load_resource(world, lilv_ui_get_uri(ui));
    const auto objects = [&](const char* predicate) {
        LilvNode* p = lilv_new_uri(world, predicate);
        LilvNodes* found = lilv_world_find_nodes(world, lilv_ui_get_uri(ui), p, nullptr);
        const std::set<std::string> out = uris(found);
        lilv_nodes_free(found);
        lilv_node_free(p);
        return out;
    };
    EXPECT_EQ(objects(LV2_CORE__requiredFeature), std::set<std::string>{LV2_UI__idleInterface});
    const std::set<std::string> optional = objects(LV2_CORE__optionalFeature);
    for (const char* feature : {LV2_UI__parent, LV2_UI__resize, LV2_UI__noUserResize, LV2_UI__touch,
                                "http://lv2plug.in/ns/ext/urid#map", LV2_OPTIONS__options})
        EXPECT_EQ(optional.count(feature), 1u) << feature;
    EXPECT_EQ(objects(LV2_CORE__extensionData),
              (std::set<std::string>{LV2_UI__idleInterface, LV2_UI__showInterface}));
    EXPECT_EQ(objects(LV2_OPTIONS__supportedOption).count(LV2_UI__scaleFactor), 1u);

    // The host is asked for the pre-delay in use, a control output.
    LilvNode* notification = lilv_new_uri(world, LV2_UI__portNotification);
    LilvNode* symbolKey = lilv_new_uri(world, LV2_CORE__symbol);
    LilvNode* pluginKey = lilv_new_uri(world, LV2_UI__plugin);
    LilvNodes* notified = lilv_world_find_nodes(world, lilv_ui_get_uri(ui), notification, nullptr);
    ASSERT_EQ(lilv_nodes_size(notified), 1u);
    const LilvNode* entry = lilv_nodes_get(notified, lilv_nodes_begin(notified));
    LilvNode* symbol = lilv_world_get(world, entry, symbolKey, nullptr);
    LilvNode* notifiedPlugin = lilv_world_get(world, entry, pluginKey, nullptr);
    ASSERT_TRUE(symbol && notifiedPlugin);
    EXPECT_STREQ(lilv_node_as_string(symbol), quorelle::solenne::lv2::kPreDelayInUseSymbol);
    EXPECT_STREQ(lilv_node_as_uri(notifiedPlugin), kPluginUri);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, symbol);
    ASSERT_TRUE(port) << "no port of that symbol";
    EXPECT_EQ(lilv_port_get_index(plugin, port), quorelle::solenne::lv2::kPreDelayInUsePort);
    lilv_node_free(notifiedPlugin);
    lilv_node_free(symbol);
    lilv_nodes_free(notified);
    lilv_node_free(pluginKey);
    lilv_node_free(symbolKey);
    lilv_node_free(notification);

    lilv_node_free(gtk);
    lilv_uis_free(uis);
    lilv_node_free(pluginUri);
    lilv_node_free(bundleUri);
    lilv_world_free(world);
}

}  // namespace
