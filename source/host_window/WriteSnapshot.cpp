// write_snapshot BUNDLE OUT.png: opens the bundle's editor in a host window,
// as a host of this platform does, with the parameters at their defaults, and
// writes what the window shows (through a temporary file, so a failure leaves
// no partial picture). The Windows build runs it under Wine for the bundle's
// snapshot; the Linux build has the command-line tool for that.

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "host/ComponentHandler.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host_window/HostWindow.h"
#include "pluginterfaces/gui/iplugview.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_snapshot BUNDLE OUT.png\n");
        return 2;
    }
    std::string error;
    auto module = vsthost::Module::open(argv[1], error);
    vsthost::RecordingComponentHandler handler;
    std::unique_ptr<vsthost::ControllerInstance> controller;
    if (module) controller = vsthost::ControllerInstance::create(*module, &handler, error);
    if (!controller) {
        std::fprintf(stderr, "write_snapshot: cannot load %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    Steinberg::IPtr<Steinberg::IPlugView> view =
        Steinberg::owned(controller->controller()->createView("editor"));
    if (!view) {
        std::fprintf(stderr, "write_snapshot: the plug-in offers no editor\n");
        return 1;
    }
    auto window = vsthost::HostWindow::open(view.get(), error);
    if (!window) {
        std::fprintf(stderr, "write_snapshot: cannot show the editor: %s\n", error.c_str());
        return 1;
    }
    window->runFor(std::chrono::milliseconds(400));  // the first paint and a few refreshes
    const vsthost::WindowImage image = window->capture();
    window->detach();
    const std::string out = argv[2];
    const std::string temporary = out + ".partial";
    // Windows does not rename over an existing file.
    if (!image.writePNG(temporary) ||
        (std::remove(out.c_str()), std::rename(temporary.c_str(), out.c_str())) != 0) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "write_snapshot: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
