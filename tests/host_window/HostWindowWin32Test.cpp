// The Windows host window with a view of the tests' own: a child window that
// paints four known colours with GDI, records the mouse and keyboard
// messages it receives and can ask its frame for another size. Everything is
// real: Win32 windows, input through SendInput, pixels read through GDI.
#include <gtest/gtest.h>
#include <wincodec.h>
#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host_window/HostWindow.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

using namespace Steinberg;
using vsthost::HostWindow;
using vsthost::WindowImage;

namespace {

// Upper limit for the wait in open(). The wait ends as soon as the view has nothing left to paint,
// so a passing test seldom spends the whole time.
constexpr std::chrono::milliseconds kSettle{2000};

// The view's quadrants, 0xRRGGBB; every channel differs between them, so a
// swapped channel order or a flipped image shows.
constexpr uint32_t kTopLeft = 0xff0000;
constexpr uint32_t kTopRight = 0x00ff00;
constexpr uint32_t kBottomLeft = 0x0000ff;
// The one colour with a channel that is neither 00 nor ff. Read with red and blue swapped it would
// be 0x80ffff, which matches no quadrant at all.
constexpr uint32_t kBottomRight = 0xffff80;

// COLORREF keeps red in its lowest byte, the reverse of 0xRRGGBB, so the channels are taken apart
// and put together again: 0xffff80 becomes 0x0080ffff. Passing the constants to GDI directly would
// swap red and blue.
COLORREF colorRef(uint32_t rgb) { return RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff); }

/// One message the view's window received: where (the view's client
/// coordinates) and with which key or wheel data and modifiers.
struct Received {
    // Decides which other fields carry a value: x and y are filled for mouse messages, wheel for
    // WM_MOUSEWHEEL, extended for the rest. Fields that do not apply keep their defaults.
    UINT message = 0;
    int x = 0;
    int y = 0;
    // Kept raw, so its meaning follows the message: a virtual key for WM_KEYDOWN and WM_KEYUP, a
    // character for WM_CHAR, the held buttons (MK_LBUTTON and so on) for WM_MOUSEMOVE.
    WPARAM wParam = 0;
    // Signed rotation in units of WHEEL_DELTA; positive means turned away from the user.
    int wheel = 0;
    // Tells the separate arrow, Home, End and Delete keys from those of the numeric pad, which
    // send the same virtual keys.
    bool extended = false;
    bool shiftDown = false;
    bool controlDown = false;
};

// The view writes down two streams for the tests to compare: interface calls go to `calls`, window
// messages go through windowProc and record() to `received`. It is reference counted from one,
// deletes itself on the last release, and so must be created with new and handed to owned().
class PaintedView : public IPlugView, public IPlugViewContentScaleSupport {
public:
    // takesHwnd = false makes both isPlatformTypeSupported and attached refuse; scales = false
    // makes queryInterface deny the content scale interface. The size is what getSize reports
    // until the first onSize.
    PaintedView(int width, int height, bool takesHwnd = true, bool scales = true)
        : size_(0, 0, width, height), takesHwnd_(takesHwnd), scales_(scales) {}
    virtual ~PaintedView() = default;

    /// The interface calls in order, e.g. "getSize", "setFrame", "attached HWND".
    std::vector<std::string> calls;
    // In order of arrival. It keeps growing until a test clears it, which the tests do just before
    // the input they want to look at.
    std::vector<Received> received;
    // The window the host passed to attached. It is not reset on removal, so it may name a window
    // that is already gone.
    HWND parent = nullptr;
    // Null before attached, after removed, and also once the window is destroyed from outside,
    // since WM_NCDESTROY clears it.
    HWND window = nullptr;

    // Goes through the frame as a plug-in's editor would and leaves size_ alone; the new size
    // takes effect when the host answers with onSize. Without a frame the answer is kResultFalse.
    tresult requestSize(int width, int height) {
        ViewRect r(0, 0, width, height);
        return frame_ ? frame_->resizeView(this, &r) : kResultFalse;
    }
    // Returns copies in order of arrival, so a result stays valid after `received` is cleared.
    // List each message once: a repeated entry would return its matches twice.
    std::vector<Received> receivedOf(std::initializer_list<UINT> messages) const {
        std::vector<Received> out;
        for (const auto& r : received)
            for (UINT m : messages)
                if (r.message == m) out.push_back(r);
        return out;
    }

