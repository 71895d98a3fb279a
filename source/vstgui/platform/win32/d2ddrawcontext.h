#pragma once
// Drawing through Direct2D, text through DirectWrite, on a render target whose
// resolution the owner set to the display scale (96 dots per inch times the
// device pixels per unit), so that views draw in units.

#include <cstdint>

#include "vstgui/cdrawcontext.h"
#include "vstgui/platform/win32/d2dsupport.h"

namespace VSTGUI {
namespace Win32 {

class D2DDrawContext : public CDrawContext {
public:
    /// Draws on `target` (not owned; between its BeginDraw and EndDraw), which
    /// the owner numbered `targetId` (newRenderTargetId) and which has `scale`
    /// device pixels per unit; `surfaceRect` is the area it shows, in units.
    D2DDrawContext(ID2D1RenderTarget* target, uint64_t targetId, const CRect& surfaceRect, double scale);
    ~D2DDrawContext() override;

    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked) override;
    void drawLine(const CPoint& start, const CPoint& end) override;
    CPoint pixelAligned(const CPoint& p) const override;
    using CDrawContext::pixelAligned;
    CCoord devicePixelsPerUnit() const override { return scale; }
    CCoord getStringWidth(const UTF8String& string) override;
    void drawBitmap(CBitmap* bitmap, const CRect& rect, const CPoint& offset = CPoint(0, 0),
                    float alpha = 1.f) override;

private:
    void applyClip() override;
    void drawText(const UTF8String& string, const CRect* rect, const CPoint* baseline,
                  CHoriTxtAlign hAlign) override;
    ID2D1SolidColorBrush* brush(const CColor& c);
    void applyAntialias();
    /// A layout of `string` in the current font, unbounded and unwrapped.
    ComPtr<IDWriteTextLayout> layout(const std::wstring& string);

    ID2D1RenderTarget* target;
    uint64_t targetId;
    double scale;
    bool clipPushed = false;
    ComPtr<ID2D1SolidColorBrush> solidBrush;
};

}  // namespace Win32
}  // namespace VSTGUI
