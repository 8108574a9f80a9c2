/*
 * Builds a side panel from a coloured header, holding a bold caption and an arrow button, over a
 * body widget. The button toggles setRolled, which hides the caption and body and narrows the
 * fixed width to the button alone.
 */
#include "ui/ExPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

ExPanel::ExPanel(const QString& caption, int width, QWidget* parent)
    : QWidget(parent), m_width(width)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("ExPanelHeader"));
    header->setAutoFillBackground(true);
    QPalette pal = header->palette();
    // These palette colours paint only because autoFillBackground is set above.
    pal.setColor(QPalette::Window, QColor(70, 110, 160));
    pal.setColor(QPalette::WindowText, Qt::white);
    header->setPalette(pal);
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(6, 3, 2, 3);
    m_caption = new QLabel(caption, header);
    QFont f = m_caption->font();
    f.setBold(true);
    m_caption->setFont(f);
    m_roll = new QToolButton(header);
    m_roll->setObjectName(QStringLiteral("RollButton"));
    m_roll->setAutoRaise(true);
    m_roll->setArrowType(Qt::LeftArrow);
    m_roll->setToolTip(QStringLiteral("收起"));
    hl->addWidget(m_caption, 1);
    hl->addWidget(m_roll);
    layout->addWidget(header);

    m_body = new QWidget(this);
    layout->addWidget(m_body, 1);

    // A fixed width rather than a minimum stops the surrounding layout from stretching the panel.
    setFixedWidth(m_width);
    connect(m_roll, &QToolButton::clicked, this, [this] { setRolled(!m_rolled); });
}

void ExPanel::setRolled(bool rolled)
{
    m_rolled = rolled;
    m_body->setVisible(!rolled);
    m_caption->setVisible(!rolled);
    m_roll->setArrowType(rolled ? Qt::RightArrow : Qt::LeftArrow);
    m_roll->setToolTip(rolled ? QStringLiteral("展开") : QStringLiteral("收起"));
    // Rolled, the panel is the button's size hint plus 4 pixels wide; unrolled, it goes back to
    // the width given to the constructor.
    setFixedWidth(rolled ? m_roll->sizeHint().width() + 4 : m_width);
}
