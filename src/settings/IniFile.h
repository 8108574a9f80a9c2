#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

// A profile file of one or more [sections] with key=value lines, read and written the way the office's
// ini files always were: section and key names match without regard to case, a key that is written
// again keeps its line, a new key goes at the end of its section, and every other line stays as it was.
// Read as the office's editors write it: UTF-16 when it starts with its byte-order mark, otherwise line
// by line UTF-8 where a line is valid UTF-8 and GBK where it is not. Written as UTF-8, except a line that
// GBK cannot read either: that one is written back byte for byte until a key is written over it.
class IniFile {
public:
    explicit IniFile(QString path);

    // Reads the file; a missing file reads as empty.
    void load();
    // Writes the file whole; throws AppError "Unable to write to <path>" when it cannot.
    void save() const;

    // Under the lock every program writing this file takes, reads the file as it stands, lets `change`
    // edit it and writes it: another counter's write never falls between the read and the write.
    // Throws AppError "Unable to write to <path>", also when the lock cannot be had.
    static void update(const QString& path, const std::function<void(IniFile&)>& change);

    // Removes the temporary files of writes that were killed half-way; under the lock, so that a write
    // in progress in another program stays. Does nothing while the lock cannot be had at once.
    static void removeInterruptedWrites(const QString& path);

    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback) const;
    // A value holding a line break or a NUL is refused with AppError: it would rewrite other keys.
    void setValue(const QString& section, const QString& key, const QString& value);

    const QString& path() const { return m_path; }

    // Whether a value fits on its key's line: no line break, no NUL.
    static bool canHold(const QString& value);

private:
    struct Line {
        QString text;
        // the bytes of a line that neither UTF-8 nor GBK reads, written back as they were
        QByteArray undecoded;
    };

    int sectionLine(const QString& section) const;   // index of the header line, -1 if none
    int sectionEnd(int header) const;                 // index after the section's last non-blank line
    int keyLine(const QString& section, const QString& key) const;

    QString m_path;
    QList<Line> m_lines;
};
