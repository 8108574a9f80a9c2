/*
 * A modal household picker over a grid of households. If the lookup's qdcyh query is open, the
 * constructor moves its rows into the grid and closes the query. On show it fills the area and
 * building choices without searching. After that, 查询 or any edit of the search text or either
 * choice runs preparePickerSearch into qdcyh and reopens the grid on it. Enter or a double-click
 * in the grid clicks 确定 only when rows are present. Callers read the choice through
 * currentHousehold after the dialog closes.
 */
#include "charging/TFormdcyh.h"

#include "ui/QueryFilters.h"
#include "common/AppError.h"
#include "data/HouseholdStore.h"
#include "data/HouseholdStore.h"
#include "data/Tdbhouse.h"
#include "ui/DataGrid.h"
#include "ui/Fonts.h"
#include "ui/ListWindow.h"
#include "ui/Messages.h"
#include "ui/TextFields.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlField>
#include <QVBoxLayout>

TFormdcyh::TFormdcyh(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Formdcyh"));
    setWindowTitle(QStringLiteral("信息查询"));
    setFont(formFont(QStringLiteral("宋体"), 9));

    auto* conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    conditions->setObjectName(QStringLiteral("GroupBox1"));
    auto* row = new QHBoxLayout(conditions);
    ListWindow::Buttons buttons(conditions, row);
    QPushButton* ok = buttons.add("BitBtn1", QStringLiteral("确定"));
    QPushButton* cancel = buttons.add("BitBtn2", QStringLiteral("取消"));
    ComboBox1 = QueryFilters::choice(conditions, "ComboBox1", 140);
    ComboBox1->setMaxVisibleItems(20);
    ComboBox2 = QueryFilters::choice(conditions, "ComboBox2", 140);
    ComboBox2->setMaxVisibleItems(30);
    Edit1 = new QLineEdit(conditions);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    TextFields::filter(Edit1);
    row->addWidget(new QLabel(QStringLiteral("区域名称"), conditions));
    row->addWidget(ComboBox1);
    row->addWidget(new QLabel(QStringLiteral("楼栋名称"), conditions));
    row->addWidget(ComboBox2);
    row->addWidget(new QLabel(QStringLiteral("户号或用户名"), conditions));
    row->addWidget(Edit1);
    QPushButton* search = buttons.add("BitBtn3", QStringLiteral("查询"));
    row->addStretch(1);

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setWheelMovesRow(true);
    DBGrid1->setColumns({{QStringLiteral("xqmc"), QStringLiteral("区域名称"), 148},
                         {QStringLiteral("dmc"), QStringLiteral("楼栋名称"), 125},
                         {QStringLiteral("dymc"), QStringLiteral("单元名称"), 99},
                         {QStringLiteral("xh"), QStringLiteral("序号"), 67},
                         {QStringLiteral("hh"), QStringLiteral("户号"), 145},
                         {QStringLiteral("hm"), QStringLiteral("户名"), 173},
                         {QStringLiteral("mj"), QStringLiteral("面积"), 82},
                         {QStringLiteral("dj"), QStringLiteral("每平方物业费"), 82}});
    // the caller's search is what the picker opens on: run again into the grid, the lookup's own
    // copy of the rows dropped, so that they are held once
    if (dbhouse->qdcyh.isActive()) {
        DBGrid1->openQuery(dbhouse->qdcyh);
        dbhouse->qdcyh.close();
    }
    // Lets eventFilter see Enter on the grid before the grid itself handles it.
    DBGrid1->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(conditions);
    layout->addWidget(DBGrid1, 1);
    resize(1000, 595);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(search, &QPushButton::clicked, this, Messages::guarded([this] { BitBtn3Click(); }));
    // typed or chosen by the operator; the texts set by FormShow run nothing
    connect(Edit1, &QLineEdit::textChanged, this, Messages::guarded([this] { BitBtn3Click(); }));
    // editTextChanged fires on every keystroke and on choosing an item, so each change reruns the
    // search.
    connect(ComboBox1, &QComboBox::editTextChanged, this, Messages::guarded([this] { BitBtn3Click(); }));
    connect(ComboBox2, &QComboBox::editTextChanged, this, Messages::guarded([this] { BitBtn3Click(); }));
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
}

void TFormdcyh::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only show events Qt sends itself run FormShow: a window-system show such as a restore after
    // minimizing does not refill the choices.
    if (!event->spontaneous())
        Messages::guard([this] { FormShow(); });
}

void TFormdcyh::FormShow()
{
    // The grid gets the focus, so the operator's first Enter confirms the current household.
    DBGrid1->setFocus();
    // filled without a search: the grid keeps the lookup's households until the operator changes a filter
    QueryFilters::fill(ComboBox1, HouseholdStore::distinctValues(QStringLiteral("xqmc")));
    QueryFilters::fill(ComboBox2, HouseholdStore::distinctValues(QStringLiteral("dmc")));
}

void TFormdcyh::BitBtn3Click()
{
    // Reuses dbhouse->qdcyh, the query the lookup opened, so after a search it holds the picker's
    // rows instead of the lookup's.
    HouseholdStore::preparePickerSearch(dbhouse->qdcyh, Edit1->text(), QueryFilters::condition(ComboBox1),
                                        QueryFilters::condition(ComboBox2));
    DBGrid1->openQuery(dbhouse->qdcyh);
}

void TFormdcyh::DBGrid1DblClick()
{
    // Confirms only when there is a row to choose; this covers double-click and Enter alike.
    if (DBGrid1->isDataOpen() && DBGrid1->recordCount() > 0)
        findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
}

QSqlRecord TFormdcyh::currentHousehold() const
{
    const int row = DBGrid1->currentRow();
    // No current row gives an empty record; the lookup's value() reads every field of it as an
    // empty QVariant.
    if (row < 0)
        return {};
    QSqlRecord household;
    // Copies every field the model has, named as the model names it and typed by the value's
    // metaType, so a caller can find a column by name even if the grid shows no column for it.
    for (const QString& field : DBGrid1->gridModel()->fieldNames()) {
        const QVariant v = DBGrid1->value(row, field);
        QSqlField f(field, v.metaType());
        f.setValue(v);
        household.append(f);
    }
    return household;
}

bool TFormdcyh::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter are both consumed here even when the grid is empty, so the grid never
        // handles them itself.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DBGrid1DblClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormdcyh::keyPressEvent(QKeyEvent* event)
{
    // closes by its buttons only
    if (event->key() == Qt::Key_Escape) {
        // Accepted and dropped, so QDialog never rejects on Escape.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
