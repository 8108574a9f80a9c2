/*
 * Edits the operators who may log in, one pending record at a time. m_rows holds the rows read
 * from OperatorStore, and m_currentId and m_state name the record shown in the three fields.
 * Typing turns Browse into Edit through fieldChanged, and appendBlank adds a blank Insert row.
 * postPending stores a pending record through save before any move or append, so that store runs
 * save's checks and its password dialog. m_loading marks field and grid changes made by the code
 * itself, which must neither mark the record changed nor move to another one.
 */
#include "admin/Tuserfm.h"

#include "admin/TDialogfm.h"
#include "admin/TFormxgyhm.h"
#include "admin/Tmmlr1_fm.h"
#include "ui/KeyFilters.h"
#include "data/Session.h"
#include "ui/DataGrid.h"
#include "ui/ListWindow.h"
#include "ui/Messages.h"
#include "ui/Named.h"
#include "ui/TextFields.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSqlField>
#include <QSqlRecord>
#include <QTimer>
#include <QVBoxLayout>

// A QPointer, so it reads null once the window is destroyed.
QPointer<Tuserfm> userfm;

namespace {

// The order of the two entries matters: save stores index 1 as scope 1, and DBGrid1CellClick shows
// any scope other than 0 as index 1.
const QString kScopeOwn = QStringLiteral("只管理自已录入记录");
const QString kScopeAll = QStringLiteral("管理所有记录");

// The super-user, compared as codes compare everywhere; blanks around a typed code are never stored.
bool isSuperUser(const QString& code) { return OperatorStore::isAdministrator(code.trimmed()); }

// Shared by refusedSuperUser, BitBtn2Click, save and N1Click, so every refusal of the
// administrator's row reads the same.
const QString kSuperUserFixed = QStringLiteral("超级用户不能修改！");

// The administrator's row is changed by the administrator alone: a refusal before anything is asked.
bool refusedSuperUser(const OperatorRow* r)
{
    // A null record, the blank new one, is never refused. Otherwise OperatorStore::mayChange
    // decides, and the message is shown here, so callers only return.
    if (!r || OperatorStore::mayChange(r->code))
        return false;
    Messages::plain(kSuperUserFixed);
    return true;
}

// An empty style gives the label an empty style sheet.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QString& style = {})
{
    auto* label = named<QLabel>(parent, name, text);
    label->setStyleSheet(style);
    return label;
}

// Each field is tied to its column of the userk table through TextFields::forColumn.
QLineEdit* makeField(QWidget* parent, const char* name, const char* column)
{
    auto* field = named<QLineEdit>(parent, name);
    TextFields::forColumn(field, "userk", column);
    return field;
}

}

