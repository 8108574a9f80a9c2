/*
 * Checks the volume and the folder picked for a manual backup: an unusable volume is refused with
 * a message, and the program's "dat" folder is replaced by its "data" folder after a hint.
 */
#include "admin/Tqdljfm.h"

#include "common/AppPaths.h"
#include "data/DatabaseBackup.h"
#include "ui/Messages.h"

Tqdljfm::Tqdljfm(QWidget* owner)
    : FolderChooser(owner, "qdljfm", QStringLiteral("确定路径"), QStringLiteral("提示：双击左上边列表选择好备份目录"))
{
}

// Returns a message and a caption, or an empty pair when the volume can take a backup. The checks
// run in order, so a drive with no disk is reported before its file system is looked at.
std::pair<QString, QString> Tqdljfm::driveRefusal(const Volume& volume) const
{
    const QString caption = QStringLiteral("霁川软件提示");
    if (!volume.ready)
        return {QStringLiteral("驱动器内没有磁盘!"), caption};
    if (volume.fileSystemType == QLatin1String("iso9660") || volume.fileSystemType == QLatin1String("udf"))
        return {QStringLiteral("光盘是只读的存储器，不能保存!"), caption};
    if (volume.readOnly)
        return {QStringLiteral("软盘不可写，请检查软盘是否写保护!"), caption};
    return {};
}

QString Tqdljfm::confirmedFolder()
{
    // Picking the program's "dat" folder gets a hint, and its "data" folder is returned in its
    // place.
    if (DatabaseBackup::samePath(directory(), AppPaths::programDir() + QStringLiteral("dat"))) {
        Messages::hint(QStringLiteral("不是系统备份路径，错误的路径!"));
        return AppPaths::programDir() + QStringLiteral("data");
    }
    return directory();
}
