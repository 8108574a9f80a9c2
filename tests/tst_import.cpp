/*
 * Drives the household import dialog TFormdyzl through its buttons and checks what reaches the
 * database. Each test gets a fresh TestEnv and a newly shown dialog from init. It seeds tables
 * with SQL and queues scripted answers for confirmation boxes and for the file dialog, then clicks
 * a button found by object name. It then compares the recorded message texts, progress-bar values,
 * cursor state and table rows. Workbooks come from fixture files, from Biff8Book records, from
 * writeXlsx, or from the program's own list export, so several writers' output is read.
 */
#include "Biff8Book.h"
#include "MainWindowFixture.h"

#include "basicdata/TFormdyzl.h"
#include "common/AppPaths.h"
#include "data/Tdbhouse.h"
#include "ui/ListExport.h"
#include "ui/TextFields.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

// The import dialog, driven through its buttons, with workbooks made by real spreadsheet writers.
namespace {

// FIXTURE_DIR is a string literal joined at compile time; the name goes through QLatin1String, so
// fixture names must be plain ASCII.
QString fixture(const char* name) { return QStringLiteral(FIXTURE_DIR "/") + QLatin1String(name); }

// Matched exactly as the first message of every household import, so any change to the dialog's
// wording has to be copied here.
const char* const kQuestion = "您确定要重新导入住户信息吗，如果是，则原有的客户信息数据会被更新";

// The register as text, one household a line, NULL shown as such.
QStringList households(const TestEnv& env)
{
    QStringList out;
    // The column order matches the insert in addHousehold, and ordering by hh then xh gives a
    // fixed order whatever order the rows were inserted in.
    for (const QSqlRecord& r : env.rows(QStringLiteral("select xh, hh, hm, xqmc, dmc, dymc, lxdh, mj, dj, sfmj, sdj, ddj "
                                                       "from d_khmcb order by hh, xh"))) {
        QStringList fields;
        for (int i = 0; i < r.count(); ++i)
            fields << (r.isNull(i) ? QStringLiteral("NULL") : r.value(i).toString());
        out << fields.join('|');
    }
    return out;
}

// A one-sheet .xlsx of inline strings, the least a reader must take.
bool writeXlsx(const QString& path, const QList<QStringList>& rows)
{
    // Every cell is an inline string, so the package needs no shared-strings or styles part, and
    // numbers arrive as text.
    QString sheet = QStringLiteral("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    for (int r = 0; r < rows.size(); ++r) {
        // List row r becomes sheet row r + 1, because spreadsheet rows count from 1.
        sheet += QStringLiteral("<row r=\"%1\">").arg(r + 1);
        for (int c = 0; c < rows[r].size(); ++c)
            sheet += QStringLiteral("<c r=\"%1%2\" t=\"inlineStr\"><is><t>%3</t></is></c>")
                         .arg(QChar('A' + c))
                         .arg(r + 1)
                         .arg(rows[r][c].toHtmlEscaped());
        sheet += QStringLiteral("</row>");
    }
    sheet += QStringLiteral("</sheetData></worksheet>");
    // The chain a reader follows: the package relationships point to xl/workbook.xml, the workbook
    // lists one sheet under rId1, and the workbook relationships map rId1 to
    // worksheets/sheet1.xml.
    const QList<std::pair<QString, QString>> parts = {
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"r1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
         "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheet},
    };
    QuaZip zip(path);
    // A failure to create the archive returns false, and the caller turns that into a failed
    // QVERIFY.
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto& part : parts) {
        QuaZipFile f(&zip);
        // Each entry is opened under its part name, written as UTF-8 and closed before the next
        // entry is opened.
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(part.first)))
            return false;
        f.write(part.second.toUtf8());
        f.close();
    }
    zip.close();
    // The archive is only finished on close, so the zip error code is read after it to report
    // whether the file is complete.
    return zip.getZipError() == 0;
}

