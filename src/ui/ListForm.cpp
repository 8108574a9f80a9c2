/*
 * Builds a list window's frame into one vertical layout, top to bottom, and runs its reads.
 * buildGrid must come before buildRecordCount and openList, because both use m_grid. openList
 * keeps the statement so that closeEvent can close it after the grid. A Reading records the grid's
 * load count and the exception depth when it starts, so its destructor can tell a failure before
 * any load from one inside a load.
 */
#include "ui/ListForm.h"

#include "common/AppError.h"
#include "data/TQuery.h"
#include "ui/DataGrid.h"
#include "ui/Messages.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <exception>

ListForm::ListForm(QWidget* parent, const char* objectName, const QString& title)
    : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(title);
}

QGroupBox* ListForm::buildFilterBox(const QString& caption)
{
    auto* box = new QGroupBox(caption, this);
    m_layout->addWidget(box);
    return box;
}

void ListForm::buildRegisterCommands(QWidget* parent, QBoxLayout* into, const ListWindow::RegisterCommands& commands)
{
    ListWindow::addRegisterCommands(this, parent, into, commands);
}

DataGrid* ListForm::buildGrid(const QList<GridColumn>& columns)
{
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setColumns(columns);
    // The grid sends this before it reads, so the old totals are cleared together with the old
    // rows.
    connect(m_grid, &DataGrid::emptiedForLoad, this, [this] {
        emptyFigures();
        // painted now: the read holds the event loop until it ends
        repaint();
    });
    m_layout->addWidget(m_grid, 1);
    return m_grid;
}

QLabel* ListForm::buildRecordCount() { return ListWindow::addRecordCountBar(this, m_layout, m_grid); }

void ListForm::openList(TQuery& statement)
{
    m_statement = &statement;
    m_grid->openQuery(statement);
}

bool ListForm::queryStep(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const DbError& e) {
        // Only a lock refusal is answered here; any other database error is rethrown to the
        // caller's guard.
        if (!e.locked())
            throw;
        Messages::plain(QStringLiteral("数据库正被其他程序使用（已锁定），列表没有刷新，请稍后再查询。"));
        return false;
    }
}

ListForm::Reading::Reading(ListForm* form)
    : m_form(form), m_loadsTried(form->m_grid->loadsTried()), m_unwinding(std::uncaught_exceptions())
{
}

ListForm::Reading::~Reading()
{
    // a failure before the list was read; a read that failed has done its own emptying
    if (std::uncaught_exceptions() > m_unwinding && m_form->m_grid->loadsTried() == m_loadsTried) {
        m_form->m_grid->closeData();
        m_form->emptyFigures();
    }
}

void ListForm::emptyFigures()
{
    for (QLabel* figure : std::as_const(m_figures))
        figure->clear();
}

bool ListForm::hasRows() const { return m_grid->isDataOpen() && m_grid->recordCount() > 0; }

void ListForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event every time the window is shown again; the flag keeps firstShow to the
    // first one.
    if (m_shown)
        return;
    m_shown = true;
    Messages::guard([this] { firstShow(); });
}

void ListForm::closeEvent(QCloseEvent* event)
{
    m_grid->closeData();
    if (m_statement)
        m_statement->close();
    QWidget::closeEvent(event);
}
