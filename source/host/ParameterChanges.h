#pragma once
// The host's side of parameter changes: queues of (offset, value) points per
// parameter, handed to a processor in ProcessData::inputParameterChanges, and
// the ones a processor writes into ProcessData::outputParameterChanges.
//
// An object the audio thread writes into has a fixed capacity, reserved
// before processing starts: it then never allocates, and refuses a queue or a
// point beyond its room as a real host's does.
//
// These objects belong to the host that created them; the plug-in only borrows
// them during a call, so reference counting is nominal and never deletes.

#include <memory>
#include <vector>

#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace vsthost {

class ParamValueQueue final : public Steinberg::Vst::IParamValueQueue {
public:
    explicit ParamValueQueue(Steinberg::Vst::ParamID id = 0) : id_(id) {}

    void reset(Steinberg::Vst::ParamID id) {
        id_ = id;
        points_.clear();
    }
    /// Room for `points` points, and no more from now on (addPoint refuses).
    void reserve(Steinberg::int32 points);
    /// The last point's value and offset; false when the queue has none.
    bool last(Steinberg::int32& sampleOffset, Steinberg::Vst::ParamValue& value) const;

    Steinberg::Vst::ParamID id() const { return id_; }
    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id_; }
    Steinberg::int32 PLUGIN_API getPointCount() override {
        return static_cast<Steinberg::int32>(points_.size());
    }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    /// Keeps points sorted by offset; a point at an existing offset replaces it.
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    struct Point {
        Steinberg::int32 offset;
        Steinberg::Vst::ParamValue value;
    };
    Steinberg::Vst::ParamID id_;
    std::vector<Point> points_;
    bool fixed_ = false;
};

class ParameterChanges final : public Steinberg::Vst::IParameterChanges {
public:
    /// Removes every queue (their memory is kept for reuse).
    void clear() { used_ = 0; }
    /// Convenience: adds one point for `id`, creating its queue when needed.
    void add(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value);
    bool empty() const { return used_ == 0; }
    /// Whether a queue for `id` is in use.
    bool has(Steinberg::Vst::ParamID id) const;
    /// The queue in use at `index` (0 to getParameterCount() - 1).
    const ParamValueQueue& queue(Steinberg::int32 index) const {
        return *queues_[static_cast<size_t>(index)];
    }
    /// Room for `queues` queues of `pointsPerQueue` points each, allocated
    /// now; from now on the object never grows (it refuses what does not fit).
    void reserve(Steinberg::int32 queues, Steinberg::int32 pointsPerQueue);

    Steinberg::int32 PLUGIN_API getParameterCount() override { return used_; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::vector<std::unique_ptr<ParamValueQueue>> queues_;
    Steinberg::int32 used_ = 0;
    bool fixed_ = false;
};

/// Hears, after each block, the value the processor wrote for a parameter in
/// the block's output changes (the last point of its queue). Called on the
/// thread that processed the block, right after the processor's process call
/// returned: it must not allocate, lock or wait. A host hands the values on
/// to its UI thread, where the controller gets them.
class ProcessorOutputListener {
public:
    virtual ~ProcessorOutputListener() = default;
    virtual void processorReported(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) = 0;
};

}  // namespace vsthost
