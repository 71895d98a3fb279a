#pragma once
// A top-level window that shows a plug-in view as a host does: it is the
// view's IPlugFrame, and its loop runs on the calling thread when asked. For
// tests and tools it also injects pointer and keyboard input and reads the
// window's pixels back as the screen shows them.
//
// On Linux it is an X11 window that embeds the view through XEmbed, is the
// view's run loop (IRunLoop), injects input through XTest and reads pixels
// from the X server. On Windows it is a Win32 window that gives the view its
// HWND, pumps the thread's messages, injects input through SendInput and
// reads pixels through GDI (HostWindowWin32.cpp).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

#ifdef _WIN32
struct HWND__;
#else
#include "host/RunLoop.h"

struct xcb_connection_t;
typedef struct _XCBKeySymbols xcb_key_symbols_t;
#endif

namespace vsthost {

/// Pixels read back from a window, 0xRRGGBB each, row by row.
struct WindowImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool writePNG(const std::string& path) const;
};

#ifdef _WIN32
class HostWindow : public Steinberg::IPlugFrame {
#else
class HostWindow : public Steinberg::IPlugFrame, public RunLoopProvider {
#endif
public:
#ifdef _WIN32
    /// Shows `view` as Windows hosts do, in this order: asks the view's size,
    /// creates a top-level window whose client area has that size, sets
    /// itself as the view's frame, checks that the view takes an HWND and
    /// attaches it to the window's HWND. Null with `error` set when any step
    /// fails. A `scale` other than 0 is first given to the view as the host's
    /// content scale factor (IPlugViewContentScaleSupport).
    static std::unique_ptr<HostWindow> open(Steinberg::IPlugView* view, std::string& error, double scale = 0);
    /// Opens an empty window whose client area is `width` × `height`, in the
    /// foreground; null with `error` set when it cannot be made.
    static std::unique_ptr<HostWindow> create(std::string& error, int width = 400, int height = 300);
#else
    /// Shows `view` as Linux hosts do, in this order: asks the view's size,
    /// creates a window of that size, sets itself as the view's frame,
    /// attaches the view as an X11 embedded window, checks that the view's
    /// window is an XEmbed client (its _XEMBED_INFO property) and tells it
    /// that it is embedded. Null with `error` set when any step fails.
    /// A `scale` other than 0 is first given to the view as the host's content
    /// scale factor (IPlugViewContentScaleSupport), as hosts on
    /// high-resolution screens do.
    static std::unique_ptr<HostWindow> open(Steinberg::IPlugView* view, std::string& error, double scale = 0);
    /// Opens an empty window of `width` × `height` on $DISPLAY; null with
    /// `error` set when there is no display or it lacks the XTest extension.
    static std::unique_ptr<HostWindow> create(std::string& error, int width = 400, int height = 300);
#endif
    /// Detaches a view that is still attached, then closes the window.
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    /// Shows `view` in this window, with the steps of open() after the
    /// window's creation (the window is resized to the view's size).
    bool attach(Steinberg::IPlugView* view, std::string& error);
#ifdef _WIN32
    /// The view's own window inside this one (null when there is none).
    HWND__* embeddedWindow() const;
    /// Brings this window to the foreground and gives the keyboard focus to
    /// the view's window, as a click into a view that takes the focus does.
    void focusView();
#else
    /// The view's own window inside this one (0 when none is attached).
    uint32_t embeddedWindow() const { return embedded_; }
    /// Gives the embedded view the keyboard focus as an XEmbed embedder does:
    /// this window takes the X input focus, the view is told (window
    /// activated, focus in), and key presses reaching this window from then
    /// on are handed on to the view. A view's request for the focus gets the same.
    void focusView();
    /// True once the embedded view has asked for the focus (XEmbed's request-focus).
    bool focusRequested() const { return focusRequested_; }
#endif
    /// Removes the attached view (removed(), then setFrame(nullptr)).
    void detach();
    /// Destroys the window (and the view's windows inside it) while the view
    /// stays attached, as hosts do that tear their window down before they
    /// remove the view. Only detach() and destruction make sense afterwards.
    void destroyWindow();
    Steinberg::IPlugView* view() const { return view_.get(); }

#ifdef _WIN32
    /// The window's HWND (null once it is destroyed).
    HWND__* windowId() const { return window_; }
#else
    uint32_t windowId() const { return window_; }
#endif
    int width() const { return width_; }
    int height() const { return height_; }
    /// The size the view last asked for through resizeView.
    const Steinberg::ViewRect& requestedSize() const { return requested_; }

