/*
 * Sets up the digit-only password fields. makeField makes a named single-line field limited to
 * kMaxLength, with masked echo and an optional blue text color. installDigitsOnly adds a filter
 * for inserted text, a key event filter that refuses other keys with the kFormat message, and a
 * guarded Enter handler. isPassword checks that the final text is 1..kMaxLength ASCII digits.
 */
#include "admin/PasswordKeys.h"

#include "ui/KeyFilters.h"
#include "ui/Messages.h"

#include "ui/Named.h"
#include "ui/TextFields.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace PasswordKeys {

namespace {

class DigitsOnly : public QObject {
public:
    explicit DigitsOnly(QLineEdit* field) : QObject(field) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            QChar c = keyCharacter(static_cast<QKeyEvent*>(event));
            if (!c.isNull() && c != u'\r') {
                // KeyFilterDigits clears the character it refuses; a refused key press is
                // swallowed after the message is shown, while Enter passes on to the Enter
                // handler.
                KeyFilterDigits(c);
                if (c.isNull()) {
                    Messages::plain(kFormat);
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}

QLineEdit* makeField(QWidget* parent, const char* name, bool blue)
{
    auto* field = named<QLineEdit>(parent, name);
    TextFields::singleLine(field, kMaxLength);
    field->setEchoMode(QLineEdit::Password);
    field->setStyleSheet(blue ? QStringLiteral("color: blue; lineedit-password-character: 42")
                              : QStringLiteral("lineedit-password-character: 42"));
    return field;
}

void installDigitsOnly(QLineEdit* field, std::function<void()> onEnter)
{
    // pasted text and input-method commits lose their other characters here
    installKeyFilter(field, KeyFilterDigits);
    field->installEventFilter(new DigitsOnly(field));
    installEnterHandler(field, Messages::guarded(std::move(onEnter)));
}

bool isPassword(const QString& text)
{
    if (text.isEmpty() || text.size() > kMaxLength)
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

}
