#pragma once
// An editor view that shows a VSTGUI frame inside the host's window. On Linux
// it runs on the host's run loop (Steinberg::Linux::IRunLoop, asked from the
// IPlugFrame); on Windows on the message loop of the host's UI thread. Its
// timer lets the frame idle and reaches notify().

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/vst/vsteditcontroller.h"
#include "vstgui/cvstguitimer.h"
#include "vstgui/iplatform.h"
#include "vstgui/vstguieditorinterface.h"

namespace Steinberg {
namespace Vst {

class VSTGUIEditor : public EditorView,
                     public IPlugViewContentScaleSupport,
                     public VSTGUI::VSTGUIEditorInterface,
                     public VSTGUI::CBaseObject {
public:
    /// `controller` is the EditController the view belongs to (may be none).
    /// The editor timer is created with a 100 ms period and starts on attach.
    VSTGUIEditor(void* controller, ViewRect* size = nullptr);
    ~VSTGUIEditor() override;

    /// Creates and opens the frame in `parent`; false when it could not.
    virtual bool PLUGIN_API
    open(void* parent, const VSTGUI::PlatformType& platformType = VSTGUI::PlatformType::kDefaultNative) = 0;
    /// Closes the frame.
    virtual void PLUGIN_API close() = 0;

    /// Changes the editor timer's period.
    void setIdleRate(int32 millisec);

    /// On a timer message the frame idles; answers kMessageNotified for it.
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message) override;

    // IPlugView
    /// X11 embedding on Linux, a child of an HWND on Windows.
    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override;
    /// Opens the frame at the display scale, sizes the view and the host
    /// window to the frame's whole-pixel size and starts the timer.
    tresult PLUGIN_API attached(void* parent, FIDString type) override;
    /// Stops the timer and closes the frame.
    tresult PLUGIN_API removed() override;
    /// The view's whole-pixel size at the display scale, also before it is
    /// attached when the editor knows its frame's size (getFrameSize).
    tresult PLUGIN_API getSize(ViewRect* size) override;

    // IPlugViewContentScaleSupport
    /// The host's scale factor (clamped to 1 to 4) scales the whole editor;
    /// an open editor asks the host for its new size.
    tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

    /// Device pixels per frame pixel: the host's factor, or, when the host
    /// gave none, the display's (the X server's Xft.dpi over 96; the
    /// window's resolution over 96 dots per inch on Windows).
    double getContentScale();
    /// Without a factor from the host, the editor follows its screen's.
    void onDisplayScaleChanged(double scale) override;
    /// The frame's size in frame pixels before it is open; false when unknown
    /// (the view's size is then what it was constructed or set with).
    virtual bool getFrameSize(VSTGUI::CRect& size);

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    OBJ_METHODS(VSTGUIEditor, EditorView)
    REFCOUNT_METHODS(EditorView)

protected:
    VSTGUI::CVSTGUITimer* timer = nullptr;

private:
    /// The view's size for the frame's size at the current scale.
    ViewRect scaledRect(const VSTGUI::CRect& frameSize);
    /// Applies the current scale to the open frame and asks the host for the new size.
    void rescaleOpenFrame(double scale);

#ifndef _WIN32
    bool runLoopInstalled = false;
#endif
    double hostScale = 0;     ///< the host's factor; 0 until it gives one
    double displayScale = 0;  ///< the display's, asked once; 0 until then
};

}  // namespace Vst
}  // namespace Steinberg
