#pragma once

class QFileDialog;

// Qt's own file dialog shows its file dates in the system locale's short form, cut off in a narrow
// column ("12 Dec…"). This gives its detail view the program's dates, "yyyy-mm-dd hh:mm", in a column
// wide enough for them. A native dialog is left as it is.
void showProgramDates(QFileDialog& dialog);
