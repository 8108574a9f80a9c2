/*
 * Routes every message box and modal dialog through one place. Each public call builds a Request
 * and gives it to the message hook when one is set, or else to a real QMessageBox. runModal
 * likewise defers to a modal hook, and otherwise sizes and centres the dialog. guard turns
 * AppError and std::exception from handler work into error boxes.
 */
#include "ui/Messages.h"

#include "common/AppError.h"
#include "common/AppTitle.h"
#include "ui/FileDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>

namespace Messages {

namespace {

MessageHook g_messageHook;
ModalHook g_modalHook;

// An open modal dialog is preferred, so a box raised from inside a dialog stays above it;
// otherwise the active window is used, which may be null.
QWidget* activeParent()
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

// A frame elides a caption wider than its window ("物…统"): a short message gets a box as wide as its
// caption with the frame's icon and buttons beside it.
void fitCaption(QMessageBox& box)
{
    QFont title = box.font();
    title.setBold(true);
    // Example: a bold caption 200 px wide and a title bar 20 px high give 200*5/4 + 4*20 = 330 px
    // of minimum width. The four title-bar heights leave room for the frame's icon and buttons.
    const int width = QFontMetrics(title).horizontalAdvance(box.windowTitle()) * 5 / 4 +
                      4 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    // The spacer spans every column on a new bottom row, so it widens the box without moving its
    // contents.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

bool showBox(const Request& r)
{
    QMessageBox box(activeParent());
    box.setWindowTitle(r.caption);
    box.setText(r.text);
    switch (r.kind) {
    case Kind::Plain:
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Kind::Hint:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Kind::Question:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    case Kind::OkCancel:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case Kind::Error:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    fitCaption(box);
    const int answer = box.exec();
    // Yes and Ok count as assent; No, Cancel and a box closed any other way all return false.
    return answer == QMessageBox::Yes || answer == QMessageBox::Ok;
}

bool dispatch(Kind kind, const QString& caption, const QString& text)
{
    const Request r{kind, caption, text};
    return g_messageHook ? g_messageHook(r) : showBox(r);
}

}

void plain(const QString& text, const QString& caption)
{
    // Plain and error boxes fall back to the application title when the caption is empty; the
    // other kinds keep their caption as given.
    dispatch(Kind::Plain, caption.isEmpty() ? appTitle() : caption, text);
}
void hint(const QString& text, const QString& caption) { dispatch(Kind::Hint, caption, text); }
bool ask(const QString& text, const QString& caption) { return dispatch(Kind::Question, caption, text); }
bool okCancel(const QString& text, const QString& caption) { return dispatch(Kind::OkCancel, caption, text); }

void error(const QString& text, const QString& caption)
{
    dispatch(Kind::Error, caption.isEmpty() ? appTitle() : caption, text);
}

void setMessageHook(MessageHook hook) { g_messageHook = std::move(hook); }

int runModal(QDialog* dialog)
{
    // This runs before the hook check, so file dialogs get it whether or not a hook is set.
    if (auto* files = qobject_cast<QFileDialog*>(dialog))
        showProgramDates(*files);
    if (g_modalHook)
        return g_modalHook(dialog);
    // entry dialogs and pickers open in the middle of the screen, at the size they chose if they chose one
    if (!dialog->testAttribute(Qt::WA_Resized))
        dialog->adjustSize();
    if (const QScreen* screen = dialog->screen()) {
        QRect frame = dialog->frameGeometry();
        // The frame rectangle is centred rather than the client area, so the title bar counts in
        // the placement.
        frame.moveCenter(screen->availableGeometry().center());
        dialog->move(frame.topLeft());
    }
    return dialog->exec();
}

void setModalHook(ModalHook hook) { g_modalHook = std::move(hook); }

void guard(const std::function<void()>& work)
{
    try {
        work();
    } catch (const AppError& e) {
        error(e.text());
    } catch (const std::exception& e) {
        error(QString::fromUtf8(e.what()));
    }
}

}
