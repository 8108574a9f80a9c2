/*
 * Builds the pieces that list windows share: rows of command buttons, the register command row
 * with its hidden query carrier, a record-count bar tied to the grid's model, and closing a window
 * together with its MDI frame. Every handler except 返回 is wrapped by Messages::guarded, so an
 * exception shows in an error box.
 */
#include "ui/ListWindow.h"

#include "ui/DataGrid.h"
#include "ui/Messages.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>

namespace ListWindow {

Buttons::Buttons(QWidget* parent, QBoxLayout* into) : m_parent(parent), m_into(into)
{
    // With no layout given, the buttons go into a new row that starts with a stretch, which pushes
    // them to the right. The row has no parent until the caller places it through row().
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
    // It is never added to a layout; it exists only to be clicked by code or by another button's
    // signal.
    b->hide();
    return b;
}

void addRegisterCommands(QWidget* window, QWidget* parent, QBoxLayout* into, const RegisterCommands& commands)
{
    Buttons buttons(parent, into);
    QPushButton* query = buttons.add("spSkinButton4", QStringLiteral("查询"));
    QObject::connect(buttons.add("spSkinButton1", QStringLiteral("新增")), &QPushButton::clicked, window,
                     Messages::guarded(commands.add));
    QObject::connect(buttons.add("spSkinButton2", QStringLiteral("修改")), &QPushButton::clicked, window,
                     Messages::guarded(commands.modify));
    QObject::connect(buttons.add("spSkinButton3", QStringLiteral("删除")), &QPushButton::clicked, window,
                     Messages::guarded(commands.remove));
    QObject::connect(buttons.add("spSkinButton7", QStringLiteral("导出Excel")), &QPushButton::clicked, window,
                     Messages::guarded(commands.exportList));
    QObject::connect(buttons.add("spSkinButton6", QStringLiteral("返回")), &QPushButton::clicked, window,
                     [window] { closeWithFrame(window); });
    QPushButton* hiddenQuery = buttons.addHidden("BitBtn1", QStringLiteral("查询"));
    // The visible 查询 button only clicks BitBtn1, so the query always runs through BitBtn1's
    // clicked signal, whichever of the two is pressed.
    QObject::connect(query, &QPushButton::clicked, hiddenQuery, &QPushButton::click);
    QObject::connect(hiddenQuery, &QPushButton::clicked, window, Messages::guarded(commands.query));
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
    // The count is refreshed on each reset of the grid's model; while the grid's data is closed,
    // it is blanked rather than shown as 0.
    QObject::connect(grid->gridModel(), &QAbstractItemModel::modelReset, count, [grid, count] {
        count->setText(grid->isDataOpen() ? QString::number(grid->recordCount()) : QString());
    });
    return count;
}

void closeWithFrame(QWidget* window)
{
    // Inside an MDI area the window's parent is its QMdiSubWindow, and closing that frame takes
    // the window with it.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        frame->close();
    else
        window->close();
}

}
