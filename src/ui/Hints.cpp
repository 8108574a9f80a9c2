/*
 * Keeps the hint background colour in QToolTip's palette and the hint time in g_hidePause, which
 * an application-wide event filter reads. setHidePause installs that filter once, on its first
 * call made while a QApplication exists. At a time of 0 or less the filter lets every event
 * through to Qt.
 */
#include "ui/Hints.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPalette>
#include <QToolTip>
#include <QWidget>

namespace Hints {

namespace {

int g_hidePause = 0;

// Shows every widget's hint for the set time; Qt has no application-wide setting for it.
class HintTimer : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (g_hidePause <= 0 || event->type() != QEvent::ToolTip)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->toolTip().isEmpty())
            return false;
        // The stored time goes in as showText's display duration; returning true keeps Qt from
        // showing the hint again with its own timing.
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), widget->toolTip(), widget, {}, g_hidePause);
        return true;
    }
};

}

QColor color() { return QToolTip::palette().color(QPalette::ToolTipBase); }

void setColor(const QColor& color)
{
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, color);
    QToolTip::setPalette(palette);
}

int hidePause() { return g_hidePause; }

void setHidePause(int milliseconds)
{
    static HintTimer* timer = nullptr;
    // A call made before the application exists stores the time but installs nothing; a later call
    // installs the filter.
    if (!timer && qApp) {
        timer = new HintTimer(qApp);
        qApp->installEventFilter(timer);
    }
    g_hidePause = milliseconds;
}

}
