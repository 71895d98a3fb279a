// The LV2 UI as Ardour 7 shows X11 UIs: through suil's X11-in-GTK2 wrapper,
// in a GTK2 window, with the host's write and touch functions, ui:scaleFactor
// among the options, and the GTK main loop driving the UI's idle(). The
// wrapper sizes itself from the UI window's size hints and moves the window
// into its allocation; input comes through XTest, pixels from the server.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <suil/suil.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "XServer.h"
#include "framework_editor/EditorLayout.h"
#include "framework_editor/EditorPalette.h"

using lv2uitest::Pixel;
using lv2uitest::XServer;

// GDK's X window id of a GdkWindow (GDK_WINDOW_XID), declared here rather
// than through gdkx.h, whose X11 macros clash with GoogleTest's names.
extern "C" unsigned long gdk_x11_drawable_get_xid(GdkDrawable* drawable);

namespace {

// The editor's expected size in pixels at a scale factor of 1, the value of `scale` below; another
// factor would need other sizes here.
constexpr int kWidth = 888, kHeight = 600;
constexpr char kPluginUri[] = "https://www.tamsk.audio/lv2/solenne";
constexpr char kUiUri[] = "https://www.tamsk.audio/lv2/solenne#ui";

// Packs a colour as 0xRRGGBB, the form server.pixel() is compared in, and drops the alpha: red
// 255, green 128, blue 0 gives 0xFF8000.
uint32_t rgbOf(const VSTGUI::CColor& c) {
    return (static_cast<uint32_t>(c.red) << 16) | (static_cast<uint32_t>(c.green) << 8) | c.blue;
}

// One message from the UI, in order of arrival. `value` is 0 for touch and release, and NaN for a
// write that was not a plain float.
struct Sent {
    std::string what;  ///< "write", "touch", "release"
    uint32_t port;
    float value;
};

class SuilGtk2 : public ::testing::Test {
protected:
    // A failed ASSERT leaves SetUp at once, so the pointers not yet set stay null; TearDown still
    // runs and relies on that.
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "GTK cannot open the display";
        host = suil_host_new(&SuilGtk2::write, nullptr, nullptr, nullptr);
        suil_host_set_touch_func(host, &SuilGtk2::touch);
        map = {this, &SuilGtk2::mapUri};
        // The URIDs come from the same table that the UI reaches through the map feature, so both
        // sides agree on the numbers. The value is a pointer to the member `scale`, which lives as
        // long as the fixture, and the all-zero entry ends the list.
        options = {{LV2_OPTIONS_INSTANCE, 0, mapUri(this, LV2_UI__scaleFactor), sizeof(float),
                    mapUri(this, LV2_ATOM__Float), &scale},
                   {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        const LV2_Feature mapFeature{LV2_URID__map, &map};
        const LV2_Feature optionsFeature{LV2_OPTIONS__options, options.data()};
        const LV2_Feature* features[] = {&mapFeature, &optionsFeature, nullptr};
        // `this` is the controller that suil hands back to write() and touch(), which cast it to
        // the fixture.
        instance = suil_instance_new(host, this, LV2_UI__GtkUI, kPluginUri, kUiUri, LV2_UI__X11UI,
                                     SOLENNE_LV2_BUNDLE "/", SOLENNE_LV2_UI_LIBRARY, features);
        ASSERT_TRUE(instance) << "suil could not wrap the UI";
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_container_add(GTK_CONTAINER(window), static_cast<GtkWidget*>(suil_instance_get_widget(instance)));
        gtk_widget_show_all(window);
        ASSERT_TRUE(runUntil([&] { return uiWindow() != 0; })) << "no window with the editor's size hints";
        // Lets the opening settle and then forgets whatever the UI sent meanwhile, so that a test
        // counts only the messages its own input causes.
        run(300);
        sent.clear();
    }
    // The window goes first because the wrapper's widget is its child, then the instance, then the
    // host it was made with. The last turns of the loop handle the events that the destruction
    // leaves behind.
    void TearDown() override {
        if (window) gtk_widget_destroy(window);
        if (instance) suil_instance_free(instance);
        if (host) suil_host_free(host);
        run(50);
    }

    /// The GTK main loop for `ms`: the wrapper calls the UI's idle() from it.
    void run(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
            // Sleeps between rounds so that the wait does not spin; timers that fall due meanwhile
            // run in the next round.
            g_usleep(5000);
        }
    }
    // Tests the condition before any waiting, then after each turn of about 30 ms, and gives up
    // after about 2 s. The condition is checked once more after the last turn before false is
    // returned.
    bool runUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            run(30);
        }
        return true;
    }
    /// The UI's window: the one under the GTK window whose hints fix its size.
    xcb_window_t uiWindow() const {
        if (!window || !gtk_widget_get_window(window)) return 0;
        const auto top = static_cast<xcb_window_t>(gdk_x11_drawable_get_xid(gtk_widget_get_window(window)));
        for (xcb_window_t w : server.descendants(top)) {
            const std::vector<uint32_t> hints = server.sizeHints(w);
            // WM_NORMAL_HINTS has 18 words, with the minimum width at 5 and the maximum width at
            // 7. Equal widths above 0 mark a window of fixed size; the heights are not compared.
            if (hints.size() == 18 && hints[5] == hints[7] && hints[5] > 0) return w;
        }
        return 0;
    }
    /// A pixel of the editor, on the screen.
    Pixel onScreen(double x, double y) const {
        // Asks the server for the origin on each call, since the wrapper may move the window.
        // Fractions are cut off: with the origin at (100, 50), the point (10.7, 20.2) becomes
        // (110, 70).
        const Pixel origin = server.rootPosition(uiWindow());
        return {origin.x + static_cast<int>(x), origin.y + static_cast<int>(y)};
    }
    std::string sentText() const {
        std::string text;
        for (const Sent& s : sent)
            text += s.what + " " + std::to_string(s.port) + " " + std::to_string(s.value) + "\n";
        return text;
    }

    static void write(SuilController controller, uint32_t port, uint32_t size, uint32_t protocol,
                      const void* buffer) {
        auto* self = static_cast<SuilGtk2*>(controller);
        // Any other size or protocol leaves NaN, which fails every range or equality check in the
        // tests, so a malformed write cannot pass as a value.
        float value = std::nanf("");
        if (size == sizeof(float) && protocol == 0) std::memcpy(&value, buffer, sizeof value);
        self->sent.push_back({"write", port, value});
    }
    static void touch(SuilController controller, uint32_t port, bool grabbed) {
        static_cast<SuilGtk2*>(controller)->sent.push_back({grabbed ? "touch" : "release", port, 0});
    }
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri) {
        auto& urids = static_cast<SuilGtk2*>(handle)->urids;
        // emplace() keeps an existing entry, so a URI always gets the same number. Numbers start
        // at 1 because 0 is no valid URID: the first URI gets 1, the second 2, and the first asked
        // again still 1.
        return urids.emplace(uri, static_cast<LV2_URID>(urids.size() + 1)).first->second;
    }

    XServer server;
    SuilHost* host = nullptr;
    SuilInstance* instance = nullptr;
    GtkWidget* window = nullptr;
    std::map<std::string, LV2_URID> urids;
    LV2_URID_Map map{};
    float scale = 1.0f;
    std::vector<LV2_Options_Option> options;
    std::vector<Sent> sent;
};

