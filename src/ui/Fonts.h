#pragma once

// The office's forms name "宋体" and other Windows fonts; map them to the installed CJK font
// (WenQuanYi keeps the text layer of printed PDFs right).
void installFontSubstitutes();

class QFont;
class QString;

// A form's font by family and size in points. QFont's constructor takes whole points and would make
// 10.5 points 10.
QFont formFont(const QString& family, double points);
