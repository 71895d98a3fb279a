// What the host window does the same way on every platform: showing a view
// in the order hosts follow, what attaching needs, and resizing for a view.

#include <string>

#include "host/HostCalls.h"
#include "host_window/HostWindow.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

using namespace Steinberg;

namespace vsthost {

// Runs the steps in the order the view depends on: scale, size, window, attachment. On a failure
// after the window was made, the unique_ptr destroys it again.
std::unique_ptr<HostWindow> HostWindow::open(IPlugView* view, std::string& error, double scale) {
    if (!view) {
        error = "no view";
        return nullptr;
    }
    ViewRect size;
    {
        PluginCall call("setContentScaleFactor and getSize");
        // The scale comes before getSize() because the view may answer with another size once it
        // knows it. Zero and negative values skip this step.
        if (scale > 0) {
            IPlugViewContentScaleSupport* scaling = nullptr;
            if (view->queryInterface(IPlugViewContentScaleSupport_iid, reinterpret_cast<void**>(&scaling)) !=
                    kResultTrue ||
                !scaling) {
                error = "the view does not support content scaling";
                return nullptr;
            }
            const tresult result = scaling->setContentScaleFactor(static_cast<float>(scale));
            // Released before the result is looked at, so that a refusal does not keep the
            // reference.
            scaling->release();
            if (result != kResultTrue) {
                error = "the view refused the scale factor";
                return nullptr;
            }
        }
        if (view->getSize(&size) != kResultTrue || size.getWidth() <= 0 || size.getHeight() <= 0) {
            error = "the view reports no size before it is attached (" + std::to_string(size.getWidth()) +
                    " x " + std::to_string(size.getHeight()) + "), so no window can be made for it";
            return nullptr;
        }
    }
    auto window = create(error, size.getWidth(), size.getHeight());
    if (!window || !window->attach(view, error)) return nullptr;
    return window;
}

// Tells a second attachment and a window lost to destroyWindow() apart by their error texts.
bool HostWindow::canAttach(IPlugView* view, std::string& error) const {
    if (!view) {
        error = "no view";
        return false;
    }
    if (view_) {
        error = "a view is attached already";
        return false;
    }
    if (!window_) {
        error = "the window is gone";
        return false;
    }
    return true;
}

// Resizes the window first and then confirms the size through onSize(). view_ is not consulted, so
// a view may call this from within attached(), when view_ is still null.
tresult PLUGIN_API HostWindow::resizeView(IPlugView* view, ViewRect* newSize) {
    if (!view || !newSize || newSize->getWidth() <= 0 || newSize->getHeight() <= 0) return kInvalidArgument;
    requested_ = *newSize;
    resizeWindow(newSize->getWidth(), newSize->getHeight());
    PluginCall call("onSize");
    view->onSize(newSize);
    return kResultTrue;
}

}  // namespace vsthost
