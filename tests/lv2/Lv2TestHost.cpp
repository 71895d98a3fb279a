/*
 * Finds the plug-in in the built bundle and creates instances of it with their control ports at
 * the defaults. An Instance asks world() for the plug-in, which loads the bundle on the first
 * call, and hands lilv the features of the world's URID map. That one map serves the instances
 * that take features, so equal URIs keep equal numbers across them. A missing plug-in or a refused
 * instantiation becomes a GoogleTest failure, not an exception.
 */
#include "Lv2TestHost.h"

#include <gtest/gtest.h>

#include <cstring>

namespace lv2test {

UridMap::UridMap() {
    map_.handle = this;
    map_.map = [](LV2_URID_Map_Handle handle, const char* uri) {
        return static_cast<UridMap*>(handle)->map(uri);
    };
    unmap_.handle = this;
    unmap_.unmap = [](LV2_URID_Unmap_Handle handle, LV2_URID urid) {
        return static_cast<UridMap*>(handle)->unmap(urid);
    };
    mapFeature_ = {LV2_URID__map, &map_};
    unmapFeature_ = {LV2_URID__unmap, &unmap_};
    features_ = {&mapFeature_, &unmapFeature_, nullptr};
}

LV2_URID UridMap::map(const char* uri) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Index 0 becomes URID 1, because LV2 keeps 0 for "no URID"; a URI mapped before gets its old
    // number again.
    for (size_t i = 0; i < uris_.size(); ++i)
        if (uris_[i] == uri) return static_cast<LV2_URID>(i + 1);
    uris_.emplace_back(uri);
    return static_cast<LV2_URID>(uris_.size());
}

const char* UridMap::unmap(LV2_URID urid) {
    std::lock_guard<std::mutex> lock(mutex_);
    return urid >= 1 && urid <= uris_.size() ? uris_[urid - 1].c_str() : nullptr;
}

Node uriNode(LilvWorld* world, const std::string& uri) {
    return Node(lilv_new_uri(world, uri.c_str()), lilv_node_free);
}

World& world() {
    static World* loaded = [] {
        auto* w = new World;  // kept for the whole program, as a host keeps its world
        w->world = lilv_world_new();
        std::string bundle = SOLENNE_LV2_BUNDLE;
        // LV2 treats a bundle as a directory, so its URI must end in a slash.
        if (bundle.back() != '/') bundle += '/';
        Node bundleUri(lilv_new_file_uri(w->world, nullptr, bundle.c_str()), lilv_node_free);
        lilv_world_load_bundle(w->world, bundleUri.get());
        const Node plugin = uriNode(w->world, kPluginUri);
        w->plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(w->world), plugin.get());
        return w;
    }();
    // Stands outside the one-time loading, so each test that asks fails, not just the first.
    if (!loaded->plugin) ADD_FAILURE() << "no " << kPluginUri << " in " << SOLENNE_LV2_BUNDLE;
    return *loaded;
}

Instance::Instance(double rate, bool withFeatures) {
    World& w = world();
    if (!w.plugin) return;
    instance_ = lilv_plugin_instantiate(w.plugin, rate, withFeatures ? w.urids.features() : nullptr);
    if (!instance_) {
        ADD_FAILURE() << "the plug-in did not instantiate at " << rate << " Hz";
        return;
    }
    const quorelle::ParamDescriptor* rows = quorelle::solenne::getParamDescriptors();
    for (int32_t i = 0; i < quorelle::solenne::kNumParams; ++i) {
        controls[static_cast<size_t>(i)] = static_cast<float>(rows[i].defaultValue);
        connect(controlPort(i), &controls[static_cast<size_t>(i)]);
    }
    connect(kNotifyPort, &notify_);
}

Instance::~Instance() {
    // Null after a failed construction. An active instance has to be deactivated before it is
    // freed.
    if (!instance_) return;
    if (active_) lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
}

}  // namespace lv2test
