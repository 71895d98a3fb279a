#pragma once
// Shared pieces of the toolkit tests: a listener that records what controls
// report, PNG bytes made on the fly, and colour comparison.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vstgui/vstgui.h"

namespace guitest {

struct ControlEvent {
    enum Kind { kBegin, kChanged, kEnd };
    Kind kind;
    int32_t tag;
    float value;
};

class RecordingListener : public VSTGUI::IControlListener {
public:
    void valueChanged(VSTGUI::CControl* c) override {
        events.push_back({ControlEvent::kChanged, c->getTag(), c->getValue()});
    }
    void controlBeginEdit(VSTGUI::CControl* c) override {
        events.push_back({ControlEvent::kBegin, c->getTag(), c->getValue()});
    }
    void controlEndEdit(VSTGUI::CControl* c) override {
        events.push_back({ControlEvent::kEnd, c->getTag(), c->getValue()});
    }

    std::vector<ControlEvent> events;
    /// "B" begin, "C" change, "E" end, in order (e.g. "BCCE").
    std::string kinds() const;
    std::vector<float> changedValues() const;
};

/// A PNG file of `width` × `height` opaque pixels given by `color(x, y)`.
std::vector<uint8_t> makePNG(int width, int height, const std::function<VSTGUI::CColor(int, int)>& color);

/// Colours equal within `tolerance` per channel (alpha ignored).
bool near(const VSTGUI::CColor& a, const VSTGUI::CColor& b, int tolerance = 0);
std::string describe(const VSTGUI::CColor& c);

/// A view that fills its rectangle with one colour.
class FillView : public VSTGUI::CView {
public:
    FillView(const VSTGUI::CRect& r, VSTGUI::CColor c) : CView(r), color(c) {}
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CColor color;
};

}  // namespace guitest