TEST_F(SuilGtk2, TheWrapperTakesTheEditorsSizeFromItsHintsAndShowsItWhole) {
    // The X window and the GTK widget are measured separately: the wrapper could have the right
    // allocation around a window of another size, or the reverse.
    const XServer::Geometry g = server.geometry(uiWindow());
    EXPECT_EQ(g.width, kWidth);
    EXPECT_EQ(g.height, kHeight);
    GtkAllocation allocation;
    gtk_widget_get_allocation(static_cast<GtkWidget*>(suil_instance_get_widget(instance)), &allocation);
    EXPECT_EQ(allocation.width, kWidth);
    EXPECT_EQ(allocation.height, kHeight);
    // One pixel at the left edge and one near the right, at x = 883, so an editor cut off or
    // shifted sideways shows up.
    EXPECT_EQ(server.pixel(uiWindow(), 0, 300), rgbOf(quorelle::kColorFrame));
    EXPECT_EQ(server.pixel(uiWindow(), kWidth - 5, 300), rgbOf(quorelle::kColorBackground));
    // On request, a picture of the GTK window with the editor in it.
    if (const char* path = std::getenv("SOLENNE_LV2_SUIL_PICTURE")) {
        GdkWindow* top = gtk_widget_get_window(window);
        gint width = 0, height = 0;
        gdk_drawable_get_size(top, &width, &height);
        GdkPixbuf* picture = gdk_pixbuf_get_from_drawable(nullptr, top, nullptr, 0, 0, 0, 0, width, height);
        ASSERT_TRUE(picture);
        EXPECT_TRUE(gdk_pixbuf_save(picture, path, "png", nullptr, nullptr)) << path;
        g_object_unref(picture);
    }
}

