#pragma once
// Solenne as an LV2 plug-in instance: the reverb engine driven by the driver
// every format shares, from its control ports, over the host's audio ports;
// the control ports' values told on the notification port when they change.

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <vector>

#include "lv2/SolenneLv2Identity.h"
#include "plugin_core/EngineDriver.h"
#include "reverb/ReverbEngine.h"

namespace quorelle {
namespace solenne {
namespace lv2 {

class SolenneLv2 {
public:
    /// Prepares the engine for `sampleRate` (a rate the engine cannot use runs
    /// at its fallback rate); takes urid:map from `features` (may be null)
    /// when the host offers it. Allocates; throws std::bad_alloc.
    SolenneLv2(double sampleRate, const LV2_Feature* const* features);

    SolenneLv2(const SolenneLv2&) = delete;
    SolenneLv2& operator=(const SolenneLv2&) = delete;

    /// Remembers where port `port` lives (null: not connected); other indices are ignored.
    void connectPort(uint32_t port, void* data);
    /// Clears the reverb's memory, so that no tail of earlier audio remains.
    void activate();
    /// Renders `numFrames` frames (any number, 0 included) with the control
    /// ports' values, limited to their ranges (not a number: the default).
    /// One engine call over the block when every audio port is connected; an
    /// unconnected input reads as silence and an unconnected output is
    /// discarded, the block then going through in pieces.
    /// When any control port holds another value than the last notification
    /// told (in the first block: any value), the notification port gets one
    /// event at frame 0 with every control port's value; otherwise an empty
    /// sequence. Real-time safe.
    void run(uint32_t numFrames);

    /// Stores the state's format version (nothing else: the control values
    /// travel as port values, which hosts save themselves). Touches nothing
    /// run uses, so it may run at the same time.
    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle,
                          const LV2_Feature* const* features) const;
    /// Accepts any state this plug-in or a later one saved: this version needs
    /// nothing from it, so a format version it does not know, or none, is no error.
    static LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                                    const LV2_Feature* const* features);

private:
    /// The mapped URIDs of the state property and its type; zero when unmapped.
    struct StateUrids {
        LV2_URID formatVersion = 0;
        LV2_URID atomInt = 0;
        bool valid() const { return formatVersion != 0 && atomInt != 0; }
    };
    static StateUrids mapStateUrids(const LV2_Feature* const* features);
    /// The URIDs mapped at instantiation, else mapped through `features` now.
    StateUrids stateUrids(const LV2_Feature* const* features) const;

    /// The URIDs the notification is written with; zero when unmapped.
    struct NotifyUrids {
        LV2_URID controlValues = 0;
        LV2_URID valuesKey = 0;
        bool valid() const { return controlValues != 0 && valuesKey != 0; }
    };

    /// The URIDs a time position is read with; zero when unmapped.
    struct TimeUrids {
        LV2_URID position = 0;
        LV2_URID beatsPerMinute = 0;
        LV2_URID atomObject = 0;
        LV2_URID atomBlank = 0;
        LV2_URID atomFloat = 0;
        LV2_URID atomDouble = 0;
        LV2_URID atomInt = 0;
        LV2_URID atomLong = 0;
        bool valid() const { return position != 0 && beatsPerMinute != 0; }
    };

    void readControls();
    /// Hands the engine the tempo of the block's time positions (the last
    /// one in the block counts for all of it).
    void readTime();
    /// Writes the notification port's sequence for this block.
    void notify();
    /// The block in pieces of at most kSpareFrames, with the spare buffers in
    /// place of unconnected audio ports.
    void runInPieces(uint32_t numFrames);

    /// Frames of the buffers that stand in for unconnected audio ports.
    static constexpr uint32_t kSpareFrames = 1024;

    ReverbEngine engine_;
    EngineDriver driver_;
    StateUrids urids_;
    const float* inL_ = nullptr;
    const float* inR_ = nullptr;
    float* outL_ = nullptr;
    float* outR_ = nullptr;
    const float* controls_[kNumParams] = {};
    float current_[kNumParams] = {};  ///< the control ports' values in this block, by row
    float told_[kNumParams] = {};     ///< ... as the last notification told them (bits compared)
    bool toldAny_ = false;
    bool readAny_ = false;  ///< whether current_ holds what the ports held in the last block
    LV2_Atom_Sequence* notify_ = nullptr;
    const LV2_Atom_Sequence* time_ = nullptr;
    float* preDelayInUse_ = nullptr;
    TimeUrids timeUrids_;
    LV2_Atom_Forge forge_{};
    NotifyUrids notifyUrids_;
    std::vector<float> silence_;  ///< zeros, read in place of an unconnected input
    std::vector<float> discard_;  ///< written in place of an unconnected output
};

}  // namespace lv2
}  // namespace solenne
}  // namespace quorelle
