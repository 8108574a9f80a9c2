#pragma once
#include "data/Tdbhouse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

// What a restore at another counter does to the program's database file: a copy of it is renamed over
// it in one step. The program's connection (and the harness's) keep the file they opened, which has no
// name any more.
inline bool replaceDatabaseFile()
{
    const QString live = dbhouse->path();
    const QString copy = live + QStringLiteral(".incoming");
    QFile::remove(copy);
    return QFile::copy(live, copy)
        && std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(live).constData()) == 0;
}

// What a read of the replaced file says: the cause, then the file.
inline QString replacedFileText()
{
    return QStringLiteral("数据库文件已被删除或替换，请重新启动本系统\n")
        + QDir::toNativeSeparators(QFileInfo(dbhouse->path()).absoluteFilePath());
}
