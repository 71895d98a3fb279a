#pragma once
// An editor view that shows a VSTGUI frame inside the host's window. On Linux
// it runs on the host's run loop (Steinberg::Linux::IRunLoop, asked from the
// IPlugFrame), and its timer lets the frame idle and reaches notify().

#include "public.sdk/source/vst/vsteditcontroller.h"
#include "vstgui/cvstguitimer.h"
#include "vstgui/iplatform.h"
#include "vstgui/vstguieditorinterface.h"

namespace Steinberg {
namespace Vst {

class VSTGUIEditor : public EditorView, public VSTGUI::VSTGUIEditorInterface, public VSTGUI::CBaseObject {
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
    /// Only X11 embedding is supported.
    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override;
    /// Opens the frame, sizes the view and the host window to the frame's
    /// whole-pixel size and starts the timer.
    tresult PLUGIN_API attached(void* parent, FIDString type) override;
    /// Stops the timer and closes the frame.
    tresult PLUGIN_API removed() override;

    OBJ_METHODS(VSTGUIEditor, EditorView)
    REFCOUNT_METHODS(EditorView)

protected:
    VSTGUI::CVSTGUITimer* timer = nullptr;

private:
    bool runLoopInstalled = false;
};

}  // namespace Vst
}  // namespace Steinberg
