#pragma once

class QWidget;

// The keys of an entry window as a clerk expects them: Enter in an edit field, combo box or option
// moves the focus on, as Tab does; Enter on a push button presses it (the buttons are never default
// buttons, so Enter in a field cannot save by accident). Escape does nothing: a dialog closes by its
// own buttons only.
//
// Call it once the window's controls exist, after any key filter of its fields (KeyFilters.h), so
// that it sees Enter first.
void installFieldKeys(QWidget* window);
