/*
 * Opens a toolkit frame inside the host's window and keeps the frame's scale, the view's rectangle
 * and the host window's size in step. attached() opens the frame, applies the scale, asks the host
 * to resize and starts the idle timer; removed() undoes this in reverse. Later scale changes, from
 * the host or the display, meet in rescaleOpenFrame(). Outside Windows, a run loop adapter must be
 * in place before the frame opens and stay until it has closed.
 */
#include "sdk/vstguieditor.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "pluginterfaces/gui/iplugview.h"
#include "vstgui/cframe.h"
#ifndef _WIN32
#include "vstgui/platform/x11/x11runloop.h"
#endif

namespace Steinberg {

namespace Vst {

namespace {

#ifndef _WIN32
/// The host's run loop as the toolkit's X11 run loop: each toolkit handler is
/// registered with the host through a small VST3 object of its own.
class HostRunLoop : public VSTGUI::X11::IRunLoop {
public:
    explicit HostRunLoop(Linux::IRunLoop* host) : host(host) {}
    ~HostRunLoop() override {
        // Handlers still registered are withdrawn here, so the host does not go on calling
        // adapters after their run loop has gone.
        for (auto& e : events) host->unregisterEventHandler(e.second);
        for (auto& t : timers) host->unregisterTimer(t.second);
    }

    bool registerEventHandler(int fd, VSTGUI::X11::IEventHandler* handler) override {
        // The map holds one adapter per handler; a second registration would overwrite the first,
        // which could then no longer be unregistered.
        if (events.count(handler)) return false;
        auto adapter = owned(new EventAdapter(handler));
        // The adapter is recorded only once the host accepts it; after a refusal the local owner
        // drops it on return.
        if (host->registerEventHandler(adapter, fd) != kResultTrue) return false;
        events[handler] = adapter;
        return true;
    }
    bool unregisterEventHandler(VSTGUI::X11::IEventHandler* handler) override {
        auto it = events.find(handler);
        if (it == events.end()) return false;
        // The host lets go while the map still holds the adapter; erasing the entry first could
        // destroy the object being passed.
        host->unregisterEventHandler(it->second);
        events.erase(it);
        return true;
    }
    bool registerTimer(uint64_t intervalMs, VSTGUI::X11::ITimerHandler* handler) override {
        if (timers.count(handler)) return false;
        auto adapter = owned(new TimerAdapter(handler));
        if (host->registerTimer(adapter, intervalMs) != kResultTrue) return false;
        timers[handler] = adapter;
        return true;
    }
    bool unregisterTimer(VSTGUI::X11::ITimerHandler* handler) override {
        auto it = timers.find(handler);
        if (it == timers.end()) return false;
        host->unregisterTimer(it->second);
        timers.erase(it);
        return true;
    }

private:
    class EventAdapter : public FObject, public Linux::IEventHandler {
    public:
        explicit EventAdapter(VSTGUI::X11::IEventHandler* h) : handler(h) {}
        void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override { handler->onEvent(); }
        OBJ_METHODS(EventAdapter, FObject)
        DEFINE_INTERFACES
        DEF_INTERFACE(Linux::IEventHandler)
        END_DEFINE_INTERFACES(FObject)
        REFCOUNT_METHODS(FObject)
    private:
        // A plain pointer, not ownership: the toolkit's handler must outlive its registration.
        VSTGUI::X11::IEventHandler* handler;
    };
    class TimerAdapter : public FObject, public Linux::ITimerHandler {
    public:
        explicit TimerAdapter(VSTGUI::X11::ITimerHandler* h) : handler(h) {}
        void PLUGIN_API onTimer() override { handler->onTimer(); }
        OBJ_METHODS(TimerAdapter, FObject)
        DEFINE_INTERFACES
        DEF_INTERFACE(Linux::ITimerHandler)
        END_DEFINE_INTERFACES(FObject)
        REFCOUNT_METHODS(FObject)
    private:
        VSTGUI::X11::ITimerHandler* handler;
    };

