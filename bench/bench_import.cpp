// Time of the household import: 5,000 rows that each replace a registered household, from the click on
// "导入住户信息" to "导入成功！", each under 3 s, for an Excel 2.1 file as the list export writes it, an
// .xlsx file and, when Debian's python3-xlwt is there, an Excel 97-2003 file. An import that does not
// end with its message or leaves a household unreplaced is a miss; exits non-zero on a miss.
#include "BenchTools.h"
#include "TestEnv.h"

#include "basicdata/TFormdyzl.h"
#include "workbook/Biff2Writer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QPushButton>
#include <cstdio>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace {

// Gives the ten fields of household i in the import's column order; for i = 1234 the number is
// "2-3-135" (1234 / 1000 + 1, 1234 / 100 % 10 + 1, 1234 % 100 + 101), the phone "13800001234", the
// area "124.5" (60 + 64 + 0.5) and the last field "否" because i is even. The number follows the
// same formula as the households seeded in timeImport, so each row meets one to replace.
QStringList householdRow(int i)
{
    return {QString::number(i), QStringLiteral("%1-%2-%3").arg(i / 1000 + 1).arg(i / 100 % 10 + 1).arg(i % 100 + 101),
            QStringLiteral("住户%1").arg(i), QStringLiteral("阳光花园"), QStringLiteral("%1栋").arg(i % 30 + 1),
            QStringLiteral("%1单元").arg(i % 4 + 1), QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')),
            QString::number(60 + i % 90 + 0.5), QStringLiteral("1.2"), i % 2 ? QStringLiteral("是") : QStringLiteral("否")};
}

// Row 0 holds the ten titles and rows 1..rows the households, so sheet row i is household i.
void writeBiff2(const QString& path, int rows)
{
    auto f = XlsCreate(path);
    const QStringList titles = {"序号", "户号", "户名", "区域名称", "楼栋名称", "所在单元", "联系电话", "面积", "物业费单价", "按面积算物业费"};
    for (int c = 0; c < titles.size(); ++c)
        XlsWriteLabel(*f, 0, quint16(c), titles[c]);
    for (int i = 1; i <= rows; ++i) {
        const QStringList row = householdRow(i);
        // Column 0 is written here as an integer, which is why the loop below starts at column 1.
        XlsWriteInteger(*f, quint16(i), 0, i);
        for (int c = 1; c < row.size(); ++c) {
            // Area and unit price go in as numbers; every other field, the phone included, stays a
            // label.
            if (c == 7 || c == 8)
                XlsWriteNumber(*f, quint16(i), quint16(c), row[c].toDouble());
            else
                XlsWriteLabel(*f, quint16(i), quint16(c), row[c]);
        }
    }
    XlsClose(*f);
}

// Builds the sheet as one XML string with inline strings, so no shared-string part is needed. Its
// header row holds only the first title, and data row i lands on sheet row i + 1.
void writeXlsx(const QString& path, int rows)
{
    QByteArray sheet = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                       "main\"><sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>序号</t></is></c></row>";
    for (int i = 1; i <= rows; ++i) {
        const QStringList row = householdRow(i);
        sheet += "<row r=\"" + QByteArray::number(i + 1) + "\">";
        for (int c = 0; c < row.size(); ++c) {
            // The number, area and price columns are written as bare values; the rest are inline
            // strings.
            if (c == 0 || c == 7 || c == 8)
                sheet += "<c><v>" + row[c].toUtf8() + "</v></c>";
            else
                sheet += "<c t=\"inlineStr\"><is><t>" + row[c].toUtf8() + "</t></is></c>";
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // Package relations point to the workbook, the workbook's relations point to the sheet, and
    // the workbook names that one sheet "a".
    const QList<std::pair<QString, QByteArray>> parts = {
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"r1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/_rels/workbook.xml.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                       "<Relationship Id=\"r1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                                       "</Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" + rel +
                                "\"><sheets><sheet name=\"a\" sheetId=\"1\" r:id=\"r1\"/></sheets></workbook>"},
        {"xl/worksheets/sheet1.xml", sheet},
    };
    QuaZip zip(path);
    zip.open(QuaZip::mdCreate);
    // Each part is opened, written and closed before the next, so only one entry is open in the
    // archive at a time.
    for (const auto& [name, data] : parts) {
        QuaZipFile f(&zip);
        f.open(QIODevice::WriteOnly, QuaZipNewInfo(name));
        f.write(data);
        f.close();
    }
    zip.close();
}

// Has Python's xlwt write the same rows as householdRow; its floor division gives the same numbers
// for positive i. Returns false when the interpreter cannot start or the script exits non-zero,
// for instance when xlwt is not installed.
bool writeBiff8(const QString& path, int rows)
{
    const QString script = QStringLiteral(
        "import sys, xlwt\n"
        "b = xlwt.Workbook(encoding='utf-8'); s = b.add_sheet('a'); s.write(0, 0, '序号')\n"
        "for i in range(1, %1 + 1):\n"
        "    for c, v in enumerate([i, '%d-%d-%d' % (i // 1000 + 1, i // 100 % 10 + 1, i % 100 + 101), '住户%d' % i,\n"
        "                          '阳光花园', '%d栋' % (i % 30 + 1), '%d单元' % (i % 4 + 1), '138%08d' % i,\n"
        "                          60 + i % 90 + 0.5, 1.2, '是' if i % 2 else '否']):\n"
        "        s.write(i, c, v)\n"
        "b.save(sys.argv[1])\n").arg(rows);
    return QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path}) == 0;
}

