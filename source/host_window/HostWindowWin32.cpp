// The host window on Windows: a Win32 top-level window whose client area
// holds the view's HWND, the thread's message pump, input through SendInput
// and read-back through GDI.
#include <wincodec.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/HostCalls.h"
#include "host_window/HostWindow.h"

using namespace Steinberg;

namespace vsthost {

namespace {

const wchar_t kWindowClass[] = L"SolenneHostWindow";
// Without a sizing border or maximize box the user cannot change the size. WS_CLIPCHILDREN keeps
// the black background from being painted over the view.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = 0;
// How long sync() waits for messages that input or painting cause, at most,
// and how long the queue must stay quiet to count as settled.
constexpr DWORD kSyncLimitMs = 2000;
// A sync() on an idle queue takes about this long, since it has to see the wait run out.
constexpr DWORD kSyncQuietMs = 30;

// Looks the module up by an address inside it, which gives the right handle in a DLL as well as in
// the program. The reference count stays unchanged, so there is nothing to free.
HINSTANCE thisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&thisModule), &module);
    return module;
}

// The static initializer runs on the first call only. Later calls ignore `proc` and repeat the
// first result, a failure included.
bool registerWindowClass(WNDPROC proc) {
    static const bool registered = [proc] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = proc;
        wc.hInstance = thisModule();
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        // Black behind the view, as the X11 window.
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = kWindowClass;
        // A class that is already registered under this name counts as success.
        return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

// Call it right after the function that failed, before another call replaces the thread's last
// error.
std::string lastErrorText(const char* what) {
    return std::string(what) + " (Windows error " + std::to_string(GetLastError()) + ")";
}

/// Outer window size for a client area of `width` × `height`.
SIZE outerSize(int width, int height) {
    RECT r{0, 0, width, height};
    // Moves the edges outwards, so left and top turn negative and the size is the difference. With
    // 8 pixels of frame on either side, a width of 400 gives -8 to 408, which is 416.
    AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
    return {r.right - r.left, r.bottom - r.top};
}

// A `vk` of 0 means that there is no key; callers test for it before sending.
struct VirtualKey {
    WORD vk = 0;
    bool extended = false;
};

struct NamedKey {
    uint32_t keysym;
    VirtualKey key;
};

// The keys with names, by X keysym; the cursor block's keys are extended keys
// (without the flag they would be the numeric keypad's).
const NamedKey kNamedKeys[] = {
    {0xff1b, {VK_ESCAPE}},         {0xff0d, {VK_RETURN}},      {0xff8d, {VK_RETURN, true}} /* KP_Enter */,
    {0xff08, {VK_BACK}},           {0xff09, {VK_TAB}},         {0xffff, {VK_DELETE, true}},
    {0xff63, {VK_INSERT, true}},   {0xff50, {VK_HOME, true}},  {0xff57, {VK_END, true}},
    {0xff55, {VK_PRIOR, true}},    {0xff56, {VK_NEXT, true}},  {0xff51, {VK_LEFT, true}},
    {0xff52, {VK_UP, true}},       {0xff53, {VK_RIGHT, true}}, {0xff54, {VK_DOWN, true}},
    {0xffe1, {VK_LSHIFT}},         {0xffe2, {VK_RSHIFT}},      {0xffe3, {VK_LCONTROL}},
    {0xffe4, {VK_RCONTROL, true}}, {0xffe9, {VK_LMENU}},       {0xffea, {VK_RMENU, true}},
};

/// The virtual key of an X keysym: the named keys, function keys, and
/// printable ASCII by the current layout's key for the character (the key
/// alone, as an X keysym names a key, not a character).
VirtualKey virtualKey(uint32_t keysym) {
    for (const auto& named : kNamedKeys)
        if (named.keysym == keysym) return named.key;
    // F1 to F12: 0xffbe maps to VK_F1, and 0xffc9 is 11 further, VK_F12.
    if (keysym >= 0xffbe && keysym <= 0xffc9) return {static_cast<WORD>(VK_F1 + (keysym - 0xffbe))};
    if (keysym >= 0x20 && keysym <= 0x7e) {
        // The low byte is the key and the high byte the modifiers it needs, which are dropped
        // here: 'A' and 'a' give the same key. -1 means that the layout has no key for the
        // character.
        const SHORT scan = VkKeyScanW(static_cast<WCHAR>(keysym));
        if (scan != -1) return {static_cast<WORD>(scan & 0xff)};
    }
    return {};
}

INPUT keyInput(const VirtualKey& key, bool release) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = key.vk;
    // The scan code is filled in as well, for receivers that read it from the key message.
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key.vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = (key.extended ? KEYEVENTF_EXTENDEDKEY : 0) | (release ? KEYEVENTF_KEYUP : 0);
    return in;
}

