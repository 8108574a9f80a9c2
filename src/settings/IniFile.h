#pragma once
#include <QString>
#include <QStringList>

// A profile file of one or more [sections] with key=value lines, read and written the way the office's
// ini files always were: section and key names match without regard to case, a key that is written
// again keeps its line, a new key goes at the end of its section, and every other line stays as it was.
// Text is written as UTF-8; a file that is not valid UTF-8 is read as GBK.
class IniFile {
public:
    explicit IniFile(QString path);

    // Reads the file; a missing file reads as empty.
    void load();
    // Writes the file; throws AppError "Unable to write to <path>" when it cannot.
    void save() const;

    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback) const;
    // A value holding a line break or a NUL is refused with AppError: it would rewrite other keys.
    void setValue(const QString& section, const QString& key, const QString& value);

    const QString& path() const { return m_path; }

    // Whether a value fits on its key's line: no line break, no NUL.
    static bool canHold(const QString& value);

private:
    int sectionLine(const QString& section) const;   // index of the header line, -1 if none
    int sectionEnd(int header) const;                 // index after the section's last non-blank line
    int keyLine(const QString& section, const QString& key) const;

    QString m_path;
    QStringList m_lines;
};
