/*
 * Reads the first worksheet of an .xlsx zip package into WorksheetText. The steps run in a fixed
 * order. Package opens the zip and finds the workbook and sheet parts through their relationships.
 * The shared strings and the date flags of the cell formats are loaded next, because each cell's
 * text needs them. Last, SheetReader streams the sheet XML and adds each cell that holds a value.
 * Every part is read through PartDevice, which only records a size or unpack fault, so each part
 * must end with Package::finishXml to turn those faults, XML errors and checksum errors into
 * AppError.
 */
#include "workbook/XlsxReader.h"

#include "common/AppError.h"
#include "common/DateText.h"
#include "workbook/CellValues.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <memory>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace XlsxReader {

namespace {

// Caps on the unpacked size of each part: far above a full sheet of 65,536 rows, and small enough that
// a zip bomb cannot exhaust memory (the XML reader may hold a text run of the whole part).
constexpr qint64 kMaxSmallPart = 16 * 1024 * 1024;
constexpr qint64 kMaxSharedStrings = 64 * 1024 * 1024;
constexpr qint64 kMaxSheet = 100 * 1024 * 1024;
// The largest column parseReference accepts; three letters can reach 18278 (ZZZ), so larger
// references are refused.
constexpr int kMaxColumns = 16384;

[[noreturn]] void damaged(const QString& detail)
{
    throw AppError(QStringLiteral("文件已损坏，不能作为Excel工作簿读取（%1）。").arg(detail));
}

// One part of the package, read through the size cap.
class PartDevice : public QIODevice {
public:
    // If the entry cannot be selected or opened, this throws before the device itself is opened,
    // so a failed part never reaches the XML reader.
    PartDevice(QuaZip& zip, const QString& name, qint64 cap) : m_file(&zip), m_name(name), m_cap(cap)
    {
        if (!zip.setCurrentFile(name) || !m_file.open(QIODevice::ReadOnly))
            damaged(QStringLiteral("cannot open %1").arg(name));
        open(QIODevice::ReadOnly);
    }
    ~PartDevice() override
    {
        if (m_file.isOpen())
            m_file.close();
    }

    // A decompressed stream cannot seek.
    bool isSequential() const override { return true; }

    // After the XML reader stopped: the reason, if the part itself was at fault.
    void checkRead()
    {
        // The size check comes first because a capped read also leaves the XML reader with a
        // premature end, and the real reason is the cap.
        if (m_tooLarge)
            throw AppError(QStringLiteral("工作簿中的“%1”过大，不能读取。").arg(m_name));
        if (m_failed)
            damaged(QStringLiteral("%1 cannot be unpacked").arg(m_name));
    }
    // At the end of a part read to its end: a wrong checksum shows only here.
    void finish()
    {
        // checkRead runs before close, so an overlong or broken part is reported as such rather
        // than as a checksum fault.
        checkRead();
        m_file.close();
        if (m_file.getZipError() != 0)
            damaged(QStringLiteral("%1 checksum").arg(m_name));
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Once a fault is flagged, every later read fails, so the XML reader stops; the reason
        // waits in the flags for checkRead.
        if (m_tooLarge || m_failed)
            return -1;
        // Asks for at most one byte beyond the cap: with the cap at 16 MiB and m_total already at
        // 16 MiB, one byte is requested. If it arrives the part is too large; if the entry ends
        // there, read returns 0 and the part is accepted at exactly the cap.
        const qint64 n = m_file.read(data, std::min(maxSize, m_cap + 1 - m_total));
        if (n < 0) {
            m_failed = true;
            return -1;
        }
        m_total += n;
        if (m_total > m_cap) {
            m_tooLarge = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QuaZipFile m_file;
    QString m_name;
    qint64 m_cap;
    qint64 m_total = 0;
    bool m_tooLarge = false;
    bool m_failed = false;
};

// OOXML escapes characters that XML cannot hold as _xHHHH_.
QString unescaped(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    // Copies the text between matches and replaces each match with one UTF-16 unit: "A_x000D_B"
    // becomes A, carriage return, B. An "_x" without four hex digits and a closing "_" is left as
    // it is.
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// Reads the text of the current element's <t> descendants, leaving out phonetic runs (<rPh>).
QString richText(QXmlStreamReader& xml)
{
    QString text;
    int phonetic = 0;
    // The name of the element where reading began (si or is); the loop ends at its closing tag.
    const QString endName = xml.name().toString();
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // The counter handles nested phonetic runs, so <t> inside any <rPh> is skipped.
            // readElementText consumes through </t>, so several runs are joined in order.
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText();
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == endName)
                break;
        }
    }
    return unescaped(text);
}

QString isoDateText(const QString& text)
{
    // Tries a full date-time first, then a date alone; text that is neither is returned unchanged.
    const QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (dt.isValid())
        return DateText::fromDateTime(dt);
    const QDate d = QDate::fromString(text, Qt::ISODate);
    return d.isValid() ? DateText::fromDate(d) : text;
}

// "AB12" → column 28 and row 12 (1-based); 0 for a missing part. False when it is no cell reference.
bool parseReference(QStringView ref, int& column, int& row)
{
    column = 0;
    qsizetype i = 0;
    // Letters are read as bijective base 26: "AB" gives 1, then 1*26+2 = 28. A fourth letter, or a
    // letter outside A–Z, refuses the reference.
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        const int letter = ref[i].toUpper().unicode() - 'A';
        if (letter < 0 || letter > 25 || i >= 3)
            return false;
        column = column * 26 + letter + 1;
    }
    bool ok = true;
    // No digits after the letters gives row 0. Something like "$A$1" stops the letter loop at once
    // and then fails toInt. "A-1" parses as -1 and is refused by row >= 0. A reference of digits
    // only gives column 0, which the caller rejects.
    row = i < ref.size() ? ref.mid(i).toInt(&ok) : 0;
    return ok && column <= kMaxColumns && row >= 0;
}