// Takes twelve values by position, in the same column order that households() prints.
void addHousehold(const TestEnv& env, const QVariantList& values)
{
    env.exec(QStringLiteral("insert into d_khmcb (xh, hh, hm, xqmc, dmc, dymc, lxdh, mj, dj, sfmj, sdj, ddj) "
                            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             values);
}

}

// Qt Test runs init before and cleanup after each private slot, so no test sees another's rows,
// messages or queued answers. The two shown* fields are filled by the file-dialog script so tests
// can check where the dialog opened and what it offered.
class ImportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Reset before env in cleanup, so the dialog never outlives the environment it was made in.
    std::unique_ptr<TFormdyzl> dialog;
    // Ends in '/' so that importReplacesHouseholdsByNumber can compare it directly with
    // AppPaths::programDir().
    QString shownDirectory;
    QStringList shownFilters;

    template <class T>
    T* child(const char* name) const
    {
        // findChild searches all descendants by object name. qFatal aborts the whole run instead
        // of failing one test, so a renamed control is noticed at once.
        T* c = dialog->findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    // The buttons are looked up by their object names as they stand; which name does what is shown
    // only by the tests that click them.
    void click(const char* name) { child<QPushButton>(name)->click(); }

    // The file dialog answers with this workbook.
    void chooseFile(const QString& path)
    {
        // The handler is queued before the click and taken by the next dialog that opens.
        env->dialogs.push_back([this, path](QDialog* d) {
            auto* files = qobject_cast<QFileDialog*>(d);
            // Any dialog that is not a QFileDialog named op1 is rejected, so an unexpected dialog
            // cancels the import instead of being handed the path.
            if (!files || d->objectName() != QLatin1String("op1"))
                return int(QDialog::Rejected);
            // Directory and filters are read before selectFile, so they record what the dialog
            // offered when it opened.
            shownDirectory = files->directory().absolutePath() + '/';
            shownFilters = files->nameFilters();
            files->hide();
            files->selectFile(path);
            // Returned as the dialog's result, so the import proceeds with the selected path.
            return int(QDialog::Accepted);
        });
    }

    void importFile(const QString& path)
    {
        // Both the yes answer and the file script are queued before the click, because the import
        // runs to its end inside click() and the assertions follow immediately.
        env->answers = {true};
        chooseFile(path);
        click("spSkinButton6");
    }

    // Seeds A-101, which every household workbook replaces, and Z-9, which none contains. It also
    // seeds one d_djb bill and one d_mxb line for A-101, so tests can check that bills survive an
    // import or a delete-all.
    void arrangeRegister()
    {
        addHousehold(*env, {99, "A-101", "旧名", "旧区", "旧楼", "旧单元", "1", 1, 1, "否", 2.5, 0.8});
        addHousehold(*env, {3, "Z-9", "留下", "月亮湾", "5栋", "1单元", "13500000000", 60, 1.5, "是", 2.5, 0.8});
        env->exec(QStringLiteral("insert into d_djb (djh, hh, hm, zje) values ('SD0001', 'A-101', '旧名', 88)"));
        env->exec(QStringLiteral("insert into d_mxb (djh, hh, xmmc, je) values ('SD0001', 'A-101', '水费', 88)"));
    }

    // Returns the last message only when it is an Error, and an empty string otherwise, so a run
    // that ends on any other message fails the contains() checks.
    QString lastErrorText() const
    {
        return !env->messages.isEmpty() && env->messages.last().kind == Messages::Kind::Error ? env->lastMessage()
                                                                                               : QString();
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        dialog = std::make_unique<TFormdyzl>();
        // Shown so that child visibility and the dialog's own isVisible checks reflect a live
        // window.
        dialog->show();
    }
    void cleanup()
    {
        dialog.reset();
        env.reset();
    }

    void importReplacesHouseholdsByNumber_data()
    {
        QTest::addColumn<QString>("file");
        // the .xls has a shorter second sheet as its active sheet; the .xlsx has no row 1 at all
        QTest::newRow("xls") << fixture("households.xls");
        QTest::newRow("xlsx") << fixture("households.xlsx");
    }
    void importReplacesHouseholdsByNumber()
    {
        QFETCH(QString, file);
        arrangeRegister();
        auto* bar = child<QProgressBar>("pg1");
        // The spy records every value the bar takes, in order.
        QSignalSpy progress(bar, &QProgressBar::valueChanged);
        QList<bool> waiting;
        // Samples the override cursor at each value change, giving one flag per progress step to
        // set beside the spy's values.
        connect(bar, &QProgressBar::valueChanged, this, [&waiting] {
            const QCursor* cursor = QApplication::overrideCursor();
            waiting << (cursor && cursor->shape() == Qt::WaitCursor);
        });

        importFile(file);

        // Exactly two messages, the question and success: skipped or corrected rows raise no
        // message of their own.
        QCOMPARE(env->messageTexts(), QStringList({kQuestion, "导入成功！"}));
        QCOMPARE(env->messages.first().caption, QStringLiteral("询问"));
        // The file dialog opens in the program directory and offers one filter covering both .xls
        // and .xlsx.
        QCOMPARE(shownDirectory, AppPaths::programDir());
        QVERIFY(shownFilters.join(' ').contains(QLatin1String("*.xls *.xlsx")));
        QCOMPARE(households(*env),
                 QStringList({
                     "9|1001|孙八|月亮湾|2栋|2单元|13600000000|66.25|3|是|0|0",
                     // replaced from the row: the old prices are gone
                     "5|A-101|王五|阳光花园|1栋|1单元|13900000000|12.5|1.5|是|0|0",
                     // serial "abc" and price "n/a" store 0, the area typed as text 12.5
                     "0|A-102|赵六|阳光花园|1栋|2单元||12.5|0|否|0|0",
                     // texts trimmed
                     "8|B-201|钱七|月亮湾|2栋|1单元|13700000000|80|2|否|0|0",
                     "10|B-202|周九|月亮湾|3栋|1单元||70|2|否|0|0",
                     // not in the workbook: stays
                     "3|Z-9|留下|月亮湾|5栋|1单元|13500000000|60|1.5|是|2.5|0.8",
                 }));
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_khmcb where hm = '无户号'")).toInt(), 0);
        // The replaced household's bill in d_djb is still there, so re-importing a number does not
        // touch its bills.
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_djb where hh = 'A-101'")).toInt(), 1);
        // row by row to the last used row; the row without a number sends the bar to the end; back to 0
        QList<int> values;
        for (const auto& args : progress)
            values << args.at(0).toInt();
        // The sequence has eight changes: 2, 3 and 4 for rows, 7 at the numberless row, 5, 6 and 7
        // for the rest, then 0. That matches the eight cursor samples below, only the last of
        // which is false.
        QCOMPARE(values, QList<int>({2, 3, 4, 7, 5, 6, 7, 0}));
        // the rows under the wait cursor, the message and what follows it under the arrow
        QCOMPARE(waiting, QList<bool>({true, true, true, true, true, true, true, false}));
        // No message box appeared while the wait cursor was set.
        QCOMPARE(env->waitingMessages, QStringList());
        // A successful import leaves the dialog open.
        QVERIFY(dialog->isVisible());
    }

    // Workbooks as an office suite saves them: every cell reads as the spreadsheet shows it, a formula by the
    // result saved with it.
    void savedValuesImportAsShown_data()
    {
        using namespace Biff8Book;
        QTest::addColumn<QByteArray>("cells");
        QTest::addColumn<QString>("household");
        // Turns a list of raw bytes into a formula's token stream; the decoded formula is written
        // beside each use.
        const auto tokens = [](std::initializer_list<quint8> bytes) {
            QByteArray out;
            for (quint8 b : bytes)
                out += char(b);
            return out;
        };
        // shared strings: 0 the title, 1 "A-1", 2 empty
        QTest::newRow("empty shared string")
            << number(1, 0, 1) + labelSst(1, 1, 1) + labelSst(1, 2, 2) + labelSst(1, 6, 2) << "1|A-1||||||0|0||0|0";
        QTest::newRow("numeric formulas")
            << formula(1, 0, numberResult(1), tokens({0x41, 0x08, 0x00, 0x1E, 0x01, 0x00, 0x04})) // =ROW()-1
                   + labelSst(1, 1, 1)
                   + formula(1, 7, numberResult(42), tokens({0x1E, 0x28, 0x00, 0x1E, 0x02, 0x00, 0x03})) // =40+2
            << "1|A-1||||||42|0||0|0";
        QTest::newRow("text formulas")
            << formula(1, 1, textResult(), tokens({0x17, 0x02, 0x00, 'A', '-', 0x1E, 0x01, 0x00, 0x08})) // ="A-"&1
                   + stringRecord(QStringLiteral("A-1"))
                   + formula(1, 2, textResult(), tokens({0x17, 0x02, 0x01, 0x20, 0x5F, 0x09, 0x4E})) // ="张三"
                   + stringRecord(QStringLiteral("张三"))
                   + formula(1, 3, emptyResult(), tokens({0x17, 0x00, 0x00})) // =""
            << "0|A-1|张三|||||0|0||0|0";
        QTest::newRow("boolean formula")
            << labelSst(1, 1, 1) + formula(1, 9, booleanResult(true), tokens({0x1E, 0x01, 0x00, 0x1E, 0x01, 0x00, 0x0B}))
            << "0|A-1||||||0|0|True|0|0";
        QTest::newRow("formulas whose result is an error")
            << labelSst(1, 1, 1)
                   + formula(1, 6, errorResult(0x07), tokens({0x1E, 0x01, 0x00, 0x1E, 0x00, 0x00, 0x06})) // =1/0
                   + formula(1, 7, errorResult(0x0F), tokens({0x17, 0x01, 0x00, 'x', 0x1E, 0x01, 0x00, 0x03})) // ="x"+1
            << "0|A-1|||||#DIV/0!|0|0||0|0";
    }
    void savedValuesImportAsShown()
    {
        QFETCH(QByteArray, cells);
        QFETCH(QString, household);
        // The shared-string table holds three entries, and row 0 has only the header cell in
        // column 1 (string 0). So each data row is read against a one-title header row.
        const QByteArray book = Biff8Book::workbook(Biff8Book::sharedStrings({"户号", "A-1", ""}),
                                                    Biff8Book::labelSst(0, 1, 0) + cells);
        const QString file = env->path(QStringLiteral("住户.xls"));
        QFile f(file);
        // Both the open and a full write are checked, so a short write fails here and not later
        // inside the import.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(book) == book.size());
        f.close();

        importFile(file);
        QCOMPARE(env->messageTexts(), QStringList({kQuestion, "导入成功！"}));
        QCOMPARE(households(*env), QStringList{household});
    }

    void headerOnlyWorkbookImportsNothing()
    {
        arrangeRegister();
        const QStringList before = households(*env);
        importFile(fixture("header_only.xls"));
        QCOMPARE(env->messageTexts(), QStringList({kQuestion, "导入成功！"}));
        // A workbook with only the title row still reports success and leaves the register exactly
        // as it was.
        QCOMPARE(households(*env), before);
    }

    void exportedHouseholdListImportsAgain()
    {
        addHousehold(*env, {1, "1-1-101", "张三", "阳光花园", "1栋", "1单元", "13800000001", 89.5, 1.2, "是", 0, 0});
        addHousehold(*env, {2, "1-1-102", "李四", "阳光花园", "1栋", "1单元", "", 120, 0.85, "否", 0, 0});
        addHousehold(*env, {3, "2-3-301", "王小二", "月亮湾", "2栋", "3单元", "0571-8888", 0, 0, "是", 0, 0});
        const QStringList before = households(*env);

        // the household list's columns, as the register window shows and exports them
        QSqlQueryModel model;
        // The same columns and order as households(), so the exported sheet lines up with the
        // importer's expected columns.
        model.setQuery(QStringLiteral("select xh, hh, hm, xqmc, dmc, dymc, lxdh, mj, dj, sfmj, sdj, ddj from d_khmcb "
                                      "order by xh"),
                       QSqlDatabase::database(Tdbhouse::connectionName()));
        const QStringList titles = {"序号", "户号", "户名", "区域名称", "楼栋名称", "所在单元",
                                    "联系电话", "面积", "物业费单价", "按面积算物业费", "水费单价", "单费单价"};
        // The header titles become the exported title row, which the import must accept.
        for (int c = 0; c < titles.size(); ++c)
            model.setHeaderData(c, Qt::Horizontal, titles[c]);
        QTableView grid;
        grid.setModel(&model);
        const QString file = env->path(QStringLiteral("住户列表.xls"));
        // The export's save dialog is answered with the temporary path, whatever its name.
        env->dialogs.push_back([file](QDialog* d) {
            auto* save = qobject_cast<QFileDialog*>(d);
            save->hide();
            save->selectFile(file);
            return int(QDialog::Accepted);
        });
        ExportDataSetToXls(&grid);
        QCOMPARE(env->lastMessage(), QStringLiteral("数据导出完毕！"));
        // The table is emptied and the messages cleared, so the round trip starts from nothing and
        // the check below sees only the import's messages.
        env->exec(QStringLiteral("delete from d_khmcb"));
        env->clearMessages();

        importFile(file);
        QCOMPARE(env->messageTexts(), QStringList({kQuestion, "导入成功！"}));
        // The round trip must return identical rows, including an empty phone, a phone with a dash
        // and zero prices.
        QCOMPARE(households(*env), before);
    }

    void longTextsStoreWhatTheirFieldTakes()
    {
        // Excel itself stops at 32,767 characters a cell; another writer need not
        const QString longName = QString(40000, QChar(0x5F20));
        const QString file = env->path(QStringLiteral("长文本.xlsx"));
        QVERIFY(writeXlsx(file, {{"序号", "户号", "户名", "区域名称"}, {"1", "L-1", longName, "阳光花园"}}));
        importFile(file);
        QCOMPARE(env->messageTexts(), QStringList({kQuestion, "导入成功！"}));

        QLineEdit field;
        // The edit is set up for d_khmcb.hm, and QLineEdit::setText clips to its maximum length,
        // so the edit's text is the yardstick: the stored name must equal it, 32,767 characters.
        TextFields::forColumn(&field, "d_khmcb", "hm");
        field.setText(longName);
        const QString stored = env->scalar(QStringLiteral("select hm from d_khmcb where hh = 'L-1'")).toString();
        QCOMPARE(stored.size(), 32767);
        QCOMPARE(stored, field.text());
    }

    void unreadableWorkbookChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QFile book(fixture("households.xls"));
        QVERIFY(book.open(QIODevice::ReadOnly));
        // The first 4,000 bytes of a good workbook, and a comma-separated text under an .xls name.
        QTest::newRow("cut short") << book.readAll().left(4000);
        QTest::newRow("not a workbook") << QByteArray("序号,户号\n1,A-101\n");
    }
    void unreadableWorkbookChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        arrangeRegister();
        const QStringList before = households(*env);
        const QString file = env->path(QStringLiteral("坏文件.xls"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        f.close();

        importFile(file);
        // The error message must name the file; on failure, every message is printed to show what
        // appeared instead.
        QVERIFY2(lastErrorText().contains(file), qPrintable(env->messageTexts().join('\n')));
        QVERIFY(!env->messageTexts().contains(QStringLiteral("导入成功！")));
        QCOMPARE(env->waitingMessages, QStringList());
        // The wait cursor must be restored even on a failed read.
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(households(*env), before);
    }

    void failedRowKeepsItsHouseholdAndTheRowsBefore()
    {
        arrangeRegister();
        // A B-202 whose sdj of 1.1 differs from the workbook's row, so it shows whether the old
        // row survived intact.
        addHousehold(*env, {20, "B-202", "旧周九", "月亮湾", "3栋", "1单元", "", 70, 2, "否", 1.1, 0.6});
        // The trigger aborts any insert of B-202, so that row fails after earlier rows were
        // already written.
        env->exec(QStringLiteral("create trigger refuse_b202 before insert on d_khmcb when new.hh = 'B-202' "
                                 "begin select raise(abort, 'disk says no'); end"));

        importFile(fixture("households.xls"));

        QVERIFY2(lastErrorText().contains(QLatin1String("disk says no")), qPrintable(env->messageTexts().join('\n')));
        QVERIFY(!env->messageTexts().contains(QStringLiteral("导入成功！")));
        // the failed row's delete is undone with it; the rows before it stay imported
        QCOMPARE(env->scalar(QStringLiteral("select hm from d_khmcb where hh = 'B-202'")).toString(), QStringLiteral("旧周九"));
        QCOMPARE(env->scalar(QStringLiteral("select sdj from d_khmcb where hh = 'B-202'")).toDouble(), 1.1);
        QCOMPARE(env->scalar(QStringLiteral("select hm from d_khmcb where hh = 'A-101'")).toString(), QStringLiteral("王五"));
        // Six rows: the three seeded ones, with A-101 replaced in place, plus the new numbers
        // 1001, A-102 and B-201.
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_khmcb")).toInt(), 6);
    }

    void noOrCancelChangesNothing()
    {
        arrangeRegister();
        const QStringList before = households(*env);
        env->answers = {false};
        // With No to the question, no file dialog opens at all.
        click("spSkinButton6");
        QCOMPARE(env->messageTexts(), QStringList{kQuestion});
        QVERIFY(!env->dialogsShown.contains(QStringLiteral("op1")));

        env->clearMessages();
        env->answers = {true}; // and no script: the file dialog is cancelled
        // With Yes and no queued script, op1 opens and is cancelled, and nothing follows the
        // question.
        click("spSkinButton6");
        QCOMPARE(env->messageTexts(), QStringList{kQuestion});
        QCOMPARE(env->dialogsShown, QStringList{"op1"});
        QCOMPARE(households(*env), before);
    }

    void deleteAllAsksAndKeepsEveryBill()
    {
        arrangeRegister();
        env->answers = {false};
        click("spSkinButton7");
        // No leaves both seeded households and keeps the dialog open.
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_khmcb")).toInt(), 2);
        QVERIFY(dialog->isVisible());

        env->clearMessages();
        env->answers = {true};
        click("spSkinButton7");
        QCOMPARE(env->messageTexts(), QStringList({"您确定要删除所有住户记录吗？", "删除成功！"}));
        QCOMPARE(env->messages.first().kind, Messages::Kind::Question);
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_khmcb")).toInt(), 0);
        // Yes empties d_khmcb only: the seeded bill and its line stay, and the dialog closes.
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_djb")).toInt(), 1);
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_mxb")).toInt(), 1);
        QVERIFY(!dialog->isVisible());
    }

    void sampleLinkAndShippedSample()
    {
        QTest::mouseClick(child<QLabel>("Label2"), Qt::LeftButton);
        // Clicking the label opens the sample folder instead of importing anything.
        QCOMPARE(env->openedFolders, QStringList{AppPaths::importSampleDir()});

        // the sample that ships with the program imports as it is
        importFile(QStringLiteral(SOURCE_DIR "/resources/导入模板/住户信息导入格式.xls"));
        QCOMPARE(env->lastMessage(), QStringLiteral("导入成功！"));
        QCOMPARE(households(*env), QStringList({"1|1-1-101|张三|阳光花园|1栋|1单元|13800000001|89.5|1.2|是|0|0",
                                                "2|1-1-102|李四|阳光花园|1栋|1单元|13800000002|120|1.2|否|0|0"}));

        // spSkinButton5 closes the dialog.
        click("spSkinButton5");
        QVERIFY(!dialog->isVisible());
    }

    void hiddenProductImport()
    {
        // The button is hidden, but click() still fires it, so the product import can be tested.
        QVERIFY(!child<QPushButton>("spSkinButton1")->isVisible());
        // P01 is seeded with values that differ from the workbook, so the result shows the old row
        // was replaced.
        env->exec(QStringLiteral("insert into jf_spmcb (spbh, spmc, pyzjh, dw, jhdj, dj, jf, ckmc) "
                                 "values ('P01', '中国结', 'x', '盒', 1, 1, 9, '一号库')"));
        env->answers = {true};
        chooseFile(fixture("products.xls"));
        click("spSkinButton1");

        QCOMPARE(env->messageTexts(),
                 QStringList({"您确定要重新导入配件信息吗，如果是，则原有的配件信息数据会被清除", "导入成功！"}));
        QStringList products;
        for (const QSqlRecord& r : env->rows(QStringLiteral("select spbh, spmc, pyzjh, dw, jhdj, dj, jf, ckmc from jf_spmcb "
                                                            "order by spbh")))
            products << QStringList({r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                                     r.value(3).toString(), r.value(4).toString(), r.value(5).toString(),
                                     r.value(6).toString(), r.value(7).toString()})
                            .join('|');
        // rows without a number or a name are skipped; a price that is no number stores 0
        QCOMPARE(products, QStringList({"P01|中国结|zgj|个|5|8.5|0|", "P03|灯泡|dp|只|0|3|0|"}));
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from jf_spmcb where ckmc = ''")).toInt(), 2);
        // Each imported product also gets a jf_kcb row with zero quantity and amount and an empty
        // ckmc.
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from jf_kcb where kcsl = 0 and kcje = 0 and ckmc = ''")).toInt(), 2);
    }

    // Opened by the main window: from its menu, closing the other windows, and from the hidden navigation button.
    void menuAndNavigationOpenTheDialog()
    {
        // The per-test env and dialog are dropped first, because this test builds its own TestEnv
        // and main window; the local env shadows the member.
        dialog.reset();
        env.reset();
        TestEnv env(false);
        MainWindowFixture main(env);
        main.queueLogin({{"admin", "1234567"}});
        QVERIFY(main.waitForLogin());

        QWidget* owner = nullptr;
        // Records the dialog's parent and rejects it, so the dialog closes at once.
        const auto seeDialog = [&owner](QDialog* d) {
            owner = d->parentWidget();
            return int(QDialog::Rejected);
        };
        // s_qtsz opens one MDI subwindow, so the test can see whether opening the dialog closes
        // it.
        main.window->runMenuCommand(QStringLiteral("s_qtsz"));
        QCOMPARE(main.window->mdiArea()->subWindowList().size(), 1);
        env.dialogs.push_back(seeDialog);
        main.window->menuItem(QStringLiteral("N2"))->trigger();
        QCOMPARE(env.dialogsShown.last(), QStringLiteral("Formdyzl"));
        QCOMPARE(owner, main.window.get());
        // Opening from the menu gives the dialog the main window as parent and closes the
        // subwindow.
        QCOMPARE(main.window->mdiArea()->subWindowList().size(), 0);

        main.window->runMenuCommand(QStringLiteral("s_qtsz"));
        env.dialogsShown.clear();
        env.dialogs.push_back(seeDialog);
        main.window->findChild<QPushButton*>(QStringLiteral("spSkinButton4"))->click();
        QCOMPARE(env.dialogsShown, QStringList{"Formdyzl"});
        // Opening from spSkinButton4 leaves the subwindow open.
        QCOMPARE(main.window->mdiArea()->subWindowList().size(), 1);
    }
};

// Creates the application and runs every private slot. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(ImportTest)
#include "tst_import.moc"
