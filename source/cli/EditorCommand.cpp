// `solenne editor [--snapshot OUT.png]`: the plug-in's editor in a window of
// our own host, or a picture of it showing the given settings (and, with
// PreDelay Sync on, the pre-delay at the given tempo).

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "Commands.h"
#include "host_window/HostWindow.h"
#include "irpicture/AtomicFile.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

using namespace Steinberg;

namespace solenne_cli {
namespace {

struct EditorOptions {
    SessionOptions session;
    std::string snapshot;
    double scale = 0;  ///< 0: the display's own
};

void runEditor(const EditorOptions& options) {
    std::string error;
    auto session = PluginSession::open(options.session, error);
    if (!session) fail(error);
    // One block of silence, as a host processes before anyone looks: what
    // the processor reports (the pre-delay in use) reaches the controller.
    if (session->start(48000.0, 2, error)) {
        Audio silence;
        silence.channels.assign(2, std::vector<float>(1, 0.0f));
        session->render(silence, 0);
    }
    IPtr<IPlugView> view = owned(session->controller().controller()->createView("editor"));
    if (!view) fail("the plug-in offers no editor");
    // The window, and with it this command's one connection to the display,
    // comes first and stays to the end: a server that sees its last client
    // go (xvfb-run's) resets and refuses the next one. Then the view gets its
    // scale and is attached, which sizes the window to it.
    auto window = vsthost::HostWindow::create(error);
    if (!window) {
        fail("cannot show the editor: " + error +
             " (an X display is needed: set DISPLAY, or run under xvfb-run for --snapshot)");
    }
    if (options.scale > 0) {
        FUnknownPtr<IPlugViewContentScaleSupport> scaling(view);
        if (!scaling || scaling->setContentScaleFactor(static_cast<float>(options.scale)) != kResultTrue)
            fail("the editor does not take the scale " + std::to_string(options.scale));
    }
    if (!window->attach(view.get(), error)) fail("cannot show the editor: " + error);

    if (options.snapshot.empty()) {
        std::printf("Solenne editor: %s. Close the window to quit.\n", session->description().c_str());
        while (!window->isClosed()) window->runFor(std::chrono::milliseconds(500));
        window->detach();
        return;
    }
    window->runFor(std::chrono::milliseconds(400));  // first paint and a few refreshes
    const vsthost::WindowImage image = window->capture();
    window->detach();
    if (image.pixels.empty())
        fail("cannot write '" + options.snapshot +
             "': the editor's pixels could not be read back from the display");
    const bool written = writeFileAtomically(
        options.snapshot,
        [&image](const std::string& temporary, std::string& reason) {
            if (image.writePNG(temporary)) return true;
            reason = "the picture could not be encoded as PNG";
            return false;
        },
        error);
    if (!written) fail(error);
}

}  // namespace

void addEditorCommand(CLI::App& app) {
    auto options = std::make_shared<EditorOptions>();
    CLI::App* cmd =
        app.add_subcommand("editor", "Open the plug-in's editor in a window, or write a picture of it.");
    cmd->add_option("--snapshot", options->snapshot,
                    "Write a PNG picture of the editor instead of showing it")
        ->option_text("OUT.png");
    cmd->add_option(
           "--scale", options->scale,
           "Display scale, 1 to 4, as a host on a high-resolution screen gives it (default: the display's)")
        ->option_text("FACTOR")
        ->check(CLI::Range(1.0, 4.0));
    addSessionOptions(*cmd, options->session);
    addTempoOption(*cmd, options->session);
    cmd->callback([options]() { runEditor(*options); });
}

}  // namespace solenne_cli
