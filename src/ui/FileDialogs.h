#pragma once

class QFileDialog;

// Qt's own file dialog shows its file dates and sizes in the system locale, the dates cut off in a
// narrow column ("12 Dec…"). This gives its detail view the program's dates, "yyyy-mm-dd hh:mm", in a
// column wide enough for them, and sizes in Chinese. A native dialog is left as it is.
void showProgramDates(QFileDialog& dialog);
