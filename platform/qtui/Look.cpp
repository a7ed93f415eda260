/*
 * Converts the platform's values into Qt's and back: TColor into QColor against a palette, TFont
 * into QFont, UTF-8 captions into QString with accelerator marks removed, image and glyph numbers
 * into icons, and Qt key events into TPlatformKey records. The functions hold no state apart from
 * the family name UiFamily caches, which FontOf uses for every font the windows name from another
 * platform. Icons come either from the current QStyle or are painted through Drawn, whose helpers
 * share fixed ink, accent and tick colours and a 16-by-16 drawing grid.
 */
#include "qtui/Look.h"

#include "vcl/Icons.h"
#include "vcl/Messages.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

#include <functional>

namespace qtui {

// ---------------------------------------------------------------- colours

QColor ColorOf(vcl::TColor color, const QPalette& palette) {
    // Both markers give a default-constructed, invalid QColor, which callers test with isValid()
    // to fall back on the palette.
    if (color == vcl::clNone || color == vcl::clDefault) return {};
    // With the top bit set, the low byte picks a palette role instead of holding a colour, and the
    // other bits are ignored.
    if (color & 0x80000000) {
        // The platform's system colours by their index.
        switch (color & 0xFF) {
            case 5: return palette.color(QPalette::Base);                       // clWindow
            case 8: return palette.color(QPalette::Text);                       // clWindowText
            case 13: return palette.color(QPalette::Highlight);                 // clHighlight
            case 14: return palette.color(QPalette::HighlightedText);           // clHighlightText
            case 17: return palette.color(QPalette::Disabled, QPalette::Text);  // clGrayText
            case 18: return palette.color(QPalette::ButtonText);                // clBtnText
            case 24: return palette.color(QPalette::ToolTipBase);               // clInfoBk
            default: return palette.color(QPalette::Window);                    // clBtnFace and the rest
        }
    }
    // An ordinary colour keeps red in the low byte, green in the next and blue in the third, so
    // 0x0000FF gives (255, 0, 0); the top byte is dropped.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

bool IsDefaultColor(vcl::TColor color, vcl::TColor kindDefault) {
    // True for the kind's own default and for both markers that mean "no colour of its own", so
    // callers reset the palette in all three cases.
    return color == kindDefault || color == vcl::clDefault || color == vcl::clNone;
}

// ---------------------------------------------------------------- fonts

QString UiFamily() {
    // The narrow sans of the Debian fonts stands closest to the windows' own font; the
    // plain one or the system's sans take over where it is missing.
    static const QString family = [] {
        // The lambda runs once, on the first call, and its choice is kept for the rest of the run,
        // even if fonts are installed later.
        const QStringList families = QFontDatabase::families();
        for (const char* f : {"DejaVu Sans Condensed", "DejaVu Sans", "Liberation Sans"})
            if (families.contains(QString::fromLatin1(f))) return QString::fromLatin1(f);
        // The application font's family is used when none of the three listed families is
        // installed.
        return QApplication::font().family();
    }();
    return family;
}

QFont FontOf(const vcl::TFont& font) {
    QFont f;
    const QString name = QString::fromStdString(font.Name());
    // The windows ask for the fonts of another platform; those are drawn in ours.
    static const char* const kStandIns[] = {"Tahoma", "MS Sans Serif", "Microsoft Sans Serif",
                                            "Arial",  "Verdana",       "Segoe UI"};
    bool standIn = name.isEmpty();
    for (const char* s : kStandIns) standIn = standIn || name.compare(QLatin1String(s), Qt::CaseInsensitive) == 0;
    f.setFamily(standIn ? UiFamily() : name);
    // Points become pixels at 96 per inch, rounded to the nearest by adding half of 72: size 8
    // gives (768 + 36) / 72 = 11 pixels, and size 2, which gives 3, is raised to the floor of 6.
    f.setPixelSize(std::max(6, (font.Size() * 96 + 36) / 72));
    f.setBold(font.Style() & vcl::fsBold);
    f.setItalic(font.Style() & vcl::fsItalic);
    f.setUnderline(font.Style() & vcl::fsUnderline);
    f.setStrikeOut(font.Style() & vcl::fsStrikeOut);
    return f;
}

// ---------------------------------------------------------------- texts

QString Text(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString PlainText(const std::string& caption) {
    QString out;
    const QString in = Text(caption);
    for (qsizetype i = 0; i < in.size(); ++i) {
        // Every single '&' is dropped, and a doubled one yields one '&' and skips its partner, so
        // "&Save && Exit" becomes "Save & Exit" and a trailing lone '&' vanishes.
        if (in[i] == QLatin1Char('&')) {
            if (i + 1 < in.size() && in[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += in[i];
    }
    return out;
}

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

// ---------------------------------------------------------------- pictures

namespace {

using TDraw = std::function<void(QPainter&)>;

// A 16-pixel picture drawn in the palette's text colour (with a second accent colour).
QIcon Drawn(const TDraw& draw) {
    // Twice the pixels at a device ratio of 2: the painters draw in 16-by-16 logical units and the
    // icon stays sharp on high-density screens.
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return QIcon(pixmap);
}

const QColor kInk(40, 40, 40);
const QColor kAccent(30, 110, 200);
const QColor kTick(20, 140, 40);

void Box(QPainter& p, bool ticked, bool half) {
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    // The half state shades the left part of the box, and the tick, when asked for, is drawn over
    // the shading.
    if (half) p.fillRect(QRectF(3, 3, 5, 10), QColor(120, 160, 220));
    if (ticked) {
        p.setPen(QPen(kTick, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 11), QPointF(12, 4.5)}));
    }
}

void Arrow(QPainter& p, bool left) {
    p.setPen(QPen(kAccent, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Pointing left, the shaft runs from x 13 to 3 and the barbs at x 7 meet at 3; pointing right,
    // it runs from 3 to 13 with the barbs at 9.
    const qreal a = left ? 13 : 3, b = left ? 3 : 13, h = left ? 7 : 9;
    p.drawLine(QPointF(a, 8), QPointF(b, 8));
    p.drawPolyline(QPolygonF({QPointF(h, 4), QPointF(b, 8), QPointF(h, 12)}));
}

}  // namespace

QIcon ImageIcon(int index) {
    // The windows' action images: 0 find, 1 sort, 2 report, 3-6 first/prior/next/last,
    // 7 refresh, 8 filter, 9 tick all, 10 untick all, 11 invert, 12 tick by a condition,
    // 15 go to the cards, 16 go to the clients.
    QStyle* style = QApplication::style();
    // Indices 13 and 14, anything above 16 and negative values reach the default and give a null
    // QIcon.
    switch (index) {
        case 0:
            return Drawn([](QPainter& p) {
                p.setPen(QPen(kInk, 1.6));
                p.drawEllipse(QRectF(2.5, 2.5, 8, 8));
                p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
            });
        case 1: return style->standardIcon(QStyle::SP_ArrowDown);
        case 2: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
        case 3: return style->standardIcon(QStyle::SP_MediaSkipBackward);
        case 4: return style->standardIcon(QStyle::SP_MediaSeekBackward);
        case 5: return style->standardIcon(QStyle::SP_MediaSeekForward);
        case 6: return style->standardIcon(QStyle::SP_MediaSkipForward);
        case 7: return style->standardIcon(QStyle::SP_BrowserReload);
        case 8:
        case 12:
            // The index is captured so the shared funnel shape is filled green for 12 and yellow
            // for 8.
            return Drawn([index](QPainter& p) {
                p.setPen(QPen(kInk, 1.2));
                p.setBrush(index == 12 ? QColor(120, 190, 120) : QColor(200, 200, 120));
                p.drawPolygon(QPolygonF({QPointF(2, 3), QPointF(14, 3), QPointF(9.5, 8.5), QPointF(9.5, 14),
                                         QPointF(6.5, 12.5), QPointF(6.5, 8.5)}));
            });
        case 9: return Drawn([](QPainter& p) { Box(p, true, false); });
        case 10: return Drawn([](QPainter& p) { Box(p, false, false); });
        case 11: return Drawn([](QPainter& p) { Box(p, true, true); });
        case 15: return Drawn([](QPainter& p) { Arrow(p, true); });
        case 16: return Drawn([](QPainter& p) { Arrow(p, false); });
        default: return {};
    }
}

QIcon GlyphIcon(int glyph) {
    // The pictures of the resource library the windows load by number: 53 close,
    // 55 view, 64 send, 65 save, 66 prepare for e-mail.
    QStyle* style = QApplication::style();
    // Only these five glyph numbers are known; any other gives a null QIcon.
    switch (glyph) {
        case 53: return style->standardIcon(QStyle::SP_DialogCloseButton);
        case 55: return style->standardIcon(QStyle::SP_FileDialogContentsView);
        case 64: return style->standardIcon(QStyle::SP_ArrowForward);
        case 65: return style->standardIcon(QStyle::SP_DialogSaveButton);
        case 66:
            return Drawn([](QPainter& p) {
                p.setPen(QPen(kInk, 1.2));
                p.setBrush(QColor(250, 240, 200));
                p.drawRect(QRectF(1.5, 3.5, 13, 9));
                p.drawPolyline(QPolygonF({QPointF(1.5, 3.5), QPointF(8, 9), QPointF(14.5, 3.5)}));
            });
        default: return {};
    }
}

QIcon IconOf(vcl::HICON icon) {
    const auto bytes = vcl::GetIconBytes(icon);
    QPixmap pixmap;
    // An empty buffer and data that do not decode as ICO both give a null icon rather than an
    // error.
    if (bytes.empty() || !pixmap.loadFromData(bytes.data(), static_cast<uint>(bytes.size()), "ICO")) return {};
    return QIcon(pixmap);
}

// ---------------------------------------------------------------- keys

bool PlatformKey(const QKeyEvent& e, TPlatformKey& key) {
    // Reset first, so no Key, Shift or Chars from an earlier call survives, even when false is
    // returned.
    key = TPlatformKey{};
    const Qt::KeyboardModifiers m = e.modifiers();
    // The shift state is kept as bits, 1 for Shift, 2 for Alt and 4 for Ctrl, so Ctrl+Shift gives
    // 5.
    if (m & Qt::ShiftModifier) key.Shift |= 1;
    if (m & Qt::AltModifier) key.Shift |= 2;
    if (m & Qt::ControlModifier) key.Shift |= 4;
    const int k = e.key();
    switch (k) {
        case Qt::Key_Backspace: key.Key = vcl::VK_BACK; return true;
        case Qt::Key_Tab:
        // Backtab is Tab with Shift held; it maps to the same key, and the Shift bit set above
        // tells the direction.
        case Qt::Key_Backtab: key.Key = vcl::VK_TAB; return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: key.Key = vcl::VK_RETURN; return true;
        case Qt::Key_Escape: key.Key = vcl::VK_ESCAPE; return true;
        case Qt::Key_PageUp: key.Key = vcl::VK_PRIOR; return true;
        case Qt::Key_PageDown: key.Key = vcl::VK_NEXT; return true;
        case Qt::Key_End: key.Key = vcl::VK_END; return true;
        case Qt::Key_Home: key.Key = vcl::VK_HOME; return true;
        case Qt::Key_Left: key.Key = vcl::VK_LEFT; return true;
        case Qt::Key_Up: key.Key = vcl::VK_UP; return true;
        case Qt::Key_Right: key.Key = vcl::VK_RIGHT; return true;
        case Qt::Key_Down: key.Key = vcl::VK_DOWN; return true;
        case Qt::Key_Insert: key.Key = vcl::VK_INSERT; return true;
        case Qt::Key_Delete: key.Key = vcl::VK_DELETE; return true;
        default: break;
    }
    // Qt numbers F1 to F24 in a row, so the offset carries over: F5 gives VK_F1 + 4.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) {
        key.Key = static_cast<unsigned short>(vcl::VK_F1 + (k - Qt::Key_F1));
        return true;
    }
    // Letters and digits carry their own key (a Cyrillic letter its Latin key, as on the
    // platform's keyboard); every other typed character a key with no meaning of its own.
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        key.Key = static_cast<unsigned short>('A' + (k - Qt::Key_A));
    else if (k >= Qt::Key_0 && k <= Qt::Key_9)
        key.Key = static_cast<unsigned short>('0' + (k - Qt::Key_0));
    else if (k == Qt::Key_Space)
        key.Key = vcl::VK_SPACE;
    else if (!e.text().isEmpty())
        key.Key = 0xDF;
    else
        return false;  // a modifier alone, or a key the platform does not know
    // With Ctrl or Alt held only the key is reported, so Ctrl+A gives Key 'A' with empty Chars;
    // the named keys returned earlier never get Chars.
    if (!(m & (Qt::ControlModifier | Qt::AltModifier))) key.Chars = Utf8(e.text());
    return true;
}

}  // namespace qtui
