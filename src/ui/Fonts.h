#pragma once

// The office's forms name "宋体" and other Windows fonts; map them to the installed CJK font
// (WenQuanYi keeps the text layer of printed PDFs right).
void installFontSubstitutes();
