#pragma once
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// A mounted file system the drive list offers.
struct Volume {
    QString path;           // its root folder (or the home folder)
    QString name;           // label of the medium, may be empty
    QString fileSystemType; // "ext4", "vfat", "iso9660", ...
    bool readOnly = false;
    bool ready = true;
};

// The folder choosers of the backup window: a drive list of the file systems a user backs up to, the
// folders of the open folder, the database files in it, and "新建文件夹". A drive that cannot take a
// backup is refused with a message and the list goes back to the program's own file system.
class FolderChooser : public QDialog {
    Q_OBJECT
public:
    // The root, the home folder, and whatever is mounted under /media and /mnt.
    static QList<Volume> volumes();
    // Tests replace the system's list of mounts; an empty function goes back to it.
    static void setVolumeSource(std::function<QList<Volume>()> source);

    // The folder open in the folder list.
    QString directory() const { return m_directory; }
    // Opens a folder, as a double-click in the folder list does.
    void openFolder(const QString& path);
    // Chooses a drive in the drive list, as the user does.
    void chooseDrive(int index);

    // The folder "确定&Y" handed back; none when the dialog closed without it.
    std::optional<QString> chosenFolder() const { return m_chosen; }

    void BitBtn1Click(); // 新建文件夹
    void BitBtn2Click(); // 确定&Y

protected:
    FolderChooser(QWidget* owner, const char* objectName, const QString& caption, const QString& hint);

    // The message and caption that refuse a drive; an empty message lets it be used.
    virtual std::pair<QString, QString> driveRefusal(const Volume& volume) const = 0;
    // The folder 确定&Y hands back, asked before the dialog closes with Yes.
    virtual QString confirmedFolder() = 0;

private:
    void DriveComboBox1Change(int index);
    void fillDrives();
    void fillLists();
    void selectOwnDrive();

    QComboBox* DriveComboBox1;
    QListWidget* DirectoryListBox1;
    QListWidget* FileListBox1;
    QLabel* Label1;
    QList<Volume> m_volumes;
    QString m_directory;
    std::optional<QString> m_chosen;
};