    // IPlugView
    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override {
        calls.push_back(std::string("isPlatformTypeSupported ") + type);
        // FIDString is a plain character pointer; the std::string makes this a comparison of text
        // and not of addresses.
        return takesHwnd_ && std::string(type) == kPlatformTypeHWND ? kResultTrue : kResultFalse;
    }
    // Checks the type again instead of relying on isPlatformTypeSupported having been asked, so a
    // refusing view never creates a window.
    tresult PLUGIN_API attached(void* parentWindow, FIDString type) override {
        calls.push_back(std::string("attached ") + type);
        if (!takesHwnd_ || std::string(type) != kPlatformTypeHWND) return kResultFalse;
        parent = static_cast<HWND>(parentWindow);
        registerClass();
        // Passing `this` as the creation parameter lets windowProc find the view from WM_NCCREATE
        // on, while this call is still running and `window` is not yet assigned. The child sits at
        // the parent's client origin, which makes host and view coordinates the same.
        window = CreateWindowExW(0, kClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, size_.getWidth(),
                                 size_.getHeight(), parent, nullptr, GetModuleHandleW(nullptr), this);
        return window ? kResultTrue : kResultFalse;
    }
    // Works in either order of destruction: with the child still alive it destroys it, and after
    // the host window took the child along it only records the call.
    tresult PLUGIN_API removed() override {
        calls.push_back("removed");
        // The host may have destroyed it with its own window already.
        if (window && IsWindow(window)) DestroyWindow(window);
        window = nullptr;
        return kResultTrue;
    }
    // The three input callbacks decline what they are offered, as this view takes its input from
    // its window's own messages.
    tresult PLUGIN_API onWheel(float) override { return kResultFalse; }
    tresult PLUGIN_API onKeyDown(char16, int16, int16) override { return kResultFalse; }
    tresult PLUGIN_API onKeyUp(char16, int16, int16) override { return kResultFalse; }
    tresult PLUGIN_API getSize(ViewRect* r) override {
        calls.push_back("getSize");
        if (!r) return kInvalidArgument;
        *r = size_;
        return kResultTrue;
    }
    // A null rectangle is rejected before anything is recorded. The size is stored even when no
    // window exists yet, so a later attached creates the window at that size.
    tresult PLUGIN_API onSize(ViewRect* r) override {
        if (!r) return kInvalidArgument;
        calls.push_back("onSize " + std::to_string(r->getWidth()) + "x" + std::to_string(r->getHeight()));
        size_ = *r;
        // The child does not follow its parent's size by itself; without this move the new area
        // would stay unpainted and the quadrants would keep their old middle lines.
        if (window) MoveWindow(window, 0, 0, size_.getWidth(), size_.getHeight(), TRUE);
        return kResultTrue;
    }
    tresult PLUGIN_API onFocus(TBool) override { return kResultTrue; }
    // Keeps the pointer without taking a reference, so the frame must stay alive until the host
    // calls setFrame with null. From then on requestSize fails.
    tresult PLUGIN_API setFrame(IPlugFrame* frame) override {
        calls.push_back(frame ? "setFrame" : "setFrame null");
        frame_ = frame;
        return kResultTrue;
    }
    // Together with checkSizeConstraint, which leaves the rectangle as it is, this accepts
    // whatever size the host proposes.
    tresult PLUGIN_API canResize() override { return kResultTrue; }
    tresult PLUGIN_API checkSizeConstraint(ViewRect*) override { return kResultTrue; }

    // IPlugViewContentScaleSupport
    tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override {
        // to_string writes six decimals, so 2.0 is recorded as "setContentScaleFactor 2.000000";
        // expected strings have to be built the same way.
        calls.push_back("setContentScaleFactor " + std::to_string(factor));
        return kResultTrue;
    }

    // FUnknown
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        // FUnknown is reached through both base classes, so it is answered by way of IPlugView
        // each time; callers comparing FUnknown pointers then see one identity. The static casts
        // matter, because the two interfaces lie at different addresses within the object.
        if (FUnknownPrivate::iidEqual(iid, IPlugView_iid) || FUnknownPrivate::iidEqual(iid, FUnknown_iid)) {
            *obj = static_cast<IPlugView*>(this);
        } else if (scales_ && FUnknownPrivate::iidEqual(iid, IPlugViewContentScaleSupport_iid)) {
            *obj = static_cast<IPlugViewContentScaleSupport*>(this);
        } else {
            *obj = nullptr;
            return kNoInterface;
        }
        // The pointer handed out carries its own reference, which the caller has to release.
        addRef();
        return kResultTrue;
    }
    uint32 PLUGIN_API addRef() override { return ++refs_; }
    uint32 PLUGIN_API release() override {
        // The count is copied first because refs_ no longer exists after the delete below.
        const uint32 left = --refs_;
        if (left == 0) delete this;
        return left;
    }