class Package {
public:
    explicit Package(const QString& fileName) : m_zip(fileName)
    {
        if (!m_zip.open(QuaZip::mdUnzip))
            damaged(QStringLiteral("not a zip package"));
        // Maps lower-case names to stored names; when two entries differ only in case, the later
        // one in the list wins.
        for (const QString& name : m_zip.getFileNameList())
            m_names.insert(name.toLower(), name);
    }

    // The stored name of a part, found without regard to case as Office does; empty when missing.
    QString find(const QString& path) const { return m_names.value(path.toLower()); }

    std::unique_ptr<PartDevice> open(const QString& path, qint64 cap)
    {
        const QString name = find(path);
        // A missing part is a damaged file here; callers that allow a missing part check find()
        // first.
        if (name.isEmpty())
            damaged(QStringLiteral("no %1").arg(path));
        return std::make_unique<PartDevice>(m_zip, name, cap);
    }

    struct Relation {
        QString type;
        QString target;
    };
    // The relationships of a part, by id, with targets resolved to package paths.
    QHash<QString, Relation> relations(const QString& part)
    {
        QHash<QString, Relation> out;
        // For "xl/workbook.xml", dir is "xl/" and the rels path is "xl/_rels/workbook.xml.rels".
        // For the empty name used for the package root, slash is -1, giving "_rels/.rels".
        const int slash = part.lastIndexOf('/');
        const QString dir = part.left(slash + 1);
        const QString relsPath = dir + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
        // A part without relationships yields an empty hash rather than an error.
        if (find(relsPath).isEmpty())
            return out;
        auto device = open(relsPath, kMaxSmallPart);
        QXmlStreamReader xml(device.get());
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship"))
                continue;
            const auto a = xml.attributes();
            if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
                continue;
            const QString target = a.value(QLatin1String("Target")).toString();
            // A leading "/" means a path from the package root. Otherwise the target is relative
            // to the part's directory, and cleanPath resolves "..": "worksheets/sheet1.xml" under
            // "xl/" becomes "xl/worksheets/sheet1.xml". A duplicate Id keeps the later entry.
            const QString path = target.startsWith('/') ? target.mid(1) : QDir::cleanPath(dir + target);
            out.insert(a.value(QLatin1String("Id")).toString(), {a.value(QLatin1String("Type")).toString(), path});
        }
        finishXml(xml, *device);
        return out;
    }

    static void finishXml(QXmlStreamReader& xml, PartDevice& device)
    {
        // Device faults are checked before XML errors, since a capped or failed read shows up to
        // the reader as malformed XML. finish() then checks the checksum of a part read to its
        // end.
        device.checkRead();
        if (xml.hasError())
            damaged(xml.errorString());
        device.finish();
    }