// Builds the fields, the two hidden combo boxes, both button rows, the popup menu, the grid and
// the timer, then wires the signals; nothing is read from OperatorStore until FormShow.
Tuserfm::Tuserfm(QWidget* parent) : ListForm(parent, "userfm", QStringLiteral("用户管理"))
{
    // the field sizes of the table: nothing longer is stored than the login can match
    DBEdit1 = makeField(this, "DBEdit1", "dm");
    DBEdit2 = makeField(this, "DBEdit2", "loginuser");
    DBEdit3 = makeField(this, "DBEdit3", "userid");
    // Code and name start read-only and are opened by fieldsWritable. The ID field is never set
    // read-only anywhere in this window.
    DBEdit1->setReadOnly(true);
    DBEdit2->setReadOnly(true);

    auto* fields = new QGridLayout;
    fields->addWidget(makeLabel(this, "Label1", QStringLiteral("用户代号:")), 0, 0);
    fields->addWidget(DBEdit1, 0, 1);
    fields->addWidget(makeLabel(this, "Label2", QStringLiteral("用户姓名:")), 1, 0);
    fields->addWidget(DBEdit2, 1, 1);
    fields->addWidget(makeLabel(this, "Label10", QStringLiteral("(先选择一条记录，再点修改名称按钮)")), 1, 2);
    fields->addWidget(makeLabel(this, "Label3", QStringLiteral("用户ID")), 2, 0);
    fields->addWidget(DBEdit3, 2, 1);
    fields->addWidget(makeLabel(this, "Label4", QStringLiteral("注：用户ID号不能有重复！"), QStringLiteral("color: blue;")),
                      2, 2);
    const QString redBold = QStringLiteral("color: red; font-weight: bold;");
    fields->addWidget(makeLabel(this, "Label5",
                                QStringLiteral("admin用户是系统默认用户,用户代号不能删除和修改，密码可以修改"), redBold),
                      3, 0, 1, 3);
    fields->addWidget(makeLabel(this, "Label6", QStringLiteral("输入用户ID后请直接回车或点上面的“保存”按钮！"), redBold),
                      4, 0, 1, 3);
    // The empty fourth column takes the spare width, so the label and field columns keep their
    // sizes.
    fields->setColumnStretch(3, 1);

    // the record scope and the warehouse: kept for the table, never shown
    ComboBox1 = named<QComboBox>(this, "ComboBox1");
    // ComboBox1 keeps the scope and ComboBox2 the warehouse that save stores and DBGrid1CellClick
    // shows.
    ComboBox1->addItems({kScopeOwn, kScopeAll});
    ComboBox1->hide();
    ComboBox2 = named<QComboBox>(this, "ComboBox2");
    ComboBox2->hide();

    ListWindow::Buttons skin(this, nullptr);
    QPushButton* add = skin.add("spSkinButton1", QStringLiteral("新增"));
    QPushButton* edit = skin.add("spSkinButton2", QStringLiteral("修改"));
    QPushButton* remove = skin.add("spSkinButton3", QStringLiteral("删除"));
    QPushButton* cancel = skin.add("spSkinButton4", QStringLiteral("取消"));
    QPushButton* saveButton = skin.add("spSkinButton5", QStringLiteral("保存"));
    QPushButton* password = skin.add("spSkinButton6", QStringLiteral("密码修改"));
    QPushButton* back = skin.add("spSkinButton7", QStringLiteral("返回"));
    QPushButton* rename = skin.add("spSkinButton8", QStringLiteral("修改姓名"));

    // the hidden buttons that carry the commands; a skin button runs its command whatever their state
    ListWindow::Buttons hidden(this, skin.row());
    // Each entry pairs a hidden button with its visible skin button and a member command. 新增 has
    // no skin partner here because its skin button runs spSkinButton1Click. An entry with no
    // command closes the window.
    const struct {
        const char* name;
        const char* caption;
        QPushButton* skinButton;
        void (Tuserfm::*command)();
    } commands[] = {
        {"BitBtn5", "新增&I", nullptr, &Tuserfm::BitBtn5Click},
        {"BitBtn2", "修改&E", edit, &Tuserfm::BitBtn2Click},
        {"BitBtn3", "删除&D", remove, &Tuserfm::BitBtn3Click},
        {"BitBtn6", "取消&U", cancel, &Tuserfm::BitBtn6Click},
        {"BitBtn1", "保存&S", saveButton, &Tuserfm::BitBtn1Click},
        {"BitBtn7", "密码修改", password, &Tuserfm::N1Click},
        {"BitBtn4", "关闭&X", back, nullptr},
    };
    for (const auto& c : commands) {
        QPushButton* b = hidden.addHidden(c.name, QString::fromUtf8(c.caption));
        // A command runs inside Messages::guarded. The entry with no command closes the window and
        // its frame through ListWindow::closeWithFrame.
        const auto run = c.command ? Messages::guarded([this, f = c.command] { (this->*f)(); })
                                   : std::function<void()>([this] { ListWindow::closeWithFrame(this); });
        connect(b, &QPushButton::clicked, this, run);
        // Both buttons get the same run object, so a skin button does exactly what its hidden
        // partner does.
        if (c.skinButton)
            connect(c.skinButton, &QPushButton::clicked, this, run);
    }
    // These two skin buttons have commands of their own. spSkinButton1Click focuses the name
    // field, while the hidden 新增 also clears the selected operator code and focuses the code
    // field.
    connect(add, &QPushButton::clicked, this, Messages::guarded([this] { spSkinButton1Click(); }));
    connect(rename, &QPushButton::clicked, this, Messages::guarded([this] { spSkinButton8Click(); }));

    PopupMenu1 = named<QMenu>(this, "PopupMenu1");
    QAction* n1 = PopupMenu1->addAction(QStringLiteral("密码修改"));
    n1->setObjectName(QStringLiteral("N1"));
    connect(n1, &QAction::triggered, this, Messages::guarded([this] { N1Click(); }));
    // The window's own context menu offers only 密码修改.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });

    body()->addLayout(skin.row());
    body()->addLayout(fields);
    // The grid shows no id column, but each record built in showGrid carries one, and every lookup
    // of a row's record reads it.
    DBGrid1 = buildGrid({{QStringLiteral("dm"), QStringLiteral("用户代码"), 100, true, Qt::AlignHCenter},
                         {QStringLiteral("loginuser"), QStringLiteral("用户姓名"), 120, true, Qt::AlignHCenter},
                         {QStringLiteral("userid"), QStringLiteral("用户ID"), 80}});
    // With NoContextMenu the grid defers the menu to its parent, so a right click on the grid
    // opens the window's popup too.
    DBGrid1->setContextMenuPolicy(Qt::NoContextMenu);

    // Started by FormShow. Half a second later the timeout runs 取消, which drops the blank record
    // FormShow appended and makes the fields read-only again.
    Timer1 = named<QTimer>(this, "Timer1");
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { Messages::guard([this] { Timer1Timer(); }); });

    // every change of a field changes the current record
    for (QLineEdit* f : {DBEdit1, DBEdit2, DBEdit3})
        connect(f, &QLineEdit::textChanged, this, [this] { fieldChanged(); });
    // On a change, an empty code leaves the read-only state as it is (see DBEdit1Guard).
    connect(DBEdit1, &QLineEdit::textChanged, this, [this] { DBEdit1Guard(true); });
    // The event filter catches focus in and out of the code field and calls DBEdit1Guard.
    DBEdit1->installEventFilter(this);
    installEnterHandler(DBEdit1, [this] { DBEdit2->setFocus(); });
    installEnterHandler(DBEdit2, [this] { DBEdit3->setFocus(); });
    installKeyFilter(DBEdit3, KeyFilterSignedDecimalEsc);
    // Enter in the ID field saves, as the label beneath the fields asks.
    installEnterHandler(DBEdit3, Messages::guarded([this] { BitBtn1Click(); }));

    // a move to another row stores the pending change first
    DBGrid1->viewport()->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &DataGrid::currentRowChanged, this, [this](int row) {
        // a pending record keeps its fields; only a click or a key moves away from it, through the save
        if (m_loading || row < 0 || m_state != State::Browse)
            return;
        // While browsing, the fields simply follow the grid's current row.
        m_currentId = DBGrid1->value(row, QStringLiteral("id")).toLongLong();
        showRecord();
    });
    // A click also updates the session's selected operator code and the combo boxes through
    // DBGrid1CellClick.
    connect(DBGrid1, &QAbstractItemView::clicked, this, [this] { Messages::guard([this] { DBGrid1CellClick(); }); });
}

