#pragma once
#include "admin/FolderChooser.h"

// "自动备份路径选择": the folder of the backup at exit, stored at once in the settings and handed back.
class TFormqdlj2 : public FolderChooser {
    Q_OBJECT
public:
    explicit TFormqdlj2(QWidget* owner);

protected:
    std::pair<QString, QString> driveRefusal(const Volume& volume) const override;
    QString confirmedFolder() override;
};
