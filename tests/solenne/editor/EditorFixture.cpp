/*
 * Loads the plug-in bundle, creates its controller and shows the editor in a host window, so a
 * test can send input and then check pixels and recorded edits. A test must call openEditor first,
 * because the loop and drag helpers use the window without a null check. Waiting and dragging both
 * go through run, which pumps the window and the host in turn.
 */
#include "EditorFixture.h"

#include "host/Strings.h"
#include "pluginterfaces/gui/iplugview.h"

using namespace Steinberg;

namespace editortest {

void EditorTest::SetUp() {
    std::string error;
    module = vsthost::Module::open(SOLENNE_TEST_BUNDLE, error);
    ASSERT_TRUE(module) << error;
    controller = vsthost::ControllerInstance::create(*module, &host, error);
    ASSERT_TRUE(controller) << error;
}

// Goes from user to provider: the view leaves the window first, and the module holding the
// plug-in's code goes last.
void EditorTest::TearDown() {
    closeEditor();
    window.reset();
    controller.reset();
    module.reset();
}

bool EditorTest::openEditor() {
    view = owned(controller->controller()->createView("editor"));
    if (!view) {
        ADD_FAILURE() << "the controller offers no editor";
        return false;
    }
    std::string error;
    // The first time as hosts do it: the window is made at the view's size.
    if (window ? !window->attach(view.get(), error)
               : !(window = vsthost::HostWindow::open(view.get(), error))) {
        ADD_FAILURE() << error;
        return false;
    }
    run(200);  // first paint and a couple of refreshes
    // Drops what opening the editor recorded, so a test sees just the edits it causes.
    host.clear();
    return true;
}

void EditorTest::closeEditor() {
    if (!view) return;
    if (window) window->detach();
    view = nullptr;
}

void EditorTest::run(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // One pass is made even for zero milliseconds.
    do {
        window->runFor(std::chrono::milliseconds(5));
        host.pump(std::chrono::milliseconds(0));
    } while (std::chrono::steady_clock::now() < end);
}

bool EditorTest::runUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        run(5);
    }
    return true;
}

void EditorTest::drag(Pixel from, Pixel to, int button) {
    window->movePointer(from.x, from.y);
    window->pressButton(button);
    run(30);
    // Multiplying before dividing makes step 4 land exactly on `to`: 10 to 20 gives 12, 15, 17,
    // 20.
    for (int step = 1; step <= 4; ++step) {
        window->movePointer(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4);
        run(30);
    }
    window->releaseButton(button);
    run(60);
}

std::string EditorTest::calls() const {
    std::string out;
    for (const vsthost::HostCall& call : host.calls()) out += vsthost::describe(call) + "\n";
    return out;
}

}  // namespace editortest
