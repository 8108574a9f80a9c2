/*
 * Checks the BIFF2 workbook writer and the list exports built on it by reading back the files they
 * write. The low-level tests call XlsCreate, the cell writers and XlsClose directly, then compare
 * records byte for byte or as the one-line texts recordTexts gives. The export tests build a grid,
 * queue an answer for the save dialog on TestEnv and call an export entry point. They then compare
 * the records, the messages shown, the folders opened and the files left behind. Every export file
 * starts with the 25 record texts of exportHead(), and XlsCreate alone writes the first 24 of
 * them; one test also opens an export with the freexl reader.
 */
#include "Biff2Records.h"
#include "FileSizeLimit.h"
#include "TableGrid.h"
#include "TestEnv.h"

#include "workbook/Biff2Writer.h"
#include "data/Tdbhouse.h"
#include "ui/ListExport.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <freexl.h>
#include <memory>

namespace {

// A list of n rows numbered from 0, without the memory of a full item model.
class NumberedRows : public QAbstractTableModel {
public:
    explicit NumberedRows(int rows, QObject* parent = nullptr) : QAbstractTableModel(parent), m_rows(rows) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::EditRole || role == Qt::DisplayRole ? QVariant(qlonglong(index.row())) : QVariant();
    }
    QVariant headerData(int, Qt::Orientation, int role) const override
    {
        // Every section in both orientations gets the same title; the export reads only the one
        // column title, which becomes the "L 0,0" cell.
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("序号")) : QVariant();
    }

private:
    int m_rows;
};

// Lists every file, hidden ones included, whose name contains "xls" anywhere, in name order, so
// the failure tests see any leftover beside the expected file as well as the file itself.
QStringList xlsFilesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)
        .filter(QStringLiteral("xls"));
}

}

class ExportTest : public QObject {
    Q_OBJECT

private slots:
    void createWritesHeaderAndFormatTable()
    {
        TestEnv env(false);
        const QString path = env.path("bare.xls");
        auto f = XlsCreate(path);
        XlsClose(*f);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The expected hex is 32 bytes, so these opening records are compared whole and any change
        // to their order, lengths or values fails here before the record-level check.
        const QByteArray start = file.read(32);
        // BOF version 5 worksheet; CODEPAGE 936; FORMATCOUNT 21; FORMAT "General".
        QCOMPARE(start.toHex(' '),
                 QByteArray::fromHex("09000400 05001000 42000200 a803 1f000200 1500 1e000800 07 47656e6572616c")
                     .toHex(' '));

        // A bare file holds the same records as an export's head except the last, which only an
        // export writes, and then ends with EOF; exportHead() has 25 entries, so this list is 24
        // records plus EOF.
        QStringList expected = exportHead();
        expected.removeLast();
        expected << "EOF";
        QCOMPARE(recordTexts(path), expected);
    }

    void cellRecordsByteForByte_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("record");