private:
    QuaZip m_zip;
    QHash<QString, QString> m_names;
};

bool relationIs(const QString& type, const char* suffix)
{
    // Matches only the last segment of the relationship type, so the namespace URI before it does
    // not matter.
    return type.endsWith(QLatin1String(suffix));
}

struct Book {
    // Each path is empty when the workbook has no such relationship.
    QString sheetPath;
    QString stringsPath;
    QString stylesPath;
    bool date1904 = false;
};

Book locateFirstWorksheet(Package& package)
{
    QString workbook;
    // If several officeDocument relationships exist, the last one read wins. Without any, the
    // usual workbook location is assumed.
    for (const auto& r : package.relations(QString()))
        if (relationIs(r.type, "/officeDocument"))
            workbook = r.target;
    if (workbook.isEmpty())
        workbook = QStringLiteral("xl/workbook.xml");

    // The workbook's relationships are read and released before the workbook part itself is
    // opened.
    const auto relations = package.relations(workbook);
    Book book;
    for (const auto& r : relations) {
        if (relationIs(r.type, "/sharedStrings"))
            book.stringsPath = r.target;
        else if (relationIs(r.type, "/styles"))
            book.stylesPath = r.target;
    }

    auto device = package.open(workbook, kMaxSmallPart);
    QXmlStreamReader xml(device.get());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // date1904 accepts "1" or "true"; any other value, or no attribute, keeps the 1900 date
        // system.
        if (xml.name() == QLatin1String("workbookPr")) {
            const auto v = xml.attributes().value(QLatin1String("date1904"));
            book.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (xml.name() == QLatin1String("sheet") && book.sheetPath.isEmpty()) {
            // the relationship id is the attribute "id" in the relationships namespace, whichever prefix
            for (const auto& a : xml.attributes()) {
                // An id that is unknown to the relationships gives an empty Relation whose type
                // matches nothing, so that sheet is passed over.
                if (a.name() != QLatin1String("id") || a.namespaceUri().isEmpty())
                    continue;
                const auto r = relations.value(a.value().toString());
                // chart sheets and macro sheets are not worksheets
                if (relationIs(r.type, "/worksheet"))
                    book.sheetPath = r.target;
            }
        }
    }
    Package::finishXml(xml, *device);
    if (book.sheetPath.isEmpty())
        throw AppError(QStringLiteral("工作簿中没有工作表。"));
    return book;
}

QStringList readSharedStrings(Package& package, const QString& path)
{
    QStringList strings;
    // A workbook without shared strings is allowed; any cell of type "s" will then be refused as a
    // bad shared string.
    if (path.isEmpty() || package.find(path).isEmpty())
        return strings;
    auto device = package.open(path, kMaxSharedStrings);
    QXmlStreamReader xml(device.get());
    while (!xml.atEnd()) {
        // The list index is the position of each <si>, which is the number a cell of type "s"
        // stores.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            strings << richText(xml);
    }
    Package::finishXml(xml, *device);
    return strings;
}

// For each cell format index: whether it shows dates.
QVector<bool> readDateStyles(Package& package, const QString& path)
{
    QVector<bool> dateStyles;
    if (path.isEmpty() || package.find(path).isEmpty())
        return dateStyles;
    auto device = package.open(path, kMaxSmallPart);
    QXmlStreamReader xml(device.get());
    // Custom codes by format id; they are used only after the loop, so their place in the file
    // does not matter.
    QHash<int, QString> codes;
    bool inCellXfs = false;
    QVector<int> formatIds;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto a = xml.attributes();
            // numFmtId falls back to 0 when missing, because toInt of an empty value gives 0.
            if (xml.name() == QLatin1String("numFmt"))
                codes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            else if (xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && xml.name() == QLatin1String("xf"))
                formatIds << a.value(QLatin1String("numFmtId")).toInt();
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    Package::finishXml(xml, *device);
    for (int id : formatIds)
        dateStyles << CellValues::isDateFormat(id, codes.value(id));
    return dateStyles;
}

