#pragma once
// The platform layer behind the views: windows, pop-ups, timers, decoded
// images and drawing. Widgets talk only to these interfaces and to
// CDrawContext; each platform implements them (X11 with cairo; Win32 with
// Direct2D).

#include <cstdint>
#include <memory>

#include "vstgui/cbuttonstate.h"
#include "vstgui/cgeometry.h"
#include "vstgui/vstguibase.h"

namespace VSTGUI {

class CDrawContext;

/// Kinds of parent handles a frame can open in.
enum class PlatformType : int32_t {
    kHWND,
    kWindowRef,
    kNSView,
    kUIView,
    kHWNDTopLevel,
    kX11EmbedWindowID,  ///< parent is an X11 window id
    kDefaultNative = kX11EmbedWindowID,
};

/// Extra settings for opening a frame; each platform derives its own.
struct IPlatformFrameConfig {
    virtual ~IPlatformFrameConfig() = default;
};

/// Keys a pop-up list reacts to.
enum class VirtualKey { kNone, kUp, kDown, kHome, kEnd, kReturn, kEscape };

/// What a platform frame calls back into (the CFrame). Points are in frame pixels.
class IPlatformFrameCallback {
public:
    virtual ~IPlatformFrameCallback() = default;
    /// Draws the frame's contents that intersect `updateRect`.
    virtual void platformDrawRect(CDrawContext* context, const CRect& updateRect) = 0;
    virtual CMouseEventResult platformOnMouseDown(CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseUp(CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseMoved(CPoint& where, const CButtonState& buttons) = 0;
    /// `distance` is in wheel notches, positive away from the user.
    virtual bool platformOnMouseWheel(const CPoint& where, float distance, const CButtonState& buttons) = 0;
    /// Called before each paint: views marked dirty turn into invalid areas.
    virtual void platformInvalidateDirtyViews() = 0;
    /// The screen the window is on asks for `scale` device pixels per frame
    /// pixel (it moved to another screen, or the user changed the setting).
    virtual void platformOnDisplayScaleChanged(double /*scale*/) {}
};

/// What a pop-up window calls back into. Points are relative to the pop-up's
/// top-left corner and may lie outside it (the pop-up holds the pointer grab).
class IPlatformPopupCallback {
public:
    virtual ~IPlatformPopupCallback() = default;
    virtual void popupDraw(CDrawContext* context, const CRect& updateRect) = 0;
    virtual void popupMouseDown(const CPoint& where) = 0;
    virtual void popupMouseUp(const CPoint& where) = 0;
    virtual void popupMouseMoved(const CPoint& where) = 0;
    virtual void popupKeyDown(VirtualKey key) = 0;
};

/// An open pop-up window; destroying it closes the window and releases its grabs.
class IPlatformPopup {
public:
    virtual ~IPlatformPopup() = default;
    /// Marks the area (pop-up pixels) for repainting.
    virtual void invalidRect(const CRect& rect) = 0;
};

/// The native window of an open frame; destroying it closes the window and
/// unregisters everything it registered.
class IPlatformFrame {
public:
    virtual ~IPlatformFrame() = default;
    /// Marks the area (frame pixels) for repainting.
    virtual void invalidRect(const CRect& rect) = 0;
    /// Opens a pop-up of `size` just below `anchor` (frame pixels), or above it
    /// when there is no room below. Null when no pop-up could be opened.
    virtual std::unique_ptr<IPlatformPopup> openPopup(const CRect& anchor, const CPoint& size,
                                                      IPlatformPopupCallback* callback) = 0;
    /// Device pixels per frame pixel (1 to 4): the window's size follows,
    /// views keep drawing and receiving events in frame pixels.
    virtual void setScaleFactor(double factor) = 0;
    virtual double getScaleFactor() const = 0;
    /// The scale the screen the window is on asks for (device pixels per
    /// frame pixel); the desktop's where the platform tells no other.
    virtual double getDisplayScale() const;
};

/// A decoded image.
class IPlatformBitmap : public ReferenceCounted<IReference> {
public:
    /// Width and height in pixels.
    virtual CPoint getSize() const = 0;
};
using PlatformBitmapPtr = SharedPointer<IPlatformBitmap>;

/// What a platform timer calls on each period.
class IPlatformTimerCallback {
public:
    virtual ~IPlatformTimerCallback() = default;
    virtual void fire() = 0;
};

class IPlatformTimer {
public:
    virtual ~IPlatformTimer() = default;
    /// Starts (or restarts) firing every `periodMs`; false when no run loop is available.
    virtual bool start(uint32_t periodMs) = 0;
    virtual void stop() = 0;
};

class IPlatformFactory {
public:
    virtual ~IPlatformFactory() = default;
    /// Opens a native frame window in `parent`; null on failure.
    virtual std::unique_ptr<IPlatformFrame> createFrame(IPlatformFrameCallback* callback, const CRect& size,
                                                        void* parent, PlatformType type,
                                                        IPlatformFrameConfig* config) const = 0;
    virtual std::unique_ptr<IPlatformTimer> createTimer(IPlatformTimerCallback* callback) const = 0;
    /// Decodes a PNG file held in memory; null when the bytes are not a PNG.
    virtual PlatformBitmapPtr createBitmapFromMemory(const void* ptr, uint32_t memSize) const noexcept = 0;
    /// The display's scale, device pixels per frame pixel, as the user set it
    /// for the desktop (1 when the platform says nothing).
    virtual double getDisplayScale() const = 0;
    /// A drawing context on a scratch surface, for measuring text the way it
    /// will be drawn; null when none can be made.
    virtual std::unique_ptr<CDrawContext> createMeasuringContext() const = 0;
};

/// The platform of this build.
const IPlatformFactory& getPlatformFactory();

}  // namespace VSTGUI
