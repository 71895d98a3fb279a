#pragma once
// The plug-in's editor as a host shows it: the controller from the built
// bundle, its "editor" view attached to a host window on the test's X server,
// and the recording component handler as the host.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "framework_editor/EditorLayout.h"
#include "host/ComponentHandler.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host_window/HostWindow.h"

namespace editortest {

/// Integer pixel at the centre of a layout rectangle.
struct Pixel {
    int x;
    int y;
};
inline Pixel centreOf(double x, double y, double w, double h) {
    const VSTGUI::CRect r = quorelle::toPixelRect(x, y, w, h);
    return {static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2)};
}
/// Pixel at a fraction across a layout rectangle, at its vertical centre.
inline Pixel along(double x, double y, double w, double h, double fraction) {
    const VSTGUI::CRect r = quorelle::toPixelRect(x, y, w, h);
    return {static_cast<int>(r.left + (r.right - r.left) * fraction),
            static_cast<int>((r.top + r.bottom) / 2)};
}
inline uint32_t rgb(int r, int g, int b) { return static_cast<uint32_t>((r << 16) | (g << 8) | b); }

/// A rectangle in layout units.
struct Box {
    double x, y, w, h;
};

/// Where things are on Solenne's face, in layout units.
namespace face {
constexpr Box kPreDelaySlider{95, 41, 166, 15};
constexpr Box kReverbTimeSlider{95, 92, 166, 15};
constexpr Box kReverbTimeValue{263, 92, 56, 15};
constexpr Box kMasterMixSlider{95, 126, 166, 15};
constexpr Box kLevelL{8, 162, 27, 111};
constexpr Box kRoomMenu{180, 4, 96, 15};
constexpr Box kPad{78, 161, 253, 134};
constexpr Box kLock{10, 284, 40, 11};
constexpr Box kLevelReadout{8, 144, 70, 14};
constexpr Box kLevelR{46, 162, 27, 111};
constexpr Box kXAxisMenu{95, 146, 96, 15};
constexpr Box kYAxisMenu{220, 146, 96, 15};
constexpr Box kPreDelayValue{263, 41, 56, 15};
/// The column right of the face of the ten (631 pixels wide), row by row: Low
/// Cut, High Cut, Width and Modulation, each a value text above a slider; the
/// Freeze switch below its name; Ducking as the first four; the PreDelay Sync
/// menu below its name.
constexpr double kColumnX = quorelle::toLayoutX(631) + 8;
constexpr Box columnValue(int row) { return {kColumnX + 64, 41.0 + 34 * row, 56, 15}; }
constexpr Box columnSlider(int row) { return {kColumnX, 58.0 + 34 * row, 120, 15}; }
constexpr int kFreezeRow = 4, kDuckingRow = 5, kSyncRow = 6;
constexpr Box kFreezeSwitch{kColumnX, 58.0 + 34 * kFreezeRow, 56, 15};
constexpr Box kSyncMenu{kColumnX, 58.0 + 34 * kSyncRow, 56, 15};
}  // namespace face

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Opens a fresh editor view in the host window; false with a failure recorded.
    bool openEditor();
    void closeEditor();
    /// Runs the host's UI loop for `ms` milliseconds: the window's, and the
    /// component handler's, which a DAW runs as one.
    void run(int ms);
    /// Runs the loop until `done` or a second (a dozen refresh periods).
    bool runUntil(const std::function<bool()>& done);
    /// Drags with the left button from one pixel to another in a few steps.
    void drag(Pixel from, Pixel to, int button = 1);
    vsthost::WindowImage capture() { return window->capture(); }
    /// The edits the host received since the last clear, as text.
    std::string calls() const;

    std::unique_ptr<vsthost::Module> module;
    vsthost::RecordingComponentHandler host;
    std::unique_ptr<vsthost::ControllerInstance> controller;
    std::unique_ptr<vsthost::HostWindow> window;
    Steinberg::IPtr<Steinberg::IPlugView> view;
};

}  // namespace editortest
