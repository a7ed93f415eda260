// The look of the controls on Qt: colours, fonts and pictures of the platform's values,
// and the platform's keys of Qt's key events. Used by the peers only.
#pragma once

#include "vcl/Graphics.h"
#include "vcl/WinTypes.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtGui/QPalette>

#include <string>

class QKeyEvent;

namespace qtui {

// The colour a TColor stands for: a system colour is the palette's colour of that role,
// any other the red, green and blue it holds. clNone and clDefault give an invalid colour.
QColor ColorOf(vcl::TColor color, const QPalette& palette);
// Whether the colour is the one the palette draws that kind of control with anyway.
bool IsDefaultColor(vcl::TColor color, vcl::TColor kindDefault);

// The font a TFont describes. The windows were laid out for an 8-point sans font of
// narrow letters at 96 dots per inch; the size is taken in pixels at that density, so a
// form's texts fit the bounds its code gave them on any screen.
QFont FontOf(const vcl::TFont& font);
// The family that stands in for the windows' own font.
QString UiFamily();

// Texts of the windows as Qt shows them: UTF-8 in, the accelerator marks ("&") taken out
// (a doubled one stays as one "&").
QString Text(const std::string& text);
QString PlainText(const std::string& caption);
std::string Utf8(const QString& text);

// A picture for an image index of the windows' image lists and the pictures of the
// resource library: the meaning of the index (find, sort, tick all …) drawn simply.
// Unknown indices give an empty icon.
QIcon ImageIcon(int index);
QIcon GlyphIcon(int glyph);
// The service icon of a module's icon handle (the largest image of its group).
QIcon IconOf(vcl::HICON icon);

// A Qt key event as the platform's key: virtual key, shift state and the character
// byte(s) it types (UTF-8). False for keys the platform has no code for.
struct TPlatformKey {
    unsigned short Key = 0;
    unsigned Shift = 0;
    std::string Chars;
};
bool PlatformKey(const QKeyEvent& event, TPlatformKey& key);

}  // namespace qtui
