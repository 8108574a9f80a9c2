/*
 * Checks the data grid widget and its model against a SQLite database set up by TestEnv. Each test
 * slot builds a fresh environment, fills tables through env.exec or numbers(), and loads the grid
 * with openSql, showQuery, openQuery or a SplitRead. It then compares cell values, texts, footers,
 * sort order, current row, focus moves and painted pixels against fixed expectations, or against a
 * plain QSqlQuery of the same statement. The helpers in the anonymous namespace build tables, read
 * a column, click titles, send wheel events and count dark pixels. Several tests hold a lock or
 * write through a second connection or a raw sqlite3 handle while a read is going on, so that the
 * read has to cope with another program's activity.
 */
#include "GridTicks.h"
#include "LockAtTheRead.h"
#include "ReplacedFile.h"
#include "TestEnv.h"

#include "common/AppError.h"
#include "data/SplitRead.h"
#include "data/SqliteStatement.h"
#include "data/Tdbhouse.h"
#include "ui/GridModel.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <optional>
#include <sqlite3.h>

namespace {

// Five rows in this order; the names sort 李四, 王五, 张三 (pinyin), abc, Abd.
void makeTable(const TestEnv& env)
{
    // name uses NOCASE collation, so SQLite compares it without regard to ASCII case; day holds
    // dates as text, with and without a time part, beside NULL and an empty string.
    env.exec(QStringLiteral("create table t (id INTEGER, amount REAL, name TEXT COLLATE NOCASE, day TEXT)"));
    // Row 1 has a NULL amount and day, row 3 a NULL id and an empty day, and id 2 appears twice so
    // that sorts meet ties. The amounts sum to 1.5 + 0.25 + 3 + 7 = 11.75 and the ids to 10 + 2 +
    // 9 + 2 = 23, the footer totals expected later.
    env.exec(QStringLiteral("insert into t values (10, 1.5, '张三', '2024-03-05'), (2, NULL, '李四', NULL), "
                            "(9, 0.25, 'abc', '2024-03-05 10:11:12'), (NULL, 3, '王五', ''), (2, 7, 'Abd', '2023-12-31')"));
}

// Collects one field's text for every loaded row, in the order the grid shows them, e.g. {"", "2",
// "2", "9", "10"} after an id sort.
QStringList column(const DataGrid& grid, const QString& field)
{
    QStringList out;
    for (int r = 0; r < grid.recordCount(); ++r)
        out << grid.text(r, field);
    return out;
}

void clickTitle(DataGrid& grid, const QString& field, Qt::KeyboardModifiers mods = {})
{
    // Clicks 5 pixels in from the left edge of the field's title section, at mid height.
    // sectionViewportPosition takes header scrolling into account, and mods lets a test
    // Ctrl+click.
    QHeaderView* h = grid.horizontalHeader();
    const int c = grid.columnOf(field);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, QPoint(h->sectionViewportPosition(c) + 5, h->height() / 2));
}

void wheel(DataGrid& grid, int delta)
{
    // Builds a wheel event at the viewport centre with a vertical angle delta and delivers it at
    // once through sendEvent. 120 is one standard notch in Qt's angle units.
    QWidget* vp = grid.viewport();
    const QPoint at = vp->rect().center();
    QWheelEvent e(at, vp->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &e);
}

// Dark pixels of a widget's area, to see whether something was drawn there.
int ink(QWidget* w, const QRect& area)
{
    // grab renders the widget into an image. A pixel counts as ink when its gray level is below
    // 100.
    const QImage img = w->grab().toImage();
    int dark = 0;
    // The area may reach past the image, so both loops are clipped to 0 and to the image size
    // before pixel() is read.
    for (int y = qMax(0, area.top()); y <= area.bottom() && y < img.height(); ++y)
        for (int x = qMax(0, area.left()); x <= area.right() && x < img.width(); ++x)
            dark += qGray(img.pixel(x, y)) < 100;
    return dark;
}

// The right end of a column title, where its sort marker goes.
int markerInk(DataGrid& grid, const QString& field)
{
    QHeaderView* h = grid.horizontalHeader();
    const int c = grid.columnOf(field);
    // The strip checked is 12 pixels wide and ends 2 pixels before the section's right edge, over
    // the full header height.
    const int right = h->sectionViewportPosition(c) + h->sectionSize(c);
    return ink(h, QRect(right - 14, 0, 12, h->height()));
}

// A statement object of the database module, opened with :low bound.
TQuery& openStatement(const QString& sql, int low)
{
    // A single static object is reused by every call, so the returned reference stays valid after
    // return. A later call closes and reopens that same object, so callers must not hold two
    // results at once.
    static TQuery q(QStringLiteral("qcx"), Tdbhouse::connectionName());
    q.close();
    q.setSql(sql);
    // The name is given without a colon here, while DataGrid::openSql takes ":low" keys.
    q.setParam(QStringLiteral("low"), low);
    q.open();
    return q;
}

// Shows a grid on screen with its rows loaded; false when the window never appears.
bool showLoaded(DataGrid& grid, const QString& sql)
{
    // A fixed size keeps the row and column geometry that the pixel and scroll checks rely on the
    // same from run to run.
    grid.resize(450, 300);
    // Rows are loaded before the window is shown, so the first paint already has data.
    grid.openSql(sql);
    grid.show();
    // Callers wrap this in QVERIFY, so the test stops when the window manager never exposes the
    // grid.
    return QTest::qWaitForWindowExposed(&grid);
}

void numbers(const TestEnv& env, int count)
{
    // n is dropped first because several tests call this inside one environment with different
    // counts.
    env.exec(QStringLiteral("drop table if exists n"));
    env.exec(QStringLiteral("create table n (k INTEGER, s TEXT)"));
    // The recursive CTE counts x from 1 up to the bound count, so k runs 1..count and s is 'row'
    // || k; count 3 gives (1,'row1'), (2,'row2'), (3,'row3').
    env.exec(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < ?) "
                            "insert into n select x, 'row' || x from c"),
             {count});
}

}

