/*
 * Keeps one list of points per parameter, sorted by offset, in queues that are reused from block
 * to block. The first used_ entries of queues_ are live and the rest are spares.
 * addParameterData() finds or hands out a queue, addPoint() fills it, and add() does both. After
 * reserve(), both refuse what would need new memory.
 */
#include "ParameterChanges.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace vsthost {

tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) {
    if (index < 0 || index >= getPointCount()) return kResultFalse;
    sampleOffset = points_[static_cast<size_t>(index)].offset;
    value = points_[static_cast<size_t>(index)].value;
    return kResultOk;
}

void ParamValueQueue::reserve(int32 points) {
    // A negative count is taken as 0; cast to size_t it would ask for a huge block.
    points_.reserve(static_cast<size_t>(points > 0 ? points : 0));
    fixed_ = true;
}

bool ParamValueQueue::last(int32& sampleOffset, ParamValue& value) const {
    if (points_.empty()) return false;
    sampleOffset = points_.back().offset;
    value = points_.back().value;
    return true;
}

tresult PLUGIN_API ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index) {
    // Searches from the back, so points that come in offset order need no walk. With offsets 0, 64
    // and 128, adding 32 stops at 1 and inserts there, while adding 64 stops at 2 and replaces the
    // point at index 1.
    size_t at = points_.size();
    while (at > 0 && points_[at - 1].offset > sampleOffset) --at;
    if (at > 0 && points_[at - 1].offset == sampleOffset) {
        points_[at - 1].value = value;
        index = static_cast<int32>(at - 1);
        return kResultOk;
    }
    // Comes after the replacement, so a full queue still takes a new value for an offset it holds.
    if (fixed_ && points_.size() == points_.capacity()) return kResultFalse;
    points_.insert(points_.begin() + static_cast<std::ptrdiff_t>(at), Point{sampleOffset, value});
    index = static_cast<int32>(at);
    return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::queryInterface(const TUID iid, void** obj) {
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, IParamValueQueue::iid)) {
        *obj = static_cast<IParamValueQueue*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

void ParameterChanges::add(ParamID id, int32 sampleOffset, ParamValue value) {
    int32 index = 0;
    // When the object is fixed and full there is no queue, and the change is dropped without
    // notice.
    if (IParamValueQueue* queue = addParameterData(id, index)) queue->addPoint(sampleOffset, value, index);
}

bool ParameterChanges::has(ParamID id) const {
    // Spare queues still carry their old ids, so the search must stop at used_.
    for (int32 i = 0; i < used_; ++i)
        if (queues_[static_cast<size_t>(i)]->id() == id) return true;
    return false;
}

void ParameterChanges::reserve(int32 queues, int32 pointsPerQueue) {
    // Queues are held by pointer, so growing the vector does not move those already handed out.
    while (static_cast<int32>(queues_.size()) < queues)
        queues_.push_back(std::make_unique<ParamValueQueue>());
    for (auto& queue : queues_) queue->reserve(pointsPerQueue);
    fixed_ = true;
}

IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index) {
    if (index < 0 || index >= used_) return nullptr;
    return queues_[static_cast<size_t>(index)].get();
}

IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const ParamID& id, int32& index) {
    for (int32 i = 0; i < used_; ++i) {
        if (queues_[static_cast<size_t>(i)]->getParameterId() == id) {
            index = i;
            return queues_[static_cast<size_t>(i)].get();
        }
    }
    if (used_ == static_cast<int32>(queues_.size())) {
        if (fixed_) return nullptr;
        queues_.push_back(std::make_unique<ParamValueQueue>());
    }
    // clear() only sets used_ to 0, so the points of the last use go here; the vector keeps its
    // capacity, and refilling needs no allocation.
    queues_[static_cast<size_t>(used_)]->reset(id);
    index = used_++;
    return queues_[static_cast<size_t>(index)].get();
}

tresult PLUGIN_API ParameterChanges::queryInterface(const TUID iid, void** obj) {
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, IParameterChanges::iid)) {
        *obj = static_cast<IParameterChanges*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

}  // namespace vsthost
