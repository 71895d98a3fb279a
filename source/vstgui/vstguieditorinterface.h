#pragma once
// What a frame knows of the editor that created it.

namespace VSTGUI {

class CFrame;

class VSTGUIEditorInterface {
public:
    virtual ~VSTGUIEditorInterface() = default;
    /// The editor's open frame, or none.
    virtual CFrame* getFrame() const { return frame; }
    /// The screen of the frame's window asks for a new scale (device pixels
    /// per frame pixel).
    virtual void onDisplayScaleChanged(double /*scale*/) {}

protected:
    CFrame* frame = nullptr;
};

}  // namespace VSTGUI
