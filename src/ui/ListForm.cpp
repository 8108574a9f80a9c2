#include "ui/ListForm.h"

#include "data/TQuery.h"
#include "ui/DataGrid.h"
#include "ui/Messages.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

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
    m_layout->addWidget(m_grid, 1);
    return m_grid;
}

QLabel* ListForm::buildRecordCount() { return ListWindow::addRecordCountBar(this, m_layout, m_grid); }

void ListForm::openList(TQuery& statement)
{
    m_statement = &statement;
    m_grid->openQuery(statement);
}

ListForm::Reading::Reading(ListForm* form)
{
    form->m_grid->closeData();
    for (QLabel* figure : std::as_const(form->m_figures))
        figure->clear();
    // painted now: the read holds the event loop until it ends
    form->repaint();
}

bool ListForm::hasRows() const { return m_grid->isDataOpen() && m_grid->recordCount() > 0; }

void ListForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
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