class SheetReader {
public:
    // Keeps references to strings and dateStyles, so both must outlive this reader; read() below
    // passes locals that do.
    SheetReader(const QStringList& strings, const QVector<bool>& dateStyles, bool date1904, int columns)
        : m_strings(strings), m_dateStyles(dateStyles), m_date1904(date1904), m_cells(columns)
    {
    }

    WorksheetText read(PartDevice& device)
    {
        QXmlStreamReader xml(&device);
        int row = 0;
        int column = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("row")) {
                const auto r = xml.attributes().value(QLatin1String("r"));
                bool ok = true;
                // A row without r follows the previous row. A non-numeric or non-positive number
                // is refused.
                row = r.isEmpty() ? row + 1 : r.toInt(&ok);
                if (!ok || row < 1)
                    damaged(QStringLiteral("bad row number"));
                // Cells without r count their column from the start of each row.
                column = 0;
            } else if (xml.name() == QLatin1String("c")) {
                readCell(xml, row, column);
            }
        }
        Package::finishXml(xml, device);
        return m_cells.take();
    }

private:
    void readCell(QXmlStreamReader& xml, int& row, int& column)
    {
        const auto a = xml.attributes();
        const QString type = a.value(QLatin1String("t")).toString();
        // A missing s gives style 0.
        const int style = a.value(QLatin1String("s")).toInt();
        const auto ref = a.value(QLatin1String("r"));
        // A cell without r takes the column after the previous cell. A reference sets the column,
        // and sets the row only when it has digits: in row 3, "B3" gives column 2, and a following
        // cell without r gets column 3.
        if (ref.isEmpty()) {
            ++column;
        } else {
            int refRow = 0;
            if (!parseReference(ref, column, refRow) || column == 0)
                damaged(QStringLiteral("bad cell reference"));
            if (refRow > 0)
                row = refRow;
        }
        // A cell before any <row> is placed in row 1.
        if (row < 1)
            row = 1;

        QString value;
        bool hasValue = false;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            // Ends at this cell's </c>. Formulas and other children are skipped whole, so formula
            // text never becomes the value. If there are several values, the last one wins. A cell
            // with no <v> or <is> adds nothing.
            if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c"))
                break;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("v")) {
                value = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == QLatin1String("is")) {
                value = richText(xml);
                hasValue = true;
            } else {
                xml.skipCurrentElement();
            }
        }
        if (hasValue)
            m_cells.add(row, column, cellText(type, style, value));
    }

    QString cellText(const QString& type, int style, const QString& value) const
    {
        // The stored number is an index into the shared strings; one outside the table is a
        // damaged file.
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.trimmed().toInt(&ok);
            if (!ok || index < 0 || index >= m_strings.size())
                damaged(QStringLiteral("bad shared string"));
            return m_strings[index];
        }
        if (type == QLatin1String("b"))
            return CellValues::booleanText(value.trimmed() == QLatin1String("1"));
        if (type == QLatin1String("d"))
            return isoDateText(value.trimmed());
        if (type == QLatin1String("str") || type == QLatin1String("inlineStr") || type == QLatin1String("e"))
            return unescaped(value);
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        // Text that is not a finite number, such as an empty value or "inf", is kept as written.
        if (!ok || !std::isfinite(number))
            return value;
        // A style index without an entry in cellXfs is treated as not a date.
        const bool date = style >= 0 && style < m_dateStyles.size() && m_dateStyles[style];
        return CellValues::numberText(number, date, m_date1904);
    }

    const QStringList& m_strings;
    const QVector<bool>& m_dateStyles;
    bool m_date1904;
    WorksheetCells m_cells;
};

}

WorksheetText read(const QString& fileName, int columns)
{
    // Styles and strings are read before the sheet because cellText needs both, and the sheet is
    // read last under the largest cap.
    Package package(fileName);
    const Book book = locateFirstWorksheet(package);
    const QStringList strings = readSharedStrings(package, book.stringsPath);
    const QVector<bool> dateStyles = readDateStyles(package, book.stylesPath);
    auto device = package.open(book.sheetPath, kMaxSheet);
    return SheetReader(strings, dateStyles, book.date1904, columns).read(*device);
}

}
