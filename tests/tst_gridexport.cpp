/*
 * Checks that GridExport writes the columns a table view shows, in the order it shows them, to
 * each of its five formats, and that each file reads back as the view shows it. Each case builds a
 * view with makeGrid or a QTableView over a model, wraps it in a GridExport::Sheet and calls
 * GridExport::write. It then reads the file back through the ExportReaders functions or looks at
 * its raw bytes and records. TestEnv gives each case a scratch folder through path() and dir(),
 * and FileSizeLimit caps file size to stand for a full disk. A failed write is expected to throw
 * AppError with a text that names the path.
 */
#include "Biff2Records.h"
#include "ExportReaders.h"
#include "FileSizeLimit.h"
#include "TableGrid.h"
#include "TestEnv.h"

#include "common/AppError.h"
#include "ui/GridExport.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <memory>

using GridExport::Format;
// Registers the enum with Qt's meta-type system so QTest::addColumn<Format> and QFETCH can carry
// it in data rows.
Q_DECLARE_METATYPE(GridExport::Format)

namespace {

// A double-typed QVariant built without a value; the read-back test expects it to export as an
// empty cell, not as 0.
const QVariant kNoNumber{QMetaType::fromType<double>()};
// Every character a format must escape, and characters beyond GBK and beyond the BMP.
const QString kHostile = QStringLiteral("tab\there, \"quoted\"\nnext <b>&amp; {braces} \\back\\ 😀 é");

// A list of n rows numbered from 1, without the memory of a full item model.
class NumberedRows : public QAbstractTableModel {
public:
    // The row count is fixed when the model is built; rows are generated on request, so 65536 of
    // them cost only this int.
    explicit NumberedRows(int rows, QObject* parent = nullptr) : QAbstractTableModel(parent), m_rows(rows) {}
    // A valid parent gets 0, which keeps the model a flat table; the column count below is fixed
    // at 2 in the same way.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Every other role yields an empty QVariant, so the export sees no decoration or font
        // data.
        if (role != Qt::EditRole && role != Qt::DisplayRole)
            return {};
        // Column 0 is a qlonglong equal to row + 1, so row index 65535 shows 65536; column 1 is
        // the same text in every row.
        return index.column() == 0 ? QVariant(qlonglong(index.row() + 1)) : QVariant(QStringLiteral("住户名称"));
    }
    // Orientation is ignored: section 0 gets the first label and every other section the second,
    // vertical headers included.
    QVariant headerData(int section, Qt::Orientation, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(section == 0 ? QStringLiteral("序号") : QStringLiteral("户名"))
                                       : QVariant();
    }

private:
    int m_rows;
};

// Chooses the reader for each format so that one comparison covers them all; Text and Csv share
// readDelimited and differ only in the separator.
Table readBack(Format format, const QString& path, QString* error)
{
    switch (format) {
    case Format::Excel:
        return readXlsCells(path, error);
    case Format::Text:
        return readDelimited(path, u'\t', error);
    case Format::Csv:
        return readDelimited(path, u',', error);
    case Format::Html:
        return readHtmlTable(path, error);
    case Format::Rtf:
        return readRtfTable(path, error);
    }
    // Reached only for a value outside the enum; the empty Table then cannot equal any expected
    // table.
    return {};
}

// Hidden files are listed too and the names are sorted, so a leftover temporary file, even one
// whose name starts with a dot, changes the list the tests compare.
QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// One data row per format, each named after that format's extension; it is shared by the read-back
// and replace tests.
void addFormats()
{
    QTest::addColumn<Format>("format");
    QTest::newRow("xls") << Format::Excel;
    QTest::newRow("txt") << Format::Text;
    QTest::newRow("csv") << Format::Csv;
    QTest::newRow("htm") << Format::Html;
    QTest::newRow("rtf") << Format::Rtf;
}

}

