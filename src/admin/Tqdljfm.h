#pragma once
#include "admin/FolderChooser.h"

// "确定路径": the folder of a manual backup, handed back to the backup window's folder field.
class Tqdljfm : public FolderChooser {
    Q_OBJECT
public:
    explicit Tqdljfm(QWidget* owner);

protected:
    std::pair<QString, QString> driveRefusal(const Volume& volume) const override;
    QString confirmedFolder() override;
};
