/*
 * Builds the element list of an editor face through calls that can be chained. Each public method
 * appends one element through the private add(), and those with text, alignment or menu entries
 * then complete it through elements.back(). The vector keeps the elements in call order.
 */
#include "EditorLayout.h"

namespace quorelle {

EditorLayout& EditorLayout::add(int32_t kind, int32_t paramId, double x, double y, double w, double h) {
    LayoutElement element;
    element.kind = kind;
    element.paramId = paramId;
    element.x = x;
    element.y = y;
    element.w = w;
    element.h = h;
    elements.push_back(element);
    return *this;
}

EditorLayout& EditorLayout::addLabel(double x, double y, double w, double h, const char* text,
                                     int32_t align) {
    add(kLabel, -1, x, y, w, h);
    // Null becomes an empty text, since a std::string must not be assigned a null pointer.
    elements.back().text = text ? text : "";
    elements.back().align = align;
    return *this;
}

EditorLayout& EditorLayout::addHSlider(int32_t paramId, double x, double y, double w, double h) {
    return add(kHSlider, paramId, x, y, w, h);
}

EditorLayout& EditorLayout::addVSlider(int32_t paramId, double x, double y, double w, double h) {
    return add(kVSlider, paramId, x, y, w, h);
}

EditorLayout& EditorLayout::addValueDisplay(int32_t paramId, double x, double y, double w, double h) {
    add(kValueDisplay, paramId, x, y, w, h);
    // Values are set flush right; the slider, menu and switch elements keep the default alignment
    // 0.
    elements.back().align = 2;
    return *this;
}

EditorLayout& EditorLayout::addOptionMenu(int32_t paramId, double x, double y, double w, double h,
                                          const char* const* listStrings, int32_t listCount) {
    add(kOptionMenu, paramId, x, y, w, h);
    // Only the pointer is kept, so the array must live as long as the elements are used.
    elements.back().listStrings = listStrings;
    elements.back().listCount = listCount;
    return *this;
}

EditorLayout& EditorLayout::addSwitch(int32_t paramId, double x, double y, double w, double h) {
    return add(kSwitch, paramId, x, y, w, h);
}

EditorLayout& EditorLayout::addImage(const char* name, double x, double y, double w, double h) {
    add(kImage, -1, x, y, w, h);
    elements.back().text = name ? name : "";
    return *this;
}

}  // namespace quorelle
