#pragma once
// Basic types of the toolkit: coordinates, text, reference counting and the
// base object that receives messages.

#include <cstdint>
#include <string>
#include <utility>

namespace VSTGUI {

using CCoord = double;
using IdStringPtr = const char*;
using UTF8StringPtr = const char*;

/// An owned UTF-8 text. Compares by content.
class UTF8String {
public:
    UTF8String() = default;
    UTF8String(const char* s) : str(s ? s : "") {}
    UTF8String(std::string s) : str(std::move(s)) {}

    const std::string& getString() const { return str; }
    const char* data() const { return str.c_str(); }
    bool empty() const { return str.empty(); }
    bool operator==(const UTF8String& o) const { return str == o.str; }
    bool operator!=(const UTF8String& o) const { return str != o.str; }

private:
    std::string str;
};

/// Something that can be shared with reference counting.
class IReference {
public:
    virtual ~IReference() = default;
    virtual void remember() = 0;
    /// Gives up one reference; the object deletes itself when none is left.
    virtual void forget() = 0;
};

/// Non-atomic reference counting: the toolkit lives on the UI thread only.
/// A new object starts with one reference, owned by its creator.
template <typename Base = IReference>
class ReferenceCounted : public Base {
public:
    ReferenceCounted() = default;
    ReferenceCounted(const ReferenceCounted&) = delete;
    ReferenceCounted& operator=(const ReferenceCounted&) = delete;

    void remember() override { ++refCount; }
    void forget() override {
        if (--refCount == 0) delete this;
    }
    int32_t getNbReference() const { return refCount; }

private:
    int32_t refCount = 1;
};

/// A strong reference to a reference-counted object.
template <typename T>
class SharedPointer {
public:
    SharedPointer() = default;
    SharedPointer(std::nullptr_t) {}
    /// Adds a reference to `p`.
    SharedPointer(T* p, bool remember = true) : ptr(p) {
        if (ptr && remember) ptr->remember();
    }
    SharedPointer(const SharedPointer& o) : SharedPointer(o.ptr) {}
    SharedPointer(SharedPointer&& o) noexcept : ptr(o.ptr) { o.ptr = nullptr; }
    template <typename U>
    SharedPointer(const SharedPointer<U>& o) : SharedPointer(o.get()) {}
    ~SharedPointer() {
        if (ptr) ptr->forget();
    }

    SharedPointer& operator=(SharedPointer o) noexcept {
        std::swap(ptr, o.ptr);
        return *this;
    }
    SharedPointer& operator=(T* p) { return *this = SharedPointer(p); }

    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    operator T*() const { return ptr; }

private:
    T* ptr = nullptr;
};

/// Takes over the creator's reference of a new object.
template <typename T>
SharedPointer<T> owned(T* p) {
    return SharedPointer<T>(p, false);
}
/// Adds a reference.
template <typename T>
SharedPointer<T> shared(T* p) {
    return SharedPointer<T>(p, true);
}
template <typename T, typename... Args>
SharedPointer<T> makeOwned(Args&&... args) {
    return owned(new T(std::forward<Args>(args)...));
}

enum CMessageResult { kMessageUnknown = 0, kMessageNotified = 1 };

/// The base of views, fonts, bitmaps and timers: reference counted, and able
/// to receive messages (identified by pointer, not by text).
class CBaseObject : public ReferenceCounted<IReference> {
public:
    virtual CMessageResult notify(CBaseObject* /*sender*/, IdStringPtr /*message*/) {
        return kMessageUnknown;
    }
};

}  // namespace VSTGUI
