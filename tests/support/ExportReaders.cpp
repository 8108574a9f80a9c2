/*
 * Reads export files back into rows of cell texts, one reader per format, all through readAll.
 * Breaking a hard rule makes a reader set `error` and return an empty table. Some softer faults
 * only set `error` and still return the rows read: an incomplete last line, a missing meta, a
 * table count other than one, unbalanced groups. readXlsCells works on the record texts from
 * Biff2Records rather than on bytes.
 */
#include "ExportReaders.h"

#include "Biff2Records.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// Fails, with a message, only when the file cannot be opened.
bool readAll(const QString& path, QByteArray* bytes, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open ") + path;
        return false;
    }
    *bytes = f.readAll();
    return true;
}

}

Table readDelimited(const QString& path, QChar separator, QString* error)
{
    QByteArray bytes;
    if (!readAll(path, &bytes, error))
        return {};
    // The mark is required and is stripped before decoding.
    if (!bytes.startsWith("\xEF\xBB\xBF")) {
        *error = QStringLiteral("no byte-order mark");
        return {};
    }
    const QString text = QString::fromUtf8(bytes.mid(3));
    Table table;
    QStringList row;
    QString field;
    // `quoted` holds while inside quotes. `wasQuoted` marks a field that began with a quote, so
    // that only a separator or CRLF may follow its closing quote.
    bool quoted = false, wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes everything is kept, separators and CRLF included, so a field may hold line
        // breaks.
        if (quoted) {
            if (c == u'"') {
                // A doubled quote is one literal quote: "a""b" reads a"b.
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == u'"') {
            // A quote may only open a field at its very start; ab" fails.
            if (!field.isEmpty() || wasQuoted) {
                *error = QStringLiteral("quote inside an unquoted field at %1").arg(i);
                return {};
            }
            quoted = wasQuoted = true;
        } else if (c == separator) {
            row << field;
            field.clear();
            wasQuoted = false;
        } else if (c == u'\r') {
            // Lines must end in CRLF. A CR alone or an LF alone outside quotes fails.
            if (i + 1 >= text.size() || text[i + 1] != u'\n') {
                *error = QStringLiteral("bare CR at %1").arg(i);
                return {};
            }
            ++i;
            row << field;
            table << row;
            row.clear();
            field.clear();
            wasQuoted = false;
        } else if (c == u'\n') {
            *error = QStringLiteral("bare LF at %1").arg(i);
            return {};
        } else {
            if (wasQuoted) {
                *error = QStringLiteral("text after a closing quote at %1").arg(i);
                return {};
            }
            field += c;
        }
    }
    // An empty file gives no rows and no error.
    if (quoted || !row.isEmpty() || !field.isEmpty())
        *error = QStringLiteral("the last line is not complete");
    return table;
}

Table readHtmlTable(const QString& path, QString* error)
{
    QByteArray bytes;
    if (!readAll(path, &bytes, error))
        return {};
    // A missing meta only records an error. A later XML error or table count replaces it.
    if (!bytes.contains("<meta charset=\"utf-8\"/>"))
        *error = QStringLiteral("no utf-8 meta");
    // Read as XML, so the page must be well formed.
    QXmlStreamReader xml(bytes);
    Table table;
    int tables = 0;
    bool inCell = false;
    QString cell;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == u"table")
                ++tables;
            else if (name == u"tr")
                table << QStringList();
            else if (name == u"td" || name == u"th") {
                inCell = true;
                cell.clear();
            } else if (name == u"br" && inCell)
                cell += u'\n';
        } else if (xml.isEndElement() && (xml.name() == u"td" || xml.name() == u"th")) {
            // Cells go to the row the latest tr opened.
            table.last() << cell;
            inCell = false;
        } else if (xml.isCharacters() && inCell) {
            cell += xml.text();
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    else if (tables != 1)
        *error = QStringLiteral("%1 tables").arg(tables);
    return table;
}

