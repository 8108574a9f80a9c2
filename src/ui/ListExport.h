#pragma once

class QTableView;

// The lists' "导出Excel": the save dialog, then the file by the one Excel writer (GridExport::writeWorkbook)
// while the window repaints, at most as many rows as a workbook holds (the message says when some were
// left out), and the file's folder opened. With no rows, or when the save dialog is cancelled, nothing
// happens and nothing is said. The rows are the grid's, not read again; when another counter's restore
// has replaced the database file since, no file is asked for and DbError says so.
//
// A list's grid: every column in the order shown, a hidden one as an empty column of the sheet, a NULL
// as 0 or an empty label (GridExport::Layout::ListColumns).
void ExportDataSetToXls(QTableView* grid);
// The bill list's grid; the file is the same.
void ExportDataSetToXlsEh(QTableView* grid);
// The statistics window's export, the same way with no Excel to drive, of the grid's visible columns
// (GridExport::Layout::VisibleColumns). False when the file could not be written.
bool ExportGridToExcelOle(QTableView* grid);
