#pragma once
// A platform timer on the thread's Win32 message loop (the host's UI thread).

#include <cstdint>

#include "vstgui/iplatform.h"
#include "vstgui/platform/win32/d2dsupport.h"

namespace VSTGUI {
namespace Win32 {

class Timer : public IPlatformTimer {
public:
    explicit Timer(IPlatformTimerCallback* callback) : callback(callback) {}
    ~Timer() override { stop(); }

    bool start(uint32_t periodMs) override;
    void stop() override;

private:
    static void CALLBACK onTimer(HWND, UINT, UINT_PTR id, DWORD);

    IPlatformTimerCallback* callback;
    UINT_PTR id = 0;
};

}  // namespace Win32
}  // namespace VSTGUI
