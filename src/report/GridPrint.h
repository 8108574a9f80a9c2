#pragma once
#include "report/ReportTemplate.h"

#include <QString>

class QPageLayout;
class QPrinter;
class QTableView;
class QWidget;

// The rule under the title of each printed page.
enum class PageHeaderLine { None, Single, Double };

// Print preview of a grid's rows (ReportPreview), from which the user prints: each page has the title
// centred in bold 12-point "宋体", then the column titles and the rows; hidden columns are left out and
// the grid is scaled to the page width. The footer row follows the last row when the grid shows one.
// A4, portrait when mode is exactly "s", landscape otherwise. An empty grid prints nothing and says
// nothing. The preview runs through Messages::runModal.
void PrintGridEh(QTableView* grid, QWidget* owner, const QString& title, PageHeaderLine line, const QString& mode);

// The pages of that print laid out on paper of the layout.
Report::Pages gridPages(const QTableView* grid, const QString& title, PageHeaderLine line, const QPageLayout& paper);
// Prints them on printer, in its present page layout.
void paintGridPages(QPrinter* printer, const QTableView* grid, const QString& title, PageHeaderLine line);
