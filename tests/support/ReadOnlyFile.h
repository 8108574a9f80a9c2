#pragma once
#include <QString>

// Makes a file or folder unwritable for as long as it lives, and writable again afterwards. Permissions
// do not stop root, so as root the file is made immutable instead (chattr +i); made() is false when
// neither works on this machine.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(QString path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool made() const { return m_how != How::None; }

private:
    enum class How { None, Permissions, Immutable };
    QString m_path;
    How m_how = How::None;
};
