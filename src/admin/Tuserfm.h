#pragma once
#include "data/OperatorStore.h"
#include "ui/ListForm.h"

#include <QPointer>
#include <QVector>

class DataGrid;
class QComboBox;
class QLineEdit;
class QMenu;
class QTimer;

// "用户管理": the operators who may log in. The list edits one record at a time, as a table object does:
// typing into a field changes the current record, "新增" appends a blank one, moving to another row
// or appending stores a pending change and "取消" drops it. Every store of a record, also the one made by
// moving away, runs the checks of "保存" and asks for the password; a record that fails them keeps the
// list on it.
class Tuserfm : public ListForm {
    Q_OBJECT
public:
    explicit Tuserfm(QWidget* parent = nullptr);

    enum class State { Browse, Edit, Insert };
    State state() const { return m_state; }

    void spSkinButton1Click();  // 新增
    void BitBtn2Click();        // 修改
    void BitBtn3Click();        // 删除
    void BitBtn6Click();        // 取消
    void BitBtn1Click();        // 保存
    void BitBtn5Click();        // 新增, with the code field to type in
    void N1Click();             // 密码修改
    void spSkinButton8Click();  // 修改姓名
    void DBGrid1CellClick();

protected:
    void firstShow() override { FormShow(); }
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void Timer1Timer();
    void DBEdit1Guard(bool onChange);

    // The table object: the stored rows, the current one, and one pending change.
    void reload(qint64 currentId);
    void showGrid();
    void showRecord();
    const OperatorRow* currentRecord() const;  // nullptr for a blank new record
    void setCurrent(qint64 id);
    void fieldsWritable(bool writable);
    void fieldChanged();
    void appendBlank();
    void dropPending();
    // Stores the pending change through the save; true when nothing is pending afterwards.
    bool postPending();
    bool save();
    void moveTo(qint64 id);

    QLineEdit* DBEdit1;  // code
    QLineEdit* DBEdit2;  // name
    QLineEdit* DBEdit3;  // ID
    DataGrid* DBGrid1;
    QComboBox* ComboBox1;  // record scope, hidden
    QComboBox* ComboBox2;  // warehouse, hidden
    QTimer* Timer1;
    QMenu* PopupMenu1;
    QVector<OperatorRow> m_rows;
    qint64 m_currentId = 0;      // 0: the blank new record
    qint64 m_beforeInsertId = 0;
    qint64 m_savedId = 0;        // the record the last save stored
    State m_state = State::Browse;
    bool m_modified = false;     // a field of the pending record was changed
    bool m_loading = false;
};

extern QPointer<Tuserfm> userfm;