private:
    static constexpr const wchar_t* kClass = L"SolenneTestPaintedView";

    static void registerClass() {
        // A function-local static runs the registration once per process. Registering the same
        // class name a second time would fail, and the tests create many views.
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            // The quadrants depend on the size: all of it is painted anew after a resize.
            wc.style = CS_HREDRAW | CS_VREDRAW;
            wc.lpfnWndProc = &PaintedView::windowProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
            wc.lpszClassName = kClass;
            return RegisterClassExW(&wc) != 0;
        }();
        (void)registered;
    }

    // Splits the client area at its halved width and height. FillRect leaves out the right and
    // bottom edges, so rectangles that share midX or midY neither overlap nor leave a gap.
    void paint(HWND hwnd) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        // Integer division gives the spare pixel of an odd size to the right and bottom: at 257 ×
        // 131 the middle is (128, 65), so the left half is 128 wide and the right half 129.
        // expectQuadrants rounds the same way and must stay in step.
        const int midX = client.right / 2;
        const int midY = client.bottom / 2;
        const struct {
            RECT rect;
            uint32_t color;
        } quadrants[] = {{{0, 0, midX, midY}, kTopLeft},
                         {{midX, 0, client.right, midY}, kTopRight},
                         {{0, midY, midX, client.bottom}, kBottomLeft},
                         {{midX, midY, client.right, client.bottom}, kBottomRight}};
        for (const auto& q : quadrants) {
            HBRUSH brush = CreateSolidBrush(colorRef(q.color));
            FillRect(dc, &q.rect, brush);
            // A brush left behind here would add four GDI objects to every paint and break the
            // object counts of the twenty-round test.
            DeleteObject(brush);
        }
        EndPaint(hwnd, &ps);
    }

    // Turns a message into a Received. It must run while the message is being handled, as
    // GetKeyState reports the keyboard as it was for the message the thread last took from its
    // queue.
    void record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        Received r;
        r.message = message;
        r.wParam = wParam;
        // The high bit of the returned short marks a key that is down, hence the test for a
        // negative value.
        r.shiftDown = GetKeyState(VK_SHIFT) < 0;
        r.controlDown = GetKeyState(VK_CONTROL) < 0;
        // Has to come before the range test below: WM_MOUSEWHEEL lies between WM_MOUSEFIRST and
        // WM_MOUSELAST too, and its screen position would be stored as if it were the client's.
        if (message == WM_MOUSEWHEEL) {
            // Wheel positions are the screen's.
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(hwnd, &p);
            r.x = p.x;
            r.y = p.y;
            r.wheel = GET_WHEEL_DELTA_WPARAM(wParam);
        } else if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
            // These macros keep the sign. With the mouse captured, a drag can leave the window to
            // the left or the top, where the coordinates are negative.
            r.x = GET_X_LPARAM(lParam);
            r.y = GET_Y_LPARAM(lParam);
        } else {
            // Bit 24 of a key message's lParam is the extended-key flag.
            r.extended = (lParam & (1 << 24)) != 0;
        }
        received.push_back(r);
    }

    // Finds the view through the pointer stored in the window's user data at WM_NCCREATE. That
    // message still falls through to DefWindowProcW, whose result lets the creation go on.
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE)
            SetWindowLongPtrW(
                hwnd, GWLP_USERDATA,
                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        auto* self = reinterpret_cast<PaintedView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // Covers messages that come before the pointer is stored or after WM_NCDESTROY has cleared
        // it.
        if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
        switch (message) {
            case WM_PAINT:
                self->paint(hwnd);
                return 0;
            case WM_ERASEBKGND:
                // Claims the background is erased. paint() covers the whole client area, so
                // erasing first would only add flicker.
                return 1;
            case WM_LBUTTONDOWN:
            case WM_MBUTTONDOWN:
            case WM_RBUTTONDOWN:
                // As editors do: a click takes the keyboard focus and keeps the pointer while dragging.
                SetFocus(hwnd);
                SetCapture(hwnd);
                self->record(hwnd, message, wParam, lParam);
                return 0;
            case WM_LBUTTONUP:
            case WM_MBUTTONUP:
            case WM_RBUTTONUP:
                ReleaseCapture();
                self->record(hwnd, message, wParam, lParam);
                return 0;
            case WM_MOUSEMOVE:
            case WM_MOUSEWHEEL:
            case WM_KEYDOWN:
            case WM_KEYUP:
            case WM_CHAR:
                self->record(hwnd, message, wParam, lParam);
                // Handled here and not passed on: DefWindowProcW would forward a wheel message to
                // the parent window. WM_KEYDOWN does not produce the character; WM_CHAR comes from
                // TranslateMessage in the message loop.
                return 0;
            case WM_NCDESTROY:
                // The view is reference counted and can be deleted apart from its window, so the
                // link is cut at the window's last message. The handle is cleared only if it still
                // names this window.
                SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
                if (self->window == hwnd) self->window = nullptr;
                break;
            default:
                break;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    ViewRect size_;
    bool takesHwnd_;
    bool scales_;
    IPlugFrame* frame_ = nullptr;
    // Starts with the creator's reference, which owned() takes over without adding another.
    std::atomic<uint32> refs_{1};
};

/// Top-level windows of this thread that still exist.
int threadWindowCount() {
    // Child windows are not enumerated, so a painted view inside its host window adds nothing;
    // hidden top-level windows do count. The lambda captures nothing, as a Win32 callback
    // requires, and gets the counter through the LPARAM.
    int count = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND, LPARAM counter) -> BOOL {
            ++*reinterpret_cast<int*>(counter);
            // Returning FALSE would end the enumeration at the first window.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

// The area inside the border and title bar. GetClientRect puts its origin at (0, 0), so right and
// bottom already are the width and height.
SIZE clientSize(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return {r.right - r.left, r.bottom - r.top};
}

// Pads to six digits so that a failed comparison prints colours: blue shows as 0000ff and not as
// 255.
std::string hex(uint32_t rgb) {
    char text[16];
    snprintf(text, sizeof text, "%06x", static_cast<unsigned>(rgb));
    return text;
}

/// Where the four quadrants of a `width` × `height` view must show, at their
/// corners and on both sides of the middle lines.
void expectQuadrants(const WindowImage& image, int width, int height) {
    // The sizes are fatal checks because the points below are computed from the expected size and
    // would lie outside a smaller image.
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    // For 257 × 131 this gives (128, 65): pixel (127, 64) must still be top left and (128, 65)
    // already bottom right, so a shift by a single pixel is noticed.
    const int mx = width / 2;
    const int my = height / 2;
    const struct {
        int x, y;
        uint32_t color;
    } points[] = {
        {0, 0, kTopLeft},       {mx - 1, my - 1, kTopLeft},
        {mx, 0, kTopRight},     {width - 1, my - 1, kTopRight},
        {0, my, kBottomLeft},   {mx - 1, height - 1, kBottomLeft},
        {mx, my, kBottomRight}, {width - 1, height - 1, kBottomRight},
    };
    for (const auto& p : points)
        EXPECT_EQ(hex(image.at(p.x, p.y)), hex(p.color)) << "at (" << p.x << ", " << p.y << ")";
}

// Holds a reference to the view beside the host window, so a test can drop the window and still
// read which calls the view received while closing.
class HostWindowWin32Test : public ::testing::Test {
protected:
    void open(int width = 320, int height = 200) {
        view = owned(new PaintedView(width, height));
        std::string error;
        window = HostWindow::open(view, error);
        ASSERT_TRUE(window) << error;
        ASSERT_TRUE(view->window);
        // An empty update region means the first WM_PAINT has been handled. Only then are the
        // recorded messages cleared, so that whatever opening the window caused does not mix with
        // a test's own input.
        ASSERT_TRUE(
            window->runUntil([&] { return GetUpdateRect(view->window, nullptr, FALSE) == FALSE; }, kSettle));
        view->received.clear();
    }
    // The window goes first, since closing it still calls removed and setFrame on the view.
    // Running this twice does no harm, which the twenty-round test needs: it calls it by hand
    // before the framework does.
    void TearDown() override {
        window.reset();
        view = nullptr;
    }

    IPtr<PaintedView> view;
    std::unique_ptr<HostWindow> window;
};

TEST_F(HostWindowWin32Test, OpenAsksTheSizeFirstAndAttachesToATopLevelWindowOfThatSize) {
    open(320, 200);
    ASSERT_FALSE(view->calls.empty());
    EXPECT_EQ(view->calls.front(), "getSize");
    // After the size: the frame, the platform check, the attachment, in that order.
    std::vector<std::string> rest;
    // The host may ask for the size more than once, so those calls are left out and the order of
    // the others is compared exactly.
    for (const auto& call : view->calls)
        if (call != "getSize") rest.push_back(call);
    EXPECT_EQ(rest, (std::vector<std::string>{"setFrame", "isPlatformTypeSupported HWND", "attached HWND"}));

    HWND top = window->windowId();
    ASSERT_TRUE(IsWindow(top));
    EXPECT_EQ(view->parent, top);
    EXPECT_EQ(GetAncestor(top, GA_ROOT), top);
    EXPECT_TRUE(IsWindowVisible(top));
    // SendInput delivers keys to the foreground window; the keyboard tests depend on this.
    EXPECT_EQ(GetForegroundWindow(), top);
    const SIZE client = clientSize(top);
    EXPECT_EQ(client.cx, 320);
    EXPECT_EQ(client.cy, 200);
    EXPECT_EQ(window->width(), 320);
    EXPECT_EQ(window->height(), 200);
    EXPECT_EQ(window->embeddedWindow(), view->window);
    EXPECT_TRUE(IsChild(top, view->window));

    window.reset();
    ASSERT_GE(view->calls.size(), 2u);
    // The view is detached while it still has its frame, and loses the frame last.
    EXPECT_EQ(view->calls[view->calls.size() - 2], "removed");
    EXPECT_EQ(view->calls.back(), "setFrame null");
    EXPECT_FALSE(IsWindow(top));
}

TEST_F(HostWindowWin32Test, AScaleReachesTheViewBeforeItIsAskedItsSize) {
    view = owned(new PaintedView(200, 100));
    std::string error;
    window = HostWindow::open(view, error, 2.0);
    ASSERT_TRUE(window) << error;
    ASSERT_GE(view->calls.size(), 2u);
    EXPECT_EQ(view->calls[0], "setContentScaleFactor " + std::to_string(2.0f));
    EXPECT_EQ(view->calls[1], "getSize");

    // A view that cannot scale is not shown at a scale.
    auto plain = owned(new PaintedView(200, 100, true, false));
    // Counted while the scaled window above is still open, so that window is part of both numbers.
    const int before = threadWindowCount();
    EXPECT_FALSE(HostWindow::open(plain, error, 2.0));
    // The fragment matches "scale" as well as "scaling", leaving the message free in its wording.
    EXPECT_NE(error.find("scal"), std::string::npos) << error;
    EXPECT_EQ(threadWindowCount(), before);
}

TEST_F(HostWindowWin32Test, AViewThatTakesNoHwndIsRefusedWithAClearError) {
    const int before = threadWindowCount();
    auto refusing = owned(new PaintedView(200, 100, false));
    std::string error;
    EXPECT_FALSE(HostWindow::open(refusing, error));
    EXPECT_NE(error.find("HWND"), std::string::npos) << error;
    // Never attached, and the frame it was given is taken back; no window stays.
    for (const auto& call : refusing->calls) EXPECT_NE(call.rfind("attached", 0), 0u) << call;
    ASSERT_FALSE(refusing->calls.empty());
    // The last recorded call shows the cleanup on the failure path: the refusing view does not
    // keep a pointer to the frame.
    EXPECT_EQ(refusing->calls.back(), "setFrame null");
    EXPECT_EQ(threadWindowCount(), before);
}

TEST_F(HostWindowWin32Test, ResizeViewResizesTheClientAreaThenTellsTheView) {
    open(320, 200);
    // From 320 × 200 the steps grow both sides, then shrink one while growing the other, then
    // reach odd sizes.
    const struct { int width, height; } sizes[] = {{480, 260}, {200, 360}, {321, 201}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        view->calls.clear();
        ASSERT_EQ(view->requestSize(s.width, s.height), kResultTrue);
        // Exactly one onSize, already there when requestSize returns, as the test runs no message
        // loop in between.
        EXPECT_EQ(view->calls, (std::vector<std::string>{"onSize " + std::to_string(s.width) + "x" +
                                                         std::to_string(s.height)}));
        const SIZE client = clientSize(window->windowId());
        EXPECT_EQ(client.cx, s.width);
        EXPECT_EQ(client.cy, s.height);
        EXPECT_EQ(window->width(), s.width);
        EXPECT_EQ(window->height(), s.height);
        EXPECT_EQ(window->requestedSize().getWidth(), s.width);
        EXPECT_EQ(window->requestedSize().getHeight(), s.height);
        expectQuadrants(window->capture(), s.width, s.height);
    }
}

TEST_F(HostWindowWin32Test, CaptureShowsThePaintedColoursWhereTheyArePainted) {
    open(320, 200);
    expectQuadrants(window->capture(), 320, 200);
    // An odd size, so that the middle lines and the rows' lengths are uneven.
    ASSERT_EQ(view->requestSize(257, 131), kResultTrue);
    expectQuadrants(window->capture(), 257, 131);
}

TEST(WindowImageTest, WritePngStoresEveryPixelAsItWas) {
    // Odd width: rows of a 24-bit image need padding in memory but not in the file.
    WindowImage image;
    // Seven pixels of three bytes make 21 bytes, which a 24-bit bitmap in memory pads to 24.
    image.width = 7;
    image.height = 5;
    // Red follows the column and green the row, so no two pixels are alike and a moved, mirrored
    // or transposed pixel shows. The largest value, at (6, 4), is 0xdecd0b, which still fits the
    // 24 bits compared below.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.pixels.push_back(static_cast<uint32_t>((x * 37) << 16 | (y * 51) << 8 | (x * y * 11 + 3)));
    char dir[MAX_PATH];
    // The returned path ends in a backslash, so the file name can be appended directly.
    ASSERT_NE(GetTempPathA(sizeof dir, dir), 0u);
    const std::string path = std::string(dir) + "solenne-host-window-test.png";
    ASSERT_TRUE(image.writePNG(path));

    // The imaging factory is a COM object, so COM must be initialised on this thread first.
    // SUCCEEDED also accepts S_FALSE, the answer when it already was; that too needs its matching
    // CoUninitialize.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        IWICImagingFactory* factory = nullptr;
        IWICBitmapDecoder* decoder = nullptr;
        IWICBitmapFrameDecode* frame = nullptr;
        IWICFormatConverter* converter = nullptr;
        const std::wstring widePath(path.begin(), path.end());
        GUID container{};
        ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                               IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))));
        ASSERT_TRUE(SUCCEEDED(factory->CreateDecoderFromFilename(widePath.c_str(), nullptr, GENERIC_READ,
                                                                 WICDecodeMetadataCacheOnDemand, &decoder)));
        ASSERT_TRUE(SUCCEEDED(decoder->GetContainerFormat(&container)));
        EXPECT_TRUE(IsEqualGUID(container, GUID_ContainerFormatPng));
        ASSERT_TRUE(SUCCEEDED(decoder->GetFrame(0, &frame)));
        UINT w = 0, h = 0;
        ASSERT_TRUE(SUCCEEDED(frame->GetSize(&w, &h)));
        EXPECT_EQ(w, 7u);
        EXPECT_EQ(h, 5u);
        ASSERT_TRUE(SUCCEEDED(factory->CreateFormatConverter(&converter)));
        // In this format the bytes run blue, green, red, unused. Read as a little-endian 32-bit
        // number that is 0xRRGGBB with an undefined top byte, the layout of WindowImage's pixels
        // once masked.
        ASSERT_TRUE(
            SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone,
                                            nullptr, 0, WICBitmapPaletteTypeCustom)));
        std::vector<uint32_t> read(35);
        // A null rectangle means the whole image; a row takes 7 × 4 = 28 bytes and the buffer 35 ×
        // 4 = 140. The rows follow each other from the top, so index 8 is the pixel (1, 1).
        ASSERT_TRUE(
            SUCCEEDED(converter->CopyPixels(nullptr, 7 * 4, 35 * 4, reinterpret_cast<BYTE*>(read.data()))));
        for (size_t i = 0; i < read.size(); ++i)
            EXPECT_EQ(hex(read[i] & 0xffffff), hex(image.pixels[i])) << "pixel " << i;
        // The interfaces must be released before CoUninitialize, which may unload the code behind
        // them.
        converter->Release();
        frame->Release();
        decoder->Release();
        factory->Release();
    }
    CoUninitialize();
    DeleteFileA(path.c_str());
}

