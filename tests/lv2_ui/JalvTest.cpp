// Solenne's UI in jalv, the reference LV2 host, on a JACK server of the
// test's own (the dummy backend): shown through ui:showInterface by the
// console jalv -s, which hides the UI once its idle() reports the window
// closed,
// and embedded through suil's X11-in-GTK3 wrapper by jalv.gtk3. The plug-in
// is Solenne's LV2 bundle when the build has one (Solenne.lv2/manifest.ttl),
// else the stand-in DSP library with Solenne's ports and real UI.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "XServer.h"
#include "framework_editor/EditorLayout.h"
#include "framework_editor/EditorPalette.h"
#include "params/ParamRegistry.h"
#include "params/SolenneParams.h"

extern char** environ;

using lv2uitest::Pixel;
using lv2uitest::XServer;
namespace solenne = quorelle::solenne;

namespace {

constexpr char kPluginUri[] = "https://www.tamsk.audio/lv2/solenne";
constexpr int kWidth = 888;

uint32_t rgbOf(const VSTGUI::CColor& c) {
    return (static_cast<uint32_t>(c.red) << 16) | (static_cast<uint32_t>(c.green) << 8) | c.blue;
}

/// A program of the test's, with its standard input and output on pipes of its own.
class Process {
public:
    Process(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> environment(extraEnvironment);
        for (char** e = environ; *e; ++e) environment.emplace_back(*e);
        std::vector<char*> envp;
        for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        input = in[1];
        output = out[0];
        fcntl(output, F_SETFL, O_NONBLOCK);
    }
    ~Process() {
        stop();
        if (input >= 0) close(input);
        if (output >= 0) close(output);
    }
    bool started() const { return pid > 0; }
    /// Everything the program printed so far.
    const std::string& text() {
        char buffer[4096];
        ssize_t n;
        while ((n = read(output, buffer, sizeof buffer)) > 0) printed.append(buffer, static_cast<size_t>(n));
        return printed;
    }
    /// True once the program has ended by itself, within `ms`; its exit status then.
    bool waitForExit(int ms, int& status) {
        for (int waited = 0; waited <= ms; waited += 20) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status = 0;
        if (!waitForExit(3000, status)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        pid = -1;
    }

private:
    pid_t pid = -1;
    int input = -1, output = -1;
    std::string printed;
};

bool waitFor(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return true;
}

class Jalv : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        lv2Path = SOLENNE_LV2_BUNDLE_PARENT;
        jackName = "solenne-ui-test-" + std::to_string(getpid());
        jackd = std::make_unique<Process>(std::vector<std::string>{"jackd", "-n", jackName, "-r", "-d",
                                                                   "dummy", "-r", "48000", "-p", "256"},
                                          std::vector<std::string>{"JACK_NO_AUDIO_RESERVATION=1"});
        ASSERT_TRUE(jackd->started()) << "cannot start jackd";
        ASSERT_TRUE(waitFor([&] { return jackd->text().find("starting") != std::string::npos; }, 5000))
            << jackd->text();
        // Until the server takes clients, which on a loaded machine can be a
        // while after it says it is starting.
        Process ready({"jack_wait", "-s", jackName, "-w", "-t", "20"}, {"JACK_NO_START_SERVER=1"});
        ASSERT_TRUE(ready.started()) << "cannot start jack_wait";
        int status = -1;
        ASSERT_TRUE(ready.waitForExit(25000, status)) << ready.text();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the JACK server takes no clients\n"
                                                                   << ready.text() << jackd->text();
    }
    void TearDown() override {
        jalv.reset();
        jackd.reset();
    }

