/*
 * Backs up the live database into a chosen folder, restores a saved .db file over it, and keeps
 * the folder used by the automatic backup at exit. Three radio buttons choose the mode: the
 * default folder, a typed or chosen folder, or a restore source; their handlers enable the
 * matching field and "..." button. The visible 备份, 恢复 and 返回 buttons click hidden buttons that run
 * the handlers. The first show fills the fields and hides the restore controls from
 * non-administrators. Closing writes Edit213 back to the shared settings, which TFormqdlj2 also
 * writes.
 */
#include "admin/TFormxtbf.h"

#include "admin/TFormqdlj2.h"
#include "admin/Tqdljfm.h"
#include "common/AppPaths.h"
#include "ui/KeyFilters.h"
#include "data/DatabaseBackup.h"
#include "data/OperatorStore.h"
#include "data/Session.h"
#include "settings/TGlobal.h"
#include "ui/ListWindow.h"
#include "ui/Messages.h"
#include "ui/TextFields.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The guarded pointer reads as null once the window is destroyed.
QPointer<TFormxtbf> Formxtbf;

namespace {

// Letters, digits and Backspace: a full path comes from the chooser.
void KeyFilterFolderName(QChar& key)
{
    // Only ASCII letters and digits pass, so a typed name can hold no separator or dot. For
    // example "bak" passes, while each of the characters in "..\x" except the x beeps.
    const bool keep = (key >= u'A' && key <= u'Z') || (key >= u'a' && key <= u'z') || (key >= u'0' && key <= u'9')
        || key == QChar(0x08);
    if (!keep) {
        QApplication::beep();
        // A refused key is cleared to a null QChar for installKeyFilter, and the beep is the only
        // sign of the refusal.
        key = QChar();
    }
}

const QString kTip = QStringLiteral("提示");

}

QString TFormxtbf::defaultBackupFolder() { return AppPaths::backupDir(); }