void Tuserfm::FormShow()
{
    // A window that isn't maximized is placed at the session's position for child windows.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && !sub->isMaximized())
        sub->move(session().ChildFormLeft, session().ChildFormTop);
    // reload(0) puts the list on the first row. appendBlank then finds nothing pending and adds
    // the blank row, which the timer drops again.
    reload(0);
    fieldsWritable(true);
    appendBlank();
    Timer1->start();
    ComboBox2->clear();
    ComboBox2->addItems(OperatorStore::warehouseNames());
}

// The timer is single-shot, so stopping it here changes nothing until the next start.
void Tuserfm::Timer1Timer()
{
    Timer1->stop();
    BitBtn6Click();
}

void Tuserfm::closeEvent(QCloseEvent* event)
{
    // a change not stored by "保存" or a move goes with the window
    m_state = State::Browse;
    ListForm::closeEvent(event);
}

// ---- the table object ----

void Tuserfm::reload(qint64 currentId)
{
    // Reading the rows again ends any pending change or blank row. An id that isn't found, 0 among
    // them, falls back to the first row, or to 0 when the list is empty. For example, reload(0)
    // after a save always stands on the first row.
    m_rows = OperatorStore::list();
    m_state = State::Browse;
    m_currentId = currentId;
    if (!currentRecord())
        m_currentId = m_rows.isEmpty() ? 0 : m_rows.first().id;
    showGrid();
}