// Input through SendInput, in the host window's client coordinates (the view
// lies at its origin, so they are the view's too).

TEST_F(HostWindowWin32Test, ClicksReachTheViewWithTheirButtonAtTheirPoint) {
    open(320, 200);
    // Buttons are numbered 1 left, 2 middle, 3 right. The points include the corner (0, 0) and the
    // last row, 199 of 200, where an offset of one would miss the view.
    const struct {
        int button;
        UINT down, up;
        int x, y;
    } cases[] = {
        {1, WM_LBUTTONDOWN, WM_LBUTTONUP, 10, 12},
        {2, WM_MBUTTONDOWN, WM_MBUTTONUP, 300, 20},
        {3, WM_RBUTTONDOWN, WM_RBUTTONUP, 159, 199},
        {1, WM_LBUTTONDOWN, WM_LBUTTONUP, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.button) + " at " + std::to_string(c.x) + "," +
                     std::to_string(c.y));
        view->received.clear();
        window->click(c.x, c.y, c.button);
        const auto buttons = view->receivedOf(
            {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP});
        // Moves that bring the pointer there are filtered out above, so exactly one press and one
        // release remain. The check is fatal because both are indexed next.
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[0].message, c.down);
        EXPECT_EQ(buttons[1].message, c.up);
        for (const auto& b : buttons) {
            EXPECT_EQ(b.x, c.x);
            EXPECT_EQ(b.y, c.y);
        }
    }
}

