#pragma once
// The framework's editor as the VST3 view a controller hands its host: it
// owns the editor and its parameter host over the controller, opens and
// closes the editor's frame on the host's attached() and removed(), refreshes
// it from the view's timer, and hands keys the host forwards
// (IPlugView::onKeyDown) to its text field.
//
// open() and close() serve the host's attached() and removed(), and the key
// calls are the host's too: each holds a HostCall, so that edits they lead to
// wait for the UI thread's next turn (see QrEditController).

#include <functional>
#include <memory>

#include "framework/QrEditController.h"
#include "framework_editor/QrEditor.h"
#include "sdk/vstguieditor.h"
#include "vst3_editor/QrControllerParameters.h"

namespace quorelle {

class QrPlugView : public Steinberg::Vst::VSTGUIEditor {
public:
    using EditorFactory = std::function<std::unique_ptr<QrEditor>(QrParameterHost* parameters)>;

    /// `controller` may be none; the editor then shows its views and edits
    /// nothing. `makeEditor` makes the editor, given its parameter host.
    QrPlugView(QrEditController* controller, const EditorFactory& makeEditor);
    ~QrPlugView() override;

    bool PLUGIN_API open(void* parent, const VSTGUI::PlatformType& platformType) override;
    void PLUGIN_API close() override;
    /// The view's timer refreshes the editor.
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message) override;

    /// Keys a host forwards to the view go to the editor's open text field;
    /// kResultTrue only when the field used the key (the host keeps the others).
    Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode,
                                            Steinberg::int16 modifiers) override;
    Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode,
                                          Steinberg::int16 modifiers) override;

    /// The frame's size, known before the frame opens: hosts ask the view's
    /// size first and make their window that size.
    bool getFrameSize(VSTGUI::CRect& size) override;

    QrEditor* getEditor() const { return editor.get(); }

private:
    QrEditController* editController;
    std::unique_ptr<QrControllerParameters> parameters;
    std::unique_ptr<QrEditor> editor;
    /// The last key a host forwarded was used (its release is then ours too).
    bool keyDownUsed = false;
};

}  // namespace quorelle
