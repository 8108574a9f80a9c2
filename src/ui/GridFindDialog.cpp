/*
 * A find dialog for the grid. Its text, match mode and case choice start from the grid's last find
 * options, while the direction always starts at down. The column list offers every visible column,
 * each keyed by its field name. Each click on the find button builds new find options from the
 * controls and passes them to the grid's findNext, so any change in the dialog applies to the next
 * search. When nothing matches, a message naming the text is shown.
 */
#include "ui/GridFindDialog.h"

#include "ui/DataGrid.h"
#include "ui/Messages.h"
#include "ui/TextFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

GridFindDialog::GridFindDialog(DataGrid* grid) : QDialog(grid->window()), m_grid(grid)
{
    setObjectName(QStringLiteral("GridFindDialog"));
    setWindowTitle(QStringLiteral("查找"));
    const DataGrid::FindOptions& last = grid->m_lastFind;

    edText = new QLineEdit(last.text, this);
    edText->setObjectName(QStringLiteral("edText"));
    TextFields::filter(edText);
    cbColumn = new QComboBox(this);
    cbColumn->setObjectName(QStringLiteral("cbColumn"));
    // The first item carries no field name and stands for every column. Each later item carries
    // its column's field name rather than its index, and findNext passes that name on.
    cbColumn->addItem(QStringLiteral("所有列"), QString());
    for (int column : grid->visibleColumns())
        cbColumn->addItem(grid->model()->headerData(column, Qt::Horizontal).toString(), grid->fieldName(column));
    // the column the user stands in, as the first guess
    const int here = grid->currentIndex().isValid() ? cbColumn->findData(grid->fieldName(grid->currentIndex().column())) : -1;
    cbColumn->setCurrentIndex(qMax(0, here));
    cbMatch = new QComboBox(this);
    cbMatch->setObjectName(QStringLiteral("cbMatch"));
    cbMatch->addItem(QStringLiteral("字段任意部分"), int(DataGrid::Match::AnyPart));
    cbMatch->addItem(QStringLiteral("整个字段"), int(DataGrid::Match::WholeField));
    cbMatch->addItem(QStringLiteral("字段开头"), int(DataGrid::Match::FromStart));
    cbMatch->setCurrentIndex(cbMatch->findData(int(last.match)));
    cbCase = new QCheckBox(QStringLiteral("区分大小写"), this);
    cbCase->setObjectName(QStringLiteral("cbCase"));
    cbCase->setChecked(last.caseSensitive);

    auto* direction = new QGroupBox(QStringLiteral("方向"), this);
    rbDown = new QRadioButton(QStringLiteral("向下"), direction);
    rbDown->setObjectName(QStringLiteral("rbDown"));
    rbUp = new QRadioButton(QStringLiteral("向上"), direction);
    rbUp->setObjectName(QStringLiteral("rbUp"));
    rbAll = new QRadioButton(QStringLiteral("全部"), direction);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbDown->setChecked(true);
    auto* directions = new QHBoxLayout(direction);
    directions->addWidget(rbDown);
    directions->addWidget(rbUp);
    directions->addWidget(rbAll);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("查找内容："), edText);
    form->addRow(QStringLiteral("查找范围："), cbColumn);
    form->addRow(QStringLiteral("匹配："), cbMatch);
    form->addRow(QString(), cbCase);

    auto* find = new QPushButton(QStringLiteral("查找下一个"), this);
    find->setObjectName(QStringLiteral("btnFind"));
    // Enter runs a search; the close button is kept from becoming the default when it takes focus,
    // so Enter never closes the dialog.
    find->setDefault(true);
    // The enabled state is set here as well, because the edit was built with its text before the
    // textChanged connection existed.
    find->setEnabled(!edText->text().isEmpty());
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setAutoDefault(false);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(find);
    buttons->addWidget(close);
    buttons->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(direction);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    connect(edText, &QLineEdit::textChanged, find, [find](const QString& t) { find->setEnabled(!t.isEmpty()); });
    connect(find, &QPushButton::clicked, this, &GridFindDialog::findNext);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void GridFindDialog::findNext()
{
    DataGrid::FindOptions o;
    o.text = edText->text();
    o.field = cbColumn->currentData().toString();
    o.match = DataGrid::Match(cbMatch->currentData().toInt());
    o.caseSensitive = cbCase->isChecked();
    o.direction = rbUp->isChecked() ? DataGrid::Direction::Up
                  : rbAll->isChecked() ? DataGrid::Direction::All
                                       : DataGrid::Direction::Down;
    // findNext is public and can be called without the button, so an empty text is still refused
    // here.
    if (o.text.isEmpty())
        return;
    if (!m_grid->findNext(o))
        Messages::plain(QStringLiteral("未找到“%1”").arg(o.text));
}