TEST_F(HostWindowWin32Test, ADragMovesWithTheButtonHeldAndEndsWhereThePointerIs) {
    open(320, 200);
    window->movePointer(40, 50);
    window->pressButton(1);
    window->movePointer(90, 60);
    window->movePointer(140, 170);
    window->releaseButton(1);

    const auto drag = view->receivedOf({WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP});
    const auto down =
        std::find_if(drag.begin(), drag.end(), [](const Received& r) { return r.message == WM_LBUTTONDOWN; });
    // Searching from the press onwards skips anything before it, such as the move to the starting
    // point. If there was no press, this search yields the end as well, and the assertions below
    // stop before either iterator is read.
    const auto up =
        std::find_if(down, drag.end(), [](const Received& r) { return r.message == WM_LBUTTONUP; });
    ASSERT_NE(down, drag.end());
    ASSERT_NE(up, drag.end());
    EXPECT_EQ(down->x, 40);
    EXPECT_EQ(down->y, 50);
    // Every move in between has the button down, and the pointer passes both points.
    std::vector<std::pair<int, int>> moves;
    for (auto it = down + 1; it != up; ++it) {
        EXPECT_TRUE(it->wParam & MK_LBUTTON);
        moves.emplace_back(it->x, it->y);
    }
    // Looks for the two points among the moves without fixing their number, since Windows may add
    // moves of its own.
    EXPECT_NE(std::find(moves.begin(), moves.end(), std::make_pair(90, 60)), moves.end());
    EXPECT_NE(std::find(moves.begin(), moves.end(), std::make_pair(140, 170)), moves.end());
    EXPECT_EQ(up->x, 140);
    EXPECT_EQ(up->y, 170);
}