    IPtr<Linux::IRunLoop> host;
    std::map<VSTGUI::X11::IEventHandler*, IPtr<EventAdapter>> events;
    std::map<VSTGUI::X11::ITimerHandler*, IPtr<TimerAdapter>> timers;
};
#endif

}  // namespace

VSTGUIEditor::VSTGUIEditor(void* controller, ViewRect* size)
    : EditorView(static_cast<EditController*>(controller), size) {
    // Ticks arrive in notify() through the CBaseObject base. The last argument leaves the timer
    // stopped until attached() starts it.
    timer = new VSTGUI::CVSTGUITimer(static_cast<VSTGUI::CBaseObject*>(this), 100, false);
}

VSTGUIEditor::~VSTGUIEditor() {
    if (timer) {
        timer->stop();
        timer->forget();
    }
}

void VSTGUIEditor::setIdleRate(int32 millisec) {
    if (timer && millisec > 0) timer->setFireTime(static_cast<uint32_t>(millisec));
}

VSTGUI::CMessageResult VSTGUIEditor::notify(VSTGUI::CBaseObject*, VSTGUI::IdStringPtr message) {
    // Compares addresses, not text, so the sender must pass this very constant.
    if (message == VSTGUI::CVSTGUITimer::kMsgTimer) {
        if (frame) frame->idle();
        return VSTGUI::kMessageNotified;
    }
    return VSTGUI::kMessageUnknown;
}

tresult PLUGIN_API VSTGUIEditor::queryInterface(const TUID iid, void** obj) {
    QUERY_INTERFACE(iid, obj, IPlugViewContentScaleSupport::iid, IPlugViewContentScaleSupport)
    return EditorView::queryInterface(iid, obj);
}

double VSTGUIEditor::getContentScale() {
    if (hostScale > 0) return hostScale;
    // Stored scales are clamped to at least 1, so 0 can only mean that the display has not been
    // asked yet.
    if (displayScale <= 0)
        displayScale = std::clamp(VSTGUI::getPlatformFactory().getDisplayScale(), 1.0, 4.0);
    return displayScale;
}

bool VSTGUIEditor::getFrameSize(VSTGUI::CRect& size) {
    if (!frame) return false;
    size = frame->getViewSize();
    return true;
}

ViewRect VSTGUIEditor::scaledRect(const VSTGUI::CRect& frameSize) {
    const double scale = getContentScale();
    // Fractions are cut off: a 338 x 298 frame at 1.25 gives 422.5 x 372.5, so the view is 422 x
    // 372.
    return ViewRect(0, 0, static_cast<int32>(std::floor(frameSize.getWidth() * scale)),
                    static_cast<int32>(std::floor(frameSize.getHeight() * scale)));
}

tresult PLUGIN_API VSTGUIEditor::getSize(ViewRect* size) {
    if (!size) return kInvalidArgument;
    VSTGUI::CRect frameSize;
    // When the frame size is unknown, the rectangle set earlier stands and is what the base class
    // returns.
    if (getFrameSize(frameSize)) setRect(scaledRect(frameSize));
    return EditorView::getSize(size);
}

void VSTGUIEditor::rescaleOpenFrame(double scale) {
    // With no open frame there is nothing to resize; the scale already stored is applied by
    // attached().
    if (!frame || !frame->getPlatformFrame()) return;
    frame->getPlatformFrame()->setScaleFactor(scale);
    ViewRect vr = scaledRect(frame->getViewSize());
    setRect(vr);
    if (plugFrame) plugFrame->resizeView(this, &vr);
}

tresult PLUGIN_API VSTGUIEditor::setContentScaleFactor(ScaleFactor factor) {
    // Written as a negated test so that NaN is refused along with zero and negative factors.
    if (!(factor > 0)) return kInvalidArgument;
    // A factor of 0.5 becomes 1 and 6 becomes 4. From here on the display's scale is ignored.
    hostScale = std::clamp(static_cast<double>(factor), 1.0, 4.0);
    rescaleOpenFrame(hostScale);
    return kResultTrue;
}

void VSTGUIEditor::onDisplayScaleChanged(double scale) {
    if (hostScale > 0 || !(scale > 0)) return;
    const double clamped = std::clamp(scale, 1.0, 4.0);
    // Compared after clamping, so a move from 4 to 5 does not ask the host for a pointless resize.
    if (clamped == displayScale) return;
    displayScale = clamped;
    rescaleOpenFrame(displayScale);
}

tresult PLUGIN_API VSTGUIEditor::isPlatformTypeSupported(FIDString type) {
#ifdef _WIN32
    const FIDString supported = kPlatformTypeHWND;
#else
    const FIDString supported = kPlatformTypeX11EmbedWindowID;
#endif
    return type && FIDStringsEqual(type, supported) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::attached(void* parent, FIDString type) {
    // An existing frame means the view is already attached, and a second open is refused.
    if (isPlatformTypeSupported(type) != kResultTrue || frame) return kResultFalse;
#ifdef _WIN32
    // The frame's window and timer run on this thread's message loop.
    if (!open(parent, VSTGUI::PlatformType::kHWND) || !frame) return kResultFalse;
#else
    Linux::IRunLoop* hostLoop = nullptr;
    if (!plugFrame ||
        plugFrame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&hostLoop)) != kResultTrue ||
        !hostLoop)
        return kResultFalse;
    // Installed before open(), since the X11 frame registers its handlers with this loop.
    // HostRunLoop keeps its own reference, so the queried one is released next.
    VSTGUI::X11::RunLoop::init(VSTGUI::owned<VSTGUI::X11::IRunLoop>(new HostRunLoop(hostLoop)));
    hostLoop->release();
    runLoopInstalled = true;

    if (!open(parent, VSTGUI::PlatformType::kX11EmbedWindowID) || !frame) {
        // A failed open takes the run loop down again, so each init() is matched by one exit().
        VSTGUI::X11::RunLoop::exit();
        runLoopInstalled = false;
        return kResultFalse;
    }
#endif
    // Without a factor from the host, the scale of the screen the window opened on.
    if (hostScale <= 0 && frame->getPlatformFrame())
        displayScale = std::clamp(frame->getPlatformFrame()->getDisplayScale(), 1.0, 4.0);
    // The frame gets its scale first, then the view its rectangle, so both already agree when the
    // host is asked to resize.
    if (frame->getPlatformFrame()) frame->getPlatformFrame()->setScaleFactor(getContentScale());
    ViewRect vr = scaledRect(frame->getViewSize());
    setRect(vr);
    if (plugFrame) plugFrame->resizeView(this, &vr);
    if (timer) timer->start();
    return EditorView::attached(parent, type);
}

tresult PLUGIN_API VSTGUIEditor::removed() {
    // No idle tick may reach a frame that is closing, and the frame closes while its run loop is
    // still installed so that it can unregister its handlers.
    if (timer) timer->stop();
    close();
#ifndef _WIN32
    if (runLoopInstalled) {
        VSTGUI::X11::RunLoop::exit();
        runLoopInstalled = false;
    }
#endif
    return EditorView::removed();
}

}  // namespace Vst
}  // namespace Steinberg
