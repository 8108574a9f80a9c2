#pragma once
#include <QDialog>

class DataGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// The grid's find dialog (Ctrl+F): looks for a text in one column or in every visible column and
// moves the grid to each match in turn; it stays open until closed.
class GridFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit GridFindDialog(DataGrid* grid);

    // "查找下一个": moves to the next match or says that there is none.
    void findNext();

private:
    DataGrid* m_grid;
    QLineEdit* edText;
    QComboBox* cbColumn;
    QComboBox* cbMatch;
    QCheckBox* cbCase;
    QRadioButton* rbDown;
    QRadioButton* rbUp;
    QRadioButton* rbAll;
};