TEST_F(SuilGtk2, ADragWritesReverbTimeBetweenTouchAndReleaseAndAReportedValueMovesTheSlider) {
    const VSTGUI::CRect slider = quorelle::toPixelRect(95, 92, 166, 15);
    const double y = (slider.top + slider.bottom) / 2;
    const Pixel from = onScreen(slider.left + slider.getWidth() * 0.3, y);
    const Pixel to = onScreen(slider.left + slider.getWidth() * 0.6, y);
    server.movePointer(from.x, from.y);
    server.pressButton(1);
    run(100);
    for (int step = 1; step <= 3; ++step) {
        // Multiplying before dividing puts the last step exactly on the target: a distance of 50
        // pixels gives offsets of 16, 33 and 50. The loop runs after each step so that the UI can
        // handle the movement while the button is down.
        server.movePointer(from.x + (to.x - from.x) * step / 3, to.y);
        run(100);
    }
    server.releaseButton(1);
    ASSERT_TRUE(runUntil([&] { return !sent.empty() && sent.back().what == "release"; })) << sentText();
    ASSERT_GE(sent.size(), 3u) << sentText();
    EXPECT_EQ(sent.front().what, "touch");
    EXPECT_EQ(sent.front().port, 7u);
    // The number of writes depends on timing, so everything between the first and the last message
    // is checked instead of a fixed count.
    for (size_t i = 1; i + 1 < sent.size(); ++i) {
        EXPECT_EQ(sent[i].what, "write") << sentText();
        EXPECT_EQ(sent[i].port, 7u);
        EXPECT_GE(sent[i].value, 0.1f);
        EXPECT_LE(sent[i].value, 20.0f);
    }
    EXPECT_EQ(sent.back().port, 7u);

    // The host reports ReverbTime at its bottom: the bar leaves the slider.
    const auto middle = static_cast<int>(slider.left + slider.getWidth() * 0.5);
    // The drag ended at 60 % of the width, so the bar covers the middle. Checking this first makes
    // the later change of colour proof that the report moved it. The report comes after the
    // release, since reports during a gesture are ignored.
    ASSERT_EQ(server.pixel(uiWindow(), middle, static_cast<int>(y)), rgbOf(quorelle::kColorAccent));
    const float bottom = 0.1f;
    suil_instance_port_event(instance, 7, sizeof bottom, 0, &bottom);
    EXPECT_TRUE(runUntil([&] {
        return server.pixel(uiWindow(), middle, static_cast<int>(y)) == rgbOf(quorelle::kColorSliderBack);
    }));
}

TEST_F(SuilGtk2, AValueTypedIntoTheValueTextIsWrittenAsOneEdit) {
    const VSTGUI::CRect value = quorelle::toPixelRect(263, 92, 56, 15);
    const Pixel at = onScreen((value.left + value.right) / 2, (value.top + value.bottom) / 2);
    server.movePointer(at.x, at.y);
    server.pressButton(1);
    server.releaseButton(1);
    // Gives the click time to take effect before the keys arrive.
    run(300);
    for (uint32_t keysym : {0xff08u, 0x33u, 0xff0du}) server.tapKey(keysym);  // BackSpace, "3", Return
    ASSERT_TRUE(runUntil([&] { return sent.size() >= 3; })) << sentText();
    // Exactly three messages: a write for each key, or a second gesture, would fail here or in the
    // order below.
    ASSERT_EQ(sent.size(), 3u) << sentText();
    EXPECT_EQ(sent[0].what, "touch");
    EXPECT_EQ(sent[1].what, "write");
    EXPECT_EQ(sent[1].port, 7u);
    EXPECT_FLOAT_EQ(sent[1].value, 3.0f);
    EXPECT_EQ(sent[2].what, "release");
}

}  // namespace