    /// Runs the loop for `duration`, or less when the window is closed.
    void runFor(std::chrono::milliseconds duration);
    /// Runs the loop until `done` answers true or `timeout` passes; answers `done()`.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    /// True once the window has been asked to close (WM_DELETE_WINDOW on
    /// X11, WM_CLOSE on Windows).
    bool isClosed() const { return closed_; }
#ifdef _WIN32
    // Windows views run on the host's message loop and register nothing with it.
    size_t eventHandlerCount() const { return 0; }
    size_t timerCount() const { return 0; }
#else
    size_t eventHandlerCount() const { return loop_.eventHandlerCount(); }
    size_t timerCount() const { return loop_.timerCount(); }
#endif

    // Input in window coordinates (the client area's on Windows), through
    // XTest or SendInput. Each call is processed before it returns: it has
    // reached the X server, or the window's thread has dispatched the
    // messages it caused. On Windows the window is brought to the foreground
    // first.
    void movePointer(int x, int y);
    /// X button numbers: 1 left, 2 middle, 3 right, 4/5 wheel up/down.
    void pressButton(int button);
    void releaseButton(int button);
    void click(int x, int y, int button = 1);
    /// Wheel notches at (x, y): positive away from the user (up), negative towards.
    void scroll(int x, int y, int notches);
    /// Keys by X keysym (0xff1b Escape, 0xff0d Return, 0xff54 Down, 0xffe3 Control_L...),
    /// on Windows too; there, the keys without a virtual-key code are ignored.
    void pressKey(uint32_t keysym);
    void releaseKey(uint32_t keysym);
    void tapKey(uint32_t keysym);
    /// Types printable ASCII text key by key, with Shift where a character needs it.
    void typeText(const std::string& text);

    /// The window's pixels, child windows included: on Linux from the
    /// window's own picture where the X server composites (the whole window,
    /// also where it does not fit on the screen), else as the screen shows
    /// them; on Windows the client area's, read through GDI. Empty when they
    /// cannot be read.
    WindowImage capture();

    // IPlugFrame
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) override;
    // FUnknown: owned by its creator; references taken by a view never delete it.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    HostWindow() = default;
    /// False with `error` set unless `view` can be attached now: a view, none
    /// attached yet, and a window to attach it to.
    bool canAttach(Steinberg::IPlugView* view, std::string& error) const;
    void resizeWindow(int width, int height);
#ifdef _WIN32
    static intptr_t __stdcall windowProc(HWND__* hwnd, unsigned message, uintptr_t wParam, intptr_t lParam);
    /// Foreground first, as a user's input goes to the active window.
    void activate();
    void sendPointer(unsigned flags, int wheel = 0);
    void sendKey(uint32_t keysym, bool release);
    /// Presses again the keys held down (pressKey without releaseKey) that
    /// the system no longer sees down: under Wine, keys sent with SendInput
    /// never reach the X server, and Wine takes the server's word for the
    /// keyboard when the pointer moves with a button held.
    void holdKeysDown();
    /// Dispatches the thread's pending messages, and those that arrive while
    /// the queue keeps getting new ones.
    void sync();

    HWND__* window_ = nullptr;
    std::vector<uint32_t> heldKeys_;  ///< keysyms pressed and not yet released
    int width_ = 0;
    int height_ = 0;
    bool closed_ = false;
    Steinberg::IPtr<Steinberg::IPlugView> view_;
    Steinberg::ViewRect requested_;
#else
    /// The child window of ours that carries a valid _XEMBED_INFO, or 0.
    uint32_t findXEmbedClient();
    void sendXEmbed(uint32_t message, uint32_t detail = 0, uint32_t data1 = 0);
    void handleOwnEvents();
    /// Sends a key press or release this window received on to the embedded view.
    void forwardKey(const void* keyEvent);
    void fakeInput(uint8_t type, uint8_t detail, int x = 0, int y = 0);
    void sync();
    uint8_t keycode(uint32_t keysym);

    xcb_connection_t* conn_ = nullptr;
    xcb_key_symbols_t* keySymbols_ = nullptr;
    uint32_t root_ = 0;
    uint32_t window_ = 0;
    uint32_t deleteAtom_ = 0;
    uint32_t xembedAtom_ = 0;
    uint32_t xembedInfoAtom_ = 0;
    uint32_t embedded_ = 0;
    bool focusRequested_ = false;
    int width_ = 0;
    int height_ = 0;
    bool closed_ = false;
    Steinberg::IPtr<Steinberg::IPlugView> view_;
    Steinberg::ViewRect requested_;
    bool composited_ = false;  ///< drawn into a picture of its own (the Composite extension)
#endif
};

}  // namespace vsthost
