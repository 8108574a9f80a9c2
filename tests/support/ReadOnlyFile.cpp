/*
 * Makes a path unwritable for a test and undoes that in the destructor. A process not running as
 * root clears every write bit. Root, whom permissions do not stop, gets the immutable attribute
 * set through the chattr tool instead. m_how records which way worked, so the destructor reverses
 * only that one.
 */
#include "ReadOnlyFile.h"

#include <QFile>
#include <QProcess>

#include <unistd.h>

namespace {

bool chattr(const QString& flag, const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("chattr"), {flag, path});
    // Counts as success only when chattr finished within five seconds, was not killed and exited
    // with code zero; a missing tool or an unsupported file system leaves m_how at None.
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}

ReadOnlyFile::ReadOnlyFile(QString path) : m_path(std::move(path))
{
    if (geteuid() != 0) {
        const auto writable = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther
            | QFileDevice::WriteUser;
        if (QFile::setPermissions(m_path, QFile::permissions(m_path) & ~writable))
            m_how = How::Permissions;
        return;
    }
    if (chattr(QStringLiteral("+i"), m_path))
        m_how = How::Immutable;
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_how == How::Immutable)
        chattr(QStringLiteral("-i"), m_path);
    else if (m_how == How::Permissions)
        QFile::setPermissions(m_path, QFile::permissions(m_path) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
}