void Tuserfm::showGrid()
{
    // A template record with id as a 64-bit integer and three string columns. The setValue indices
    // below follow this order: 0 id, 1 code, 2 name, 3 ID.
    QSqlRecord columns;
    columns.append(QSqlField(QStringLiteral("id"), QMetaType(QMetaType::LongLong)));
    for (const char* name : {"dm", "loginuser", "userid"})
        columns.append(QSqlField(QString::fromLatin1(name), QMetaType(QMetaType::QString)));
    QVector<QSqlRecord> records;
    auto add = [&](const OperatorRow& r) {
        QSqlRecord rec = columns;
        rec.setValue(0, r.id);
        rec.setValue(1, r.code);
        rec.setValue(2, r.name);
        rec.setValue(3, r.userId);
        records << rec;
    };
    for (const OperatorRow& r : m_rows)
        add(r);
    // The blank record of an Insert is drawn as the last row.
    if (m_state == State::Insert)
        add(OperatorRow{});
    // Replacing the model can emit currentRowChanged. m_loading keeps that handler from moving the
    // record or filling the fields.
    m_loading = true;
    DBGrid1->gridModel()->setResult({QStringLiteral("id"), QStringLiteral("dm"), QStringLiteral("loginuser"),
                                     QStringLiteral("userid")},
                                    records);
    m_loading = false;
    // setCurrent selects the current record's row again after the redraw.
    setCurrent(m_currentId);
}

void Tuserfm::setCurrent(qint64 id)
{
    m_currentId = id;
    m_loading = true;
    // Selects the row whose id matches. With no match the grid's row stays where it was, but the
    // fields still follow m_currentId.
    for (int row = 0; row < DBGrid1->recordCount(); ++row)
        if (DBGrid1->value(row, QStringLiteral("id")).toLongLong() == id)
            DBGrid1->setCurrentRow(row);
    m_loading = false;
    showRecord();
}

// The pointer points into m_rows, so it is good only until the next reload. Callers copy what they
// need first, as BitBtn3Click does with the id and index.
const OperatorRow* Tuserfm::currentRecord() const
{
    if (m_state == State::Insert || m_currentId == 0)
        return nullptr;
    for (const OperatorRow& r : m_rows)
        if (r.id == m_currentId)
            return &r;
    return nullptr;
}

void Tuserfm::showRecord()
{
    const OperatorRow* r = currentRecord();
    // m_loading keeps these setText calls from reaching fieldChanged; without it, showing a record
    // would turn Browse into Edit. A null record blanks all three fields.
    m_loading = true;
    DBEdit1->setText(r ? r->code : QString());
    DBEdit2->setText(r ? r->name : QString());
    DBEdit3->setText(r ? r->userId : QString());
    m_loading = false;
}

void Tuserfm::fieldsWritable(bool writable)
{
    // Only code and name are opened or closed here.
    DBEdit1->setReadOnly(!writable);
    DBEdit2->setReadOnly(!writable);
}

void Tuserfm::fieldChanged()
{
    // Changes made by showRecord are ignored.
    if (m_loading)
        return;
    // Browse with a current record becomes Edit. Browse with none, such as an empty list, stays
    // Browse, so m_modified stays false. Insert stays Insert and counts as modified once anything
    // is typed.
    if (m_state == State::Browse && currentRecord())
        m_state = State::Edit;
    m_modified = m_state != State::Browse;
}

