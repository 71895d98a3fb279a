#pragma once
// A test editor (a VSTGUIEditor whose frame a test fills) shown in a host
// window on the test's own X server.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "GuiTestSupport.h"
#include "host_window/HostWindow.h"
#include "sdk/vstguieditor.h"

namespace guitest {

class TestEditor : public Steinberg::Vst::VSTGUIEditor {
public:
    using Builder = std::function<void(VSTGUI::CFrame*)>;
    /// Reports the frame's whole-pixel size from the start, as hosts need.
    TestEditor(const VSTGUI::CRect& size, Builder build)
        : VSTGUIEditor(nullptr, nullptr), size(size), build(std::move(build)) {
        setRect(Steinberg::ViewRect(0, 0, static_cast<Steinberg::int32>(size.getWidth()),
                                    static_cast<Steinberg::int32>(size.getHeight())));
    }

    bool PLUGIN_API open(void* parent, const VSTGUI::PlatformType& type) override;
    void PLUGIN_API close() override;
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message) override;

    int ticks = 0;  ///< timer messages received

private:
    VSTGUI::CRect size;
    Builder build;
};

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Shows a new editor of `size` whose frame `build` fills.
    void show(const VSTGUI::CRect& size, TestEditor::Builder build);
    /// Runs the host loop until `done` or two seconds.
    bool waitFor(const std::function<bool()>& done);
    /// Runs until the listener has recorded `count` events.
    bool waitForEvents(size_t count);
    /// Runs the loop a little so that nothing more is pending.
    void settle() { host->runFor(std::chrono::milliseconds(150)); }

    std::unique_ptr<vsthost::HostWindow> host;
    TestEditor* editor = nullptr;
    RecordingListener listener;
};

}  // namespace guitest
