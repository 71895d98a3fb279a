/*
 * Supplies the point and rectangle arithmetic used for layout, drawing and hit testing. A
 * rectangle is stored as four edges, so its width and height are derived and turn negative when
 * edges are swapped. The modifying methods change the object in place and return it for chaining,
 * so code that still needs the original has to copy it first.
 */
#pragma once
// Points and rectangles in pixels (fractions allowed).

#include <algorithm>

#include "vstgui/vstguibase.h"

namespace VSTGUI {

struct CPoint {
    CCoord x = 0;
    CCoord y = 0;

    CPoint() = default;
    CPoint(CCoord x, CCoord y) : x(x), y(y) {}
    CPoint& offset(CCoord dx, CCoord dy) {
        x += dx;
        y += dy;
        return *this;
    }
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CPoint& o) const { return !(*this == o); }
};

/// A rectangle by its edges; right and bottom lie outside the inside.
struct CRect {
    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;

    CRect() = default;
    CRect(CCoord l, CCoord t, CCoord r, CCoord b) : left(l), top(t), right(r), bottom(b) {}
    // The second point is a size, not a corner: origin (10, 20) with size (30, 40) gives the edges
    // 10, 20, 40, 60.
    CRect(const CPoint& origin, const CPoint& size)
        : left(origin.x), top(origin.y), right(origin.x + size.x), bottom(origin.y + size.y) {}

    CCoord getWidth() const { return right - left; }
    CCoord getHeight() const { return bottom - top; }
    CRect& setWidth(CCoord w) {
        right = left + w;
        return *this;
    }
    CRect& setHeight(CCoord h) {
        bottom = top + h;
        return *this;
    }
    CPoint getTopLeft() const { return {left, top}; }
    CPoint getBottomRight() const { return {right, bottom}; }
    CPoint getSize() const { return {getWidth(), getHeight()}; }
    CPoint getCenter() const { return {left + getWidth() / 2, top + getHeight() / 2}; }
    bool isEmpty() const { return right <= left || bottom <= top; }

    CRect& offset(CCoord dx, CCoord dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    CRect& moveTo(CCoord x, CCoord y) { return offset(x - left, y - top); }
    // Nothing stops the edges from crossing: a width of 10 inset by 6 becomes -2, which isEmpty()
    // reports as empty. Negative amounts grow the rectangle, which extend() relies on.
    CRect& inset(CCoord dx, CCoord dy) {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }
    CRect& extend(CCoord dx, CCoord dy) { return inset(-dx, -dy); }
    /// Swaps edges so that left <= right and top <= bottom.
    CRect& normalize() {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
        return *this;
    }
    /// Intersects with `r`; an empty result has zero size.
    CRect& bound(const CRect& r) {
        left = std::max(left, r.left);
        top = std::max(top, r.top);
        // The far edge is held at or beyond the new near edge, so left and top must be updated
        // first. Edges 0 to 10 bounded by 20 to 30 give left 20 and right max(20, 10) = 20.
        right = std::max(left, std::min(right, r.right));
        bottom = std::max(top, std::min(bottom, r.bottom));
        return *this;
    }
    CRect& unite(const CRect& r) {
        // Empty rectangles add nothing; without these checks a default one would stretch the union
        // to the origin.
        if (isEmpty()) return *this = r;
        if (r.isEmpty()) return *this;
        left = std::min(left, r.left);
        top = std::min(top, r.top);
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
        return *this;
    }
    bool pointInside(const CPoint& p) const {
        // With edges 0 and 10, 0 is inside and 10 is not, so two adjacent rectangles never both
        // claim a point.
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    bool rectOverlap(const CRect& r) const {
        // The comparisons are strict: rectangles that merely share an edge, such as 0 to 10 and 10
        // to 20, do not overlap.
        return right > r.left && left < r.right && bottom > r.top && top < r.bottom;
    }
    bool operator==(const CRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const CRect& o) const { return !(*this == o); }
};

}  // namespace VSTGUI