void Tuserfm::appendBlank()
{
    // A pending record that fails its save blocks the append, and the list stays on that record.
    if (!postPending())
        return;
    // Kept so that cancelling the blank record returns to the row it left.
    m_beforeInsertId = m_currentId;
    m_state = State::Insert;
    m_modified = false;
    m_currentId = 0;
    showGrid();
}

void Tuserfm::dropPending()
{
    // Cancelling an insert returns to the row it left, or to the first row when that one is gone,
    // and redraws the grid to remove the blank row.
    if (m_state == State::Insert) {
        m_state = State::Browse;
        m_currentId = m_beforeInsertId;
        if (!currentRecord())
            m_currentId = m_rows.isEmpty() ? 0 : m_rows.first().id;
        showGrid();
    } else {
        // A dropped edit only refills the fields from the stored row, because m_rows was never
        // changed.
        m_state = State::Browse;
        showRecord();
    }
}

bool Tuserfm::postPending()
{
    // Nothing pending means there is nothing to store.
    if (m_state == State::Browse)
        return true;
    // a blank record nobody typed into is dropped, as a table object does
    if (m_state == State::Insert && !m_modified) {
        dropPending();
        return true;
    }
    // a record stored by moving away stays current until the move
    if (save())
        setCurrent(m_savedId);
    // save leaves Browse both when it stores and when it drops the record after a refusal. In
    // those cases the caller may move on. A failed check or a cancelled password leaves the record
    // pending, so false comes back and the caller stays put.
    return m_state == State::Browse;
}

void Tuserfm::moveTo(qint64 id)
{
    // Clicking the record already shown does nothing, except while inserting, where the stored row
    // must still be reached.
    if (id == m_currentId && m_state != State::Insert)
        return;
    if (!postPending())
        return;
    setCurrent(id);
    // Runs the same updates a click on the row would make.
    DBGrid1CellClick();
}

bool Tuserfm::eventFilter(QObject* watched, QEvent* event)
{
    // On entering and leaving, DBEdit1Guard also runs for an empty code.
    if (watched == DBEdit1 && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        DBEdit1Guard(false);

    // While a record is pending, a press on another row is taken here and consumed. The grid then
    // can't move on its own, and moveTo stores the record first.
    if (m_state != State::Browse && watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonPress) {
        const int row = DBGrid1->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row();
        if (row >= 0) {
            const qint64 id = DBGrid1->value(row, QStringLiteral("id")).toLongLong();
            // While inserting, the blank row counts as the same record; otherwise the current
            // stored row does. A press on the same record passes through to the grid.
            const bool sameRecord = m_state == State::Insert ? id == 0 : id == m_currentId;
            if (!sameRecord) {
                Messages::guard([&] { moveTo(id); });
                return true;
            }
        }
    }
    // With a record pending, a navigation key first stores it. If the store succeeds, the key
    // passes on to the grid and moves from the stored record. If it fails, the key is swallowed.
    if (m_state != State::Browse && watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End: {
            bool posted = false;
            Messages::guard([&] { posted = postPending(); });
            // after the store the key moves on from the stored record
            return !posted;
        }
        default:
            break;
        }
    }
    return ListForm::eventFilter(watched, event);
}

// ---- commands ----

void Tuserfm::spSkinButton1Click()
{
    // Appends a blank record with the name field focused and the selected operator code left as it
    // was.
    fieldsWritable(true);
    appendBlank();
    DBEdit2->setFocus();
}

void Tuserfm::BitBtn5Click()
{
    // Unlike spSkinButton1Click, this also clears the session's selected code and focuses the code
    // field.
    fieldsWritable(true);
    appendBlank();
    session().SelectedOperatorCode.clear();
    DBEdit1->setFocus();
}

void Tuserfm::BitBtn2Click()
{
    // Refused when the code field holds the administrator's code, or when the last row clicked was
    // the administrator's. An empty field skips the first test, so only the session code decides.
    if ((!DBEdit1->text().isEmpty() && isSuperUser(DBEdit1->text()))
        || OperatorStore::isAdministrator(session().SelectedOperatorCode)) {
        DBEdit1->setReadOnly(true);
        Messages::plain(kSuperUserFixed);
        return;
    }
    fieldsWritable(true);
}

