#pragma once

class QLineEdit;

// One-line edit fields as a clerk expects them: a pasted line break becomes a blank (Qt would keep it,
// and a break in a setting would start a line of its own in the settings file), and the field holds no
// more than its column does.
namespace TextFields {

// Longest text a filter box takes.
constexpr int kFilterLength = 200;

// A one-line field of the given maximum length (Qt's own 32,767 when not given).
void singleLine(QLineEdit* edit, int maxLength = 32767);
// A one-line field for a text column: its length from the data model.
void forColumn(QLineEdit* edit, const char* table, const char* column);
// A filter box of a list window.
void filter(QLineEdit* edit);

// A field that shows a value and takes no typing: read-only, no Tab stop (a click or the program's own
// Enter step still reaches it, for copying), and drawn on the window's colour so that it does not look
// like the fields around it.
void shownOnly(QLineEdit* edit);

}
