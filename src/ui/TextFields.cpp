#include "ui/TextFields.h"

#include "data/ColumnLengths.h"

#include <QLineEdit>
#include <QValidator>

namespace TextFields {

namespace {

// A validator may change the text it is shown: a break typed, pasted, dropped or set by code arrives
// as a blank.
class NoLineBreaks : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override
    {
        QString out;
        out.reserve(input.size());
        int newPos = pos;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c == QLatin1Char('\r') && i + 1 < input.size() && input.at(i + 1) == QLatin1Char('\n')) {
                // a Windows line end is one break, so one blank
                if (i < pos)
                    --newPos;
                continue;
            }
            const bool lineBreak = c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0)
                || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
            out += lineBreak ? QChar(QLatin1Char(' ')) : c;
        }
        if (out != input) {
            input = out;
            pos = newPos;
        }
        return Acceptable;
    }
};

}

void singleLine(QLineEdit* edit, int maxLength)
{
    edit->setMaxLength(maxLength);
    // a field set up twice (a factory's default, then its column) keeps its one validator
    if (!dynamic_cast<const NoLineBreaks*>(edit->validator()))
        edit->setValidator(new NoLineBreaks(edit));
}

void forColumn(QLineEdit* edit, const char* table, const char* column)
{
    singleLine(edit, ColumnLengths::of(table, column));
}

void filter(QLineEdit* edit) { singleLine(edit, kFilterLength); }

void shownOnly(QLineEdit* edit)
{
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    QPalette shown = edit->palette();
    shown.setColor(QPalette::Base, shown.color(QPalette::Window));
    edit->setPalette(shown);
}

}