TEST_F(HostWindowWin32Test, WheelNotchesReachTheViewUnderThePointer) {
    open(320, 200);
    const struct { int notches, x, y; } cases[] = {{2, 100, 60}, {-3, 250, 180}, {1, 5, 190}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.notches) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        view->received.clear();
        window->scroll(c.x, c.y, c.notches);
        const auto wheel = view->receivedOf({WM_MOUSEWHEEL});
        // Each notch has to arrive as its own message: -3 gives three messages of -WHEEL_DELTA,
        // not one of three times that amount.
        ASSERT_EQ(wheel.size(), static_cast<size_t>(std::abs(c.notches)));
        for (const auto& w : wheel) {
            EXPECT_EQ(w.wheel, c.notches > 0 ? WHEEL_DELTA : -WHEEL_DELTA);
            EXPECT_EQ(w.x, c.x);
            EXPECT_EQ(w.y, c.y);
        }
    }
}

TEST_F(HostWindowWin32Test, KeysByKeysymReachTheFocusedViewAsTheirVirtualKeys) {
    open(320, 200);
    window->focusView();
    // Key messages go to the window with the focus, so without it every case below would fail for
    // the same reason.
    ASSERT_EQ(GetFocus(), view->window);
    // Pairs X11 keysyms with what Windows reports. Letters have the virtual key of their capital,
    // so 'a' is expected as 'A' without Shift being involved.
    const struct {
        const char* name;
        uint32_t keysym;
        WPARAM vk;
        bool extended;
    } keys[] = {
        {"Escape", 0xff1b, VK_ESCAPE, false},
        {"Return", 0xff0d, VK_RETURN, false},
        {"BackSpace", 0xff08, VK_BACK, false},
        {"Delete", 0xffff, VK_DELETE, true},
        {"Left", 0xff51, VK_LEFT, true},
        {"Up", 0xff52, VK_UP, true},
        {"Right", 0xff53, VK_RIGHT, true},
        {"Down", 0xff54, VK_DOWN, true},
        {"Home", 0xff50, VK_HOME, true},
        {"End", 0xff57, VK_END, true},
        {"Tab", 0xff09, VK_TAB, false},
        {"Shift_L", 0xffe1, VK_SHIFT, false},
        {"Control_L", 0xffe3, VK_CONTROL, false},
        {"a", 'a', 'A', false},
        {"7", '7', '7', false},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        view->received.clear();
        window->tapKey(k.keysym);
        const auto strokes = view->receivedOf({WM_KEYDOWN, WM_KEYUP});
        ASSERT_EQ(strokes.size(), 2u);
        EXPECT_EQ(strokes[0].message, static_cast<UINT>(WM_KEYDOWN));
        EXPECT_EQ(strokes[1].message, static_cast<UINT>(WM_KEYUP));
        for (const auto& s : strokes) {
            EXPECT_EQ(s.wParam, k.vk);
            EXPECT_EQ(s.extended, k.extended);
        }
    }

    // A modifier held over another key, as a shortcut.
    view->received.clear();
    // The keysym of Control_L from the table above. The presses must be recorded as Control, then
    // Z, with no repeats.
    window->pressKey(0xffe3);
    window->tapKey('z');
    window->releaseKey(0xffe3);
    const auto downs = view->receivedOf({WM_KEYDOWN});
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[1].wParam, static_cast<WPARAM>('Z'));
    EXPECT_TRUE(downs[1].controlDown);
    // The thread's key state changes as it takes key messages from its queue, so this shows the
    // release was processed and Control does not stay down for later tests.
    EXPECT_FALSE(GetKeyState(VK_CONTROL) < 0);
}

