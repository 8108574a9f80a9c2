#pragma once
#include <QString>
#include <functional>

class DataGrid;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// Pieces the list windows and their dialogs share.
namespace ListWindow {

// A row of command buttons: named, never default buttons (Enter moves the focus, it does not save).
class Buttons {
public:
    // Buttons go into `into` when given, else into a row of their own (row()).
    Buttons(QWidget* parent, QBoxLayout* into);
    QPushButton* add(const char* name, const QString& caption);
    // A button that carries a command and is never shown.
    QPushButton* addHidden(const char* name, const QString& caption);
    QHBoxLayout* row() const { return m_row; }

private:
    QWidget* m_parent;
    QBoxLayout* m_into;
    QHBoxLayout* m_row = nullptr;
};

// The command row of a register's list: "查询" (through the hidden `BitBtn1` that carries the query),
// "新增", "修改", "删除", "导出Excel" and "返回", named as the lists name them. Each command runs
// guarded: an error shows in the error box. "返回" closes the window with its frame.
struct RegisterCommands {
    std::function<void()> query;   // BitBtn1, run by spSkinButton4
    std::function<void()> add;     // spSkinButton1
    std::function<void()> modify;  // spSkinButton2
    std::function<void()> remove;  // spSkinButton3
    std::function<void()> exportList; // spSkinButton7
};
void addRegisterCommands(QWidget* window, QWidget* parent, QBoxLayout* into, const RegisterCommands& commands);

// The status bar `sb1` under a list: "总记录数：" and the count of the grid's rows, each panel 150 wide.
// The count follows every load of the grid. Returns the label that shows it.
QLabel* addRecordCountBar(QWidget* window, QBoxLayout* layout, DataGrid* grid);

// Closes a window: a child window of the main frame goes with its frame.
void closeWithFrame(QWidget* window);

}
