#pragma once
#include <QChar>
#include <functional>

class QKeyEvent;
class QWidget;

// Keystroke filters of numeric edit fields. Each leaves the key's character when it is in its set and
// replaces it by the null character otherwise, so that the field ignores the key. They see single keys,
// not the text in the field: a second point or a minus in the middle gets through.

// "-", ".", digits, Backspace
void KeyFilterSignedDecimal(QChar& key);
// ".", digits, Backspace
void KeyFilterDecimal(QChar& key);
// "-", ".", digits, Backspace, Escape
void KeyFilterSignedDecimalEsc(QChar& key);
// digits, Backspace, Escape
void KeyFilterDigits(QChar& key);

using KeyFilter = void (*)(QChar&);

// Puts the filter in front of an edit field: key presses whose character the filter refuses never reach
// it, and input-method commits lose the refused characters (a Chinese input method bypasses key presses).
// Keys without a character (arrows, Delete, shortcuts) pass. Text pasted into a one-line field (by key,
// its menu or the middle button) goes in whole when the filter takes every character of it, else not at
// all: the field keeps its text. The field takes no dropped text.
// Text set by code is not filtered.
// Enter is refused by every filter: a window that acts on Enter (or Escape) in the field installs its own
// event filter after this one, so that it runs first. The filter belongs to the field.
void installKeyFilter(QWidget* edit, KeyFilter filter);

// The character a key press gives, as an edit field would receive it (Backspace, Escape and "\r" for
// Enter included); null for keys that give none (arrows, shortcuts with Control).
QChar keyCharacter(const QKeyEvent* event);

// Enter (and the keypad's Enter) in the field runs `onEnter` and goes no further. Install it after the
// field's key filter, so that it sees Enter first.
void installEnterHandler(QWidget* edit, std::function<void()> onEnter);