// Accepts null, so cleanup can run over pointers that were never set.
template <typename T>
void releaseCom(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

}  // namespace

bool WindowImage::writePNG(const std::string& path) const {
    // at() does not check its index, so the pixel count has to match the size before the loops
    // run.
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height) return false;
    // With a length of -1 the terminator is converted and counted too, so 0 means that the
    // conversion failed, not that the path is empty.
    const int wideLength = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    if (wideLength <= 0) return false;
    std::wstring widePath(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, &widePath[0], wideLength);

    // 24-bit BGR rows, the format every PNG encoder of WIC takes.
    const UINT stride = (static_cast<UINT>(width) * 3 + 3) & ~3u;
    // The stride is rounded up to a multiple of four: a width of 5 needs 15 bytes and gets 16.
    std::vector<BYTE> rows(static_cast<size_t>(stride) * height);
    for (int y = 0; y < height; ++y) {
        BYTE* row = &rows[static_cast<size_t>(y) * stride];
        for (int x = 0; x < width; ++x) {
            const uint32_t p = at(x, y);
            // The lowest byte is blue: 0x102030 is stored as 0x30, 0x20, 0x10.
            row[x * 3 + 0] = static_cast<BYTE>(p);
            row[x * 3 + 1] = static_cast<BYTE>(p >> 8);
            row[x * 3 + 2] = static_cast<BYTE>(p >> 16);
        }
    }

    // A failure here is not fatal: if the thread already uses COM in another mode, the calls below
    // still work. Only a success, including "already initialized", has to be balanced by
    // CoUninitialize().
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    IPropertyBag2* options = nullptr;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    // The chain stops at the first failure and leaves the later pointers null. SetPixelFormat()
    // may write back a different format from the one requested, hence the comparison before the
    // rows are handed over. The frame has to be committed before the encoder.
    bool ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) &&
              SUCCEEDED(factory->CreateStream(&stream)) &&
              SUCCEEDED(stream->InitializeFromFilename(widePath.c_str(), GENERIC_WRITE)) &&
              SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
              SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
              SUCCEEDED(encoder->CreateNewFrame(&frame, &options)) && SUCCEEDED(frame->Initialize(options)) &&
              SUCCEEDED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height))) &&
              SUCCEEDED(frame->SetPixelFormat(&format)) && IsEqualGUID(format, GUID_WICPixelFormat24bppBGR) &&
              SUCCEEDED(frame->WritePixels(static_cast<UINT>(height), stride, static_cast<UINT>(rows.size()),
                                           rows.data())) &&
              SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    // The COM objects must be gone before CoUninitialize(). Releasing the stream also closes the
    // file, which DeleteFileW() below relies on.
    releaseCom(options);
    releaseCom(frame);
    releaseCom(encoder);
    releaseCom(stream);
    releaseCom(factory);
    if (SUCCEEDED(init)) CoUninitialize();
    if (!ok) DeleteFileW(widePath.c_str());
    return ok;
}

std::unique_ptr<HostWindow> HostWindow::create(std::string& error, int width, int height) {
    if (width <= 0 || height <= 0) {
        error = "a window needs a size";
        return nullptr;
    }
    // Has to succeed before the window can be created, as the window names the class.
    if (!registerWindowClass(reinterpret_cast<WNDPROC>(&HostWindow::windowProc))) {
        error = lastErrorText("cannot register the host window's class");
        return nullptr;
    }
    // The object exists before the window because its address travels as the creation parameter;
    // windowProc() stores it in the window during WM_NCCREATE.
    std::unique_ptr<HostWindow> w(new HostWindow);
    w->width_ = width;
    w->height_ = height;
    const SIZE outer = outerSize(width, height);
    HWND hwnd = CreateWindowExW(kExStyle, kWindowClass, L"Solenne", kStyle, 32, 32, outer.cx, outer.cy,
                                nullptr, nullptr, thisModule(), w.get());
    if (!hwnd) {
        error = lastErrorText("cannot create the host window");
        return nullptr;
    }
    // Messages sent during CreateWindowExW() were handled while window_ was still null.
    w->window_ = hwnd;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    w->activate();
    // The client area is what was asked for, whatever the frame turned out to be.
    RECT client{};
    GetClientRect(hwnd, &client);
    if (client.right != width || client.bottom != height) w->resizeWindow(width, height);
    // Lets the window settle and paint before the caller uses it.
    w->sync();
    return w;
}

