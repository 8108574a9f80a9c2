/*
 * Base dialog for the backup window's folder choosers: a drive combo box, a folder list showing
 * the path from the drive's root down to the open folder followed by that folder's subfolders, a
 * list of its *.db files, and buttons to make a folder and to confirm. Drives come from volumes()
 * or from an injected source; choosing one asks the subclass's driveRefusal(), and a refused drive
 * sends the dialog back to the drive that holds the program folder. All navigation goes through
 * openFolder(), which stores the cleaned path and refills both lists; confirming stores the
 * subclass's confirmedFolder() and accepts the dialog.
 */
#include "admin/FolderChooser.h"

#include "common/AppPaths.h"
#include "ui/ListWindow.h"
#include "ui/Messages.h"
#include "ui/TextFields.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QVBoxLayout>

namespace {

// While this function is set, volumes() returns its result instead of asking the system.
std::function<QList<Volume>()> g_volumeSource;

Volume volumeOf(const QString& path, const QStorageInfo& info)
{
    Volume v;
    v.path = path;
    v.name = info.name();
    v.fileSystemType = QString::fromUtf8(info.fileSystemType());
    v.readOnly = info.isReadOnly();
    v.ready = info.isValid() && info.isReady();
    return v;
}

// The slash after root keeps "/mnt/ab" from counting as under "/mnt/a"; every path counts as under
// "/".
bool isUnder(const QString& path, const QString& root)
{
    return path == root || root == QLatin1String("/") || path.startsWith(root + '/');
}

}

QList<Volume> FolderChooser::volumes()
{
    if (g_volumeSource)
        return g_volumeSource();
    QList<Volume> out;
    // The root always comes first; the home folder is skipped when it is "/", and among the mounts
    // only those under /media/ or /mnt/ are listed.
    out << volumeOf(QStringLiteral("/"), QStorageInfo::root());
    const QString home = QDir::homePath();
    if (home != QLatin1String("/"))
        out << volumeOf(home, QStorageInfo(home));
    for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
        const QString root = info.rootPath();
        if (root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/mnt/")))
            out << volumeOf(root, info);
    }
    return out;
}

void FolderChooser::setVolumeSource(std::function<QList<Volume>()> source) { g_volumeSource = std::move(source); }

