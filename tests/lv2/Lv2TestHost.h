#pragma once
// A small LV2 host over lilv for the tests: the built bundle (and nothing
// else) loaded into a world once per test program, a URID map as hosts give
// one, and instances with their ports connected.

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "params/SolenneParams.h"

namespace lv2test {

constexpr const char* kPluginUri = "https://www.tamsk.audio/lv2/solenne";

/// URIs to URIDs and back; safe from any thread, as hosts make it.
class UridMap {
public:
    UridMap();
    UridMap(const UridMap&) = delete;
    UridMap& operator=(const UridMap&) = delete;

    LV2_URID map(const char* uri);
    const char* unmap(LV2_URID urid);
    LV2_URID_Map* mapper() { return &map_; }
    LV2_URID_Unmap* unmapper() { return &unmap_; }
    /// urid:map and urid:unmap, null-terminated.
    const LV2_Feature* const* features() const { return features_.data(); }

private:
    std::mutex mutex_;
    std::deque<std::string> uris_;  ///< URID n is uris_[n - 1]; a deque keeps the texts in place
    LV2_URID_Map map_{};
    LV2_URID_Unmap unmap_{};
    LV2_Feature mapFeature_{};
    LV2_Feature unmapFeature_{};
    std::array<const LV2_Feature*, 3> features_{};
};

/// A lilv node that frees itself.
using Node = std::unique_ptr<LilvNode, void (*)(LilvNode*)>;
Node uriNode(LilvWorld* world, const std::string& uri);

/// The world with the built bundle loaded, and the plug-in in it.
struct World {
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    UridMap urids;
};
/// Made on first use, for the whole test program; fails the test when the plug-in is not there.
World& world();

/// An instance of the plug-in from the world, its control ports connected to
/// `controls` (the table defaults to begin with), its audio ports unconnected.
class Instance {
public:
    /// `withFeatures`: the host offers urid:map and urid:unmap; otherwise no feature at all.
    explicit Instance(double rate, bool withFeatures = true);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    LilvInstance* get() const { return instance_; }
    explicit operator bool() const { return instance_ != nullptr; }

    /// Port `port` (an LV2 port index) reads or writes `data`; null disconnects it.
    void connect(uint32_t port, void* data) { lilv_instance_connect_port(instance_, port, data); }
    void activate() {
        lilv_instance_activate(instance_);
        active_ = true;
    }
    /// One block; the notification port gets its whole buffer again first, as hosts give it.
    void run(uint32_t frames) {
        notify_.sequence.atom.type = 0;
        notify_.sequence.atom.size = sizeof(notify_) - sizeof(LV2_Atom);
        lilv_instance_run(instance_, frames);
    }
    /// What the notification port holds after the last block.
    const LV2_Atom_Sequence& notifications() const { return notify_.sequence; }

    /// The control values, in table order; the control ports read them.
    std::array<float, quorelle::solenne::kNumParams> controls{};

private:
    // Atom buffers are 64-bit aligned, as LV2 asks of hosts.
    union alignas(8) {
        LV2_Atom_Sequence sequence;
        uint8_t bytes[1024];
    } notify_{};
    LilvInstance* instance_ = nullptr;
    bool active_ = false;
};

/// The notification output's port index.
constexpr uint32_t kNotifyPort = 14;
/// The LV2 port index of the control port of table row `index`: the first
/// ten rows at 4 to 13, the later ones from 15 on, after the notification output.
inline uint32_t controlPort(int32_t index) {
    return index < 10 ? 4u + static_cast<uint32_t>(index) : 15u + static_cast<uint32_t>(index - 10);
}

}  // namespace lv2test