TFormxtbf::TFormxtbf(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Formxtbf"));
    setWindowTitle(QStringLiteral("数据备份与恢复"));

    RadioButton1 = new QRadioButton(QStringLiteral("备份到系统默认路径"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    // The button is checked before the toggled connections exist, so RadioButton1Click does not
    // run here. Edit1 starts disabled to match that state, and FormShow fills it.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("备份到指定路径"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    rb3 = new QRadioButton(QStringLiteral("数据恢复时需选择的源数据路径"), this);
    rb3->setObjectName(QStringLiteral("rb3"));
    // The group makes the three choices exclusive, so choosing one switches the others off.
    auto* group = new QButtonGroup(this);
    for (QRadioButton* r : {RadioButton1, RadioButton2, rb3})
        group->addButton(r);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    TextFields::singleLine(Edit1);
    Edit1->setEnabled(false);
    installKeyFilter(Edit1, KeyFilterFolderName);
    auto* label1 = new QLabel(QStringLiteral("路径:"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(Edit1, 1);
    BitBtn4 = ListWindow::Buttons(this, folderRow).add("BitBtn4", QStringLiteral("..."));
    BitBtn4->setEnabled(false);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    TextFields::singleLine(Edit2);
    Edit2->setEnabled(false);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(Edit2, 1);
    BitBtn5 = ListWindow::Buttons(this, sourceRow).add("BitBtn5", QStringLiteral("..."));
    // Watching the button as well lets it hide when it loses the focus itself.
    Edit2->installEventFilter(this);
    BitBtn5->installEventFilter(this);

    ListWindow::Buttons commands(this, nullptr);
    QPushButton* spb1 = commands.add("spb1", QStringLiteral("备份"));
    spb2 = commands.add("spb2", QStringLiteral("恢复"));
    QPushButton* spSkinButton3 = commands.add("spSkinButton3", QStringLiteral("返回"));
    // the commands live on hidden buttons that the visible ones run
    QPushButton* BitBtn1 = commands.addHidden("BitBtn1", QStringLiteral("备份"));
    QPushButton* BitBtn2 = commands.addHidden("BitBtn2", QStringLiteral("恢复"));
    QPushButton* BitBtn3 = commands.addHidden("BitBtn3", QStringLiteral("关闭"));

    auto* GroupBox44 = new QGroupBox(QStringLiteral("自动备份目录设置(退出软件时，会自动备份到指定的目录下)"), this);
    GroupBox44->setObjectName(QStringLiteral("GroupBox44"));
    Edit213 = new QLineEdit(GroupBox44);
    Edit213->setObjectName(QStringLiteral("Edit213"));
    // the folder goes to the settings file, one line per key
    TextFields::singleLine(Edit213);
    auto* label237 = new QLabel(QStringLiteral("自动备份目录"), GroupBox44);
    label237->setObjectName(QStringLiteral("Label237"));
    auto* autoRow = new QHBoxLayout(GroupBox44);
    autoRow->addWidget(label237);
    autoRow->addWidget(Edit213, 1);
    // The automatic backup's chooser sits inside the group box, on the same row as its field.
    QPushButton* BitBtn151 = ListWindow::Buttons(GroupBox44, autoRow).add("BitBtn151", QStringLiteral("选择备份目录"));

    auto* grid = new QGridLayout;
    grid->addWidget(RadioButton1, 0, 0, 1, 3);
    grid->addWidget(RadioButton2, 1, 0, 1, 3);
    grid->addWidget(label1, 2, 0);
    grid->addLayout(folderRow, 2, 1);
    grid->addWidget(rb3, 3, 0, 1, 3);
    grid->addLayout(sourceRow, 4, 1);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(commands.row());
    layout->addWidget(GroupBox44);
    layout->addStretch(1);
    resize(560, 300);

    // toggled also fires for the button being switched off; the on test keeps each handler to the
    // button that was chosen.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) { if (on) RadioButton1Click(); });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) { if (on) RadioButton2Click(); });
    connect(rb3, &QRadioButton::toggled, this, [this](bool on) { if (on) rb3Click(); });
    // Each click handler is wrapped by Messages::guarded; the radio handlers and the close are
    // connected without it.
    const auto on = [this](QPushButton* b, void (TFormxtbf::*handler)()) {
        connect(b, &QPushButton::clicked, this, Messages::guarded([this, handler] { (this->*handler)(); }));
    };
    on(BitBtn1, &TFormxtbf::BitBtn1Click);
    on(BitBtn2, &TFormxtbf::BitBtn2Click);
    on(BitBtn4, &TFormxtbf::BitBtn4Click);
    on(BitBtn5, &TFormxtbf::BitBtn5Click);
    on(BitBtn151, &TFormxtbf::BitBtn151Click);
    // the skin buttons run the hidden buttons' commands
    connect(spb1, &QPushButton::clicked, BitBtn1, &QPushButton::click);
    connect(spb2, &QPushButton::clicked, BitBtn2, &QPushButton::click);
    connect(spSkinButton3, &QPushButton::clicked, BitBtn3, &QPushButton::click);
    // 返回 reaches this handler through BitBtn3.
    connect(BitBtn3, &QPushButton::clicked, this, [this] { ListWindow::closeWithFrame(this); });
}

TFormxtbf::~TFormxtbf() = default;

void TFormxtbf::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // m_shown limits FormShow to the first show, so a later show does not reset Edit1 or Edit213.
    if (m_shown)
        return;
    m_shown = true;
    Messages::guard([this] { FormShow(); });
}

void TFormxtbf::FormShow()
{
    Edit1->setText(defaultBackupFolder());
    // The operator code is trimmed before the administrator lookup.
    const bool admin = OperatorStore::isAdministrator(session().CurrentOperatorCode.trimmed());
    // For anyone but the administrator, the restore command, choice, field and button are hidden,
    // so restore cannot be reached from the window.
    for (QWidget* w : std::initializer_list<QWidget*>{spb2, rb3, Edit2, BitBtn5})
        w->setVisible(admin);
    // On a first run with no stored folder, the default one is used and saved at once, so the exit
    // backup has a folder even if this window closes unchanged.
    if (GlobalSettings->strautopath.isEmpty())
        GlobalSettings->strautopath = defaultBackupFolder();
    Edit213->setText(GlobalSettings->strautopath);
    GlobalSettings->saveSettings();
}

void TFormxtbf::closeEvent(QCloseEvent* event)
{
    Messages::guard([this] {
        // An emptied field keeps the stored folder instead of clearing it.
        if (!Edit213->text().isEmpty()) {
            GlobalSettings->strautopath = Edit213->text();
            GlobalSettings->saveSettings();
        }
    });
    QWidget::closeEvent(event);
}

// When Edit2 loses the focus, focusWidget may already be the widget taking it. A move to BitBtn5
// therefore keeps the button shown.
bool TFormxtbf::eventFilter(QObject* watched, QEvent* event)
{
    // the source's "..." shows while the source field or the button itself has the focus
    if (watched == Edit2 && event->type() == QEvent::FocusIn)
        BitBtn5->show();
    else if (watched == Edit2 && event->type() == QEvent::FocusOut && !BitBtn5->hasFocus()
             && QApplication::focusWidget() != BitBtn5)
        BitBtn5->hide();
    else if (watched == BitBtn5 && event->type() == QEvent::FocusOut)
        BitBtn5->hide();
    // Returning the base result lets every watched event go on to its target; the filter only
    // shows or hides the button.
    return QWidget::eventFilter(watched, event);
}

void TFormxtbf::RadioButton1Click()
{
    // Choosing the default discards any typed name and locks both fields and the chooser.
    Edit1->setText(defaultBackupFolder());
    Edit1->setEnabled(false);
    Edit2->setEnabled(false);
    BitBtn4->setEnabled(false);
}

void TFormxtbf::RadioButton2Click()
{
    // Edit1 keeps its current text until the user types or chooses another folder.
    Edit1->setEnabled(true);
    BitBtn4->setEnabled(true);
    Edit2->setEnabled(false);
    Edit1->setFocus();
}

void TFormxtbf::rb3Click()
{
    // Only the source field is enabled here, and Edit1 is locked.
    Edit2->setEnabled(true);
    Edit2->setFocus();
    Edit1->setEnabled(false);
}

void TFormxtbf::BitBtn1Click()
{
    // Restore mode chooses no backup folder, so a backup is refused while it is selected.
    if (rb3->isChecked()) {
        Messages::plain(QStringLiteral("请您先选择备份路径！"));
        return;
    }
    // a name typed into the field is a folder of the program folder
    const QString text = Edit1->text();
    // QDir::absoluteFilePath keeps an absolute path as it is and joins a relative one to the
    // program folder. For example "bak" becomes the program folder's bak, while a chooser's
    // absolute path passes through unchanged.
    const QString folder = text.isEmpty() ? QString() : QDir(AppPaths::programDir()).absoluteFilePath(text);
    // mkdir creates a single level. A new folder gets owner read, write and search permissions,
    // and a failed mkdir falls through to the check below.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir() && QDir().mkdir(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        Messages::plain(QStringLiteral("路径不存在，不能备份！"), kTip);
        return;
    }
    // The program's own dat folder is refused as a target.
    if (DatabaseBackup::samePath(folder, AppPaths::programDir() + QStringLiteral("dat"))) {
        Messages::plain(QStringLiteral("备份路径不对，不能备份！"), kTip);
        return;
    }
    // the copy of the whole file takes a while on a slow medium
    WaitCursor wait;
    // Any std::exception from backupTo ends the backup here, with the window left open for another
    // try.
    try {
        DatabaseBackup::backupTo(folder);
    } catch (const std::exception& e) {
        // The cursor is restored before each message box, so no box appears under the wait cursor.
        wait.restore();
        // the cause on a second line: a full or read-only medium is not a matter of other programs
        Messages::hint(QStringLiteral("数据备份出错，请确定退出了所有应用程序！\n") + QString::fromUtf8(e.what()));
        return;
    }
    wait.restore();
    Messages::hint(QStringLiteral("数据备份完毕"));
    // The window closes only after a finished backup.
    ListWindow::closeWithFrame(this);
}

void TFormxtbf::BitBtn2Click()
{
    const QString source = Edit2->text();
    // The restore needs restore mode and a chosen source, in that order, before anything else is
    // asked.
    if (!rb3->isChecked() || source.isEmpty()) {
        Messages::plain(QStringLiteral("请您先选择需恢复的源数据路径！"));
        return;
    }
    // The confirmation comes before the file checks, so a missing file is reported only after the
    // user agrees.
    if (!Messages::ask(QStringLiteral("您确定要恢复数据吗?数据如果被恢复,则原有的数据将被覆盖,且不可重新恢复!"), kTip))
        return;
    // isFile rejects a folder or a missing path: the source must be an existing file.
    if (!QFileInfo(source).isFile()) {
        Messages::plain(QStringLiteral("以前备份的路径或文件找不到,不能恢复！"), kTip);
        return;
    }
    // A source that is the live database itself is refused.
    if (DatabaseBackup::samePath(source, AppPaths::databasePath())) {
        Messages::plain(QStringLiteral("以前备份的路径或文件不对，不能备份！"), kTip);
        return;
    }
    QString kept;
    // the check of every page of the source and the copies of the whole file take a while
    WaitCursor wait;
    try {
        // restore returns the path of the copy of the database as it was before the restore. That
        // copy is kept in the default backup folder, and the final message shows its path.
        kept = DatabaseBackup::restore(source, defaultBackupFolder());
    } catch (const DatabaseBackup::Refused& e) {
        wait.restore();
        Messages::plain(e.text(), kTip);
        return;
    } catch (const AppError& e) {
        wait.restore();
        Messages::hint(e.text());
        return;
    }
    wait.restore();
    Messages::hint(QStringLiteral("数据已经恢复!\n恢复前的数据库保存在：") + QDir::toNativeSeparators(kept));
    ListWindow::closeWithFrame(this);
}

void TFormxtbf::BitBtn4Click()
{
    Tqdljfm chooser(this);
    Messages::runModal(&chooser);
    // chosenFolder is empty when the chooser was cancelled, and Edit1 then keeps its text.
    if (const auto folder = chooser.chosenFolder())
        Edit1->setText(*folder);
}

void TFormxtbf::BitBtn151Click()
{
    TFormqdlj2 chooser(this);
    Messages::runModal(&chooser);
    // TFormqdlj2 has already saved the folder to the settings on confirmation; this only shows it
    // in the field.
    if (const auto folder = chooser.chosenFolder())
        Edit213->setText(*folder);
}

void TFormxtbf::BitBtn5Click()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setWindowTitle(QStringLiteral("选择备份的数据文件"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile allows one existing file only. Both filters match the same *.db pattern.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(defaultBackupFolder());
    dialog.setNameFilters({QStringLiteral("数据库文件 (*.db)"), QStringLiteral("db文件 (*.db)")});
    // selectedFiles is checked for emptiness before first() is taken.
    if (Messages::runModal(&dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        Edit2->setText(dialog.selectedFiles().first());
}