    void startJalv(const std::vector<std::string>& args) {
        jalv = std::make_unique<Process>(
            args, std::vector<std::string>{"JACK_DEFAULT_SERVER=" + jackName, "LV2_PATH=" + lv2Path,
                                           "JACK_NO_START_SERVER=1"});
        ASSERT_TRUE(jalv->started());
    }
    /// The UI's window: the one under `top` (the root when 0) whose hints fix the editor's size.
    xcb_window_t editorWindow(xcb_window_t top = 0) const {
        for (xcb_window_t w : server.descendants(top ? top : server.root())) {
            const std::vector<uint32_t> hints = server.sizeHints(w);
            if (hints.size() == 18 && hints[5] == kWidth && hints[7] == kWidth && server.children(w).empty())
                return w;
        }
        return 0;
    }
    /// Drags from one fraction of a slider (layout units) to another, on the screen.
    void dragSlider(xcb_window_t editor, double x, double y, double w, double h, double from, double to) {
        const VSTGUI::CRect r = quorelle::toPixelRect(x, y, w, h);
        const Pixel origin = server.rootPosition(editor);
        const int row = origin.y + static_cast<int>((r.top + r.bottom) / 2);
        const auto column = [&](double f) { return origin.x + static_cast<int>(r.left + r.getWidth() * f); };
        server.movePointer(column(from), row);
        server.pressButton(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        for (int step = 1; step <= 4; ++step) {
            server.movePointer(column(from + (to - from) * step / 4), row);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        server.releaseButton(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    uint32_t sliderPixel(xcb_window_t editor, double x, double y, double w, double h, double fraction) const {
        const VSTGUI::CRect r = quorelle::toPixelRect(x, y, w, h);
        return server.pixel(editor, static_cast<int>(r.left + r.getWidth() * fraction),
                            static_cast<int>((r.top + r.bottom) / 2));
    }
    XServer server;
    std::string lv2Path;
    std::string jackName;
    std::unique_ptr<Process> jackd;
    std::unique_ptr<Process> jalv;
};

TEST_F(Jalv, ShowsTheUiInItsOwnWindowTakesADragAndHidesItWhenTheUserClosesIt) {
    startJalv({"jalv", "-s", kPluginUri});
    xcb_window_t editor = 0;
    ASSERT_TRUE(waitFor([&] { return (editor = editorWindow()) != 0; }, 10000)) << jalv->text();
    ASSERT_TRUE(waitFor([&] { return server.pixel(editor, 0, 300) == rgbOf(quorelle::kColorFrame); }, 3000));

    // jalv -s reads no commands while it shows a UI: what the drag wrote shows as the slider staying put.
    ASSERT_EQ(sliderPixel(editor, 95, 92, 166, 15, 0.95), rgbOf(quorelle::kColorSliderBack));
    dragSlider(editor, 95, 92, 166, 15, 0.5, 0.97);  // ReverbTime
    EXPECT_TRUE(waitFor(
        [&] { return sliderPixel(editor, 95, 92, 166, 15, 0.95) == rgbOf(quorelle::kColorAccent); }, 3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(sliderPixel(editor, 95, 92, 166, 15, 0.95), rgbOf(quorelle::kColorAccent));

    // The user closes the window: the UI says so from idle(), and jalv hides it.
    xcb_window_t top = 0;
    for (xcb_window_t w : server.children(server.root()))
        if (editorWindow(w) == editor) top = w;
    ASSERT_NE(top, 0u);
    server.sendDeleteWindow(top);
    EXPECT_TRUE(waitFor([&] { return editorWindow() == 0; }, 5000)) << jalv->text();
    EXPECT_TRUE(lv2uitest::eventually([&] { return server.descendants(top).empty(); }));
}

TEST_F(Jalv, Gtk3EmbedsTheUiShowsTheValuesItStartsWithAndTakesADrag) {
    startJalv({"jalv.gtk3", "-c", "reverb_time=0.1", kPluginUri});
    xcb_window_t editor = 0;
    ASSERT_TRUE(waitFor([&] { return (editor = editorWindow()) != 0; }, 10000)) << jalv->text();
    const XServer::Geometry g = server.geometry(editor);
    EXPECT_EQ(g.width, kWidth);
    EXPECT_EQ(g.height, 600);
    ASSERT_TRUE(waitFor([&] { return server.pixel(editor, 0, 300) == rgbOf(quorelle::kColorFrame); }, 3000));
    EXPECT_TRUE(waitFor(
        [&] { return sliderPixel(editor, 95, 92, 166, 15, 0.5) == rgbOf(quorelle::kColorSliderBack); }, 3000))
        << "ReverbTime starts at its bottom";

    ASSERT_EQ(sliderPixel(editor, 95, 126, 166, 15, 0.9), rgbOf(quorelle::kColorSliderBack));
    dragSlider(editor, 95, 126, 166, 15, 0.5, 0.95);  // MasterMix
    EXPECT_TRUE(waitFor(
        [&] { return sliderPixel(editor, 95, 126, 166, 15, 0.9) == rgbOf(quorelle::kColorAccent); }, 3000));
    // jalv echoes the value back: the slider stays where the user left it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(sliderPixel(editor, 95, 126, 166, 15, 0.9), rgbOf(quorelle::kColorAccent));
}

}  // namespace