// QtTest runs each private slot as a test case, and a slot named X_data supplies the rows for slot
// X through QFETCH.
class DataGridTest : public QObject {
    Q_OBJECT

private slots:
    // Each row names one cell of table t by row index and field, or the computed column twice,
    // together with the QMetaType id expected for both DisplayRole and EditRole, whether the value
    // is null, and its text.
    void typedValues_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("type");  // QMetaType id
        QTest::addColumn<bool>("null");
        QTest::addColumn<QString>("text");
        // INTEGER values come back as LongLong and REAL ones as Double, even when the real is
        // whole: row 3's amount 3 is still a Double whose text is "3".
        QTest::newRow("integer") << 0 << "id" << int(QMetaType::LongLong) << false << "10";
        QTest::newRow("real") << 0 << "amount" << int(QMetaType::Double) << false << "1.5";
        QTest::newRow("whole real") << 3 << "amount" << int(QMetaType::Double) << false << "3";
        QTest::newRow("text") << 0 << "name" << int(QMetaType::QString) << false << "张三";
        // day stays a QString even when it looks like a date and time; the grid does not turn it
        // into a date.
        QTest::newRow("date as stored") << 2 << "day" << int(QMetaType::QString) << false << "2024-03-05 10:11:12";
        QTest::newRow("empty text") << 3 << "day" << int(QMetaType::QString) << false << "";
        // NULL keeps the column's type: an exporter writes a NULL amount as the number 0
        QTest::newRow("null real") << 1 << "amount" << int(QMetaType::Double) << true << "";
        // Row 3's id is NULL, and it is still expected to be a LongLong NULL rather than an
        // invalid QVariant.
        QTest::newRow("null integer") << 3 << "id" << int(QMetaType::LongLong) << true << "";
        QTest::newRow("null text") << 1 << "day" << int(QMetaType::QString) << true << "";
        // Row 1's amount is NULL, so amount * 2 is NULL too; the computed column is still expected
        // to give a Double NULL.
        QTest::newRow("null expression") << 1 << "twice" << int(QMetaType::Double) << true << "";
    }

    // Checks one cell through the model's roles and through grid.text, which must agree with
    // TextRole.
    void typedValues()
    {
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(int, type);
        QFETCH(bool, null);
        QFETCH(QString, text);
        TestEnv env;
        makeTable(env);
        DataGrid grid;
        // twice is an expression column with no declared type, placed after every stored field of
        // t.
        grid.openSql(QStringLiteral("select *, amount * 2 as twice from t"));
        const int c = grid.columnOf(field);
        // A negative result means the field was not found, which would make every later index
        // meaningless.
        QVERIFY(c >= 0);
        QAbstractItemModel* m = grid.model();
        // FieldNameRole on the title gives the field name, as opposed to the title text a column
        // setting may show.
        QCOMPARE(m->headerData(c, Qt::Horizontal, GridModel::FieldNameRole).toString(), field);
        // Both roles must carry the same type and nullness, so an editor and an exporter see the
        // same value.
        for (int role : {int(Qt::DisplayRole), int(Qt::EditRole)}) {
            const QVariant v = m->data(m->index(row, c), role);
            QCOMPARE(v.metaType().id(), type);
            QCOMPARE(v.isNull(), null);
        }
        QCOMPARE(m->data(m->index(row, c), GridModel::TextRole).toString(), text);
        QCOMPARE(grid.text(row, field), text);
    }

    // The text of a sum is the number as the office writes it, not the binary residue.
    void shortestNumberText()
    {
        TestEnv env;
        DataGrid grid;
        // In double arithmetic 0.1 + 0.2 is 0.30000000000000004, yet "0.3" is expected. -0.0 must
        // read "0", the whole literal 100000000000 must have no exponent, and 1.0/3 must show 15
        // significant digits.
        grid.openSql(QStringLiteral("select 0.1 + 0.2 as a, 1234567.891 as b, -0.0 as c, 100000000000 as d, 1.0/3 as e"));
        QCOMPARE(grid.text(0, QStringLiteral("a")), QStringLiteral("0.3"));
        QCOMPARE(grid.text(0, QStringLiteral("b")), QStringLiteral("1234567.891"));
        QCOMPARE(grid.text(0, QStringLiteral("c")), QStringLiteral("0"));
        QCOMPARE(grid.text(0, QStringLiteral("d")), QStringLiteral("100000000000"));
        QCOMPARE(grid.text(0, QStringLiteral("e")), QStringLiteral("0.333333333333333"));
    }

    // 300 rows load through a statement with a bound :low; both the grid's count and the model's
    // rowCount must reach 300, and the last cell must be k = 300.
    void showsEveryRowBeyond256()
    {
        TestEnv env;
        numbers(env, 300);
        DataGrid grid;
        // Here the parameter is keyed with its colon, as openSql takes it.
        grid.openSql(QStringLiteral("select * from n where k > :low order by k"), {{QStringLiteral(":low"), 0}});
        QCOMPARE(grid.recordCount(), 300);
        QCOMPARE(grid.model()->rowCount(), 300);
        QCOMPARE(grid.value(299, QStringLiteral("k")).toLongLong(), 300);

        // the same through a statement object of the database module
        grid.showQuery(openStatement(QStringLiteral("select * from n where k > :low"), 20));
        QCOMPARE(grid.recordCount(), 280);
        QCOMPARE(grid.text(279, QStringLiteral("s")), QStringLiteral("row300"));
    }

    // Columns of few, some hundreds and more than 65,536 different values, NULL among numbers and
    // texts: every value reads back as stored, also after values were changed in the loaded rows (one
    // not seen before included), and sums and sorts see them.
    void cellsOfEveryVarietyReadBack()
    {
        TestEnv env;
        // 70000 rows means k has more than 65,536 different values.
        const int rows = 70000;
        numbers(env, rows);
        DataGrid grid;
        // some has 300 different values and few has 7. mixed is NULL for even k, 'x' || (k % 5)
        // for odd multiples of 3, and k * 0.25 otherwise: k = 2 gives NULL, k = 3 gives 'x3', k =
        // 5 gives 1.25.
        grid.openSql(QStringLiteral("select k, k % 300 as some, k % 7 as few, case when k % 2 = 0 then null "
                                    "when k % 3 = 0 then 'x' || (k % 5) else k * 0.25 end as mixed from n order by k"));
        QCOMPARE(grid.recordCount(), rows);
        // The sampled rows sit on both sides of 256, 300 and 65,536, plus the first and last rows.
        for (int r : {0, 1, 2, 255, 256, 299, 300, 65535, 65536, 65537, rows - 1}) {
            // The statement orders by k, so row r holds k = r + 1.
            const int k = r + 1;
            QCOMPARE(grid.value(r, QStringLiteral("k")).toLongLong(), k);
            QCOMPARE(grid.value(r, QStringLiteral("some")).toLongLong(), k % 300);
            QCOMPARE(grid.value(r, QStringLiteral("few")).toLongLong(), k % 7);
            const QVariant mixed = grid.value(r, QStringLiteral("mixed"));
            if (k % 2 == 0)
                QVERIFY(mixed.isNull());
            else if (k % 3 == 0)
                QCOMPARE(mixed.toString(), QStringLiteral("x%1").arg(k % 5));
            else
                QCOMPARE(mixed.toDouble(), k * 0.25);
        }
        // The sum of 1..70000 is 70000 * 70001 / 2 = 2,450,035,000; it is worked out in double to
        // avoid int overflow.
        QCOMPARE(grid.gridModel()->sum(QStringLiteral("k")), double(rows) * (rows + 1) / 2);
        for (const char* field : {"k", "some", "few", "mixed"})
            QVERIFY(grid.gridModel()->setValue(5, QString::fromLatin1(field), 123456789));
        // A text goes into the integer column few, so one column ends up holding both kinds.
        QVERIFY(grid.gridModel()->setValue(6, QStringLiteral("few"), QStringLiteral("text")));
        for (const char* field : {"k", "some", "few", "mixed"})
            QCOMPARE(grid.value(5, QString::fromLatin1(field)).toLongLong(), 123456789);
        QCOMPARE(grid.value(6, QStringLiteral("few")).toString(), QStringLiteral("text"));
        // Row 7 (k = 8) must keep 8 % 7 = 1 after its neighbours were changed.
        QCOMPARE(grid.value(7, QStringLiteral("few")).toLongLong(), 8 % 7);
        // some descending puts row 5's new value 123456789 first. The next highest some is 299,
        // and among the rows with that value k = 299 is the smallest.
        grid.setSortKeys({{QStringLiteral("some"), Qt::DescendingOrder}, {QStringLiteral("k"), Qt::AscendingOrder}});
        QCOMPARE(grid.value(0, QStringLiteral("k")).toLongLong(), 123456789);
        QCOMPARE(grid.value(1, QStringLiteral("k")).toLongLong(), 299);
    }

    // Many different texts beside a few repeated ones, over several reloads: every value reads back
    // as stored, and a changed cell keeps its type.
    void manyTextsReadBack()
    {
        TestEnv env;
        // 9000 rows give more than 4096 different s texts, and area holds only three repeated
        // ones.
        numbers(env, 9000);
        DataGrid grid;
        const QString sql = QStringLiteral("select k, s, 'area' || (k % 3) as area, k * 0.5 as half from n order by k");
        for (int load = 0; load < 2; ++load) {
            // The first pass loads with openSql and the second reruns the same statement with
            // refresh; both must give the same values.
            load == 0 ? grid.openSql(sql) : grid.refresh();
            QCOMPARE(grid.recordCount(), 9000);
            for (int r : {0, 4095, 4096, 4097, 8999}) {
                QCOMPARE(grid.text(r, QStringLiteral("s")), QStringLiteral("row%1").arg(r + 1));
                QCOMPARE(grid.text(r, QStringLiteral("area")), QStringLiteral("area%1").arg((r + 1) % 3));
                QCOMPARE(grid.value(r, QStringLiteral("half")).toDouble(), (r + 1) * 0.5);
            }
        }
        // No sum was asked for yet, so the footer cell is empty.
        QCOMPARE(grid.footerText(QStringLiteral("half")), QString());
        grid.setFooterSum(QStringLiteral("half"));
        // half sums to 0.5 * (9000 * 9001 / 2) = 0.5 * 40,504,500 = 20,252,250, shown with no
        // decimals.
        QCOMPARE(grid.footerText(QStringLiteral("half")), QStringLiteral("20252250"));
        // area descending puts 'area2' first, i.e. k % 3 == 2. The largest such k is 8999 and the
        // next is 8996, which are the rows checked below.
        grid.setSortKeys({{QStringLiteral("area"), Qt::DescendingOrder}, {QStringLiteral("k"), Qt::DescendingOrder}});
        QCOMPARE(grid.text(0, QStringLiteral("s")), QStringLiteral("row8999"));
        // setValue addresses the row as shown after the sort, so it changes the record of row8999.
        QVERIFY(grid.gridModel()->setValue(0, QStringLiteral("s"), QStringLiteral("changed")));
        QCOMPARE(grid.text(0, QStringLiteral("s")), QStringLiteral("changed"));
        QCOMPARE(grid.text(1, QStringLiteral("s")), QStringLiteral("row8996"));
        // setValue refuses an unknown field and returns false.
        QVERIFY(!grid.gridModel()->setValue(0, QStringLiteral("nothere"), 1));
    }

    // A long result is read in batches stored on other threads: every cell of every row comes out in
    // the statement's order, typed, as a plain read of the same statement gives it, with ties in the
    // order, NULL among numbers and texts, texts in ASCII, Chinese and mixed, empty, long (some
    // megabytes, so that a batch is handed over early), blobs, and one column of every kind.
    void longResultReadsAsThePlainRead()
    {
        TestEnv env;
        // 5000 rows, joined below with table w one to one on k.
        numbers(env, 5000);
        env.exec(QStringLiteral("create table w (k INTEGER, big TEXT)"));
        // For the ten rows with k % 500 == 7, big is 'x' repeated 3,000,000 times by SQLite's
        // printf and followed by '尾'. Every other row gets NULL, because the case has no else.
        env.exec(QStringLiteral("insert into w select k, case when k % 500 = 7 then printf('%.*c', 3000000, 'x') "
                                "|| '尾' end from n"));
        // tie = k % 97 gives 97 groups of equal sort keys. amount is NULL for every fifth row.
        // name cycles through NULL, empty, Chinese, mixed and ASCII texts. b is a blob for every
        // eleventh row. mixed cycles through integer, real, text and NULL (k % 4 == 3 matches no
        // branch).
        const QString sql = QStringLiteral(
            "select n.k % 97 as tie, case when n.k % 5 = 0 then null else n.k * 0.01 end as amount, "
            "case n.k % 6 when 0 then null when 1 then '' when 2 then '张三' || (n.k % 40) when 3 then 'ab 李' "
            "else n.s end as name, case when n.k % 11 = 0 then x'00ff' || n.k end as b, "
            "case n.k % 4 when 0 then n.k when 1 then n.k * 0.5 when 2 then 'x' || n.k end as mixed, w.big "
            "from n join w on w.k = n.k order by tie");
        DataGrid grid;
        grid.openSql(sql);
        // The plain read runs on the program's own connection and sets the expected order and
        // values.
        QSqlQuery plain(QSqlDatabase::database(Tdbhouse::connectionName()));
        QVERIFY(plain.exec(sql));
        const QStringList fields = {"tie", "amount", "name", "b", "mixed", "big"};
        int row = 0;
        for (; plain.next(); ++row)
            for (int f = 0; f < fields.size(); ++f) {
                const QVariant expected = plain.value(f), got = grid.value(row, fields[f]);
                // Nullness is compared first, because two null QVariants of different types would
                // not compare equal.
                QCOMPARE(got.isNull(), expected.isNull());
                if (!expected.isNull())
                    QCOMPARE(got, expected);
            }
        QCOMPARE(grid.recordCount(), row);
        QCOMPARE(row, 5000);
        // k * 0.01 summed over 1..5000 leaving out multiples of 5 is (12,502,500 − 2,502,500) *
        // 0.01 = 100,000.
        QCOMPARE(grid.gridModel()->sum(QStringLiteral("amount")), 100000.0);
    }

    void refreshRunsTheStatementAgain()
    {
        TestEnv env;
        makeTable(env);
        DataGrid grid;
        // id >= 2 keeps the ids 10, 2, 9 and 2; the NULL id does not pass the comparison, so 4
        // rows.
        grid.showQuery(openStatement(QStringLiteral("select * from t where id >= :low"), 2));
        QCOMPARE(grid.recordCount(), 4);
        grid.setCurrentRow(3);
        env.exec(QStringLiteral("insert into t values (5, 1, 'x', NULL)"));
        grid.refresh();
        QCOMPARE(grid.recordCount(), 5);
        // The current row was 3, but a reload always starts again at row 0.
        QCOMPARE(grid.currentRow(), 0);

        // a failing statement leaves the grid closed and reports the error
        env.exec(QStringLiteral("drop table t"));
        // refresh rethrows the database error as DbError instead of leaving the old rows on show.
        QVERIFY_THROWS_EXCEPTION(DbError, grid.refresh());
        QVERIFY(!grid.isDataOpen());
        QCOMPARE(grid.recordCount(), 0);
    }

    // Texts that begin in ASCII and go on in Chinese, long ones read twice, empty ones and a blob
    // come back as stored.
    void textsAndBlobsReadBack()
    {
        TestEnv env;
        env.exec(QStringLiteral("create table x (k INTEGER, s TEXT, b BLOB)"));
        // A text that starts in ASCII and goes on in Chinese; longText is 300 'x' followed by '尾'.
        const QString mixed = QStringLiteral("1-101 张三 ab");
        const QString longText = QString(300, QLatin1Char('x')) + QStringLiteral("尾");
        env.exec(QStringLiteral("insert into x values (1, ?, x'00ff10'), (2, ?, NULL), (3, ?, NULL), (4, '', NULL), "
                                "(5, ?, NULL)"),
                 {mixed, longText, longText, mixed});
        DataGrid grid;
        grid.openSql(QStringLiteral("select * from x order by k"));
        // QString() compares equal to an empty string, so the next line checks separately that row
        // 3 is not NULL.
        QCOMPARE(column(grid, QStringLiteral("s")), (QStringList{mixed, longText, longText, QString(), mixed}));
        QVERIFY(!grid.value(3, QStringLiteral("s")).isNull());
        // The length is given explicitly because the blob starts with a zero byte.
        QCOMPARE(grid.value(0, QStringLiteral("b")).toByteArray(), QByteArray("\x00\xff\x10", 3));
        QVERIFY(grid.value(1, QStringLiteral("b")).isNull());
    }

    // Values bound by name, one name used twice, a date bound as the text the tables hold.
    void parametersBindByName()
    {
        TestEnv env;
        makeTable(env);
        DataGrid grid;
        grid.openSql(QStringLiteral("select name from t where day = :day or id = :id or amount = :id order by name"),
                     {{QStringLiteral(":day"), QDate(2024, 3, 5)}, {QStringLiteral(":id"), 7}});
        QCOMPARE(column(grid, QStringLiteral("name")), (QStringList{QStringLiteral("Abd"), QStringLiteral("张三")}));
    }

    // A database error before the first row or among the rows closes the grid, with no rows and no
    // sums, and carries the Chinese cause where a clerk can act on it.
    void errorDuringLoadClosesTheGrid()
    {
        TestEnv env;
        // With 3000 rows the footer sum of k is 3000 * 3001 / 2 = 4,501,500, which the lambda uses
        // to see that the first load was summed.
        numbers(env, 3000);
        DataGrid grid;
        grid.setFooterSum(QStringLiteral("k"));
        // the error's text; a grid that did not close afterwards gives none
        const auto failure = [&](const QString& sql, const DataGrid::Params& params,
                                 const std::function<void()>& meanwhile = {}) {
            // Each case starts from a loaded and summed grid, so that closing it on the failed
            // load can be seen.
            grid.openSql(QStringLiteral("select * from n"));
            const bool summed = grid.footerText(QStringLiteral("k")) == QStringLiteral("4501500");
            if (meanwhile)
                meanwhile();
            QString text;
            try {
                grid.openSql(sql, params);
            } catch (const DbError& e) {
                text = e.text();
            }
            const bool closed = !grid.isDataOpen() && grid.recordCount() == 0
                                && grid.footerText(QStringLiteral("k")).isEmpty();
            // The cause text is returned only when the grid was summed before and is closed with
            // no rows and no footer afterwards; anything else gives "not closed".
            return summed && closed ? text : QStringLiteral("not closed");
        };
        // row 2000 overflows, after 1999 rows were read
        QCOMPARE(failure(QStringLiteral("select k, case when k = 2000 then abs(-9223372036854775807 - 1) else k end "
                                        "as v from n order by k"),
                         {}),
                 QStringLiteral("数据库操作失败，本次操作没有完成。\ninteger overflow"));
        // A missing table fails while the statement is prepared, before any row is read.
        QCOMPARE(failure(QStringLiteral("select * from nothere"), {}), QStringLiteral("数据库操作失败，本次操作没有完成。\nno such table: nothere"));
        // The pattern is 60,002 characters, longer than SQLite's default LIKE pattern limit of
        // 50,000 bytes. The expected message carries its own Chinese lead-in for this cause.
        const QString tooLong = QStringLiteral("%") + QString(60000, QLatin1Char('x')) + QStringLiteral("%");
        QCOMPARE(failure(QStringLiteral("select * from n where s like :s"), {{QStringLiteral(":s"), tooLong}}),
                 QStringLiteral("查找的文字太长，数据库无法按它查找，数据没有任何改动。\nLIKE or GLOB pattern too complex"));
    }

    // A read that another program's lock refuses through the busy wait keeps the rows shown, their
    // sum and the current row, read whole or in ranges alike, and says it was the lock; once the
    // lock is gone the same read runs.
    void readRefusedByALockKeepsTheRows_data()
    {
        QTest::addColumn<bool>("split");
        QTest::newRow("read whole") << false;
        QTest::newRow("read in ranges") << true;
    }
    // Runs once with a plain read and once with setSplit, which adds range bounds :lo/:hi on k and
    // a statement listing the distinct keys.
    void readRefusedByALockKeepsTheRows()
    {
        QFETCH(bool, split);
        TestEnv env;
        numbers(env, 3000);
        TQuery q(QStringLiteral("qs"), Tdbhouse::connectionName());
        const QString select = QStringLiteral("select k, s from n where k > :low");
        q.setSql(select + QStringLiteral(" order by k"));
        // NULL :lo or :hi leaves that side open, so the first and last ranges are unbounded.
        if (split)
            q.setSplit({select + QStringLiteral(" and (:lo is null or k>= :lo) and (:hi is null or k< :hi) order by k"),
                        QStringLiteral("select distinct k from n order by k")});
        q.setParam(QStringLiteral("low"), 0);
        DataGrid grid;
        grid.setFooterSum(QStringLiteral("k"));
        grid.openQuery(q);
        // Row 7 holds k = 8, whose s is "row8", which the checks after the refused read expect to
        // find again.
        grid.setCurrentRow(7);

        QString error;
        {
            // A second Qt connection to the same file takes an exclusive transaction, so the
            // program's read cannot get its shared lock.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(dbhouse->path());
            QVERIFY(other.open());
            QSqlQuery lock(other);
            QVERIFY(lock.exec(QStringLiteral("begin exclusive")));
            // The program's busy wait is cut to 100 ms so the refused read fails quickly; the
            // normal timeout is put back right after.
            sqlite3_busy_timeout(Tdbhouse::sqliteHandle(), 100);
            // With low = 2000 the read would give the 1000 rows k = 2001..3000.
            q.setParam(QStringLiteral("low"), 2000);
            try {
                grid.openQuery(q);
            } catch (const DbError& e) {
                // locked() tells a lock refusal apart from other database errors.
                error = e.locked() ? e.text() : QStringLiteral("not locked");
            }
            sqlite3_busy_timeout(Tdbhouse::sqliteHandle(), Tdbhouse::kBusyTimeoutMs);
            // The rollback releases the lock, and leaving the block destroys the query and
            // database objects before removeDatabase drops the connection.
            lock.exec(QStringLiteral("rollback"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        QCOMPARE(error, QStringLiteral("数据库正被其他程序使用（已锁定），本次操作没有保存，请稍后再试。\ndatabase is locked"));
        // The refused read must leave the rows, the sum and the current row as they were.
        QVERIFY(grid.isDataOpen());
        QCOMPARE(grid.recordCount(), 3000);
        QCOMPARE(grid.footerText(QStringLiteral("k")), QStringLiteral("4501500"));
        QCOMPARE(grid.currentRow(), 7);
        QCOMPARE(grid.currentText(QStringLiteral("s")), QStringLiteral("row8"));

        // With the lock gone the same query runs: 1000 rows starting with k = 2001, whose s is
        // row2001, at the current row 0.
        grid.openQuery(q);
        QCOMPARE(grid.recordCount(), 1000);
        QCOMPARE(grid.currentText(QStringLiteral("s")), QStringLiteral("row2001"));
    }

    // A long ordered query read in ranges of its first sort field on several connections gives every
    // row of the plain read, typed, in its order: NULL first, integers and reals among each other, then
    // texts, then blobs; ties on the whole order in the index's order; several batches a part. The
    // ranges really are read apart, or the check would prove nothing.
    void splitReadGivesThePlainRead_data()
    {
        // parts is the number of ranges asked for, keys the SQL expression for the first sort
        // field, and used the number of ranges SplitRead is expected to make.
        QTest::addColumn<int>("parts");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("used");
        // 13 different keys besides NULL
        const QString mixed = QStringLiteral(
            "case k % 15 when 0 then null when 1 then 1 when 2 then 2.5 when 3 then 3 when 4 then -7 "
            "when 5 then 'b' when 6 then 'B' when 7 then '张' when 8 then 'a' when 9 then x'00' "
            "when 10 then 10 when 11 then 'ab' when 12 then 0.5 when 13 then '' else 100 end");
        // With 13 keys there is room for 2, 3 or 4 ranges.
        QTest::newRow("two parts") << 2 << mixed << 2;
        QTest::newRow("three parts") << 3 << mixed << 3;
        QTest::newRow("four parts") << 4 << mixed << 4;
        // k % 3 has only three keys, so 40 asked for still gives 3 ranges.
        QTest::newRow("more parts than keys") << 40 << QStringLiteral("k % 3") << 3;
        // With one key besides NULL there is nothing to split, so the query is read whole.
        QTest::newRow("one key and NULL: read whole") << 4 << QStringLiteral("case when k % 2 = 0 then 7 end") << 1;
        QTest::newRow("NULL alone: read whole") << 4 << QStringLiteral("null") << 1;
    }

    void splitReadGivesThePlainRead()
    {
        QFETCH(int, parts);
        QFETCH(QString, keys);
        QFETCH(int, used);
        TestEnv env;
        numbers(env, 9000);
        // key has no declared type, so each row keeps the type of its key expression: integer,
        // real, text, blob or NULL.
        env.exec(QStringLiteral("create table s (key, n INTEGER, s TEXT)"));
        env.exec(QStringLiteral("create index s_order on s (key, n)"));
        // The random insertion order makes rowid order differ from the sort order, so r shows
        // where a row came from.
        env.exec(QStringLiteral("insert into s select %1, k % 4, s from n order by random()").arg(keys));
        TQuery q(QStringLiteral("qs"), Tdbhouse::connectionName());
        const QString select = QStringLiteral("select key, n, s, rowid as r from s where n >= :low");
        const QString order = QStringLiteral(" order by key, n");
        q.setSql(select + order);
        // NULL keys fall into the first range through (:lo is null and key is null). The
        // distinct-key statement leaves NULL out.
        q.setSplit({select + QStringLiteral(" and (:lo is null or key>= :lo) and (:hi is null or key< :hi "
                                            "or (:lo is null and key is null))") + order,
                    QStringLiteral("select distinct key from s where key is not null order by key")});
        // low = 1 drops the rows with n = k % 4 = 0, leaving 9000 * 3/4 = 6750 rows.
        q.setParam(QStringLiteral("low"), 1);

        GridModel model;
        {
            // The SplitRead lives only in this block. Its parts must have been made before
            // setResult and all taken by it afterwards.
            SplitRead read(q, parts);
            QCOMPARE(int(read.parts().size()), used);
            model.setResult(read);
            QVERIFY(read.parts().empty());
        }
        QSqlQuery plain(QSqlDatabase::database(Tdbhouse::connectionName()));
        // The plain read of the same statement on the program's connection sets the expected order
        // and values.
        QVERIFY(plain.prepare(select + order));
        plain.bindValue(QStringLiteral(":low"), 1);
        QVERIFY(plain.exec());
        int row = 0;
        for (; plain.next(); ++row)
            for (int f = 0; f < 4; ++f) {
                const QVariant expected = plain.value(f), got = model.value(row, f);
                QCOMPARE(got.isNull(), expected.isNull());
                if (!expected.isNull())
                    QCOMPARE(got, expected);
            }
        QCOMPARE(model.rowCount(), row);
        QCOMPARE(row, 6750);
        // the result's order comes back after a sort
        model.setSortKeys({{QStringLiteral("r"), Qt::DescendingOrder}});
        model.setSortKeys({});
        QCOMPARE(model.value(0, 3), plain.first() ? plain.value(3) : QVariant());
        QVERIFY(plain.last());
        QCOMPARE(model.value(row - 1, 3), plain.value(3));
    }

    // The ranges read one state of the file: no other connection commits while they are read, and
    // the program's connection is free for its next transaction as soon as the rows are in. Inside
    // a transaction the query is read whole on the program's connection, which alone sees its rows.
    // An error in a range read on another thread closes the model and reaches the caller.
    void splitReadHoldsOneStateOfTheFile()
    {
        TestEnv env;
        numbers(env, 3000);
        TQuery q(QStringLiteral("qs"), Tdbhouse::connectionName());
        // The lambda builds a plain and a split form of "select k, <value> from n" with :lo/:hi
        // bounds on k.
        const auto prepare = [&q](const QString& value) {
            const QString select = QStringLiteral("select k, %1 as v from n").arg(value);
            q.setSql(select + QStringLiteral(" order by k"));
            q.setSplit({select + QStringLiteral(" where (:lo is null or k>= :lo) and (:hi is null or k< :hi)"
                                                " order by k"),
                        QStringLiteral("select distinct k from n order by k")});
        };
        prepare(QStringLiteral("s"));

        // A raw sqlite3 connection with no busy handler, so a refused write returns SQLITE_BUSY at
        // once.
        sqlite3* writer = nullptr;
        QCOMPARE(sqlite3_open_v2(dbhouse->path().toUtf8().constData(), &writer, SQLITE_OPEN_READWRITE, nullptr),
                 SQLITE_OK);
        const auto write = [writer] {
            return sqlite3_exec(writer, "insert into n values (-1, 'w')", nullptr, nullptr, nullptr);
        };
        GridModel model;
        {
            SplitRead read(q, 3);
            QCOMPARE(int(read.parts().size()), 3);
            // While the ranges are being read no other connection may commit, so the write is
            // refused.
            QCOMPARE(write(), SQLITE_BUSY);
            model.setResult(read);
            // Once the rows are in, the write commits: (-1, 'w') is now in n, but not in the
            // model.
            QCOMPARE(write(), SQLITE_OK);
        }
        QCOMPARE(model.rowCount(), 3000);
        sqlite3_close(writer);
        {
            // Inside an open transaction only the program's connection sees the uncommitted (0,
            // 'mine'), so the query is read whole as a single part.
            Tdbhouse::Transaction transaction;
            SqliteStatement(QStringLiteral("insert into n values (0, 'mine')")).exec();
            SplitRead read(q, 3);
            QCOMPARE(int(read.parts().size()), 1);
            model.setResult(read);
            // 3002 rows are the 3000 numbers plus k = -1 and k = 0. Ordered by k, row 0 is -1 and
            // row 1 is 0, 'mine'.
            QCOMPARE(model.rowCount(), 3002);
            QCOMPARE(model.value(1, 1).toString(), QStringLiteral("mine"));
        }

        // row 2900 overflows, in the last range
        prepare(QStringLiteral("case when k = 2900 then abs(-9223372036854775807 - 1) else k end"));
        // The overflow at k = 2900 falls in the last of the three ranges, which is read on another
        // thread.
        SplitRead read(q, 3);
        QCOMPARE(int(read.parts().size()), 3);
        // The error from that thread reaches setResult's caller, and the model is left closed with
        // no rows.
        QVERIFY_THROWS_EXCEPTION(DbError, model.setResult(read));
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.isOpen());
        QVERIFY(read.parts().empty());
        // A new transaction must begin and commit normally after the failed read.
        Tdbhouse::Transaction after;
        after.commit();
    }

    // Another counter's restore put a new file at the path: before the read, as it begins, or once the
    // program's connection holds its lock on the old file and the ranges' connections are yet to open
    // the path (they would open the new file). No row is read, the error names the replaced file, and
    // the read holds nothing of either file.
    void splitReadOfAReplacedFileReadsNothing_data()
    {
        QTest::addColumn<int>("parts");
        QTest::addColumn<QString>("at");  // the program's statement at whose start the file is replaced
        // An empty at replaces the file before SplitRead is built, with no statement hook.
        QTest::newRow("before the read") << 3 << "";
        QTest::newRow("as it begins, whole") << 1 << "BEGIN";
        QTest::newRow("as it begins, in ranges") << 3 << "BEGIN";
        // The distinct-key statement runs after the program's connection has taken its lock and
        // before the range connections open the path.
        QTest::newRow("between the locks, in ranges") << 3 << "select distinct k from n order by k";
    }
    void splitReadOfAReplacedFileReadsNothing()
    {
        QFETCH(int, parts);
        QFETCH(QString, at);
        TestEnv env;
        numbers(env, 3000);
        TQuery q(QStringLiteral("qs"), Tdbhouse::connectionName());
        const QString select = QStringLiteral("select k, s from n");
        q.setSql(select + QStringLiteral(" order by k"));
        q.setSplit({select + QStringLiteral(" where (:lo is null or k>= :lo) and (:hi is null or k< :hi) order by k"),
                    QStringLiteral("select distinct k from n order by k")});
        bool replaced = false;
        // AtTheRead runs the callback when a statement matching the anchored pattern starts.
        // escape makes the statement's own characters match literally.
        std::optional<AtTheRead> other;
        if (at.isEmpty())
            replaced = replaceDatabaseFile();
        else
            other.emplace(QRegularExpression(QStringLiteral("^%1$").arg(QRegularExpression::escape(at))),
                          [&replaced] { replaced = replaceDatabaseFile(); });
        try {
            // Building the SplitRead must throw DbError; reaching QFAIL means rows of the replaced
            // file were read.
            SplitRead read(q, parts);
            QFAIL("the replaced file was read");
        } catch (const DbError& e) {
            QCOMPARE(e.text(), replacedFileText());
        }
        // The hook is removed before the checks, so later statements do not replace the file
        // again.
        other.reset();
        QVERIFY(replaced);
        // Autocommit being on shows that the failed read left no transaction open on the program's
        // connection.
        QVERIFY(sqlite3_get_autocommit(Tdbhouse::sqliteHandle()));
    }

    // The ticks are the grid's own, held by each row's key: the tick column's stored values show
    // nothing, a reload keeps the ticks of the rows it loads again, and the export and the sort read
    // the ticks shown.
    void tickColumnIsTheGridsOwn()
    {
        TestEnv env;
        makeTable(env);
        // The stored tick column starts at 0, and 李四 is set to 1 there to show that the grid
        // ignores stored ticks.
        env.exec(QStringLiteral("alter table t add column tick INTEGER NOT NULL DEFAULT 0"));
        env.exec(QStringLiteral("update t set tick = 1 where name = '李四'"));
        DataGrid grid;
        grid.setColumns({{QStringLiteral("tick"), QStringLiteral("选择"), 40}, {QStringLiteral("name"), QStringLiteral("名称"), 80}});
        // The grid's ticks live in the field tick and are keyed by k, which the statement selects
        // as rowid.
        grid.setCheckField(QStringLiteral("tick"), QStringLiteral("k"));
        QVERIFY(showLoaded(grid, QStringLiteral("select rowid as k, * from t")));
        // ticked lists the names of the rows shown ticked, separated by a space, or gives an empty
        // string when none is.
        const auto ticked = [&grid] { return shownTicks(&grid, QStringLiteral("tick"), QStringLiteral("name")); };
        const QModelIndex first = grid.model()->index(0, 0);
        // Only the tick column's cells are checkable; the name column is not.
        QVERIFY(grid.model()->flags(first) & Qt::ItemIsUserCheckable);
        QVERIFY(!(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsUserCheckable));
        // the box alone, no 0 beside it; a tick in the stored column is none of the grid's
        QCOMPARE(first.data(Qt::DisplayRole), QVariant());
        QCOMPARE(ticked(), QString());

        // each click makes its row current, as a click anywhere else in the row does
        QSignalSpy moved(&grid, &DataGrid::currentRowChanged);
        clickTick(&grid, 2, QStringLiteral("tick"));
        QCOMPARE(grid.currentRow(), 2);
        clickTick(&grid, 0, QStringLiteral("tick"));
        QCOMPARE(grid.currentRow(), 0);
        // Row 2 is clicked twice and row 0 once, so only row 0 (张三) ends up ticked, after three
        // row changes.
        clickTick(&grid, 2, QStringLiteral("tick"));
        QCOMPARE(grid.currentRow(), 2);
        QCOMPARE(moved.size(), 3);
        QCOMPARE(ticked(), QStringLiteral("张三"));
        QVERIFY(grid.gridModel()->isChecked(0));
        QVERIFY(!grid.gridModel()->isChecked(2));
        // the export reads the tick shown
        QCOMPARE(first.data(Qt::EditRole).toLongLong(), 1);
        QCOMPARE(grid.model()->index(1, 0).data(Qt::EditRole).toLongLong(), 0);

        // a reload keeps the ticks of the rows it loads again, whatever the stored column says now;
        // a row it lost comes back unticked
        clickTick(&grid, 3, QStringLiteral("tick"));
        QCOMPARE(ticked(), QStringLiteral("张三 王五"));
        // The stored ticks are flipped to show they do not matter, and 王五 is deleted so the reload
        // loses it.
        env.exec(QStringLiteral("update t set tick = 1 - tick"));
        env.exec(QStringLiteral("delete from t where name = '王五'"));
        grid.refresh();
        QCOMPARE(ticked(), QStringLiteral("张三"));
        // 王五 comes back under rowid 4, its former key, yet it loads unticked because its tick was
        // dropped when the row was lost.
        env.exec(QStringLiteral("insert into t (rowid, name) values (4, '王五')"));
        grid.refresh();
        QCOMPARE(ticked(), QStringLiteral("张三"));

        // the title sorts by the ticks shown: the one ticked last, the others in their order
        grid.setSortKeys({{QStringLiteral("tick"), Qt::AscendingOrder}});
        // The unticked rows keep their load order and the ticked 张三 comes last.
        QCOMPARE(column(grid, QStringLiteral("name")), QStringList({"李四", "abc", "王五", "Abd", "张三"}));

        // 1 is 张三's key k (its rowid), not its row, which is 4 after the sort; removing it leaves
        // no tick.
        grid.gridModel()->uncheck({1});
        QCOMPARE(ticked(), QString());
    }

    void currentRowIsFirstAfterEveryLoad()
    {
        TestEnv env;
        makeTable(env);
        DataGrid grid;
        // Before any load there is no current row.
        QCOMPARE(grid.currentRow(), -1);
        QSignalSpy spy(&grid, &DataGrid::currentRowChanged);
        grid.openSql(QStringLiteral("select * from t"));
        QCOMPARE(grid.currentRow(), 0);
        grid.setCurrentRow(4);
        QCOMPARE(grid.currentText(QStringLiteral("name")), QStringLiteral("Abd"));
        spy.clear();
        // id descending puts 10 (张三) first. The row number stays 0, yet one signal must still fire
        // for the load.
        grid.openSql(QStringLiteral("select * from t order by id desc"));
        QCOMPARE(grid.currentRow(), 0);
        QCOMPARE(grid.currentText(QStringLiteral("name")), QStringLiteral("张三"));
        QCOMPARE(spy.size(), 1);  // one signal a load, even when the row number stays 0
        QCOMPARE(spy.last().at(0).toInt(), 0);
        grid.refresh();
        QCOMPARE(spy.size(), 2);
        // "where 0" gives no rows, so the current row becomes -1 and a signal carries -1.
        grid.openSql(QStringLiteral("select * from t where 0"));
        QCOMPARE(spy.last().at(0).toInt(), -1);
        QCOMPARE(grid.currentRow(), -1);
        QCOMPARE(grid.currentText(QStringLiteral("name")), QString());
    }

    void columnsByFieldName()
    {
        TestEnv env;
        makeTable(env);
        DataGrid grid;
        // Each entry gives field, title, width and visibility. id is hidden with width 0, and
        // nosuch names no field of the result.
        grid.setColumns({{QStringLiteral("name"), QStringLiteral("户名"), 120},
                         {QStringLiteral("id"), QStringLiteral("编号"), 0, false},
                         {QStringLiteral("amount"), QStringLiteral("金额"), 70},
                         {QStringLiteral("nosuch"), QStringLiteral("无")}});
        grid.openSql(QStringLiteral("select * from t"));
        QAbstractItemModel* m = grid.model();
        // The nosuch column still takes a place, so there are 4 columns, and its cells give an
        // invalid QVariant.
        QCOMPARE(m->columnCount(), 4);
        QCOMPARE(grid.fieldName(1), QStringLiteral("id"));
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("户名"));
        QVERIFY(grid.isColumnHidden(1));
        QCOMPARE(grid.columnWidth(0), 120);
        QVERIFY(!m->data(m->index(0, 3)).isValid());
        // a field with no column is still there to read
        QCOMPARE(grid.currentText(QStringLiteral("DAY")), QStringLiteral("2024-03-05"));

        // Field names match regardless of case, as AMOUNT and DAY show.
        grid.setFieldTitle(QStringLiteral("AMOUNT"), QStringLiteral("应收"));
        grid.setFieldWidth(QStringLiteral("name"), 90);
        grid.setFieldVisible(QStringLiteral("id"), true);
        grid.setFieldVisible(QStringLiteral("amount"), false);
        grid.horizontalHeader()->resizeSection(1, 66);  // as the user drags it
        // A reload keeps the titles, the widths and the visibility set by field, and also the
        // width the user dragged for id (66).
        grid.refresh();
        QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("应收"));
        QCOMPARE(grid.columnWidth(0), 90);
        QCOMPARE(grid.columnWidth(1), 66);
        QVERIFY(!grid.isColumnHidden(1));
        QVERIFY(grid.isColumnHidden(2));
        grid.setFieldVisible(QStringLiteral("amount"), true);
        QCOMPARE(grid.columnWidth(2), 70);  // its width came through the reload while hidden

        // The callback gets the row as shown; an invalid QColor means no ForegroundRole value, as
        // row 0 (id 10) shows, while row 1 (id 2) is red.
        grid.setRowTextColor([&grid](int row) { return grid.text(row, QStringLiteral("id")) == "2" ? QColor(Qt::red) : QColor(); });
        QCOMPARE(m->data(m->index(1, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(!m->data(m->index(0, 0), Qt::ForegroundRole).isValid());
    }

    void withoutColumnsEveryFieldShows()
    {
        TestEnv env;
        makeTable(env);
        DataGrid grid;
        // With no column settings every field of the statement shows, titled by its name.
        grid.openSql(QStringLiteral("select name, id from t"));
        QCOMPARE(grid.model()->columnCount(), 2);
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("name"));
        grid.horizontalHeader()->resizeSection(0, 150);  // as the user drags it
        // A new statement replaces the columns: day alone gives a single column.
        grid.openSql(QStringLiteral("select day from t"));
        QCOMPARE(grid.model()->columnCount(), 1);
        // closeData removes every column, not just the rows.
        grid.closeData();
        QCOMPARE(grid.model()->columnCount(), 0);
    }

    void rowNumbers()
    {
        TestEnv env;
        numbers(env, 10);
        DataGrid grid;
        const QFontMetrics fm = grid.fontMetrics();
        // 11 is the width with no numbers shown.
        QCOMPARE(grid.indicatorWidth(), 11);
        grid.setShowSerialNo(true);
        QCOMPARE(grid.indicatorWidth(), 11);  // nothing loaded yet: unchanged

        grid.openSql(QStringLiteral("select * from n where k <= 9"));
        const int nine = grid.indicatorWidth();
        // The width is the pixel advance of the row count written as text plus 11: "9" for nine
        // rows, "10" for ten, "0" for an empty result.
        QCOMPARE(nine, fm.horizontalAdvance(QStringLiteral("9")) + 11);
        grid.openSql(QStringLiteral("select * from n"));
        QCOMPARE(grid.indicatorWidth(), fm.horizontalAdvance(QStringLiteral("10")) + 11);
        QVERIFY(grid.indicatorWidth() > nine);
        QCOMPARE(grid.rowNumberText(0), QStringLiteral("1"));
        QCOMPARE(grid.rowNumberText(9), QStringLiteral("10"));

        // the number is the position in the order shown
        grid.setSortKeys({{QStringLiteral("k"), Qt::DescendingOrder}});
        QCOMPARE(grid.text(0, QStringLiteral("k")), QStringLiteral("10"));
        // After the descending sort row 0 holds k = 10 but is numbered 1, so the numbers follow
        // the shown order.
        QCOMPARE(grid.rowNumberText(0), QStringLiteral("1"));

        const int ten = grid.indicatorWidth();
        grid.closeData();
        // closeData keeps the last width, but no number text remains.
        QCOMPARE(grid.indicatorWidth(), ten);
        QCOMPARE(grid.rowNumberText(0), QString());

        grid.openSql(QStringLiteral("select * from n where 0"));
        QCOMPARE(grid.indicatorWidth(), fm.horizontalAdvance(QStringLiteral("0")) + 11);
        QCOMPARE(grid.rowNumberText(0), QString());

        grid.openSql(QStringLiteral("select * from n"));
        grid.setShowSerialNo(false);
        // Turning the numbers off goes back to the bare 11 pixels.
        QCOMPARE(grid.indicatorWidth(), 11);
        QCOMPARE(grid.rowNumberText(0), QString());
    }

    // The numbers really reach the screen, in the indicator column.
    void rowNumbersArePainted()
    {
        TestEnv env;
        numbers(env, 12);
        DataGrid grid;
        QVERIFY(showLoaded(grid, QStringLiteral("select * from n")));
        auto inkOfRow = [&grid](int row) {
            QHeaderView* v = grid.verticalHeader();
            // The ink is measured over the row's section of the vertical header, minus its
            // rightmost 11 pixels.
            return ink(v, QRect(0, v->sectionViewportPosition(row), v->width() - 11, v->sectionSize(row)));
        };
        grid.setShowSerialNo(false);
        QCOMPARE(inkOfRow(5), 0);
        grid.setShowSerialNo(true);
        QVERIFY(inkOfRow(5) > 0);
        // Two digits leave more dark pixels than one.
        QVERIFY(inkOfRow(11) > inkOfRow(0));  // "12" against "1"
    }

    void sortByTitleClicks()
    {
        TestEnv env;
        makeTable(env);
        DataGrid grid;
        grid.setFooterSum(QStringLiteral("amount"));
        QVERIFY(showLoaded(grid, QStringLiteral("select * from t")));
        // Row 2 is abc; the sorts below must keep this record current, not this row number.
        grid.setCurrentRow(2);  // abc
        const QString sum = grid.footerText(QStringLiteral("amount"));
        QCOMPARE(sum, QStringLiteral("11.75"));

        // No sort marker is drawn before any sort.
        QCOMPARE(markerInk(grid, QStringLiteral("id")), 0);
        clickTitle(grid, QStringLiteral("id"));
        // Ascending puts NULL first. The two 2s keep their load order (李四 before Abd), which shows
        // the sort is stable.
        QCOMPARE(column(grid, QStringLiteral("id")), QStringList({"", "2", "2", "9", "10"}));
        QVERIFY(markerInk(grid, QStringLiteral("id")) > 0);
        QCOMPARE(markerInk(grid, QStringLiteral("name")), 0);
        QCOMPARE(column(grid, QStringLiteral("name")).mid(1, 2), QStringList({"李四", "Abd"}));  // stable
        QCOMPARE(grid.currentText(QStringLiteral("name")), QStringLiteral("abc"));  // same record
        QCOMPARE(grid.footerText(QStringLiteral("amount")), sum);

        clickTitle(grid, QStringLiteral("id"));
        // A second click on the same title reverses the order, and NULL goes last.
        QCOMPARE(column(grid, QStringLiteral("id")), QStringList({"10", "9", "2", "2", ""}));

        clickTitle(grid, QStringLiteral("name"));
        QCOMPARE(column(grid, QStringLiteral("name")), QStringList({"李四", "王五", "张三", "abc", "Abd"}));
        clickTitle(grid, QStringLiteral("amount"));
        QCOMPARE(column(grid, QStringLiteral("amount")), QStringList({"", "0.25", "1.5", "3", "7"}));

        // Ctrl+click adds a sort column, and a further Ctrl+click turns it round
        clickTitle(grid, QStringLiteral("id"));
        clickTitle(grid, QStringLiteral("name"), Qt::ControlModifier);
        // id ascending with name as the second key breaks the 2-tie as 李四 before Abd; the second
        // Ctrl+click reverses only name, giving Abd before 李四.
        QCOMPARE(column(grid, QStringLiteral("name")), QStringList({"王五", "李四", "Abd", "abc", "张三"}));
        clickTitle(grid, QStringLiteral("name"), Qt::ControlModifier);
        QCOMPARE(column(grid, QStringLiteral("name")), QStringList({"王五", "Abd", "李四", "abc", "张三"}));
        QCOMPARE(grid.sortKeys().size(), 2);
        // The title text stays the bare field name; the marker is painted, not added to the title.
        QCOMPARE(grid.model()->headerData(grid.columnOf("name"), Qt::Horizontal).toString(), QStringLiteral("name"));

        // a plain click starts over with that column alone
        clickTitle(grid, QStringLiteral("day"));
        QCOMPARE(grid.sortKeys(), QList<GridModel::SortKey>({{QStringLiteral("day"), Qt::AscendingOrder}}));
        // The NULL and empty days both show as empty texts and sort before the dates.
        QCOMPARE(column(grid, QStringLiteral("day")),
                 QStringList({"", "", "2023-12-31", "2024-03-05", "2024-03-05 10:11:12"}));

        // a new load shows the statement's order again
        grid.refresh();
        QVERIFY(grid.sortKeys().isEmpty());
        // The statement's own order is 10, 2, 9, NULL, 2, as inserted.
        QCOMPARE(column(grid, QStringLiteral("id")), QStringList({"10", "2", "9", "", "2"}));
    }

    void footer()
    {
        TestEnv env;
        makeTable(env);
        DataGrid grid;
        // A fixed footer text for name and sums for amount and id; the footers show nothing until
        // data is loaded.
        grid.setFooterText(QStringLiteral("name"), QStringLiteral("合计："));
        grid.setFooterSum(QStringLiteral("amount"));
        grid.setFooterSum(QStringLiteral("id"));
        QCOMPARE(grid.footerText(QStringLiteral("amount")), QString());  // closed
        grid.openSql(QStringLiteral("select * from t"));
        QCOMPARE(grid.footerText(QStringLiteral("name")), QStringLiteral("合计："));
        QCOMPARE(grid.footerText(QStringLiteral("amount")), QStringLiteral("11.75"));
        // The footer is looked up by field name regardless of case; the ids sum to 23.
        QCOMPARE(grid.footerText(QStringLiteral("ID")), QStringLiteral("23"));
        QCOMPARE(grid.footerText(QStringLiteral("day")), QString());

        env.exec(QStringLiteral("delete from t"));
        env.exec(QStringLiteral("insert into t (amount) values (0.1), (0.2), (0.7)"));
        grid.refresh();
        // The amounts 0.1, 0.2 and 0.7 are expected to show as "1".
        QCOMPARE(grid.footerText(QStringLiteral("amount")), QStringLiteral("1"));
        grid.openSql(QStringLiteral("select * from t where 0"));
        // An empty result sums to "0", while a closed grid shows nothing.
        QCOMPARE(grid.footerText(QStringLiteral("amount")), QStringLiteral("0"));
        grid.closeData();
        QCOMPARE(grid.footerText(QStringLiteral("amount")), QString());
    }

    // The footer takes its row from the list: the last row still scrolls fully into view above it.
    void footerLeavesTheLastRowVisible()
    {
        TestEnv env;
        numbers(env, 300);
        DataGrid grid;
        grid.setFooterSum(QStringLiteral("k"));
        QVERIFY(showLoaded(grid, QStringLiteral("select * from n")));
        // The footer is a child widget found by its object name and sits below the viewport,
        // starting at the vertical header's left edge.
        QWidget* footer = grid.findChild<QWidget*>(QStringLiteral("GridFooter"));
        QVERIFY(footer && footer->isVisible());
        QVERIFY(footer->geometry().top() > grid.viewport()->geometry().bottom());
        QCOMPARE(footer->geometry().left(), grid.verticalHeader()->geometry().left());

        grid.setCurrentRow(299);
        const QRect last = grid.visualRect(grid.model()->index(299, 0));
        QVERIFY(grid.viewport()->rect().contains(last));
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        // Even when scrolled to the end, row 299 lies wholly inside the viewport, above the
        // footer.
        QVERIFY(grid.viewport()->rect().contains(grid.visualRect(grid.model()->index(299, 0))));

        grid.clearFooter();
        QVERIFY(!footer->isVisible());
    }

    void locate_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("name");
        // The key matches the start of the text, regardless of case. A number field is matched by
        // its text, and a match in the middle is not found.
        QTest::newRow("prefix, other case") << "name" << "AB" << true << "abc";
        QTest::newRow("whole text") << "name" << "Abd" << true << "Abd";
        QTest::newRow("chinese prefix") << "name" << "王" << true << "王五";
        QTest::newRow("number field by text") << "id" << "9" << true << "abc";
        QTest::newRow("middle of the text") << "name" << "bc" << false << "李四";
        // An unknown field finds nothing and leaves the current row at 1 (李四).
        QTest::newRow("unknown field") << "nosuch" << "a" << false << "李四";
    }

    void locate()
    {
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(bool, found);
        QFETCH(QString, name);
        TestEnv env;
        makeTable(env);
        DataGrid grid;
        grid.openSql(QStringLiteral("select * from t"));
        grid.setCurrentRow(1);
        // Locate returns whether a match was found; on failure the current row does not move.
        QCOMPARE(grid.Locate(field, key), found);
        QCOMPARE(grid.currentText(QStringLiteral("name")), name);
    }

    // After a sort the first match in the order shown is found.
    void locateFollowsTheSort()
    {
        TestEnv env;
        makeTable(env);
        DataGrid grid;
        grid.openSql(QStringLiteral("select * from t"));
        // In load order the first id 2 is 李四's row.
        QVERIFY(grid.Locate(QStringLiteral("id"), QStringLiteral("2")));
        QCOMPARE(grid.currentText(QStringLiteral("name")), QStringLiteral("李四"));
        // Names descending give Abd, abc, 张三, 王五, 李四, so the first id 2 is now Abd.
        grid.setSortKeys({{QStringLiteral("name"), Qt::DescendingOrder}});
        QVERIFY(grid.Locate(QStringLiteral("id"), QStringLiteral("2")));
        QCOMPARE(grid.currentText(QStringLiteral("name")), QStringLiteral("Abd"));
    }

    void wheel_data()
    {
        QTest::addColumn<bool>("option");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<int>("row");
        // Starting from row 5, a notch towards the user (-120) moves down one row and +120 moves
        // up one. -240 moves two rows, and two half notches add up to one move.
        QTest::newRow("towards the user") << true << true << QList<int>{-120} << 6;
        QTest::newRow("away from the user") << true << true << QList<int>{120} << 4;
        QTest::newRow("two notches at once") << true << true << QList<int>{-240} << 7;
        QTest::newRow("half notches add up") << true << true << QList<int>{-60, -60} << 6;
        // Without focus or with the option off, the current row stays at 5.
        QTest::newRow("not focused") << true << false << QList<int>{-120} << 5;
        QTest::newRow("option off") << false << true << QList<int>{-120} << 5;
    }

    void wheel()
    {
        QFETCH(bool, option);
        QFETCH(bool, focused);
        QFETCH(QList<int>, deltas);
        QFETCH(int, row);
        TestEnv env;
        numbers(env, 300);
        QWidget window;
        auto* grid = new DataGrid(&window);
        // The line edit sits below the 300-pixel grid and gives the focus somewhere to go.
        auto* other = new QLineEdit(&window);
        other->move(0, 310);
        grid->resize(300, 300);
        grid->setWheelMovesRow(option);
        grid->openSql(QStringLiteral("select * from n"));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        grid->setCurrentRow(5);
        (focused ? static_cast<QWidget*>(grid) : other)->setFocus();
        // QTRY_COMPARE waits for the focus change to be processed.
        QTRY_COMPARE(grid->hasFocus(), focused);
        for (int d : deltas)
            ::wheel(*grid, d);
        QCOMPARE(grid->currentRow(), row);
        // off the grid's own handling the wheel scrolls the list as usual
        if (!option || !focused)
            QVERIFY(grid->verticalScrollBar()->value() > 0);
    }

    void enterMovesLikeTab()
    {
        TestEnv env;
        makeTable(env);
        QWidget window;
        auto* grid = new DataGrid(&window);
        // amount is hidden, so the visible columns are 0 (id) and 2 (name).
        grid->setColumns({{QStringLiteral("id")}, {QStringLiteral("amount"), {}, 0, false}, {QStringLiteral("name")}});
        grid->openSql(QStringLiteral("select * from t"));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        grid->setFocus();
        // at gives the current cell as (row, column).
        auto at = [grid] { return QPoint(grid->currentIndex().row(), grid->currentIndex().column()); };
        QCOMPARE(at(), QPoint(0, 0));

        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(at(), QPoint(0, 0));  // not asked for: Enter does not move
        QTest::keyClick(grid, Qt::Key_9);
        QCOMPARE(at(), QPoint(0, 0));  // nor does typing
        grid->setEnterMovesLikeTab(true);
        QTest::keyClick(grid, Qt::Key_Return);
        // Return moves to the next visible column, skipping the hidden amount.
        QCOMPARE(at(), QPoint(0, 2));  // the hidden column is passed over
        QTest::keyClick(grid, Qt::Key_Enter, Qt::KeypadModifier);
        // Keypad Enter from the last visible column goes to the first column of the next row, and
        // Shift+Return goes back.
        QCOMPARE(at(), QPoint(1, 0));
        QTest::keyClick(grid, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(at(), QPoint(0, 2));
        grid->setCurrentRow(4);
        QTest::keyClick(grid, Qt::Key_Return);
        QTest::keyClick(grid, Qt::Key_Return);
        // At the last row's last cell, further Returns do not move.
        QCOMPARE(at(), QPoint(4, 2));  // the last cell stays
        // Moving with Enter keeps a single selected row.
        QCOMPARE(grid->selectionModel()->selectedRows().size(), 1);
    }

    void findNext_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("match");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("startRow");
        // Each call of findNext expects the next row in the list; -1 means nothing more is found
        // and the current row stays.
        QTest::addColumn<QList<int>>("rows");  // rows found in turn; -1 when nothing more is found
        const int any = int(DataGrid::Match::AnyPart), whole = int(DataGrid::Match::WholeField),
                  start = int(DataGrid::Match::FromStart);
        const int down = int(DataGrid::Direction::Down), up = int(DataGrid::Direction::Up),
                  all = int(DataGrid::Direction::All);
        // 'b' in name is found in abc (row 2) and Abd (row 4), then in nothing more.
        QTest::newRow("any part, down") << "b" << "name" << any << false << down << 0 << QList<int>{2, 4, -1};
        QTest::newRow("case sensitive") << "A" << "name" << any << true << down << 0 << QList<int>{4, -1};
        QTest::newRow("whole field") << "ab" << "name" << whole << false << down << 0 << QList<int>{-1};
        // Only rows 0 and 2 start with '2024', because Abd's day is changed to 2023 below.
        QTest::newRow("from the start") << "2024" << "day" << start << false << down << 0 << QList<int>{0, 2, -1};
        QTest::newRow("up") << "2024" << "day" << any << false << up << 4 << QList<int>{2, 0, -1};
        // The expected rows fit a search that begins after the current cell. From row 1, whose id
        // is that cell, All finds row 4 first and then wraps round to row 1.
        QTest::newRow("all wraps round") << "2" << "id" << whole << false << all << 1 << QList<int>{4, 1, 4};
        // With no field every cell is searched: rows 0, 2 and 4 match '3' in their day, and row 3
        // matches its amount 3.
        QTest::newRow("every column, cell by cell") << "3" << "" << any << false << down << 0 << QList<int>{0, 2, 3, 4, -1};
    }

    void findNext()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(int, match);
        QFETCH(bool, caseSensitive);
        QFETCH(int, direction);
        QFETCH(int, startRow);
        QFETCH(QList<int>, rows);
        TestEnv env;
        makeTable(env);
        // Abd's day changes from 2023-12-31 to 2023-03-01, so "3" is found in that row's day.
        env.exec(QStringLiteral("update t set day = '2023-03-01' where name = 'Abd'"));
        DataGrid grid;
        grid.openSql(QStringLiteral("select * from t"));
        grid.setCurrentRow(startRow);
        // FindOptions gives text, field, match, case sensitivity and direction, in that order.
        const DataGrid::FindOptions o{text, field, DataGrid::Match(match), caseSensitive, DataGrid::Direction(direction)};
        for (int expected : rows) {
            const int before = grid.currentRow();
            QCOMPARE(grid.findNext(o), expected >= 0);
            QCOMPARE(grid.currentRow(), expected >= 0 ? expected : before);
        }
    }

    void findDialog()
    {
        TestEnv env;
        makeTable(env);
        QWidget window;
        auto* grid = new DataGrid(&window);
        grid->setColumns({{QStringLiteral("id"), QStringLiteral("编号")}, {QStringLiteral("name"), QStringLiteral("户名")}});
        grid->openSql(QStringLiteral("select * from t"));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        grid->setFocus();
        QList<int> found;
        QString columnChoice;
        // The handler drives the find dialog opened by Ctrl+F: it notes the preselected column,
        // picks 户名, types "A" and presses Find three times, recording the current row after each
        // press.
        env.dialogs.push_back([&](QDialog* d) {
            auto* text = d->findChild<QLineEdit*>(QStringLiteral("edText"));
            auto* column = d->findChild<QComboBox*>(QStringLiteral("cbColumn"));
            auto* find = d->findChild<QPushButton*>(QStringLiteral("btnFind"));
            columnChoice = column->currentText();
            column->setCurrentIndex(column->findText(QStringLiteral("户名")));
            QTest::keyClicks(text, QStringLiteral("A"));
            for (int i = 0; i < 3; ++i) {
                QTest::mouseClick(find, Qt::LeftButton);
                found << grid->currentRow();
            }
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
            return d->result();
        });
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(env.dialogsShown, QStringList{QStringLiteral("GridFindDialog")});
        // The column preselected in the dialog is the one holding the current cell, whose title is
        // 编号.
        QCOMPARE(columnChoice, QStringLiteral("编号"));  // the column the user stood in
        // "A" without case sensitivity matches abc (row 2) and Abd (row 4). The third press finds
        // nothing and leaves row 4 current.
        QCOMPARE(found, QList<int>({2, 4, 4}));
        // The failed search shows a message naming the text searched for.
        QCOMPARE(env.messageTexts(), QStringList{QStringLiteral("未找到“A”")});
    }
};

// QTEST_MAIN creates the application and runs the slots of DataGridTest. The moc include supplies
// the meta-object code that Q_OBJECT needs for a class declared in a .cpp file.
QTEST_MAIN(DataGridTest)
#include "tst_datagrid.moc"