double timeImport(TestEnv& env, const QString& file, int rows)
{
    // Reseeds the table before each import with households 1..rows named 'old', so every format
    // starts from the same rows and a replaced household shows up as a changed name.
    env.inOneTransaction([&] {
        env.exec(QStringLiteral("delete from d_khmcb"));
        env.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                                "insert into d_khmcb (xh, hh, hm, sdj, ddj) "
                                "select i, (i / 1000 + 1) || '-' || (i / 100 % 10 + 1) || '-' || (i % 100 + 101), 'old', 2, 1 from n"),
                 {rows});
    });
    TFormdyzl dialog;
    dialog.show();
    env.clearMessages();
    // One true answer is queued and the file dialog is answered with the prepared file, so the
    // import runs without a person.
    env.answers = {true};
    env.dialogs.push_back([file](QDialog* d) {
        auto* files = qobject_cast<QFileDialog*>(d);
        files->hide();
        files->selectFile(file);
        return int(QDialog::Accepted);
    });
    QElapsedTimer t;
    t.start();
    dialog.findChild<QPushButton*>(QStringLiteral("spSkinButton6"))->click();
    // The time is read as soon as click() returns, so it covers only the work the click does
    // before it returns.
    const double seconds = t.nsecsElapsed() / 1e9;
    // Success needs both the closing message and all rows renamed; any other outcome returns -1.
    const bool ok = env.lastMessage() == QStringLiteral("导入成功！")
                    && env.scalar(QStringLiteral("select count(*) from d_khmcb where hm <> 'old'")).toInt() == rows;
    return ok ? seconds : -1;
}

}

int main(int argc, char** argv)
{
    BenchTools::offscreenByDefault();
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    TestEnv env;

    BenchTools::Verdicts v;
    // A negative time fails "every household replaced" and is then not judged against the 3 s
    // limit.
    const auto judge = [&](const char* kind, double seconds) {
        v.check(qPrintable(QStringLiteral("%1: every household replaced").arg(QLatin1String(kind))), seconds >= 0);
        if (seconds >= 0)
            v.limit(qPrintable(QStringLiteral("%1, %2 rows: the import").arg(QLatin1String(kind)).arg(rows)), seconds, 3, "s");
    };
    const QString biff2 = env.path(QStringLiteral("list.xls"));
    writeBiff2(biff2, rows);
    judge("Excel 2.1 (list export)", timeImport(env, biff2, rows));

    const QString xlsx = env.path(QStringLiteral("book.xlsx"));
    writeXlsx(xlsx, rows);
    judge(".xlsx", timeImport(env, xlsx, rows));

    const QString biff8 = env.path(QStringLiteral("book.xls"));
    // When the file cannot be written, the format is only reported as skipped and adds no verdict.
    if (writeBiff8(biff8, rows))
        judge("Excel 97-2003", timeImport(env, biff8, rows));
    else
        std::printf("Excel 97-2003: skipped, /usr/bin/python3 with xlwt is missing\n");
    return v.exitCode();
}