HostWindow::~HostWindow() {
    detach();
    if (window_) {
        // window_ is cleared first, so that code reached through the messages DestroyWindow()
        // sends finds no window. windowProc() can still use the object, which lives until this
        // body ends.
        HWND hwnd = window_;
        window_ = nullptr;
        DestroyWindow(hwnd);
    }
}

// Sets the frame before asking for the platform type, so both failures after that point have to
// take it back. view_ is set only once the view has accepted the window, and until then detach()
// has nothing to remove.
bool HostWindow::attach(IPlugView* view, std::string& error) {
    if (!canAttach(view, error)) return false;
    {
        PluginCall call("attached");
        ViewRect size;
        if (view->getSize(&size) != kResultTrue || size.getWidth() <= 0 || size.getHeight() <= 0) {
            error = "the view reports no size before it is attached";
            return false;
        }
        // The window gets the view's size before the view is put into it.
        if (size.getWidth() != width_ || size.getHeight() != height_)
            resizeWindow(size.getWidth(), size.getHeight());
        view->setFrame(this);
        if (view->isPlatformTypeSupported(kPlatformTypeHWND) != kResultTrue) {
            view->setFrame(nullptr);
            error = "the view does not support Windows windows (platform type HWND)";
            return false;
        }
        if (view->attached(window_, kPlatformTypeHWND) != kResultTrue) {
            view->setFrame(nullptr);
            error = "the view refused to attach";
            return false;
        }
    }
    view_ = view;
    // Dispatches what attaching has posted, such as the view's first paint, outside the PluginCall
    // scope.
    sync();
    return true;
}

// Finds the view's window as the topmost child in Z order rather than remembering it, so a child
// the view replaces is picked up.
HWND__* HostWindow::embeddedWindow() const {
    return window_ && view_ ? GetWindow(window_, GW_CHILD) : nullptr;
}

void HostWindow::focusView() {
    activate();
    // Works because the view's window belongs to the calling thread; SetFocus() does not reach
    // windows of other message queues.
    if (HWND child = embeddedWindow()) SetFocus(child);
    sync();
}

// view_ is cleared before the view is called, so a nested detach() returns at once; the local
// pointer keeps the view alive until its frame is gone.
void HostWindow::detach() {
    if (!view_) return;
    auto view = view_;
    view_ = nullptr;
    PluginCall call("removed");
    view->removed();
    view->setFrame(nullptr);
}

// Child windows are destroyed along with this one. view_ is kept, so a later detach() still gives
// the view its removed() call.
void HostWindow::destroyWindow() {
    if (!window_) return;
    HWND hwnd = window_;
    window_ = nullptr;
    DestroyWindow(hwnd);
    sync();
}

void HostWindow::resizeWindow(int width, int height) {
    width_ = width;
    height_ = height;
    // The new size is recorded even when there is no window left to apply it to.
    if (!window_) return;
    const SIZE outer = outerSize(width, height);
    // SWP_NOMOVE makes the two zeros for the position irrelevant.
    SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    sync();
}

// Offers no run loop, as views here live on the thread's message pump. No reference is counted,
// since addRef() and release() are constant.
tresult PLUGIN_API HostWindow::queryInterface(const TUID iid, void** obj) {
    if (FUnknownPrivate::iidEqual(iid, IPlugFrame_iid) || FUnknownPrivate::iidEqual(iid, FUnknown_iid)) {
        *obj = static_cast<IPlugFrame*>(this);
        return kResultTrue;
    }
    *obj = nullptr;
    return kNoInterface;
}

