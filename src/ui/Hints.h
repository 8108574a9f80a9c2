#pragma once
#include <QColor>

// The application's hints (tool tips): their background colour and how long one stays shown.
namespace Hints {

QColor color();
void setColor(const QColor& color);

// Milliseconds a hint stays; 0 lets Qt decide by the length of the text.
int hidePause();
void setHidePause(int milliseconds);

}
