#include "SolenneLv2.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cstring>

namespace quorelle {
namespace solenne {
namespace lv2 {
namespace {

const LV2_URID_Map* findMap(const LV2_Feature* const* features) {
    if (!features) return nullptr;
    for (const LV2_Feature* const* f = features; *f; ++f) {
        if ((*f)->URI && std::strcmp((*f)->URI, LV2_URID__map) == 0 && (*f)->data)
            return static_cast<const LV2_URID_Map*>((*f)->data);
    }
    return nullptr;
}

}  // namespace

SolenneLv2::SolenneLv2(double sampleRate, const LV2_Feature* const* features)
    : driver_(getParamDescriptors(), kNumParams),
      urids_(mapStateUrids(features)),
      silence_(kSpareFrames, 0.0f),
      discard_(kSpareFrames, 0.0f) {
    if (const LV2_URID_Map* map = findMap(features); map && map->map) {
        lv2_atom_forge_init(&forge_, const_cast<LV2_URID_Map*>(map));
        notifyUrids_.controlValues = map->map(map->handle, kControlValuesUri);
        notifyUrids_.valuesKey = map->map(map->handle, kControlValuesKey);
        timeUrids_.position = map->map(map->handle, LV2_TIME__Position);
        timeUrids_.beatsPerMinute = map->map(map->handle, LV2_TIME__beatsPerMinute);
        timeUrids_.atomObject = map->map(map->handle, LV2_ATOM__Object);
        timeUrids_.atomBlank = map->map(map->handle, LV2_ATOM__Blank);
        timeUrids_.atomFloat = map->map(map->handle, LV2_ATOM__Float);
        timeUrids_.atomDouble = map->map(map->handle, LV2_ATOM__Double);
        timeUrids_.atomInt = map->map(map->handle, LV2_ATOM__Int);
        timeUrids_.atomLong = map->map(map->handle, LV2_ATOM__Long);
    }
    // LV2 announces no block size; the engine needs none.
    engine_.prepare(sampleRate, 0);
}

void SolenneLv2::connectPort(uint32_t port, void* data) {
    switch (port) {
        case kInL:
            inL_ = static_cast<const float*>(data);
            break;
        case kInR:
            inR_ = static_cast<const float*>(data);
            break;
        case kOutL:
            outL_ = static_cast<float*>(data);
            break;
        case kOutR:
            outR_ = static_cast<float*>(data);
            break;
        case kNotifyPort:
            notify_ = static_cast<LV2_Atom_Sequence*>(data);
            break;
        case kTimePort:
            time_ = static_cast<const LV2_Atom_Sequence*>(data);
            break;
        case kPreDelayInUsePort:
            preDelayInUse_ = static_cast<float*>(data);
            break;
        default:
            if (const int32_t row = rowOfPort(port); row >= 0)
                controls_[row] = static_cast<const float*>(data);
            break;
    }
}

void SolenneLv2::activate() { engine_.reset(); }

void SolenneLv2::readControls() {
    bool allConnected = true;
    for (int32_t i = 0; i < driver_.size(); ++i) {
        const float* port = controls_[i];
        if (port) {
            // A port that holds what it held in the last block stores what
            // the driver already has.
            const float value = *port;
            if (readAny_ && std::memcmp(&value, &current_[i], sizeof value) == 0) continue;
            current_[i] = value;
            driver_.setPlain(i, static_cast<double>(value));
        } else {
            allConnected = false;
            current_[i] = static_cast<float>(driver_.row(i).defaultValue);
            driver_.setPlain(i, driver_.row(i).defaultValue);
        }
    }
    // The default stored for a port not connected is not its float: such a
    // block is read in full again next time.
    readAny_ = allConnected;
}

void SolenneLv2::notify() {
    if (!notify_) return;
    const uint32_t capacity = notify_->atom.size;
    if (!notifyUrids_.valid() || capacity < sizeof(LV2_Atom_Sequence_Body)) {
        // Nothing this instance can write: an empty buffer.
        notify_->atom.size = 0;
        return;
    }
    // The values as the ports hold them, compared bit for bit: what a host
    // would report to an editor as the ports' values.
    const bool changed = !toldAny_ || std::memcmp(current_, told_, sizeof current_) != 0;
    if (!changed) {
        // An empty sequence, as the forge would write it.
        notify_->atom.type = forge_.Sequence;
        notify_->atom.size = sizeof(LV2_Atom_Sequence_Body);
        notify_->body.unit = 0;
        notify_->body.pad = 0;
        return;
    }
    lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<uint8_t*>(notify_),
                              capacity + static_cast<uint32_t>(sizeof(LV2_Atom)));
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head(&forge_, &sequence, 0);
    // Told only when the whole event fits; otherwise the next block tries again.
    constexpr uint32_t kEventSize = static_cast<uint32_t>(
        sizeof(LV2_Atom_Event) + sizeof(LV2_Atom_Object_Body) + sizeof(LV2_Atom_Property_Body) +
        sizeof(LV2_Atom_Vector_Body) + sizeof(float) * kNumParams);
    if (capacity >= sizeof(LV2_Atom_Sequence_Body) + lv2_atom_pad_size(kEventSize)) {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time(&forge_, 0);
        lv2_atom_forge_object(&forge_, &object, 0, notifyUrids_.controlValues);
        lv2_atom_forge_key(&forge_, notifyUrids_.valuesKey);
        lv2_atom_forge_vector(&forge_, sizeof(float), forge_.Float, kNumParams, current_);
        lv2_atom_forge_pop(&forge_, &object);
        std::memcpy(told_, current_, sizeof told_);
        toldAny_ = true;
    }
    lv2_atom_forge_pop(&forge_, &sequence);
}

void SolenneLv2::readTime() {
    if (!time_ || !timeUrids_.valid()) return;
    const TimeUrids& u = timeUrids_;
    LV2_ATOM_SEQUENCE_FOREACH(time_, event) {
        const LV2_Atom& atom = event->body;
        if (atom.type != u.atomObject && atom.type != u.atomBlank) continue;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&atom);
        if (object->body.otype != u.position) continue;
        const LV2_Atom* bpm = nullptr;
        lv2_atom_object_get(object, u.beatsPerMinute, &bpm, 0);
        if (!bpm) continue;
        // A number of any of the atom types a host may send it as.
        double tempo = 0.0;
        if (bpm->type == u.atomFloat && bpm->size >= sizeof(float)) {
            tempo = reinterpret_cast<const LV2_Atom_Float*>(bpm)->body;
        } else if (bpm->type == u.atomDouble && bpm->size >= sizeof(double)) {
            tempo = reinterpret_cast<const LV2_Atom_Double*>(bpm)->body;
        } else if (bpm->type == u.atomInt && bpm->size >= sizeof(int32_t)) {
            tempo = reinterpret_cast<const LV2_Atom_Int*>(bpm)->body;
        } else if (bpm->type == u.atomLong && bpm->size >= sizeof(int64_t)) {
            tempo = static_cast<double>(reinterpret_cast<const LV2_Atom_Long*>(bpm)->body);
        } else {
            continue;
        }
        // The engine ignores what is no tempo.
        engine_.setTempo(tempo);
    }
}

void SolenneLv2::run(uint32_t numFrames) {
    readControls();
    readTime();
    notify();
    if (inL_ && inR_ && outL_ && outR_ && numFrames <= static_cast<uint32_t>(INT32_MAX)) {
        driver_.runBlock(engine_, inL_, inR_, outL_, outR_, static_cast<int32_t>(numFrames));
    } else {
        runInPieces(numFrames);
    }
    if (preDelayInUse_) *preDelayInUse_ = static_cast<float>(engine_.preDelayInUseMs());
}

void SolenneLv2::runInPieces(uint32_t numFrames) {
    driver_.pushChanged(engine_);
    for (uint32_t done = 0; done < numFrames;) {
        const uint32_t n = std::min(numFrames - done, kSpareFrames);
        // The engine may write an output that is also read as an input, and
        // one output over the other, but never the zeros read as silence.
        EngineDriver::process(engine_, inL_ ? inL_ + done : silence_.data(),
                              inR_ ? inR_ + done : silence_.data(), outL_ ? outL_ + done : discard_.data(),
                              outR_ ? outR_ + done : discard_.data(), static_cast<int32_t>(n));
        done += n;
    }
}

SolenneLv2::StateUrids SolenneLv2::mapStateUrids(const LV2_Feature* const* features) {
    StateUrids urids;
    const LV2_URID_Map* map = findMap(features);
    if (map && map->map) {
        urids.formatVersion = map->map(map->handle, kStateFormatVersionKey);
        urids.atomInt = map->map(map->handle, LV2_ATOM__Int);
    }
    return urids;
}

SolenneLv2::StateUrids SolenneLv2::stateUrids(const LV2_Feature* const* features) const {
    return urids_.valid() ? urids_ : mapStateUrids(features);
}

LV2_State_Status SolenneLv2::save(LV2_State_Store_Function store, LV2_State_Handle handle,
                                  const LV2_Feature* const* features) const {
    const StateUrids urids = stateUrids(features);
    if (!urids.valid()) return LV2_STATE_ERR_NO_FEATURE;
    if (!store) return LV2_STATE_ERR_UNKNOWN;
    static const int32_t version = kStateFormatVersion;
    return store(handle, urids.formatVersion, &version, sizeof(version), urids.atomInt,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status SolenneLv2::restore(LV2_State_Retrieve_Function /*retrieve*/, LV2_State_Handle /*handle*/,
                                     const LV2_Feature* const* /*features*/) {
    // Every state restores, whatever format version it names: version 1 holds
    // nothing but the version itself, a later one may hold more that this
    // release has no use for, and one without a version (an older host's)
    // holds nothing to apply. The control values come back as port values.
    return LV2_STATE_SUCCESS;
}

}  // namespace lv2
}  // namespace solenne
}  // namespace quorelle
