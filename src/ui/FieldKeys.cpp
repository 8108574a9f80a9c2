#include "ui/FieldKeys.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>

namespace {

class FieldKeys : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (key->key() == Qt::Key_Escape)
            return true;
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        auto* control = qobject_cast<QWidget*>(watched);
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            button->click();
            return true;
        }
        if (!isField(control))
            return false;
        // Qt's own Tab handling knows the focus chain, hidden and disabled controls included
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(control, &tab);
        return true;
    }

    static bool isField(const QWidget* w)
    {
        if (!w)
            return false;
        // an editable combo box's own line edit is reached through the combo box
        if (qobject_cast<const QLineEdit*>(w))
            return !qobject_cast<const QComboBox*>(w->parentWidget());
        return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
               || qobject_cast<const QRadioButton*>(w) || qobject_cast<const QCheckBox*>(w);
    }
};

}

void installFieldKeys(QWidget* window)
{
    auto* keys = new FieldKeys(window);
    // the window itself sees the keys its other controls leave unused (Escape in a grid)
    window->installEventFilter(keys);
    for (QWidget* w : window->findChildren<QWidget*>())
        if (FieldKeys::isField(w) || qobject_cast<QPushButton*>(w))
            w->installEventFilter(keys);
}