// The result of save matters only to postPending.
void Tuserfm::BitBtn1Click() { save(); }

bool Tuserfm::save()
{
    // Set before anything else, so the scope stored below comes out 1.
    ComboBox1->setCurrentIndex(1);
    // blanks around a code or a name are never meant: the login would need them typed
    const QString code = DBEdit1->text().trimmed();
    const QString name = DBEdit2->text().trimmed();
    // The ID is not trimmed, so blanks count toward its length.
    const QString userId = DBEdit3->text();
    if (code.isEmpty()) {
        Messages::hint(QStringLiteral("请输入用户代号!"));
        DBEdit1->setFocus();
        return false;
    }
    if (name.isEmpty()) {
        Messages::hint(QStringLiteral("请输入用户姓名!"));
        DBEdit2->setFocus();
        return false;
    }
    if (userId.isEmpty()) {
        Messages::hint(QStringLiteral("请输入用户ID号!"));
        DBEdit3->setFocus();
        return false;
    }
    // Exactly three characters are required. For example, "7" and "0071" are refused, while "007"
    // passes.
    if (userId.size() != 3) {
        Messages::hint(QStringLiteral("输入用户ID号长度应为3位!"));
        DBEdit3->setFocus();
        return false;
    }
    // a changed record too: two operators with one ID would hand out the same bill numbers
    const qint64 id = m_state == State::Insert ? 0 : m_currentId;
    // Only a stored record can belong to the administrator. A refusal drops the change, so the
    // fields show the stored values again.
    if (id != 0 && refusedSuperUser(currentRecord())) {
        dropPending();
        return false;
    }
    // The record's own id goes along with the ID, so a record that keeps its own ID passes the
    // check.
    if (OperatorStore::userIdTaken(userId, id)) {
        Messages::plain(QStringLiteral("用户ID不能重复！"));
        return false;
    }

    // The password dialog comes after every check. Cancelling it leaves the record pending, and a
    // move that asked for the save stays on it.
    TDialogfm dialog(this);
    const bool confirmed = Messages::runModal(&dialog) == QDialog::Accepted;
    if (!confirmed)
        return false;

    OperatorRow row;
    row.id = id;
    row.code = code;
    row.name = name;
    row.userId = userId;
    row.scope = ComboBox1->currentIndex() == 1 ? 1 : 0;
    row.warehouse = ComboBox2->currentText();
    const OperatorStore::SaveResult result = OperatorStore::save(row, dialog.password());

    // A refusal by the store drops the pending change, as the refusal before the dialog does.
    switch (result) {
    case OperatorStore::SaveResult::AdministratorOnly:
        Messages::plain(kSuperUserFixed);
        dropPending();
        return false;
    case OperatorStore::SaveResult::DuplicateCode:
    case OperatorStore::SaveResult::DuplicateId:
        Messages::hint(QStringLiteral("用户重复，请重新输入!"));
        dropPending();
        return false;
    case OperatorStore::SaveResult::Saved:
        break;
    }
    fieldsWritable(false);
    // postPending moves to this record after reload(0) has put the list on the first row.
    m_savedId = row.id;
    reload(0);
    return true;
}

void Tuserfm::BitBtn6Click()
{
    // Closes code and name, then drops the blank row or the edit.
    fieldsWritable(false);
    dropPending();
}

void Tuserfm::BitBtn3Click()
{
    // Checked against the store, before the user is asked anything.
    if (OperatorStore::count() == 1) {
        Messages::hint(QStringLiteral("系统至少要有一条用户登录记录!"));
        return;
    }
    if (m_rows.isEmpty()) {
        Messages::hint(QStringLiteral("没有数据记录可删除了!"));
        return;
    }
    // The confirmation comes before the administrator check, so deleting the administrator is
    // asked about first and refused afterwards.
    if (!Messages::ask(QStringLiteral("您确定要删除该记录吗？!"), QStringLiteral("提示")))
        return;
    const OperatorRow* r = currentRecord();
    if (r && OperatorStore::isAdministrator(r->code)) {
        Messages::hint(QStringLiteral("超级用户，不能删除!"));
        return;
    }
    // A null record is the blank new one, which exists only in this window.
    if (!r) {
        // a blank new record is only dropped
        dropPending();
        return;
    }
    const qint64 id = r->id;
    // The position is taken before the store deletes the row and reload replaces m_rows, which
    // leaves the pointer dangling.
    const int index = int(r - m_rows.constData());
    OperatorStore::remove(id);
    // the list stands on the row that followed
    reload(0);
    if (!m_rows.isEmpty())
        setCurrent(m_rows[std::min(index, int(m_rows.size()) - 1)].id);
}

