/*
 * Keeps a list of class records with their creation functions and answers the host from it, by
 * index for the info calls and by class id when an instance is wanted. Registration fills the list
 * first, and entryAt() then guards each index. The object counts its own references, deletes
 * itself at zero and clears the module-wide pointer as it goes.
 */
#include "pluginfactory.h"

#include <cstring>

namespace Steinberg {

IPluginFactory* gPluginFactory = nullptr;

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo_(info) {}

CPluginFactory::~CPluginFactory() {
    // A later request then builds a new factory instead of using a deleted one; the comparison
    // spares a pointer to another factory.
    if (gPluginFactory == this) gPluginFactory = nullptr;
    if (hostContext_) hostContext_->release();
}

bool CPluginFactory::registerClass(const PClassInfo2& info, FactoryCreateFunction create, void* context) {
    if (!create) return false;
    ClassEntry entry{info, PClassInfoW(), create, context};
    entry.info16.fromAscii(info);
    classes_.push_back(entry);
    return true;
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    // These interfaces derive from one another in a single line, so one pointer serves all four
    // ids.
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) ||
        FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid) ||
        FUnknownPrivate::iidEqual(iid, IPluginFactory3::iid)) {
        addRef();
        *obj = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef() { return ++refCount_; }

uint32 PLUGIN_API CPluginFactory::release() {
    // Kept in a local because no member may be touched after the delete.
    const uint32 left = --refCount_;
    if (left == 0) delete this;
    return left;
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info) {
    if (!info) return kInvalidArgument;
    *info = factoryInfo_;
    return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses() { return static_cast<int32>(classes_.size()); }

const CPluginFactory::ClassEntry* CPluginFactory::entryAt(int32 index) const {
    // Negative values are ruled out before the cast to size_t would turn them into huge indexes.
    if (index < 0 || index >= static_cast<int32>(classes_.size())) return nullptr;
    return &classes_[static_cast<size_t>(index)];
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info) {
    const ClassEntry* entry = entryAt(index);
    if (!info) return kInvalidArgument;
    if (!entry) return kInvalidArgument;
    *info = PClassInfo();
    std::memcpy(info->cid, entry->info8.cid, sizeof(TUID));
    info->cardinality = entry->info8.cardinality;
    strncpy8(info->category, entry->info8.category, PClassInfo::kCategorySize);
    strncpy8(info->name, entry->info8.name, PClassInfo::kNameSize);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
    const ClassEntry* entry = entryAt(index);
    if (!info || !entry) return kInvalidArgument;
    *info = entry->info8;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
    const ClassEntry* entry = entryAt(index);
    if (!info || !entry) return kInvalidArgument;
    *info = entry->info16;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj) {
    if (!obj) return kInvalidArgument;
    *obj = nullptr;
    if (!cid || !iid) return kInvalidArgument;
    for (const ClassEntry& entry : classes_) {
        // The id is compared as 16 raw bytes, not as text. The first match decides, even if its
        // creation fails.
        if (std::memcmp(entry.info8.cid, cid, sizeof(TUID)) != 0) continue;
        // The creation function gets the registered context, or the host's.
        FUnknown* instance = entry.create(entry.context ? entry.context : hostContext_);
        if (!instance) break;
        // The query takes the caller's reference and release() drops the one from creation, so a
        // failed query leaves no reference held here.
        const tresult result = instance->queryInterface(iid, obj);
        instance->release();
        if (result == kResultOk) return kResultOk;
        *obj = nullptr;
        break;
    }
    return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* context) {
    // Taken before the old one is released, so setting the same context again cannot drop its last
    // reference.
    if (context) context->addRef();
    if (hostContext_) hostContext_->release();
    hostContext_ = context;
    return kResultOk;
}

}  // namespace Steinberg
