#pragma once
// What the Win32 backend shares: the Direct2D, DirectWrite and imaging
// factories (made on first use, on the thread that draws), text conversion,
// and the module the backend's windows belong to.

#include <windows.h>
// <windows.h> names some functions by macro (DrawText, GetObject); the COM
// interfaces below have methods of those names.
#undef DrawText
#undef GetObject

#include <d2d1.h>
#include <dwrite.h>
#include <wincodec.h>

#include <string>

namespace VSTGUI {
namespace Win32 {

/// Releases a COM object when it goes.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr& o) : p(o.p) {
        if (p) p->AddRef();
    }
    ComPtr& operator=(const ComPtr& o) {
        if (o.p) o.p->AddRef();
        reset();
        p = o.p;
        return *this;
    }
    T* get() const { return p; }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
    /// For functions that hand out a new reference; drops the old one first.
    T** put() {
        reset();
        return &p;
    }
    void reset() {
        if (p) p->Release();
        p = nullptr;
    }

private:
    T* p = nullptr;
};

/// The factories; null when the system lacks them.
ID2D1Factory* d2dFactory();
IDWriteFactory* writeFactory();
IWICImagingFactory* imagingFactory();

/// UTF-8 to UTF-16 and back.
std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& utf16);

/// The module (DLL or program) this code is linked into.
HINSTANCE moduleInstance();

}  // namespace Win32
}  // namespace VSTGUI
