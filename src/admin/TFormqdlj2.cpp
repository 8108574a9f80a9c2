/*
 * A FolderChooser that refuses read-only volumes and, on confirmation, writes the chosen folder to
 * strautopath and saves the settings before returning it.
 */
#include "admin/TFormqdlj2.h"

#include "settings/TGlobal.h"

TFormqdlj2::TFormqdlj2(QWidget* owner)
    : FolderChooser(owner, "Formqdlj2", QStringLiteral("自动备份路径选择"),
                    QStringLiteral("提示：双击左上边的列表可以选择备份路径！"))
{
}

std::pair<QString, QString> TFormqdlj2::driveRefusal(const Volume& volume) const
{
    if (volume.readOnly)
        return {QStringLiteral("软盘不可写，请检查软盘是否写保护!"), QStringLiteral("软件提示")};
    return {};
}

QString TFormqdlj2::confirmedFolder()
{
    GlobalSettings->strautopath = directory();
    GlobalSettings->saveSettings();
    return directory();
}
