#include "ui/ListWindow.h"

#include "ui/DataGrid.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>

namespace ListWindow {

Buttons::Buttons(QWidget* parent, QBoxLayout* into) : m_parent(parent), m_into(into)
{
    if (!m_into) {
        m_row = new QHBoxLayout;
        m_row->addStretch(1);
        m_into = m_row;
    }
}

QPushButton* Buttons::add(const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, m_parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setDefault(false);
    m_into->addWidget(b);
    return b;
}

QPushButton* Buttons::addHidden(const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, m_parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->hide();
    return b;
}

QLabel* addRecordCountBar(QWidget* window, QBoxLayout* layout, DataGrid* grid)
{
    auto* bar = new QStatusBar(window);
    bar->setObjectName(QStringLiteral("sb1"));
    bar->setSizeGripEnabled(false);
    auto* caption = new QLabel(QStringLiteral("总记录数："), bar);
    caption->setFixedWidth(150);
    caption->setAlignment(Qt::AlignCenter);
    caption->setFrameShape(QFrame::Panel);
    caption->setFrameShadow(QFrame::Raised);
    auto* count = new QLabel(bar);
    count->setObjectName(QStringLiteral("recordCount"));
    count->setFixedWidth(150);
    count->setFrameShape(QFrame::Panel);
    count->setFrameShadow(QFrame::Sunken);
    bar->addWidget(caption);
    bar->addWidget(count);
    layout->addWidget(bar);
    QObject::connect(grid->gridModel(), &QAbstractItemModel::modelReset, count, [grid, count] {
        count->setText(grid->isDataOpen() ? QString::number(grid->recordCount()) : QString());
    });
    return count;
}

void closeWithFrame(QWidget* window)
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        frame->close();
    else
        window->close();
}

}
