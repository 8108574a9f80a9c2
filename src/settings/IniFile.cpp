#include "settings/IniFile.h"

#include "common/AppError.h"
#include "common/GbkText.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

void IniFile::load()
{
    m_lines.clear();
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    // the office's Windows editors save in GBK: bytes that are not UTF-8 are read as GBK, so that a
    // Chinese title survives; the next save writes UTF-8
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = GbkText::toUnicode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_lines = text.split('\n');
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

void IniFile::save() const
{
    QSaveFile f(m_path);
    // a writable ini in a folder the user may not create files in is still written, in place
    f.setDirectWriteFallback(true);
    QByteArray data;
    for (const QString& line : m_lines) {
        data += line.toUtf8();
        data += "\n";
    }
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw AppError(QStringLiteral("Unable to write to %1").arg(m_path));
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
        if (isHeader(m_lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int IniFile::sectionEnd(int header) const
{
    int end = header + 1;
    for (int i = header + 1; i < m_lines.size(); ++i) {
        if (isHeader(m_lines[i], nullptr))
            break;
        if (!m_lines[i].trimmed().isEmpty())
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
        const QString& line = m_lines[i];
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
    const QString& line = m_lines[i];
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
        m_lines[existing] = line;
        return;
    }
    int header = sectionLine(section);
    if (header < 0) {
        m_lines << QStringLiteral("[%1]").arg(section);
        header = int(m_lines.size()) - 1;
    }
    m_lines.insert(sectionEnd(header), line);
}
