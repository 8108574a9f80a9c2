#include "settings/IniFile.h"

#include "common/AppError.h"
#include "common/GbkText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// A write holds the lock for the moments of one read and one write of a small file. A lock left by a
// program killed on this machine is taken over at once; one from another machine once it is this old.
constexpr int kStaleLockMs = 10'000;
constexpr int kLockWaitMs = 20'000;

QString lockPath(const QString& path) { return path + QStringLiteral(".lock"); }

AppError unableToWrite(const QString& path) { return AppError(QStringLiteral("Unable to write to %1").arg(path)); }

}

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

void IniFile::load()
{
    m_lines.clear();
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    // Stateless: a sequence cut off at the end of a line is an error, not a wait for more
    const auto stateless = QStringConverter::Flag::Stateless;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // what Notepad calls "Unicode" (and "Unicode big endian")
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                             stateless);
        const QString text = utf16.decode(bytes.mid(2));
        for (QString line : text.split(u'\n')) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            m_lines << Line{line, {}};
        }
    } else {
        // A Windows editor adds a line in GBK to a file that is otherwise UTF-8: each line is read in
        // its own encoding, so that one line never garbles the others.
        const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
        for (QByteArray raw : body.split('\n')) {
            if (raw.endsWith('\r'))
                raw.chop(1);
            QStringDecoder utf8(QStringConverter::Utf8, stateless);
            QString text = utf8.decode(raw);
            if (!utf8.hasError()) {
                m_lines << Line{text, {}};
                continue;
            }
            text = GbkText::toUnicode(raw);
            m_lines << Line{text, text.contains(QChar::ReplacementCharacter) ? raw : QByteArray()};
        }
    }
    if (!m_lines.isEmpty() && m_lines.last().text.isEmpty() && m_lines.last().undecoded.isEmpty())
        m_lines.removeLast();
}

void IniFile::save() const
{
    QSaveFile f(m_path);
    // a writable ini in a folder the user may not create files in is still written, in place
    f.setDirectWriteFallback(true);
    QByteArray data;
    for (const Line& line : m_lines) {
        data += line.undecoded.isEmpty() ? line.text.toUtf8() : line.undecoded;
        data += "\n";
    }
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw unableToWrite(m_path);
}

void IniFile::update(const QString& path, const std::function<void(IniFile&)>& change)
{
    QLockFile lock(lockPath(path));
    lock.setStaleLockTime(kStaleLockMs);
    // A folder that takes no new file holds no lock file, and no other program's temporary file either:
    // the file is then written in place, without the lock.
    if (!lock.tryLock(kLockWaitMs) && lock.error() != QLockFile::PermissionError)
        throw unableToWrite(path);
    IniFile ini(path);
    ini.load();
    change(ini);
    ini.save();
}

void IniFile::removeInterruptedWrites(const QString& path)
{
    QLockFile lock(lockPath(path));
    lock.setStaleLockTime(kStaleLockMs);
    if (!lock.tryLock(0))
        return;
    // a save writes "<name>.XXXXXX" and renames it over the file when complete
    const QFileInfo ini(path);
    const QRegularExpression temporary(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(ini.fileName())));
    QDir folder = ini.absoluteDir();
    for (const QString& name : folder.entryList({ini.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden))
        if (temporary.match(name).hasMatch())
            folder.remove(name);
}

static bool isHeader(const QString& line, QString* name)
{
    const QString t = line.trimmed();
    if (!t.startsWith('[') || !t.contains(']'))
        return false;
    if (name)
        *name = t.mid(1, t.indexOf(']') - 1).trimmed();
    return true;
}

int IniFile::sectionLine(const QString& section) const
{
    QString name;
    for (int i = 0; i < m_lines.size(); ++i)
        if (isHeader(m_lines[i].text, &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int IniFile::sectionEnd(int header) const
{
    int end = header + 1;
    for (int i = header + 1; i < m_lines.size(); ++i) {
        if (isHeader(m_lines[i].text, nullptr))
            break;
        if (!m_lines[i].text.trimmed().isEmpty())
            end = i + 1;
    }
    return end;
}

int IniFile::keyLine(const QString& section, const QString& key) const
{
    const int header = sectionLine(section);
    if (header < 0)
        return -1;
    for (int i = header + 1; i < m_lines.size(); ++i) {
        const QString& line = m_lines[i].text;
        if (isHeader(line, nullptr))
            break;
        const int eq = line.indexOf('=');
        if (eq < 0 || line.trimmed().startsWith(';'))
            continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    return keyLine(section, key) >= 0;
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const
{
    const int i = keyLine(section, key);
    if (i < 0)
        return fallback;
    const QString& line = m_lines[i].text;
    QString v = line.mid(line.indexOf('=') + 1).trimmed();
    // a value written in quotes reads without them
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\''))
        && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

// a line break would start a line of its own: another key, or another section
bool IniFile::canHold(const QString& value)
{
    for (QChar c : value)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0))
            return false;
    return true;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    if (!canHold(value))
        throw AppError(QStringLiteral("设置项 %1 的内容含有换行符或空字符，设置文件没有写入：%2").arg(key, m_path));
    const QString line = key + '=' + value;
    const int existing = keyLine(section, key);
    if (existing >= 0) {
        m_lines[existing] = Line{line, {}};
        return;
    }
    int header = sectionLine(section);
    if (header < 0) {
        m_lines << Line{QStringLiteral("[%1]").arg(section), {}};
        header = int(m_lines.size()) - 1;
    }
    m_lines.insert(sectionEnd(header), Line{line, {}});
}