Table readRtfTable(const QString& path, QString* error)
{
    QByteArray bytes;
    if (!readAll(path, &bytes, error))
        return {};
    for (char b : bytes) {
        if (uchar(b) >= 0x80) {
            *error = QStringLiteral("a byte beyond ASCII");
            return {};
        }
    }
    if (!bytes.startsWith("{\\rtf1\\ansi")) {
        *error = QStringLiteral("no RTF header");
        return {};
    }
    // Only the rows matter: from the first \trowd on; groups are followed for balance.
    Table table;
    QStringList row;
    QString cell;
    bool inRows = false;
    int depth = 0;
    // Holds the depth of the group that held \fonttbl, and -1 outside it.
    int skipGroupsAt = -1;  // inside the font table nothing counts
    const QString text = QString::fromLatin1(bytes);
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == u'{') {
            ++depth;
            ++i;
            continue;
        }
        if (c == u'}') {
            // The closing brace at that depth ends the font table.
            if (depth == skipGroupsAt)
                skipGroupsAt = -1;
            --depth;
            ++i;
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            ++i;
            continue;
        }
        if (c != u'\\') {
            // Text counts only from the first \trowd on and outside the font table.
            if (inRows && skipGroupsAt < 0)
                cell += c;
            ++i;
            continue;
        }
        // a control symbol or word
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (next == u'\\' || next == u'{' || next == u'}') {
            if (inRows)
                cell += next;
            i += 2;
            continue;
        }
        if (next == u'\'') {
            // A \'hh escape is skipped whole, adding no text.
            i += 4;  // a hex byte: only in the font table here
            continue;
        }
        static const QRegularExpression word(QStringLiteral("\\G\\\\([a-z]+)(-?\\d+)? ?"));
        const QRegularExpressionMatch m = word.match(text, i);
        if (!m.hasMatch()) {
            *error = QStringLiteral("bad control at %1").arg(i);
            return {};
        }
        const QString w = m.captured(1);
        i = m.capturedEnd();
        if (w == u"fonttbl")
            skipGroupsAt = depth;
        else if (w == u"trowd")
            inRows = true;
        else if (w == u"u") {
            // A negative number wraps through qint16: -28671 becomes 36865.
            cell += QChar(char16_t(qint16(m.captured(2).toInt())));
            if (i < text.size() && text[i] == u'?')
                ++i;  // the one-character replacement after \uc1
        } else if (w == u"tab")
            cell += u'\t';
        else if (w == u"line")
            cell += u'\n';
        else if (w == u"cell") {
            row << cell;
            cell.clear();
        } else if (w == u"row") {
            table << row;
            row.clear();
            cell.clear();
        } else if (w == u"pard" || w == u"intbl" || w == u"ql" || w == u"qr" || w == u"qc" || w == u"b") {
            // Text read before these controls within a cell is discarded.
            cell.clear();  // the paragraph controls start a cell's text
        }
    }
    if (depth != 0)
        *error = QStringLiteral("unbalanced groups");
    return table;
}

Table readXlsCells(const QString& path, QString* error)
{
    Table table;
    // Matches the "L r,c text", "I" and "N" lines. The dot also matches line breaks, so a label
    // may span lines.
    static const QRegularExpression cellRecord(QStringLiteral("^([LIN]) (\\d+),(\\d+) (.*)$"),
                                               QRegularExpression::DotMatchesEverythingOption);
    for (const QString& t : recordTexts(path)) {
        // Any bad record, "BAD TAIL" included, fails the whole read.
        if (t == u"BAD" || t.startsWith(u"BAD")) {
            *error = t;
            return {};
        }
        const QRegularExpressionMatch m = cellRecord.match(t);
        // Other records, such as BOF or FORMAT, are skipped.
        if (!m.hasMatch())
            continue;
        const int r = m.captured(2).toInt(), c = m.captured(3).toInt();
        // Rows and columns grow as needed, and any gaps are empty. A lone cell at 2,1 gives three
        // rows, the last being "", value.
        while (table.size() <= r)
            table << QStringList();
        while (table[r].size() <= c)
            table[r] << QString();
        QString value = m.captured(4);
        if (m.captured(1) == u"N")
            value = QString::number(value.toDouble(), 'g', 15);
        table[r][c] = value;
    }
    return table;
}
