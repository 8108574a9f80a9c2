#pragma once

class QLineEdit;
class QPushButton;
class QWidget;

// The ">>>" button beside a date field of a list or query window: shown only while the field has the
// focus (and while the focus is on the button itself), it opens the date picker and writes the chosen
// date into the field; after a choice the focus moves on to `next` when given. The button hides again
// after the picker closes, chosen or not. The caller places the button in its layout.
QPushButton* addDatePickButton(QLineEdit* field, const char* name, QWidget* next = nullptr);
