/*
 * Drives the workbook reader through Qt Test: each slot builds or loads a file, passes its path to
 * readFirstWorksheet, and checks the rows of text that come back or the AppError that is thrown.
 * Helpers in the anonymous namespace build little-endian records, Excel 2.1 streams and minimal
 * zipped xlsx packages in memory, while Biff8Book supplies the compound-file workbooks. Files are
 * written to a temporary folder owned by the test object, so they last until that object is
 * destroyed. QTest runs each _data function first to fill the rows for the slot of the same name.
 */
#include "Biff8Book.h"
#include "common/AppError.h"
#include "workbook/WorkbookReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

// The workbook reader on files made by real spreadsheet writers, and on damaged files.
namespace {

// FIXTURE_DIR must be a string literal, because it is joined at compile time with "/"; the result
// is the fixture folder followed by the name, for example ".../cells.xls".
QString fixture(const char* name) { return QStringLiteral(FIXTURE_DIR "/") + QLatin1String(name); }

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // A missing fixture aborts the whole run through qFatal instead of returning empty bytes, so
    // it can never pass as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

QByteArray u16(quint16 v)
{
    QByteArray b(2, '\0');
    // Writes v low byte first: u16(936) gives the bytes 0xA8 then 0x03.
    qToLittleEndian(v, b.data());
    return b;
}

// One BIFF record: type, body length, body.
QByteArray record(quint16 type, const QByteArray& body) { return u16(type) + u16(quint16(body.size())) + body; }

QByteArray label2(quint16 row, quint16 column, const QByteArray& text)
{
    // Body is row, column, three zero bytes, one length byte, then the raw text. For "abc" the
    // body is 2+2+3+1+3 = 11 bytes. char(text.size()) keeps only the low 8 bits of the length.
    return record(0x0004, u16(row) + u16(column) + QByteArray(3, '\0') + char(text.size()) + text);
}

// An Excel 2.1 file with the start, code page and end records of the list export around the given records.
QByteArray biff2(const QByteArray& records, bool end = true)
{
    // With end false the closing record is left out, which gives the "no end record" case a stream
    // the reader must refuse.
    return record(0x0009, u16(5) + u16(0x10)) + record(0x0042, u16(936)) + records + (end ? record(0x000A, {}) : QByteArray());
}

// A minimal .xlsx package around one sheet.
QByteArray xlsx(const QByteArray& sheetData, bool withWorksheet = true)
{
    // The package is written to a temporary folder and read back as bytes. The folder and its file
    // are removed when dir goes out of scope, which happens only after fileBytes has copied them.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        qFatal("cannot create a zip");
    const auto add = [&zip](const char* name, const QByteArray& data) {
        QuaZipFile f(&zip);
        // A failed open or a short write aborts the run, so a test never sees a half-written
        // package.
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromLatin1(name))) || f.write(data) != data.size())
            qFatal("cannot write %s", name);
        f.close();
    };
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    add("_rels/.rels", "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                       "relationships\"><Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                       "</Relationships>");
    // With withWorksheet false, the only sheet's relationship is typed as a chartsheet, so the
    // workbook has no worksheet for the reader to find.
    add("xl/_rels/workbook.xml.rels",
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + rel + (withWorksheet ? "/worksheet" : "/chartsheet")
            + "\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    add("xl/workbook.xml", "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                           "main\" xmlns:r=\"" + rel + "\"><sheets><sheet name=\"a\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // sheetData is inserted unescaped, which lets the damaged-file cases pass in XML that is not
    // well formed.
    add("xl/worksheets/sheet1.xml", "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/"
                                    "spreadsheetml/2006/main\"><sheetData>" + sheetData + "</sheetData></worksheet>");
    zip.close();
    return fileBytes(path);
}

}

class WorkbookTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writing the same name again overwrites the earlier file; damagedFilesAreRefused relies on
    // this for each of its rows.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void cellTextsLoseOnlyBlanksAround_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("text");
        QTest::newRow("spaces") << "  张三 " << "张三";
        QTest::newRow("tab and line break") << "\t1-101\r\n" << "1-101";
        // U+3000 and U+00A0 must survive, so trimCellText strips only spaces, tabs and line breaks
        // at the ends, not every Unicode space.
        QTest::newRow("full-width space is text") << "\u3000张三" << "\u3000张三";
        QTest::newRow("no-break space is text") << "\u00a0张三" << "\u00a0张三";
        QTest::newRow("inner blanks stay") << " 一 区 " << "一 区";
        QTest::newRow("only blanks") << "   " << "";
    }

    void cellTextsLoseOnlyBlanksAround()
    {
        QFETCH(QString, cell);
        QFETCH(QString, text);
        QCOMPARE(trimCellText(cell), text);
    }

    void cellsReadAsExcelShowsThem_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        const QStringList common = {"3", "0.3", "123456789012345", "0", "文字", "2024-01-05", "2024-01-05 09:30:00",
                                    "12.5", "1e-07"};
        QTest::newRow("xls") << fixture("cells.xls") << common;
        // booleans, a formula's last value, a date in a custom format, rich text
        QTest::newRow("xlsx") << fixture("cells.xlsx") << common + QStringList{"True", "6", "2024-01-05", "富文本"};
    }
    void cellsReadAsExcelShowsThem()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        // Row 0 must match expected in length and in order, so every cell of the first row is read
        // as text.
        const WorksheetText sheet = readFirstWorksheet(file, int(expected.size()));
        QCOMPARE(sheet.rowCount(), 3);
        QCOMPARE(sheet.rows[0], expected);
        // cell() counts rows from 1: row 2 is blank, and row 3 is rows[2] in the vector.
        QCOMPARE(sheet.cell(2, 1), QString());
        QCOMPARE(sheet.cell(3, 1), QStringLiteral("第三行"));
        // A position far outside the three rows still reads as a non-null string.
        QVERIFY(!sheet.cell(9, 9).isNull());
    }

    void programsOwnExcel21FileIsRead()
    {
        const QByteArray gbk("\xD7\xA1\xBB\xA7", 4); // 住户
        QByteArray number(8, '\0');
        qToLittleEndian(12.5, number.data());
        // Row 0 holds a text cell and an empty text cell. Row 1 holds a type 0x0002 record
        // carrying the 16-bit value 42 and a type 0x0003 record carrying the double 12.5; they
        // must read back as "42" and "12.5".
        const QByteArray cells = label2(0, 0, gbk) + label2(0, 1, {}) +
                                 record(0x0002, u16(1) + u16(0) + QByteArray(3, '\0') + u16(42)) +
                                 record(0x0003, u16(1) + u16(1) + QByteArray(3, '\0') + number);
        // Although 10 is passed, each row comes back holding only the two cells that were written.
        const WorksheetText sheet = readFirstWorksheet(write(QStringLiteral("own.xls"), biff2(cells)), 10);
        QCOMPARE(sheet.rowCount(), 2);
        QCOMPARE(sheet.rows[0], QStringList({"住户", ""}));
        QCOMPARE(sheet.rows[1], QStringList({"42", "12.5"}));
    }

    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray book = fileBytes(fixture("households.xls"));
        QByteArray farFat = book;
        // Overwrites the four bytes at offset 76 of a real workbook with 0x7FFF, which the reader
        // must reject.
        qToLittleEndian<quint32>(0x7FFF, farFat.data() + 76);

        QTest::newRow("not a workbook") << QByteArray("hello, world") << QStringLiteral("不是Excel工作簿");
        // The empty 0x0004 record has no row, column or text.
        QTest::newRow("cell record without its cell")
            << biff2(label2(0, 0, "a") + record(0x0004, {}) + record(0x0000, QByteArray(8, '\x10')))
            << QStringLiteral("文件已损坏");
        // The length byte claims 50 characters, but only 3 bytes follow.
        QTest::newRow("text longer than its record")
            << biff2(record(0x0004, u16(0) + u16(0) + QByteArray(3, '\0') + char(50) + "abc")) << QStringLiteral("文件已损坏");
        QTest::newRow("no end record") << biff2(label2(0, 0, "a"), false) << QStringLiteral("文件已损坏");
        // The table declares 2 strings but holds only "a".
        QTest::newRow("string table shorter than its count")
            << Biff8Book::workbook(Biff8Book::record(0x00FC, Biff8Book::u32(2) + Biff8Book::u32(2) + Biff8Book::text("a")),
                                   Biff8Book::labelSst(0, 0, 0))
            << QStringLiteral("文件已损坏");
        QTest::newRow("shared string beyond the table")
            << Biff8Book::workbook(Biff8Book::sharedStrings({"a"}), Biff8Book::labelSst(0, 0, 1))
            << QStringLiteral("文件已损坏");
        // Keeps only the first 3000 bytes of a valid workbook.
        QTest::newRow("compound file cut short") << book.left(3000) << QStringLiteral("文件已损坏");
        QTest::newRow("allocation table outside the file") << farFat << QStringLiteral("文件已损坏");
        // The c element is never closed.
        QTest::newRow("xlsx with broken xml") << xlsx("<row r=\"1\"><c r=\"A1\"><v>1</v></row>")
                                              << QStringLiteral("文件已损坏");
        // Row 70000 lies past the limit, and the message must name 65536.
        QTest::newRow("xlsx beyond 65536 rows")
            << xlsx("<row r=\"70000\"><c r=\"A70000\"><v>1</v></c></row>") << QStringLiteral("65536");
        QTest::newRow("xlsx without a worksheet") << xlsx("", false) << QStringLiteral("没有工作表");
        // a small zip that unpacks to more than the reader takes
        QTest::newRow("xlsx zip bomb") << xlsx(QByteArray(101 * 1024 * 1024, ' ')) << QStringLiteral("过大");
    }
    void damagedFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        // Every row is saved under the .xls name, even the xlsx packages, so the reader has to
        // tell the formats apart by content and not by suffix.
        const QString path = write(QStringLiteral("damaged.xls"), bytes);
        try {
            // Returning normally counts as a failure; only an AppError passes.
            readFirstWorksheet(path, 10);
            QFAIL("the file was read");
        } catch (const AppError& e) {
            // The message must contain both the file's path and the row's reason; on failure the
            // full text is printed.
            QVERIFY2(e.text().contains(path) && e.text().contains(reason), qPrintable(e.text()));
        }
    }

    void sharedStringsRunOnIntoContinueRecords()
    {
        namespace B = Biff8Book;
        // the second string's characters start one byte wide and go on two bytes wide in the next record
        const QByteArray table = B::record(0x00FC, B::u32(3) + B::u32(3) + B::text("ab") + B::u16(4) + char(0) + "xy")
                                 + B::record(0x003C, char(1) + B::u16(0x4F4F) + B::u16(0x6237) + B::text("c"));
        // Three cells point at table indexes 0, 1 and 2, so the third string must be found right
        // after the continued one.
        const QByteArray book = B::workbook(table, B::labelSst(0, 0, 0) + B::labelSst(0, 1, 1) + B::labelSst(0, 2, 2));
        const WorksheetText sheet = readFirstWorksheet(write(QStringLiteral("continued.xls"), book), 10);
        QCOMPARE(sheet.rows, QVector<QStringList>{QStringList({"ab", "xy住户", "c"})});
    }

    void farDatesReadAsNumbers()
    {
        // past 9999-12-31 no date is shown: the number is
        QCOMPARE(readFirstWorksheet(fixture("far_dates.xls"), 1).cell(20, 1), QStringLiteral("2000000000"));
    }
};

// Runs the slots in declaration order under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(WorkbookTest)
#include "tst_workbook.moc"
