/*
 * Implements change notification for TFont and a canvas that records drawing calls instead of
 * drawing them. Each drawing method fills one TCanvasOp with its own arguments and passes it to
 * Record. Record stamps the op with the brush colour and the font colour and style in force at
 * that moment, then appends it to the list that Ops returns. Text metrics are computed from the
 * font size alone.
 */
#include "vcl/Graphics.h"

#include "rtl/Utf8.h"

namespace vcl {

RTL_DEFINE_CLASS(TCanvas, rtl::TObject)
RTL_DEFINE_CLASS(TFont, rtl::TObject, rtl::Prop<TFont>("Name", &TFont::Name, &TFont::SetName),
                 rtl::Prop<TFont>("Size", &TFont::Size, &TFont::SetSize),
                 rtl::Prop<TFont>("Color", &TFont::Color, &TFont::SetColor))

void TFont::Changed() {
    if (OnChange) OnChange(this);
}

void TFont::SetName(const std::string& v) {
    // Each setter fires OnChange only when the value actually differs, so setting the same value
    // twice notifies once.
    if (v != name_) { name_ = v; Changed(); }
}
void TFont::SetSize(int v) {
    if (v != size_) { size_ = v; Changed(); }
}
void TFont::SetColor(TColor v) {
    if (v != color_) { color_ = v; Changed(); }
}
void TFont::SetStyle(unsigned v) {
    if (v != style_) { style_ = v; Changed(); }
}
void TFont::SetCharset(int v) {
    if (v != charset_) { charset_ = v; Changed(); }
}
void TFont::Assign(const TFont& o) {
    name_ = o.name_;
    size_ = o.size_;
    color_ = o.color_;
    style_ = o.style_;
    charset_ = o.charset_;
    // Assign copies every field and then fires OnChange once, even when nothing differed.
    Changed();
}

void TCanvas::Record(TCanvasOp op) {
    // The colours are read at call time, so changing the brush or font later does not alter ops
    // already recorded; the pen is not recorded.
    op.BrushColor = Brush.Color;
    op.FontColor = font_.Color();
    op.FontStyle = font_.Style();
    ops_.push_back(std::move(op));
}

void TCanvas::FillRect(const TRect& r) {
    TCanvasOp op;
    op.Kind = TCanvasOp::FillRect;
    op.Rect = r;
    Record(op);
}

void TCanvas::DrawCheckBox(const TRect& r, bool checked, bool inactive) {
    TCanvasOp op;
    op.Kind = TCanvasOp::CheckBox;
    op.Rect = r;
    op.Checked = checked;
    op.Inactive = inactive;
    Record(op);
}

void TCanvas::FrameRect(const TRect& r) {
    TCanvasOp op;
    op.Kind = TCanvasOp::FrameRect;
    op.Rect = r;
    Record(op);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    TCanvasOp op;
    op.Kind = TCanvasOp::TextOut;
    op.X = x;
    op.Y = y;
    op.Text = text;
    Record(op);
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
    TCanvasOp op;
    op.Kind = TCanvasOp::TextRect;
    op.Rect = r;
    op.X = x;
    op.Y = y;
    op.Text = text;
    Record(op);
}

void TCanvas::Draw(int x, int y, int index) {
    TCanvasOp op;
    op.Kind = TCanvasOp::Draw;
    op.X = x;
    op.Y = y;
    op.Image = index;
    Record(op);
}

int TCanvas::TextWidth(const std::string& text) const {
    // For the default size 8 the advance is (8*3+3)/4+1 = 27/4+1 = 7, so a text whose
    // rtl::Utf8Length is 3 measures 21.
    const int advance = (font_.Size() * 3 + 3) / 4 + 1;  // about the width of a digit
    return static_cast<int>(rtl::Utf8Length(text)) * advance;
}

// Size 8 gives 8*4/3+3 = 10+3 = 13; the text itself is ignored.
int TCanvas::TextHeight(const std::string&) const { return font_.Size() * 4 / 3 + 3; }

}  // namespace vcl