TEST_F(HostWindowWin32Test, AClickGivesTheViewTheKeysAndTypedTextArrivesAsCharacters) {
    open(320, 200);
    window->click(30, 30);
    // The focus comes from the view's own SetFocus on the button press; this test never calls
    // focusView.
    ASSERT_EQ(GetFocus(), view->window);
    view->received.clear();
    // Mixes capitals, digits, spaces and punctuation, so that on common layouts Shift has to be
    // pressed and released between characters.
    const std::string text = "Hello, World! -12.5 dB_~";
    window->typeText(text);
    std::string typed;
    // For this plain ASCII text each character is one WM_CHAR, whose wParam fits a char.
    for (const auto& c : view->receivedOf({WM_CHAR})) typed += static_cast<char>(c.wParam);
    EXPECT_EQ(typed, text);
    EXPECT_FALSE(GetKeyState(VK_SHIFT) < 0);
}

// Window lifetime.

TEST_F(HostWindowWin32Test, DestroyingTheWindowBeforeDetachingLeavesNoWindows) {
    const int before = threadWindowCount();
    open(320, 200);
    HWND top = window->windowId();
    HWND child = view->window;
    // Destroying the top-level window takes the child along. The view learns of it through
    // WM_NCDESTROY and clears its handle, so the later removed finds nothing to destroy.
    window->destroyWindow();
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(window->windowId(), nullptr);
    // Input and read-back have nowhere to go and do nothing.
    window->click(10, 10);
    EXPECT_EQ(window->capture().width, 0);
    view->calls.clear();
    window->detach();
    // The view is still told to let go, in the usual order, though its window no longer exists.
    EXPECT_EQ(view->calls, (std::vector<std::string>{"removed", "setFrame null"}));
    window.reset();
    EXPECT_EQ(threadWindowCount(), before);
}