intptr_t __stdcall HostWindow::windowProc(HWND__* hwnd, unsigned message, uintptr_t wParam, intptr_t lParam) {
    // The object's address arrives with this message. Windows can send others before it, for which
    // `self` is null, hence the checks below.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
        case WM_CLOSE:
            // Whoever made the window decides when it goes.
            if (self) self->closed_ = true;
            // Returning here keeps the message from DefWindowProcW(), which would destroy the
            // window.
            return 0;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL: {
            // Where the system sends the wheel to the focused window and
            // that is this one, the view's window under the pointer gets it,
            // as where the system sends it to the window under the pointer.
            const POINT screen{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            // The coordinates are cast through short because screens left of or above the primary
            // one have negative positions: 0xfff6 is -10, not 65526.
            HWND target = WindowFromPoint(screen);
            // Only windows inside this one qualify, so the message is neither sent back here nor
            // given to another program's window.
            if (target && target != hwnd && IsChild(hwnd, target))
                return SendMessageW(target, message, wParam, lParam);
            break;
        }
        // The last message a window gets. Dropping both links here also covers a window destroyed
        // by something other than this class.
        case WM_NCDESTROY:
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            if (self && self->window_ == hwnd) self->window_ = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void HostWindow::runFor(std::chrono::milliseconds duration) {
    runUntil([] { return false; }, duration);
}

namespace {

// The null window handle takes messages for all of the thread's windows, the view's included.
// TranslateMessage() adds the character messages that belong to key presses.
void dispatchPending() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

// Messages are dispatched before `done` is first asked, so even a timeout of 0 pumps the queue
// once.
bool HostWindow::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        dispatchPending();
        if (done() || closed_) break;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // Waits at most 50 ms at a time, so that `done` is asked again even when no message comes:
        // 2000 ms left waits 50, 20 ms left waits 20. MWMO_INPUTAVAILABLE also ends the wait for
        // input that was seen earlier but is still queued.
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::min<long long>(left.count(), 50)),
                                    QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    return done();
}

// Alternates dispatching with a wait for new messages; a wait that runs out means the queue has
// settled. A view with a timer faster than the quiet time never lets that happen, and the limit
// ends the loop. View code runs in here, so callers must expect their state to have changed.
void HostWindow::sync() {
    const ULONGLONG end = GetTickCount64() + kSyncLimitMs;
    do {
        dispatchPending();
    } while (MsgWaitForMultipleObjectsEx(0, nullptr, kSyncQuietMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE) !=
                 WAIT_TIMEOUT &&
             GetTickCount64() < end);
    // Picks up what arrived when the time limit, not silence, ended the loop.
    dispatchPending();
}

void HostWindow::activate() {
    if (!window_) return;
    // Injected input goes to the foreground window. When this one is in front already, the extra
    // sync() is saved.
    if (GetForegroundWindow() != window_) {
        SetForegroundWindow(window_);
        sync();
    }
}

void HostWindow::holdKeysDown() {
    for (const uint32_t keysym : heldKeys_) {
        const VirtualKey key = virtualKey(keysym);
        // The top bit tells whether the key is down now; such keys need no second press. heldKeys_
        // stays as it is, because the keys still count as held.
        if (!key.vk || (GetAsyncKeyState(key.vk) & 0x8000) != 0) continue;
        INPUT in = keyInput(key, false);
        SendInput(1, &in, sizeof in);
    }
}

// Acts at the pointer's current position, so movePointer() has to come first.
void HostWindow::sendPointer(unsigned flags, int wheel) {
    if (!window_) return;
    activate();
    holdKeysDown();
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    // The field is unsigned but is read as signed for the wheel: -120 travels as 0xFFFFFF88.
    in.mi.mouseData = static_cast<DWORD>(wheel);
    SendInput(1, &in, sizeof in);
    sync();
}

void HostWindow::movePointer(int x, int y) {
    if (!window_) return;
    activate();
    POINT p{x, y};
    ClientToScreen(window_, &p);
    // Absolute positions run from 0 to 65535 across the primary screen; the
    // middle of the pixel lands on the pixel whichever way it is rounded.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    holdKeysDown();
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    // On a screen 1920 wide, pixel 100 gives 201 * 65536 / 3840 = 3430, and 3430 * 1920 / 65536 is
    // 100.49, inside pixel 100 again. The 64-bit factor keeps the product from overflowing.
    in.mi.dx = static_cast<LONG>((2LL * p.x + 1) * 65536 / (2LL * screenWidth));
    in.mi.dy = static_cast<LONG>((2LL * p.y + 1) * 65536 / (2LL * screenHeight));
    SendInput(1, &in, sizeof in);
    sync();
}

// Maps X button numbers to mouse flags; 4 and 5 become one wheel step up or down, and other
// numbers are ignored.
void HostWindow::pressButton(int button) {
    switch (button) {
        case 1:
            sendPointer(MOUSEEVENTF_LEFTDOWN);
            break;
        case 2:
            sendPointer(MOUSEEVENTF_MIDDLEDOWN);
            break;
        case 3:
            sendPointer(MOUSEEVENTF_RIGHTDOWN);
            break;
        case 4:
            sendPointer(MOUSEEVENTF_WHEEL, WHEEL_DELTA);
            break;
        case 5:
            sendPointer(MOUSEEVENTF_WHEEL, -WHEEL_DELTA);
            break;
        default:
            break;
    }
}

void HostWindow::releaseButton(int button) {
    // A wheel notch is whole at its press.
    switch (button) {
        case 1:
            sendPointer(MOUSEEVENTF_LEFTUP);
            break;
        case 2:
            sendPointer(MOUSEEVENTF_MIDDLEUP);
            break;
        case 3:
            sendPointer(MOUSEEVENTF_RIGHTUP);
            break;
        default:
            break;
    }
}

// Each of the three calls syncs, so the view has handled the press before the release is sent.
void HostWindow::click(int x, int y, int button) {
    movePointer(x, y);
    pressButton(button);
    releaseButton(button);
}

void HostWindow::scroll(int x, int y, int notches) {
    movePointer(x, y);
    const int button = notches > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(notches); ++i) {
        pressButton(button);
        // Does nothing for buttons 4 and 5, so each round sends a single wheel step.
        releaseButton(button);
    }
}

