#include "SolenneLv2.h"

#include <lv2/atom/atom.h>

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
        default:
            if (port >= kFirstControlPort && port < kNumPorts)
                controls_[port - kFirstControlPort] = static_cast<const float*>(data);
            break;
    }
}

void SolenneLv2::activate() { engine_.reset(); }

void SolenneLv2::readControls() {
    for (int32_t i = 0; i < driver_.size(); ++i) {
        const float* port = controls_[i];
        driver_.setPlain(i, port ? static_cast<double>(*port) : driver_.row(i).defaultValue);
    }
}

void SolenneLv2::run(uint32_t numFrames) {
    readControls();
    if (inL_ && inR_ && outL_ && outR_ && numFrames <= static_cast<uint32_t>(INT32_MAX)) {
        driver_.runBlock(engine_, inL_, inR_, outL_, outR_, static_cast<int32_t>(numFrames));
    } else {
        runInPieces(numFrames);
    }
}

void SolenneLv2::runInPieces(uint32_t numFrames) {
    driver_.pushAll(engine_);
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
