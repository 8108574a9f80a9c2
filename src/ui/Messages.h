#pragma once
#include <QString>
#include <functional>

class QDialog;
class QWidget;

// All message boxes and modal dialogs of the program pass through here, so that tests can record
// every text and answer every question from a script, with no person and no display.
namespace Messages {

enum class Kind {
    Plain,     // one OK button, captioned with the application title
    Hint,      // one OK button, captioned "提示" (or the caller's caption)
    Question,  // Yes/No, captioned "询问" (or the caller's caption)
    OkCancel,  // OK/Cancel
    Error      // error icon, one OK button
};

struct Request {
    Kind kind;
    QString caption;
    QString text;
};

// No icon; captioned with the application title unless a caption is given.
void plain(const QString& text, const QString& caption = QString());
void hint(const QString& text, const QString& caption = QStringLiteral("提示"));
bool ask(const QString& text, const QString& caption = QStringLiteral("询问"));
bool okCancel(const QString& text, const QString& caption = QStringLiteral("提示"));
void error(const QString& text, const QString& caption = QString());

// Returns true for Yes/OK. The default shows a real QMessageBox.
using MessageHook = std::function<bool(const Request&)>;
void setMessageHook(MessageHook hook);

// Runs a modal dialog and returns its result code (QDialog::Accepted / Rejected).
int runModal(QDialog* dialog);
using ModalHook = std::function<int(QDialog*)>;
void setModalHook(ModalHook hook);

// Runs a handler's work; an error never crosses the event loop: it is shown in the error box.
void guard(const std::function<void()>& work);
// The same as a slot, for a button's clicked signal.
inline std::function<void()> guarded(std::function<void()> work)
{
    return [work = std::move(work)] { guard(work); };
}

}
