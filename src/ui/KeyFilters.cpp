#include "ui/KeyFilters.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace {

constexpr char16_t Backspace = 8;
constexpr char16_t Escape = 27;

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

void keepIf(QChar& key, bool keep)
{
    if (!keep)
        key = QChar(u'\0');
}

class KeyFilterObject : public QObject {
public:
    KeyFilterObject(QWidget* edit, KeyFilter filter) : QObject(edit), m_filter(filter) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Pasted text is taken whole or not at all: "1e5" with its letter dropped would be another number.
        if (auto* line = qobject_cast<QLineEdit*>(watched); line && !line->isReadOnly()) {
            switch (event->type()) {
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
                    paste(line, QClipboard::Clipboard);
                    return true;
                }
                break;
            case QEvent::MouseButtonRelease:
                if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton
                    && QGuiApplication::clipboard()->supportsSelection()) {
                    // as the field itself does: the text goes in at the click, not over the selection
                    line->deselect();
                    paste(line, QClipboard::Selection);
                    return true;
                }
                break;
            case QEvent::ContextMenu:
                if (line->contextMenuPolicy() != Qt::DefaultContextMenu)
                    break;
                contextMenu(line, static_cast<QContextMenuEvent*>(event)->globalPos());
                return true;
            default:
                break;
            }
        }
        if (event->type() == QEvent::KeyPress)
            return refuses(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::InputMethod) {
            auto* im = static_cast<QInputMethodEvent*>(event);
            const QString kept = filtered(im->commitString());
            if (kept != im->commitString())
                im->setCommitString(kept, im->replacementStart(), im->replacementLength());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool refuses(const QKeyEvent* event) const
    {
        QChar c = keyCharacter(event);
        if (c.isNull())
            return false;
        // A key that gives several characters (a compose sequence) passes only when all of them do.
        if (event->text().size() > 1)
            return filtered(event->text()) != event->text();
        m_filter(c);
        return c.isNull();
    }

    void paste(QLineEdit* line, QClipboard::Mode mode) const
    {
        QString pasted = QGuiApplication::clipboard()->text(mode);
        // a cell copied from a workbook ends in a line break that is no part of its value
        while (pasted.endsWith(u'\n') || pasted.endsWith(u'\r'))
            pasted.chop(1);
        if (pasted.isEmpty())
            return;
        // a Backspace or Escape passes the filter as a key, never as a character of the text; and a
        // text the field's length would cut is another number
        const bool control = std::any_of(pasted.cbegin(), pasted.cend(),
                                         [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
        const qsizetype room = line->maxLength() - line->text().size() + line->selectedText().size();
        if (control || pasted.size() > room || filtered(pasted) != pasted) {
            QApplication::beep();
            return;
        }
        line->insert(pasted);
    }

    // The field's own menu, with its paste going through the filter.
    void contextMenu(QLineEdit* line, const QPoint& at) const
    {
        QPointer<QMenu> menu = line->createStandardContextMenu();
        // Qt names the action only by its caption, translated as Qt translates it
        const QString pasteCaption = QCoreApplication::translate("QLineEdit", "&Paste");
        for (QAction* action : menu->actions()) {
            if (action->text().section(u'\t', 0, 0) != pasteCaption)
                continue;
            disconnect(action, &QAction::triggered, line, nullptr);
            connect(action, &QAction::triggered, line, [this, line] { paste(line, QClipboard::Clipboard); });
        }
        menu->exec(at);
        delete menu;
    }

    QString filtered(const QString& text) const
    {
        QString kept;
        for (QChar c : text) {
            m_filter(c);
            if (!c.isNull())
                kept += c;
        }
        return kept;
    }

    KeyFilter m_filter;
};

}

QChar keyCharacter(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
        return QChar(Backspace);
    case Qt::Key_Escape:
        return QChar(Escape);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(u'\r');
    default:
        break;
    }
    const QString text = event->text();
    // Keys with Control or Meta are shortcuts (paste, copy, undo...), not characters.
    if (text.isEmpty() || event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return {};
    // Delete and other keys whose text is a control character give no character either.
    if (text.size() == 1 && (text[0].unicode() < 0x20 || text[0].unicode() == 0x7F))
        return {};
    return text[0];
}

void KeyFilterSignedDecimal(QChar& key)
{
    keepIf(key, key == u'-' || key == u'.' || isDigit(key) || key == QChar(Backspace));
}

void KeyFilterDecimal(QChar& key) { keepIf(key, key == u'.' || isDigit(key) || key == QChar(Backspace)); }

void KeyFilterSignedDecimalEsc(QChar& key)
{
    keepIf(key, key == u'-' || key == u'.' || isDigit(key) || key == QChar(Backspace) || key == QChar(Escape));
}

void KeyFilterDigits(QChar& key) { keepIf(key, isDigit(key) || key == QChar(Backspace) || key == QChar(Escape)); }

void installKeyFilter(QWidget* edit, KeyFilter filter)
{
    edit->installEventFilter(new KeyFilterObject(edit, filter));
    // a dropped text would pass no filter: a filtered field takes none
    edit->setAcceptDrops(false);
}

namespace {

class EnterHandler : public QObject {
public:
    EnterHandler(QWidget* edit, std::function<void()> onEnter) : QObject(edit), m_onEnter(std::move(onEnter)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

}

void installEnterHandler(QWidget* edit, std::function<void()> onEnter)
{
    edit->installEventFilter(new EnterHandler(edit, std::move(onEnter)));
}