void Tuserfm::N1Click()
{
    // The administrator's row is refused before the password dialog opens.
    if (refusedSuperUser(currentRecord()))
        return;
    std::optional<Tmmlr1_fm::Change> change;
    {
        // The dialog is destroyed when this block ends, before the store is changed.
        Tmmlr1_fm dialog(this);
        Messages::runModal(&dialog);
        change = dialog.change();
    }
    if (!change)
        return;
    // The current record is read again after the modal dialog. The blank new record has no row and
    // gets the same answer as a wrong old password.
    const OperatorRow* r = currentRecord();
    const auto result = r ? OperatorStore::changePassword(r->id, change->oldPassword, change->newPassword)
                          : OperatorStore::PasswordChange::WrongOldPassword;
    if (result == OperatorStore::PasswordChange::AdministratorOnly) {
        Messages::plain(kSuperUserFixed);
        return;
    }
    if (result != OperatorStore::PasswordChange::Changed) {
        Messages::plain(QStringLiteral("原密码输入不对！"));
        return;
    }
    Messages::plain(QStringLiteral("密码成功更改！"));
}

void Tuserfm::spSkinButton8Click()
{
    const OperatorRow* r = currentRecord();
    // Needs a code shown and a stored record, and refuses the administrator's row.
    if (DBEdit1->text().isEmpty() || !r || refusedSuperUser(r))
        return;
    // The id is copied because the pointer into m_rows goes stale at reload.
    const qint64 id = r->id;
    TFormxgyhm dialog(this);
    // The dialog starts with the name shown in the field.
    dialog.Edit1->setText(DBEdit2->text());
    if (Messages::runModal(&dialog) != QDialog::Accepted)
        return;
    const QString name = dialog.Edit1->text().trimmed();
    if (name.isEmpty()) {
        Messages::hint(QStringLiteral("请输入用户姓名!"));
        return;
    }
    OperatorStore::rename(id, name);
    // After the rename, the list reloads and appends a blank record with the code field focused,
    // as BitBtn5Click does.
    reload(0);
    fieldsWritable(true);
    appendBlank();
    session().SelectedOperatorCode.clear();
    DBEdit1->setFocus();
}

void Tuserfm::DBGrid1CellClick()
{
    // A closed or empty grid leaves the session and the combo boxes untouched.
    if (!DBGrid1->isDataOpen() || DBGrid1->recordCount() == 0)
        return;
    const OperatorRow* r = currentRecord();
    const QString code = r ? r->code : QString();
    // The blank record sets the key of an empty code.
    session().SelectedOperatorCode = OperatorStore::codeKey(code.trimmed());
    DBEdit1->setReadOnly(OperatorStore::isAdministrator(session().SelectedOperatorCode));
    // A null record shows scope index 0.
    ComboBox1->setCurrentIndex(r && r->scope != 0 ? 1 : 0);
    // A warehouse not among the items gives -1, which leaves the combo box with no current item.
    ComboBox2->setCurrentIndex(r ? ComboBox2->findText(r->warehouse) : -1);
}

// Read-only while the field holds the super-user's code, on entering, leaving and every change.
void Tuserfm::DBEdit1Guard(bool onChange)
{
    // When the text is cleared, the field keeps its read-only state; only entering or leaving the
    // field checks an empty code.
    if (onChange && DBEdit1->text().isEmpty())
        return;
    DBEdit1->setReadOnly(isSuperUser(DBEdit1->text()));
}
