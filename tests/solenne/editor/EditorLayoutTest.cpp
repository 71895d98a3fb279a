// The editor's face as views, built in this process and shown in a host
// window: no two views overlap, so every control is wholly visible and takes
// every click inside it. Readouts, which appear over other views only while a
// control is dragged, are hidden and never take the mouse.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "framework_editor/QrBackgroundView.h"
#include "framework_editor/QrXYPad.h"
#include "host_window/HostWindow.h"
#include "params/SolenneParams.h"
#include "solenne_editor/SolenneEditor.h"
#include "vst3_editor/QrPlugView.h"
#include "vstgui/cfont.h"
#include "vstgui/cframe.h"
#include "vstgui/controls/coptionmenu.h"
#include "vstgui/controls/ctextlabel.h"

using namespace VSTGUI;

namespace {

// Builds the text that identifies a view in a failure message: its runtime type, the current entry
// or label text if it has one, its tag if it is a control, and its rectangle as left, top, right,
// bottom. The type name is whatever the compiler's typeid gives, so it may be mangled.
std::string describe(CView* view) {
    const CRect& r = view->getViewSize();
    std::string text = typeid(*view).name();
    if (auto* menu = dynamic_cast<COptionMenu*>(view)) {
        // A menu with no current entry yields null here, so its title is left out.
        if (menu->getCurrent()) text += " \"" + menu->getCurrent()->getTitle().getString() + "\"";
    } else if (auto* label = dynamic_cast<CTextLabel*>(view)) {
        text += " \"" + label->getText().getString() + "\"";
    }
    if (auto* control = dynamic_cast<CControl*>(view)) text += " tag " + std::to_string(control->getTag());
    return text + " (" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// Gives each test a fresh plug view, opened in its own host window, and takes both down
// afterwards.
class SolenneEditorLayout : public ::testing::Test {
protected:
    void SetUp() override {
        VSTGUI::init();
        // The factory keeps a raw pointer to the editor it makes, so solenneEditor stays null
        // until the plug view calls it.
        editor = new quorelle::QrPlugView(nullptr, [this](quorelle::QrParameterHost* parameters) {
            auto made = std::make_unique<quorelle::solenne::SolenneEditor>(parameters);
            solenneEditor = made.get();
            return made;
        });
        std::string error;
        window = vsthost::HostWindow::open(editor, error);
        // A fatal failure here skips the test body, but TearDown still runs, which is why it
        // checks window for null.
        ASSERT_TRUE(window) << error;
        window->runFor(std::chrono::milliseconds(100));
    }
    void TearDown() override {
        // The order matters: the view is detached while its window still exists, then the window
        // goes, then this fixture's reference to the plug view, and VSTGUI shuts down last.
        if (window) window->detach();
        window.reset();
        editor->release();
        VSTGUI::exit();
    }

    quorelle::QrPlugView* editor = nullptr;
    quorelle::solenne::SolenneEditor* solenneEditor = nullptr;  ///< owned by `editor`
    std::unique_ptr<vsthost::HostWindow> window;
};

TEST_F(SolenneEditorLayout, NoTwoViewsOverlapAndReadoutsStayHiddenAndOutOfTheWay) {
    CFrame* frame = editor->getFrame();
    ASSERT_TRUE(frame);
    const CRect all = frame->getViewSize();
    std::vector<CView*> views;
    int readouts = 0;
    // Only the frame's direct children are visited; views nested inside a container are not
    // checked one by one.
    for (int32_t i = 0; i < frame->getNbViews(); ++i) {
        CView* view = frame->getView(i);
        if (dynamic_cast<quorelle::QrBackgroundView*>(view)) {
            EXPECT_EQ(view->getViewSize(), all) << "the panel lies under everything";
            continue;
        }
        const CRect& r = view->getViewSize();
        // Edges may coincide with the frame's, so a view flush with the border passes.
        EXPECT_TRUE(r.left >= all.left && r.top >= all.top && r.right <= all.right && r.bottom <= all.bottom)
            << describe(view) << " lies outside the frame";
        // Hidden views are counted but kept out of the overlap check, since they are meant to lie
        // over others.
        if (!view->isVisible()) {
            EXPECT_FALSE(view->getMouseEnabled()) << describe(view) << ": a hidden view that takes clicks";
            ++readouts;
            continue;
        }
        views.push_back(view);
    }
    EXPECT_GE(views.size(), 52u) << "logo, labels, sliders, values, menus, check box, pad; the column's "
                                    "heading, labels, values, sliders, switch and menu";
    EXPECT_EQ(readouts, 2) << "the output levels' and the pad's";
    // Starting j at i + 1 compares each pair once and no view with itself; 52 views give 1326
    // pairs.
    for (size_t i = 0; i < views.size(); ++i)
        for (size_t j = i + 1; j < views.size(); ++j)
            EXPECT_FALSE(views[i]->getViewSize().rectOverlap(views[j]->getViewSize()))
                << describe(views[i]) << " overlaps " << describe(views[j]);
}

// Each entry of the pad's axis menus names the parameter it puts on the pad:
// the six rows of the face, then the column's continuous parameters (Freeze
// and PreDelay Sync are not among them).
TEST_F(SolenneEditorLayout, EachAxisMenuEntryNamesTheParameterItPutsOnThePad) {
    using quorelle::solenne::SolenneEditor;
    CFrame* frame = editor->getFrame();
    ASSERT_TRUE(frame);
    quorelle::QrXYPad* pad = nullptr;
    COptionMenu* menus[2] = {};
    for (int32_t i = 0; i < frame->getNbViews(); ++i) {
        CView* view = frame->getView(i);
        if (auto* p = dynamic_cast<quorelle::QrXYPad*>(view)) pad = p;
        if (auto* menu = dynamic_cast<COptionMenu*>(view)) {
            if (menu->getTag() == SolenneEditor::kXAxisMenuTag) menus[0] = menu;
            if (menu->getTag() == SolenneEditor::kYAxisMenuTag) menus[1] = menu;
        }
    }
    ASSERT_TRUE(pad && menus[0] && menus[1]);
    // Position is the menu entry, value is the index into the descriptor table and also the id
    // expected on the pad: entry 6 stands for parameter 10, entry 10 for parameter 15.
    const int32_t ids[] = {0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 15};
    const quorelle::ParamDescriptor* table = quorelle::solenne::getParamDescriptors();
    for (COptionMenu* menu : menus) {
        // Stops before getEntry could return null for a menu that is too short.
        ASSERT_EQ(menu->getNbEntries(), 11);
        for (int32_t entry = 0; entry < 11; ++entry) {
            EXPECT_EQ(menu->getEntry(entry)->getTitle().getString(), table[ids[entry]].name)
                << "entry " << entry;
            menu->setValue(static_cast<float>(entry));
            // Setting the value does not notify the listener, so the editor is called directly, as
            // if the user had chosen the entry.
            solenneEditor->valueChanged(menu);
            // The first pass leaves X on parameter 15, so the last Y entry asks for 15 on both
            // axes and Y must still take it.
            const int32_t onPad = menu == menus[0] ? pad->getXParam() : pad->getYParam();
            EXPECT_EQ(onPad, ids[entry]) << "entry " << entry;
        }
    }
}

}  // namespace