// QTest runs each private slot as a test case; a slot ending in _data fills the rows for the slot
// of the same name, which then runs once per row.
class GridExportTest : public QObject {
    Q_OBJECT

private slots:
    void everyFormatReadsBackAsShown_data() { addFormats(); }
    void everyFormatReadsBackAsShown()
    {
        QFETCH(Format, format);
        TestEnv env(false);
        // Five model columns mix text, doubles and qlonglong; row two has a valueless amount and
        // an empty note, and row three has a negative fraction and a formula-like text.
        auto grid = makeGrid({"户号", "内部", "金额", "数量", "备注"},
                             {{"1-101", "x", 120.5, qlonglong(3), kHostile},
                              {"张三", "y", kNoNumber, qlonglong(0), QString()},
                              {"𠀀号", "z", -0.1, qlonglong(70000), "=1+2,;"}});
        // The hidden column must not appear in any format; the expected table below has no 内部
        // column.
        grid->setColumnHidden(1, true);
        // the amount shown first: the order shown counts, not the model's
        grid->horizontalHeader()->moveSection(2, 0);
        // The extension comes from GridExport::extension, so each data row writes a file that
        // readBack can pick a reader for.
        const QString path = env.path("list." + GridExport::extension(format));

        GridExport::write(GridExport::Sheet(grid.get()), format, path);

        QString error;
        const Table table = readBack(format, path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // the workbook holds GBK: what GBK lacks is "?"
        const bool gbk = format == Format::Excel;
        QString hostile = kHostile;
        if (gbk)
            hostile.replace(QStringLiteral("😀"), QStringLiteral("?"));
        // The expected header follows the visual order after the move: 金额 first, then 户号, with 内部
        // left out. Numbers come back as text: 120.5, 3, 0 and 70000, and the valueless double
        // comes back as an empty cell.
        Table expected{{"金额", "户号", "数量", "备注"},
                       {"120.5", "1-101", "3", hostile},
                       {"", "张三", "0", ""},
                       {"-0.1", gbk ? "?号" : "𠀀号", "70000", "=1+2,;"}};
        QCOMPARE(table, expected);
        // Only one file whose name holds "list" may remain after the write: the target itself,
        // with no temporary copy beside it.
        QCOMPARE(filesIn(env.dir().chopped(1)).filter("list"), QStringList{"list." + GridExport::extension(format)});
    }

    void numbersStayNumbers()
    {
        TestEnv env(false);
        // One row with a double, a qlonglong and a text that looks like a number; every format
        // must keep the first two as numbers and the last as text.
        auto grid = makeGrid({"金额", "数量", "文字"}, {{12.34, qlonglong(7), "12"}});
        const GridExport::Sheet sheet(grid.get());

        GridExport::write(sheet, Format::Excel, env.path("n.xls"));
        const QStringList records = recordTexts(env.path("n.xls"));
        QVERIFY(records.contains("N 1,0 12.34"));
        QVERIFY(records.contains("I 1,1 7"));
        QVERIFY(records.contains("L 1,2 12"));

        GridExport::write(sheet, Format::Html, env.path("n.htm"));
        QFile html(env.path("n.htm"));
        QVERIFY(html.open(QIODevice::ReadOnly));
        // HTML marks number cells with class "n", and the text cell has no class.
        QVERIFY(html.readAll().contains("<tr><td class=\"n\">12.34</td><td class=\"n\">7</td><td>12</td></tr>"));

        GridExport::write(sheet, Format::Rtf, env.path("n.rtf"));
        QFile rtf(env.path("n.rtf"));
        QVERIFY(rtf.open(QIODevice::ReadOnly));
        const QByteArray r = rtf.readAll();
        // In RTF, numbers are right-aligned with \qr and text is left-aligned with \ql.
        QVERIFY(r.contains("\\qr 12.34\\cell"));
        QVERIFY(r.contains("\\ql 12\\cell"));
        // Chinese as \uN? escapes; the font is 宋体 in code page 936
        QVERIFY(r.contains("{\\b \\u-28207?\\u-26467?}\\cell"));
        QVERIFY(r.contains("\\fcharset134 \\'cb\\'ce\\'cc\\'e5;"));
    }

    // The fee detail's 22 columns with long notes: the table stays on landscape A4 inside its margins.
    void rtfTableFitsThePrintableWidth()
    {
        TestEnv env(false);
        QStringList titles;
        QVariantList row;
        for (int c = 0; c < 22; ++c) {
            titles << QStringLiteral("列%1").arg(c);
            // The first two columns hold the numbers 0 and 1. Column c ≥ 2 holds c × 3 copies of
            // one character, so column 2 has 6 characters and column 21 has 63, far more than fit
            // at natural width.
            row << (c < 2 ? QVariant(qlonglong(c)) : QVariant(QString(c * 3, QChar(0x5907))));
        }
        auto grid = makeGrid(titles, {row});
        GridExport::write(GridExport::Sheet(grid.get()), Format::Rtf, env.path("wide.rtf"));
        QFile rtf(env.path("wide.rtf"));
        QVERIFY(rtf.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(rtf.readAll());
        // Reads the digits after the first match of an RTF control word; a missing word gives -1,
        // which makes the printable width wrong and fails the checks below.
        const auto number = [&](const QString& word) {
            const QRegularExpressionMatch m = QRegularExpression("\\\\" + word + "(\\d+)").match(text);
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        // Paper width minus the left and right margins, in the twips RTF uses; the last cell edge
        // must not pass it.
        const int printable = number("paperw") - number("margl") - number("margr");
        QVERIFY(printable > 0);
        QList<int> edges;
        // Only the text before the first \row is searched, so the 22 edges collected belong to the
        // first row alone.
        const QString firstRow = text.section(QStringLiteral("\\row"), 0, 0);
        // Each \cellxN is the right edge of a cell measured from the left margin, so a cell's
        // width is the difference between neighbouring edges.
        for (const QRegularExpressionMatch& m : QRegularExpression("\\\\cellx(\\d+)").globalMatch(firstRow))
            edges << m.captured(1).toInt();
        QCOMPARE(edges.size(), 22);
        QVERIFY2(edges.last() <= printable, qPrintable(QStringLiteral("%1 > %2").arg(edges.last()).arg(printable)));
        // the narrow columns keep their width; the wide ones share the rest evenly
        QCOMPARE(edges[0], edges[1] - edges[0]);
        QVERIFY(edges[21] - edges[20] == edges[20] - edges[19]);
        QVERIFY(edges[21] - edges[20] > edges[0]);
    }

    // Rows pin the naming rule: the format's own extension is matched without regard to case and
    // kept as typed; anything else gets the extension appended. Only the last three letters are
    // compared, so "feesxls" counts as having xls, while "fees.html" ends in "tml" and becomes
    // "fees.html.htm".
    void fileNameRule_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << Format::Csv << "fees" << "fees.csv";
        QTest::newRow("upper-case extension kept") << Format::Csv << "fees.CSV" << "fees.CSV";
        QTest::newRow("html gets htm") << Format::Html << "fees.html" << "fees.html.htm";
        QTest::newRow("htm kept") << Format::Html << "fees.HTM" << "fees.HTM";
        QTest::newRow("other extension") << Format::Excel << "fees.txt" << "fees.txt.xls";
        QTest::newRow("text") << Format::Text << "费用" << "费用.txt";
        QTest::newRow("rtf") << Format::Rtf << "a.rtf" << "a.rtf";
        QTest::newRow("last three letters only") << Format::Excel << "feesxls" << "feesxls";
    }
    void fileNameRule()
    {
        QFETCH(Format, format);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QCOMPARE(GridExport::withExtension(typed, format), written);
    }

    // For every format there are three failures: a folder that does not exist, a folder path that
    // is really the file "plain", and a 16 KiB size limit that an existing file must survive.
    void failedWriteLeavesNoFileAndTheOldOneWhole_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("diskFull");
        const Format formats[] = {Format::Excel, Format::Text, Format::Csv, Format::Html, Format::Rtf};
        for (Format f : formats) {
            const QString ext = GridExport::extension(f);
            QTest::newRow(qPrintable(ext + ": missing folder")) << f << "没有的文件夹/list." + ext << false;
            QTest::newRow(qPrintable(ext + ": folder is a file")) << f << "plain/list." + ext << false;
            QTest::newRow(qPrintable(ext + ": disk full")) << f << "list." + ext << true;
        }
    }
    void failedWriteLeavesNoFileAndTheOldOneWhole()
    {
        QFETCH(Format, format);
        QFETCH(QString, name);
        QFETCH(bool, diskFull);
        TestEnv env(false);
        {
            // Creates the empty file "plain" so that "plain/list.ext" asks for a folder where a
            // file stands.
            QFile plain(env.path("plain"));
            QVERIFY(plain.open(QIODevice::WriteOnly));
        }
        const QString path = env.path(name);
        // Only the disk-full case has an earlier file at the target; its content must survive the
        // failed write.
        if (diskFull) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("last month's list");
        }
        // The file names before the write; after it they must be exactly the same, with no partial
        // target or temporary file.
        const QStringList before = filesIn(env.dir());
        // 4000 rows of at least a dozen bytes each come to well over 48 KB in every format, so the
        // 16384-byte limit is reached partway through.
        auto grid = makeGrid({"户号", "户名", "金额"},
                             QList<QVariantList>(4000, QVariantList{"1-101", "住户名称", 88.5}));
        QString error;
        {
            // The limit object lives only in this block, so it is destroyed before the checks
            // below read the folder and the old file.
            std::unique_ptr<FileSizeLimit> limit;
            if (diskFull)
                limit = std::make_unique<FileSizeLimit>(16 * 1024);
            try {
                GridExport::write(GridExport::Sheet(grid.get()), format, path);
            } catch (const AppError& e) {
                error = e.text();
            }
        }
        // The error text must name the target in native separators, so the message points the user
        // at the file that failed.
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
        QCOMPARE(filesIn(env.dir()), before);
        if (diskFull) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("last month's list"));
        } else {
            QVERIFY(!QFile::exists(path));
        }
    }

    void workbookRefusesRowsItCannotHold()
    {
        TestEnv env(false);
        QTableView grid;
        // 65536 rows is one more than the 65535 data rows the message gives as the workbook limit,
        // since the header takes a row of its own.
        NumberedRows rows(65536);
        grid.setModel(&rows);
        QString error;
        try {
            GridExport::write(GridExport::Sheet(&grid), Format::Excel, env.path("big.xls"));
        } catch (const AppError& e) {
            error = e.text();
        }
        QCOMPARE(error, QStringLiteral("列表有65536行，Excel文件最多只能容纳65535行数据，请缩小查询范围或导出为其它格式。"));
        // A refused workbook must leave no file behind, not even an empty one.
        QVERIFY(!QFile::exists(env.path("big.xls")));

        // the text formats hold every row
        GridExport::write(GridExport::Sheet(&grid), Format::Csv, env.path("big.csv"));
        QString readError;
        const Table table = readDelimited(env.path("big.csv"), u',', &readError);
        QVERIFY(readError.isEmpty());
        // 65537 lines are the header plus all 65536 rows; the last line shows 65536 because
        // NumberedRows numbers from 1.
        QCOMPARE(table.size(), 65537);
        QCOMPARE(table.last(), QStringList({"65536", "住户名称"}));
    }

    void replacesAnExistingFileWhole_data() { addFormats(); }
    // The old file of 100000 bytes is far longer than the new one, so any old bytes left after the
    // new content would make the read-back differ.
    void replacesAnExistingFileWhole()
    {
        QFETCH(Format, format);
        TestEnv env(false);
        const QString path = env.path("list." + GridExport::extension(format));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(100000, 'x'));
        }
        auto grid = makeGrid({"户号"}, {{"1-101"}});
        GridExport::write(GridExport::Sheet(grid.get()), format, path);
        QString error;
        QCOMPARE(readBack(format, path, &error), Table({{"户号"}, {"1-101"}}));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
};

// Creates the application object that widgets need and runs every test slot in order.
QTEST_MAIN(GridExportTest)
#include "tst_gridexport.moc"
