/*
 * Opens and closes a test's editor and drives it through a host window. show() makes the editor
 * and attaches it, which leads to open() and the test's builder; detaching leads to close(). The
 * waits run the host's loop, so SetUp must have made the host first.
 */
#include "XvfbEditorFixture.h"

using namespace VSTGUI;

namespace guitest {

bool PLUGIN_API TestEditor::open(void* parent, const PlatformType& type) {
    if (frame) return false;
    frame = new CFrame(size, this);
    if (!frame->open(parent, type)) {
        frame->forget();
        frame = nullptr;
        return false;
    }
    // Runs at each opening, so a reopened editor gets new views.
    build(frame);
    return true;
}

void PLUGIN_API TestEditor::close() {
    if (!frame) return;
    frame->close();
    frame = nullptr;
}

CMessageResult TestEditor::notify(CBaseObject* sender, IdStringPtr message) {
    const CMessageResult result = VSTGUIEditor::notify(sender, message);
    if (message == CVSTGUITimer::kMsgTimer) ++ticks;
    return result;
}

void EditorFixture::SetUp() {
    std::string error;
    host = vsthost::HostWindow::create(error);
    ASSERT_TRUE(host) << error;
}

void EditorFixture::TearDown() {
    // Detaching comes first, while the editor still exists to be closed.
    if (host) host->detach();
    if (editor) editor->release();
    host.reset();
}

void EditorFixture::show(const CRect& size, TestEditor::Builder build) {
    editor = new TestEditor(size, std::move(build));
    std::string error;
    ASSERT_TRUE(host->attach(editor, error)) << error;
    settle();
}

bool EditorFixture::waitFor(const std::function<bool()>& done) {
    return host->runUntil(done, std::chrono::milliseconds(2000));
}

bool EditorFixture::waitForEvents(size_t count) {
    return waitFor([&] { return listener.events.size() >= count; });
}

}  // namespace guitest
