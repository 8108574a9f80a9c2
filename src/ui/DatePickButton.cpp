/*
 * Adds a date-picker button beside a line edit. An event filter on the field shows the button on
 * focus-in and hides it on focus-out, unless the focus went to the button itself. A click runs the
 * picker, moves the focus to next after a choice, and then hides the button.
 */
#include "ui/DatePickButton.h"

#include "ui/TBrDateForm.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace {

// Shows the button while the field has the focus; leaving the field for the button keeps it.
class FocusWatch : public QObject {
public:
    FocusWatch(QLineEdit* field, QPushButton* button) : QObject(field), m_button(button) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Checking focusWidget on FocusOut keeps the button shown when the focus moves onto it, so
        // the click still lands.
        if (event->type() == QEvent::FocusIn)
            m_button->show();
        else if (event->type() == QEvent::FocusOut && QApplication::focusWidget() != m_button)
            m_button->hide();
        return false;
    }

private:
    QPushButton* m_button;
};

}

QPushButton* addDatePickButton(QLineEdit* field, const char* name, QWidget* next)
{
    auto* button = new QPushButton(QStringLiteral(">>>"), field->parentWidget());
    button->setObjectName(QString::fromLatin1(name));
    // With autoDefault off, taking the focus does not make the button the dialog's default for
    // Enter.
    button->setAutoDefault(false);
    button->setFixedWidth(36);
    // the filters beside it keep their places while it comes and goes
    QSizePolicy policy = button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    button->hide();
    field->installEventFilter(new FocusWatch(field, button));
    QObject::connect(button, &QPushButton::clicked, field, Messages::guarded([field, button, next] {
                         // The guard hides the button on every way out, chosen, cancelled or
                         // thrown, since the field's FocusOut left it shown.
                         const auto hide = qScopeGuard([button] { button->hide(); });
                         if (TBrDateForm::pickInto(field) && next)
                             next->setFocus();
                     }));
    return button;
}