TEST_F(HostWindowWin32Test, AskingToCloseMarksTheWindowClosedAndKeepsIt) {
    open(200, 120);
    EXPECT_FALSE(window->isClosed());
    // Posted, not sent: the message waits in the queue until runUntil takes it out.
    PostMessageW(window->windowId(), WM_CLOSE, 0, 0);
    // The condition never holds, so the wait cannot succeed; isClosed below then tells whether the
    // close request was seen.
    EXPECT_FALSE(window->runUntil([] { return false; }, std::chrono::milliseconds(5000)));
    EXPECT_TRUE(window->isClosed());
    EXPECT_TRUE(IsWindow(window->windowId()));
    EXPECT_TRUE(IsWindow(view->window));
}

TEST_F(HostWindowWin32Test, OpeningAndClosingTwentyTimesLeaksNoWindowsNorGdiObjects) {
    // One round first: the window classes and the stock objects they use are made once per process.
    auto round = [&] {
        open(240, 160);
        window->click(20, 20);
        expectQuadrants(window->capture(), 240, 160);
        TearDown();
    };
    round();
    // Wine answers 0 for GDI and USER objects alike, so under Wine the window
    // count is what holds; on Windows the object counts hold too.
    const int windows = threadWindowCount();
    // The object counts cover the whole process, not just this test's windows, so the baseline is
    // taken after the first round has closed its window.
    const DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE("round " + std::to_string(i));
        round();
        // A fatal assertion leaves only the function it is in, so without this check the loop
        // would carry on after a failed round.
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(threadWindowCount(), windows);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdi);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user);
}

}  // namespace