void HostWindow::sendKey(uint32_t keysym, bool release) {
    const VirtualKey key = virtualKey(keysym);
    if (!key.vk || !window_) return;
    activate();
    INPUT in = keyInput(key, release);
    SendInput(1, &in, sizeof in);
    // Removing the keysym first keeps a single entry when a key is pressed twice, and makes one
    // release enough to clear it.
    heldKeys_.erase(std::remove(heldKeys_.begin(), heldKeys_.end(), keysym), heldKeys_.end());
    if (!release) heldKeys_.push_back(keysym);
    sync();
}

void HostWindow::pressKey(uint32_t keysym) { sendKey(keysym, false); }

void HostWindow::releaseKey(uint32_t keysym) { sendKey(keysym, true); }

void HostWindow::tapKey(uint32_t keysym) {
    pressKey(keysym);
    releaseKey(keysym);
}

void HostWindow::typeText(const std::string& text) {
    constexpr uint32_t kShiftL = 0xffe1;
    if (!window_) return;
    for (const char c : text) {
        const auto ch = static_cast<unsigned char>(c);
        // Skips control characters such as newlines, and the bytes of multi-byte UTF-8 characters.
        if (ch < 0x20 || ch > 0x7e) continue;
        const SHORT scan = VkKeyScanW(static_cast<WCHAR>(ch));
        // Characters of keys that need more than Shift (or of no key) are typed as characters.
        if (scan == -1 || (scan & 0x600) != 0) {
            activate();
            INPUT in[2]{};
            for (int i = 0; i < 2; ++i) {
                in[i].type = INPUT_KEYBOARD;
                // With KEYEVENTF_UNICODE this field holds the character itself and the virtual key
                // stays 0. The first entry is the press, the second the release.
                in[i].ki.wScan = ch;
                in[i].ki.dwFlags = KEYEVENTF_UNICODE | (i ? KEYEVENTF_KEYUP : 0);
            }
            SendInput(2, in, sizeof(INPUT));
            sync();
            continue;
        }
        // Bit 0x100 asks for Shift. On a US layout 'A' gives 0x141: Shift with key 0x41.
        const bool shift = (scan & 0x100) != 0;
        const VirtualKey key{static_cast<WORD>(scan & 0xff)};
        // Shift goes through pressKey() and so counts as held until its release; the character's
        // key bypasses heldKeys_, because its press and release go out in one call.
        if (shift) pressKey(kShiftL);
        activate();
        INPUT in[2] = {keyInput(key, false), keyInput(key, true)};
        SendInput(2, in, sizeof(INPUT));
        sync();
        if (shift) releaseKey(kShiftL);
    }
}

WindowImage HostWindow::capture() {
    WindowImage image;
    if (!window_) return image;
    // Lets pending paints finish, so that the pixels show the current state.
    sync();
    RECT client{};
    GetClientRect(window_, &client);
    const int w = client.right - client.left;
    const int h = client.bottom - client.top;
    if (w <= 0 || h <= 0) return image;

    HDC source = GetDC(window_);
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The bitmap's memory can be read directly through `bits`, which belongs to the bitmap and is
    // gone once that is deleted.
    HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (memory && bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, w, h, source, 0, 0, SRCCOPY | CAPTUREBLT)) {
            // GDI may still have the copy queued; the memory must not be read before it is done.
            GdiFlush();
            image.width = w;
            image.height = h;
            image.pixels.resize(static_cast<size_t>(w) * h);
            // 32-bit BGRx in memory is 0x00RRGGBB as a little-endian word.
            const auto* src = static_cast<const uint32_t*>(bits);
            // Rows of 32-bit pixels need no padding, so the image is one run of w * h words.
            for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = src[i] & 0xffffff;
        }
        // A bitmap cannot be deleted while it is selected into a device context.
        SelectObject(memory, old);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    ReleaseDC(window_, source);
    return image;
}

}  // namespace vsthost