FolderChooser::FolderChooser(QWidget* owner, const char* objectName, const QString& caption, const QString& hint)
    : QDialog(owner)
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint);

    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DirectoryListBox1 = new QListWidget(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    FileListBox1 = new QListWidget(this);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Label1 = new QLabel(hint, this);
    Label1->setObjectName(QStringLiteral("Label1"));

    auto* left = new QVBoxLayout;
    left->addWidget(DirectoryListBox1, 1);
    left->addWidget(DriveComboBox1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(left, 1);
    lists->addWidget(FileListBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label1, 1);
    ListWindow::Buttons commands(this, buttons);
    QPushButton* newFolder = commands.add("BitBtn1", QStringLiteral("新建文件夹"));
    QPushButton* ok = commands.add("BitBtn2", QStringLiteral("确定&Y"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    resize(520, 340);

    // activated fires only on a user's choice, so the programmatic index changes below never run
    // chooseDrive.
    connect(DriveComboBox1, &QComboBox::activated, this, [this](int index) { chooseDrive(index); });
    connect(DirectoryListBox1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { openFolder(item->data(Qt::UserRole).toString()); });
    connect(newFolder, &QPushButton::clicked, this, Messages::guarded([this] { BitBtn1Click(); }));
    connect(ok, &QPushButton::clicked, this, Messages::guarded([this] { BitBtn2Click(); }));

    fillDrives();
    selectOwnDrive();
}

void FolderChooser::fillDrives()
{
    m_volumes = volumes();
    const QSignalBlocker block(DriveComboBox1);
    DriveComboBox1->clear();
    for (const Volume& v : m_volumes)
        DriveComboBox1->addItem(v.name.isEmpty() || v.name == v.path ? v.path : v.path + QStringLiteral(" [") + v.name + ']');
}

// The drive the program itself lives on, open at the program folder: where a refused choice returns.
void FolderChooser::selectOwnDrive()
{
    // Picks the longest volume path containing the program folder: with "/" and "/home/u" listed,
    // a program in /home/u/app selects "/home/u". With no match, best stays -1 and the combo box
    // shows no drive.
    const QString program = QDir::cleanPath(AppPaths::programDir());
    int best = -1;
    for (int i = 0; i < m_volumes.size(); ++i)
        if (isUnder(program, m_volumes[i].path) && (best < 0 || m_volumes[i].path.size() > m_volumes[best].path.size()))
            best = i;
    {
        const QSignalBlocker block(DriveComboBox1);
        DriveComboBox1->setCurrentIndex(best);
    }
    openFolder(program);
}

void FolderChooser::chooseDrive(int index)
{
    // Indexes outside the list are ignored, so tests and callers cannot pick a missing volume.
    if (index < 0 || index >= m_volumes.size())
        return;
    {
        const QSignalBlocker block(DriveComboBox1);
        DriveComboBox1->setCurrentIndex(index);
    }
    DriveComboBox1Change(index);
}

void FolderChooser::DriveComboBox1Change(int index)
{
    const Volume& v = m_volumes[index];
    const auto [message, caption] = driveRefusal(v);
    if (!message.isEmpty()) {
        // The dialog returns to the program's own drive before the message is shown, so the lists
        // already show that drive when the user reads it.
        selectOwnDrive();
        Messages::error(message, caption);
        return;
    }
    openFolder(v.path);
}

void FolderChooser::openFolder(const QString& path)
{
    m_directory = QDir::cleanPath(path);
    fillLists();
}

void FolderChooser::fillLists()
{
    DirectoryListBox1->clear();
    const int drive = DriveComboBox1->currentIndex();
    // With no drive selected, the chain is built down from "/".
    const QString root = drive >= 0 ? QDir::cleanPath(m_volumes[drive].path) : QStringLiteral("/");
    // the folders from the drive's root down to the open one, then the open one's own folders
    QStringList chain;
    // Walks up through parents until the path leaves the root. For root /home/u and folder
    // /home/u/a/b the chain is /home/u, /home/u/a, /home/u/a/b, shown indented by 0, 2 and 4
    // spaces, with the subfolders at 6. A folder outside the root gives an empty chain, and its
    // subfolders are then not indented.
    for (QString p = m_directory; isUnder(p, root); p = QFileInfo(p).path()) {
        chain.prepend(p);
        // The check for "/" ends the walk, because the parent of "/" is "/" again.
        if (p == root || p == QLatin1String("/"))
            break;
    }
    int depth = 0;
    for (const QString& p : chain) {
        const QString name = p == root ? p : QFileInfo(p).fileName();
        auto* item = new QListWidgetItem(QString(depth * 2, ' ') + name, DirectoryListBox1);
        // The full path is kept in the item so a double-click can open it whatever its displayed
        // indentation.
        item->setData(Qt::UserRole, p);
        ++depth;
    }
    if (!chain.isEmpty())
        DirectoryListBox1->setCurrentRow(int(chain.size()) - 1);
    const QDir dir(m_directory);
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        auto* item = new QListWidgetItem(QString(depth * 2, ' ') + sub, DirectoryListBox1);
        item->setData(Qt::UserRole, dir.filePath(sub));
    }
    FileListBox1->clear();
    FileListBox1->addItems(dir.entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name));
}

void FolderChooser::BitBtn1Click()
{
    QInputDialog input(this);
    input.setObjectName(QStringLiteral("InputBox"));
    input.setWindowTitle(QStringLiteral("新建文件夹"));
    input.setLabelText(QStringLiteral("新文件夹名称："));
    input.setTextValue(QString());
    // a line break pasted into the name would make a folder no path can be typed to
    if (auto* name = input.findChild<QLineEdit*>())
        TextFields::singleLine(name);
    // A cancelled dialog or an empty name leaves the folder unchanged.
    if (Messages::runModal(&input) != QDialog::Accepted || input.textValue().isEmpty())
        return;
    // a folder that cannot be made changes nothing and says nothing
    QDir(m_directory).mkdir(input.textValue());
    fillLists();
}

void FolderChooser::BitBtn2Click()
{
    // The result is stored before done(), so chosenFolder() has it once the dialog's exec returns.
    m_chosen = confirmedFolder();
    done(QDialog::Accepted);
}