        // Every case writes at row 1, column 2, so these bytes after the first four of each
        // expected record are the same in every row.
        const QByteArray at12 = QByteArray::fromHex("0100 0200 000000");
        QTest::newRow("integer") << QVariant(qlonglong(42)) << QByteArray::fromHex("02000900") + at12 + QByteArray::fromHex("2a00");
        // The integer cases pin both edges: 65535 still gets the short integer record, while 65536
        // and -1 switch to the number record.
        QTest::newRow("largest integer") << QVariant(qlonglong(65535)) << QByteArray::fromHex("02000900") + at12 + QByteArray::fromHex("ffff");
        QTest::newRow("integer past 16 bits as number")
            << QVariant(qlonglong(65536)) << QByteArray::fromHex("03000f00") + at12 + QByteArray::fromHex("000000000000f040");
        QTest::newRow("negative integer as number")
            << QVariant(qlonglong(-1)) << QByteArray::fromHex("03000f00") + at12 + QByteArray::fromHex("000000000000f0bf");
        QTest::newRow("number") << QVariant(12.5) << QByteArray::fromHex("03000f00") + at12 + QByteArray::fromHex("0000000000002940");
        QTest::newRow("Chinese label")
            << QVariant(QStringLiteral("张三")) << QByteArray::fromHex("04000c00") + at12 + QByteArray::fromHex("04 d5c5 c8fd");
        // The emoji has no GBK encoding and is written as a single '?' between a and b, as the
        // message test elsewhere also shows.
        QTest::newRow("character outside GBK")
            << QVariant(QStringLiteral("a😀b")) << QByteArray::fromHex("04000b00") + at12 + QByteArray::fromHex("03 61 3f 62");
        QTest::newRow("empty label") << QVariant(QString()) << QByteArray::fromHex("04000800") + at12 + QByteArray::fromHex("00");
        // 300 single-byte characters are cut to the 255-byte limit, and the length byte takes its
        // largest value.
        QTest::newRow("long label cut to 255 bytes")
            << QVariant(QString(300, 'x')) << QByteArray::fromHex("04000701") + at12 + "\xff" + QByteArray(255, 'x');
        // 200 double-byte characters make 400 bytes; cutting at 255 would split the 128th
        // character, so only 127 of them (254 bytes) are kept.
        QTest::newRow("Chinese label cut between characters")
            << QVariant(QString(200, QChar(0x4E2D))) // 中 = d6d0
            << QByteArray::fromHex("04000601") + at12 + "\xfe" + QByteArray::fromHex("d6d0").repeated(127);
        // 254 bytes plus the two of the last character would make 256, so that character is
        // dropped whole rather than leaving half of it at byte 255.
        QTest::newRow("double-byte character that would pass 255 left out")
            << QVariant(QString(254, 'x') + QChar(0x4E2D))
            << QByteArray::fromHex("04000601") + at12 + "\xfe" + QByteArray(254, 'x');
    }

    void cellRecordsByteForByte()
    {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, record);
        TestEnv env(false);
        const QString path = env.path("cell.xls");
        auto f = XlsCreate(path);
        // The value's type picks the writer: qlonglong goes to XlsWriteInteger, which itself
        // chooses between integer and number records as the data rows show, double goes to
        // XlsWriteNumber, and anything else goes to XlsWriteLabel.
        if (value.metaType().id() == QMetaType::LongLong)
            XlsWriteInteger(*f, 1, 2, value.toLongLong());
        else if (value.metaType().id() == QMetaType::Double)
            XlsWriteNumber(*f, 1, 2, value.toDouble());
        else
            XlsWriteLabel(*f, 1, 2, value.toString());
        XlsClose(*f);

        // The 24 records XlsCreate writes come first, so the one cell is record 24 and EOF is
        // record 25; any extra record written would fail the count.
        const QList<Record> records = readRecords(path);
        QCOMPARE(records.size(), 26);
        QCOMPARE(records[24].bytes().toHex(' '), record.toHex(' '));
        QCOMPARE(records[25].text(), QStringLiteral("EOF"));
    }

    void attributeSettersFillTheThreeBytes()
    {
        TestEnv env(false);
        const QString path = env.path("attributes.xls");
        auto f = XlsCreate(path);
        // Each setter fills part of the attribute bytes that the following cell record carries;
        // the expected text ends with those three bytes in hex, so a change in any setter's bit
        // layout changes it.
        XlsSetCellProtection(*f, true, true);
        XlsSetCellFontFormat(*f, 1, 2);
        XlsSetCellStyle(*f, 3, true, false, true, false, true);
        XlsWriteInteger(*f, 0, 0, 7);
        XlsClose(*f);
        QCOMPARE(readRecords(path).value(24).text(), QStringLiteral("I 0,0 7 attributes c042ab"));
    }

    void exportsVisibleColumnsWithGaps()
    {
        TestEnv env(false);
        // A null double still has a number type; ExportDataSetToXls writes it as the number 0,
        // which is the "N 2,3 0" cell below.
        const QVariant noNumber{QMetaType::fromType<double>()};
        auto grid = makeGrid({"户号", "备注", "姓名", "面积", "日期"},
                             {{qlonglong(1), "甲", "张三", 88.5, QDate(2024, 3, 15)},
                              {qlonglong(2), "乙", QVariant(QMetaType::fromType<QString>()), noNumber, QDate()},
                              {qlonglong(70000), "丙", "王五 Wang", 120.0, QDate(2024, 12, 1)}});
        // Hiding column 1 leaves a gap: the later columns keep their model index in the sheet, and
        // no cell is written in column 1.
        grid->setColumnHidden(1, true);
        // The current row is moved off the top so that the final check shows the export leaves it
        // on row 0.
        grid->setCurrentIndex(grid->model()->index(2, 2));

        env.answerFileDialog(env.path("住户清单")); // the dialog adds ".xls"
        ExportDataSetToXls(grid.get());

        const QString file = env.path("住户清单.xls");
        QCOMPARE(env.dialogsShown, QStringList{"xlsSaveDialog"});
        const QStringList cells{
            "L 0,0 户号", "L 0,2 姓名", "L 0,3 面积", "L 0,4 日期",
            "I 1,0 1", "L 1,2 张三", "N 1,3 88.5", "L 1,4 2024-03-15",
            "I 2,0 2", "L 2,2 ", "N 2,3 0", "L 2,4 ",
            "N 3,0 70000", "L 3,2 王五 Wang", "N 3,3 120", "L 3,4 2024-12-01",
            "EOF"};
        QCOMPARE(recordTexts(file), exportHead() + cells);
        QCOMPARE(env.messageTexts(), QStringList{"数据导出完毕！"});
        QCOMPARE(env.messages[0].kind, Messages::Kind::Plain);
        // After a successful export the containing folder is opened once, given as the absolute
        // path of the file's directory.
        QCOMPARE(env.openedFolders, QStringList{QFileInfo(file).absolutePath()});
        QCOMPARE(grid->currentIndex().row(), 0);
    }

    void statisticsExportHoldsTheVisibleColumnsOnly()
    {
        TestEnv env(false);
        auto grid = makeGrid({"姓名", "卡号", "金额"},
                             {{"张三", "K1", 12.5}, {"李四", "K2", QVariant(QMetaType::fromType<double>())}});
        grid->setColumnHidden(1, true);
        env.answerFileDialog(env.path("stat.xls"));
        // This entry point returns whether it succeeded, and unlike ExportDataSetToXls it closes
        // the gap of a hidden column and writes no cell for a null value, as the expected cells
        // show.
        QVERIFY(ExportGridToExcelOle(grid.get()));

        // no gap for the hidden column, no cell for the NULL
        const QStringList cells{"L 0,0 姓名", "L 0,1 金额", "L 1,0 张三", "N 1,1 12.5", "L 2,0 李四", "EOF"};
        QCOMPARE(recordTexts(env.path("stat.xls")), exportHead() + cells);
        QCOMPARE(env.messageTexts(), QStringList{"数据导出完毕！"});
    }

    void realReaderOpensExportOfWholeSqlList()
    {
        // This test fills the d_khmcb table through the environment and reads it back through the
        // query model on Tdbhouse's connection.
        TestEnv env;
        // More rows than a query model fetches at first.
        env.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
                 "insert into d_khmcb (xh, hh, hm, mj) select i, 'A-' || i, '住户' || i, i + 0.25 from n");
        auto grid = std::make_unique<QTableView>();
        auto* model = new QSqlQueryModel(grid.get());
        model->setQuery("select xh, hh, hm, mj from d_khmcb order by xh",
                        QSqlDatabase::database(Tdbhouse::connectionName()));
        const QStringList titles{"序号", "户号", "户名", "面积"};
        for (int c = 0; c < titles.size(); ++c)
            model->setHeaderData(c, Qt::Horizontal, titles[c]);
        grid->setModel(model);
        // With column 1 hidden, freexl must see column 1 as empty in every row while the
        // dimensions still span four columns.
        grid->setColumnHidden(1, true);

        const QString file = env.path("households.xls");
        env.answerFileDialog(file);
        ExportDataSetToXls(grid.get());
        QCOMPARE(env.messageTexts(), QStringList{"数据导出完毕！"});

        const void* handle = nullptr;
        // freexl reads the file independently: it must accept it, see BIFF2 in code page 936 and
        // find 301 rows, the title row plus all 300 query rows, which shows the export fetched
        // past the model's first batch.
        QCOMPARE(freexl_open(file.toLocal8Bit().constData(), &handle), FREEXL_OK);
        const auto closer = qScopeGuard([&] { freexl_close(handle); });
        unsigned int info = 0;
        QCOMPARE(freexl_get_info(handle, FREEXL_BIFF_VERSION, &info), FREEXL_OK);
        QCOMPARE(info, 2u);
        QCOMPARE(freexl_get_info(handle, FREEXL_BIFF_CODEPAGE, &info), FREEXL_OK);
        QCOMPARE(info, unsigned(FREEXL_BIFF_CP936));
        QCOMPARE(freexl_select_active_worksheet(handle, 0), FREEXL_OK);
        unsigned int rows = 0;
        unsigned short columns = 0;
        QCOMPARE(freexl_worksheet_dimensions(handle, &rows, &columns), FREEXL_OK);
        QCOMPARE(rows, 301u);
        QCOMPARE(columns, 4);

        // Turns one cell into a short text that names its type, so each comparison shows both how
        // freexl parsed the cell and its value; a read failure shows as "error".
        const auto cell = [&](unsigned row, unsigned short column) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, row, column, &v) != FREEXL_OK)
                return QStringLiteral("error");
            switch (v.type) {
            case FREEXL_CELL_INT:
                return QStringLiteral("int %1").arg(v.value.int_value);
            case FREEXL_CELL_DOUBLE:
                return QStringLiteral("double %1").arg(v.value.double_value);
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                return QStringLiteral("text ") + QString::fromUtf8(v.value.text_value);
            case FREEXL_CELL_NULL:
                return QStringLiteral("empty");
            default:
                return QStringLiteral("type %1").arg(v.type);
            }
        };
        QCOMPARE(cell(0, 0), QStringLiteral("text 序号"));
        QCOMPARE(cell(0, 1), QStringLiteral("empty"));
        QCOMPARE(cell(0, 2), QStringLiteral("text 户名"));
        QCOMPARE(cell(0, 3), QStringLiteral("text 面积"));
        QCOMPARE(cell(1, 0), QStringLiteral("int 1"));
        QCOMPARE(cell(1, 1), QStringLiteral("empty"));
        QCOMPARE(cell(1, 2), QStringLiteral("text 住户1"));
        // mj is stored as i + 0.25, so row 1 reads back 1.25 and row 300 reads back 300.25, both
        // as doubles.
        QCOMPARE(cell(1, 3), QStringLiteral("double 1.25"));
        QCOMPARE(cell(300, 0), QStringLiteral("int 300"));
        QCOMPARE(cell(300, 2), QStringLiteral("text 住户300"));
        QCOMPARE(cell(300, 3), QStringLiteral("double 300.25"));
    }

    void entryPointsWriteTheSameFile()
    {
        TestEnv env(false);
        // The amount column mixes a double and a qlonglong, so both number paths are compared
        // across the three entry points.
        auto grid = makeGrid({"项目", "金额"}, {{"水费", 12.5}, {"电费", qlonglong(30)}});
        env.answerFileDialog(env.path("a.xls"));
        ExportDataSetToXls(grid.get());
        env.answerFileDialog(env.path("b.xls"));
        ExportDataSetToXlsEh(grid.get());
        env.answerFileDialog(env.path("c.xls"));
        QVERIFY(ExportGridToExcelOle(grid.get()));

        QCOMPARE(env.messageTexts(), QStringList(3, "数据导出完毕！"));
        const QStringList a = recordTexts(env.path("a.xls"));
        // 25 head records, 2 title cells, 4 data cells and EOF; the other two files must match
        // this record for record.
        QCOMPARE(a.size(), 25 + 2 + 4 + 1);
        QCOMPARE(recordTexts(env.path("b.xls")), a);
        QCOMPARE(recordTexts(env.path("c.xls")), a);
    }

    void nothingToExport_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("empty list") << 0 << 0;
        // With two rows the export asks for a file, but no answer is queued, so the dialog is
        // cancelled; with no rows it returns before showing any dialog.
        QTest::newRow("save dialog cancelled") << 2 << 1;
    }

    void nothingToExport()
    {
        QFETCH(int, rows);
        QFETCH(int, dialogs);
        TestEnv env(false);
        auto grid = makeGrid({"户号"}, QList<QVariantList>(rows, QVariantList{qlonglong(1)}));
        ExportDataSetToXls(grid.get()); // no script: the dialog is cancelled
        QCOMPARE(env.dialogsShown.size(), dialogs);
        QCOMPARE(env.messageTexts(), QStringList());
        QCOMPARE(env.openedFolders, QStringList());
        // Neither case may leave any file with "xls" in its name, a partial one included.
        QCOMPARE(xlsFilesIn(env.dir()), QStringList());
    }

    void unwritableFileShowsTheError_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("folder does not exist") << "没有的文件夹/list.xls" << false;
        QTest::newRow("disk full while writing") << "list.xls" << true;
    }

    void unwritableFileShowsTheError()
    {
        QFETCH(QString, name);
        QFETCH(bool, diskFull);
        TestEnv env(false);
        const QString file = env.path(name);
        // An older file already stands at the target, so the test can see that a failed export
        // leaves it untouched.
        if (diskFull) {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("last month's list");
        }
        // Enough rows that the file outgrows the limit long before it is complete.
        auto grid = makeGrid({"户号", "姓名", "面积"},
                             QList<QVariantList>(3000, QVariantList{qlonglong(101), "住户名称", 88.5}));
        std::unique_ptr<FileSizeLimit> limit;
        // The size limit is installed from the dialog answer, after the dialog and before the
        // writing, so only the export's own writes meet it; 16 KiB is far below what 3000 rows of
        // three cells need.
        env.answerFileDialog(file, [&] {
            if (diskFull)
                limit = std::make_unique<FileSizeLimit>(16 * 1024);
        });
        const bool ok = ExportGridToExcelOle(grid.get());
        // The limit is lifted before the checks so that reading the files back is not held to it.
        limit.reset();

        QVERIFY(!ok);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].kind, Messages::Kind::Error);
        // The error names the target with native separators, so the user sees which file could not
        // be written.
        QVERIFY2(env.messages[0].text.contains(QDir::toNativeSeparators(file)), qPrintable(env.messages[0].text));
        QVERIFY(!env.messageTexts().join('\n').contains("数据导出完毕"));
        QCOMPARE(env.openedFolders, QStringList());
        if (diskFull) {
            // The list that was there is kept whole, and no half-written file is left beside it.
            QFile old(file);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("last month's list"));
            QCOMPARE(xlsFilesIn(env.dir()), QStringList{"list.xls"});
        } else {
            QVERIFY(!QFile::exists(file));
        }
    }

    void listChangedDuringExportIsNotSaved_data()
    {
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("list queried again") << false;
        QTest::newRow("window closed") << true;
    }

    void listChangedDuringExportIsNotSaved()
    {
        QFETCH(bool, closeWindow);
        TestEnv env(false);
        // The grid is released from its owner because the timer may delete it; the QPointer below
        // records whether it still exists.
        QTableView* grid = makeGrid({"户号", "姓名"}, QList<QVariantList>(50, QVariantList{qlonglong(1), "张三"})).release();
        QPointer<QTableView> alive(grid);
        const QString file = env.path("list.xls");
        env.answerFileDialog(file, [&] {
            // Runs as soon as the export lets the message loop run.
            QTimer::singleShot(0, grid, [grid, closeWindow] {
                if (closeWindow)
                    delete grid;
                else
                    static_cast<QStandardItemModel*>(grid->model())->clear();
            });
        });
        ExportDataSetToXls(grid);

        QCOMPARE(env.messageTexts(), QStringList{"列表在导出过程中发生了变化，文件没有保存，请重新导出。"});
        QCOMPARE(env.messages[0].kind, Messages::Kind::Error);
        QVERIFY(!QFile::exists(file));
        QCOMPARE(env.openedFolders, QStringList());
        // The grid survives only in the requery case; in the other case alive is null and deleting
        // it does nothing.
        QCOMPARE(alive.isNull(), closeWindow);
        delete alive.data();
    }

    void changedTextsAreCountedInTheMessage_data()
    {
        QTest::addColumn<QVariantList>("names");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("cells");
        const QString done = QStringLiteral("数据导出完毕！");
        QTest::newRow("nothing changed") << QVariantList{"张三", "李四"} << done << QStringList{"L 1,0 张三", "L 2,0 李四"};
        QTest::newRow("character outside GBK")
            << QVariantList{"张三😀", "李四"}
            << done + "\n有1个单元格的文字与列表不同：1个含有GBK中没有的字符（如表情符号），这些字符写成了“?”。"
            << QStringList{"L 1,0 张三?", "L 2,0 李四"};
        // Each problem is counted once per cell and listed in a fixed order: the 300-character
        // name is cut to 127 characters, the NUL is kept in the written label, and a cell holding
        // only the emoji becomes '?'.
        QTest::newRow("300-character name and a NUL")
            << QVariantList{QString(300, QChar(0x5F20)), QStringLiteral("王") + QChar(0) + QStringLiteral("五"), "😀"}
            << done + "\n有3个单元格的文字与列表不同：1个超过了每格255字节（约127个汉字）的上限，多出的文字被截去；"
                      "1个含有GBK中没有的字符（如表情符号），这些字符写成了“?”；1个含有空字符，Excel只显示它之前的文字。"
            << QStringList{"L 1,0 " + QString(127, QChar(0x5F20)), "L 2,0 王" + QString(QChar(0)) + "五", "L 3,0 ?"};
    }

    void changedTextsAreCountedInTheMessage()
    {
        QFETCH(QVariantList, names);
        QFETCH(QString, message);
        QFETCH(QStringList, cells);
        TestEnv env(false);
        QList<QVariantList> rows;
        for (const QVariant& name : names)
            rows << QVariantList{name};
        auto grid = makeGrid({"户名"}, rows);
        const QString file = env.path("names.xls");
        env.answerFileDialog(file);
        ExportDataSetToXls(grid.get());
        // the file is written as before; only the message says more
        QCOMPARE(recordTexts(file), exportHead() + QStringList{"L 0,0 户名"} + cells + QStringList{"EOF"});
        QCOMPARE(env.messageTexts(), QStringList{message});
    }

    void rowsPastTheSheetLimit_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("message");
        // 65535 data rows plus the title row fill all 65536 sheet rows; at 65540 the rows past
        // 65535 are left out and the message says how many were exported.
        QTest::newRow("just fits") << 65535 << "数据导出完毕！";
        QTest::newRow("too many")
            << 65540 << "数据导出完毕！\nExcel文件最多只能容纳65536行，列表的65540行中只导出了前65535行。";
    }

    void rowsPastTheSheetLimit()
    {
        QFETCH(int, rows);
        QFETCH(QString, message);
        TestEnv env(false);
        QTableView grid;
        // NumberedRows answers data on demand, so 65540 rows cost no stored items.
        NumberedRows model(rows);
        grid.setModel(&model);
        const QString file = env.path("many.xls");
        env.answerFileDialog(file);
        ExportDataSetToXls(&grid);

        const QStringList records = recordTexts(file);
        // Both cases write the same count: 25 head records, the title, 65535 data rows and EOF.
        QCOMPARE(records.size(), 25 + 1 + 65535 + 1);
        QCOMPARE(records[25], QStringLiteral("L 0,0 序号"));
        QCOMPARE(records[26], QStringLiteral("I 1,0 0"));
        // Sheet row r holds model row r - 1, so the last sheet row, 65535, holds 65534.
        QCOMPARE(records[records.size() - 2], QStringLiteral("I 65535,0 65534"));
        QCOMPARE(records.last(), QStringLiteral("EOF"));
        QCOMPARE(env.messageTexts(), QStringList{message});
    }
};

QTEST_MAIN(ExportTest)
#include "tst_export.moc"
