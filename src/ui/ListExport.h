#pragma once

class QTableView;

// Export of a list to an Excel file through the program's own BIFF2 writer: a title row with the grid's
// column titles, then one row per row of the grid's model, column by column in the grid's order. A hidden
// column leaves its column of the sheet empty. With no rows, or when the save dialog is cancelled,
// nothing happens and nothing is said.
void ExportDataSetToXls(QTableView* grid);
// The bill list's grid; the file is the same.
void ExportDataSetToXlsEh(QTableView* grid);
// The statistics window's export. With no Excel to drive, it writes the same file as the lists.
// False when the file could not be written.
bool ExportGridToExcelOle(QTableView* grid);
