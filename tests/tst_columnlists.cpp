/*
 * Checks, as Qt data-driven tests, that column lists kept in separate places agree: the bill
 * list's grid and its statement, the charge entry's field map and the bill store's insert and
 * update, every written statement and the schema, the batch-print layouts and their templates, and
 * every shipped template and the buffer tables it reads. Each helper turns its source into a
 * lowercased, deduplicated, sorted list. listsAgree_data builds one row per pair of lists, and
 * listsAgree checks that the first list is inside the second, or that both hold the same names.
 * schemaColumns reads the schema through the TestEnv made in initTestCase, which Qt Test runs
 * before any data function.
 */
#include "TestEnv.h"

#include "bills/BatchPrint.h"
#include "bills/TFormdjgl.h"
#include "charging/ChargeEntryFieldMap.h"
#include "charging/Receipts.h"
#include "data/BillStore.h"
#include "data/PrintBufferStore.h"
#include "data/SqliteStatement.h"
#include "data/TQuery.h"
#include "data/Tdbhouse.h"
#include "report/ReportSources.h"
#include "report/ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTest>
#include <memory>

// The lists that name the same columns in different places agree with one another and with the schema:
// a column added to one list alone would show or print empty, or never be saved, without a word.
class ColumnListsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    // Makes comparisons ignore case, order and repeats, so {"Hm","hh","HM"} becomes {"hh","hm"};
    // the sort lets QCOMPARE of two lists test them as sets.
    static QStringList lower(QStringList names)
    {
        for (QString& n : names)
            n = n.toLower();
        names.removeDuplicates();
        names.sort();
        return names;
    }

    QStringList schemaColumns(const QString& table) const
    {
        QStringList names;
        for (const QSqlRecord& r : env->rows(QStringLiteral("select name from pragma_table_info(?)"), {table}))
            names << r.value(0).toString();
        // SQLite returns no rows for an unknown table, so an empty result ends the whole run
        // instead of reporting every name as lacking.
        if (names.isEmpty())
            qFatal("no table %s in the schema", qPrintable(table));
        return lower(names);
    }

    static QStringList written(const QString& statement)
    {
        // Finds the bill store's entry for the named statement; the first entry with that name is
        // used.
        for (const BillStore::Written& w : BillStore::writtenColumns())
            if (w.statement == statement)
                return lower(w.columns);
        qFatal("the bill store has no statement %s", qPrintable(statement));
    }

    // Every column that some print writes into the buffer table.
    static QStringList writtenInto(const QString& table)
    {
        QStringList names;
        for (const BillStore::Written& w : BillStore::writtenColumns())
            if (w.table == table)
                names << w.columns;
        // d_djbdy also gets the rows of the batch print's layouts 1 to 5, which are not among the
        // bill store's written statements, so they are added here.
        if (table == u"d_djbdy")
            for (int layout = 1; layout <= 5; ++layout)
                names << BatchPrint::columns(BatchPrint::Layout(layout));
        return lower(names);
    }

    // The columns of each source that a shipped template prints.
    static QMap<QString, QStringList> templateFields(const QString& file)
    {
        // Reads the template from the source tree through SOURCE_DIR, so the checks cover the
        // templates as they are kept in the sources.
        QFile f(QStringLiteral(SOURCE_DIR "/resources/report/") + file);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("no shipped template %s", qPrintable(file));
        QString problem;
        const std::optional<Report::Template> t = Report::fromJson(f.readAll(), &problem);
        if (!t)
            qFatal("%s: %s", qPrintable(file), qPrintable(problem));
        QMap<QString, QStringList> fields;
        // Walks every band, object and parsed text segment and keeps only Field segments, grouped
        // by source; a field of source qkdst_s and column Hm adds "Hm" to fields["qkdst_s"], which
        // is then lowercased.
        for (const Report::Band& band : t->bands)
            for (const Report::Object& o : band.objects)
                for (const Report::Segment& s : Report::parseText(o.text))
                    if (s.kind == Report::Segment::Field)
                        fields[s.source] << s.column;
        for (QStringList& columns : fields)
            columns = lower(columns);
        return fields;
    }

    static QStringList shippedTemplates()
    {
        return QDir(QStringLiteral(SOURCE_DIR "/resources/report")).entryList({QStringLiteral("*.rmf")}, QDir::Files);
    }

    // The columns the bill list's statement reads, as the database reports them.
    static QStringList listStatementColumns()
    {
        // The list statement is prepared with an empty second argument, and its column names are
        // taken from the cursor. Any alias in the statement is therefore the name compared.
        TQuery list(QStringLiteral("list"), Tdbhouse::connectionName());
        BillStore::prepareList(list, {});
        const std::unique_ptr<SqliteStatement> cursor = list.cursor();
        QStringList names;
        for (int c = 0; c < cursor->columnCount(); ++c)
            names << cursor->columnName(c);
        return lower(names);
    }

private slots:
    // The environment is shared by every test in this class and is released in cleanupTestCase.
    void initTestCase() { env = std::make_unique<TestEnv>(); }
    void cleanupTestCase() { env.reset(); }

    void listsAgree_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("within");
        QTest::addColumn<bool>("same");

        // The grid's field names, plus iid below, must be exactly the statement's columns: a grid
        // field the statement lacks would show empty.
        QStringList shown;
        for (const GridColumn& c : TFormdjgl::columns())
            shown << c.field;
        // iid: the key the list's commands find a bill by
        QTest::newRow("bill list: shown columns and key = its statement's columns")
            << lower(shown << QStringLiteral("iid")) << listStatementColumns() << true;

        // The two rows below check the field map and the insert in both directions. The reverse
        // row adds columnsWithoutControl, the inserted columns that no field of the map covers.
        QStringList mapped;
        for (const ChargeEntryFieldMap::Field& f : ChargeEntryFieldMap::fields())
            mapped << QString::fromLatin1(f.column);
        QTest::newRow("charge entry: field map in the bill's insert")
            << lower(mapped) << written(QStringLiteral("insertBill")) << false;
        QTest::newRow("charge entry: the bill's insert in the field map")
            << written(QStringLiteral("insertBill")) << lower(mapped + ChargeEntryFieldMap::columnsWithoutControl())
            << false;
        // The update and the insert must write the same set of columns, so an edit can never drop
        // a column that the entry saved.
        QTest::newRow("charge entry: the bill's update = its insert")
            << written(QStringLiteral("updateBill")) << written(QStringLiteral("insertBill")) << true;

        // Every column of every written statement must exist in its target table.
        for (const BillStore::Written& w : BillStore::writtenColumns())
            QTest::addRow("schema: %s in %s", qPrintable(w.statement), qPrintable(w.table))
                << lower(w.columns) << schemaColumns(w.table) << false;
        // Layouts 1 to 5 each get a schema row and a template row; the template row reads the
        // qkdst_s source of that layout's file.
        for (int layout = 1; layout <= 5; ++layout) {
            const auto l = BatchPrint::Layout(layout);
            const QString file = BatchPrint::templateName(l) + QStringLiteral(".rmf");
            QTest::addRow("schema: batch print %s in d_djbdy", qPrintable(file))
                << lower(BatchPrint::columns(l)) << schemaColumns(QStringLiteral("d_djbdy")) << false;
            // the batch print's own row, not only what some other print writes
            QTest::addRow("print: %s prints what the batch print writes", qPrintable(file))
                << templateFields(file).value(QStringLiteral("qkdst_s")) << lower(BatchPrint::columns(l)) << false;
        }

        // the property receipt prints from the one bill row the charge entry writes
        const QString propertyReceipt = QString::fromLatin1(receiptTemplate(Receipt::Property));
        // The receipt template's qkdst_s fields must be among the columns of the billBufferRow
        // statement.
        QTest::addRow("print: %s prints what the property receipt writes", qPrintable(propertyReceipt))
            << templateFields(propertyReceipt).value(QStringLiteral("qkdst_s")) << written(QStringLiteral("billBufferRow"))
            << false;

        // Only detail sources, those with a master, have a link. The link column must be in both
        // the detail's own table and its master's table.
        for (const Report::Source& s : Report::sources()) {
            if (s.master.isEmpty())
                continue;
            const Report::Source* master = Report::source(s.master);
            QTest::addRow("print: %s links by a column of both buffers", qPrintable(s.name))
                << QStringList{s.linkField} << lower(schemaColumns(s.table)) << false;
            QTest::addRow("print: %s's master %s has the link", qPrintable(s.name), qPrintable(s.master))
                << QStringList{s.linkField} << lower(schemaColumns(master->table)) << false;
        }
        // For every .rmf file and every source it names, the printed columns must be among what
        // the bill store or the batch print writes into that source's table.
        for (const QString& file : shippedTemplates()) {
            const QMap<QString, QStringList> fields = templateFields(file);
            for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
                const Report::Source* source = Report::source(it.key());
                // A template naming an unknown source stops the data function before the row below
                // would use a null source.
                QVERIFY2(source, qPrintable(file + QStringLiteral(" reads no buffer: ") + it.key()));
                QTest::addRow("print: %s prints what is written into %s", qPrintable(file), qPrintable(source->table))
                    << it.value() << writtenInto(source->table) << false;
            }
        }
    }

    // Every name of the first list is in the second; with `same`, the other way round as well.
    void listsAgree()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, within);
        QFETCH(bool, same);
        // An empty first list would pass without checking anything. For example, value("qkdst_s")
        // of a template without that source returns an empty list, so this check catches it.
        QVERIFY(!names.isEmpty());
        // All missing names are collected, so a single failure lists every one of them.
        QStringList lacking;
        for (const QString& n : names)
            if (!within.contains(n))
                lacking << n;
        QVERIFY2(lacking.isEmpty(), qPrintable(QStringLiteral("not in the other list: ") + lacking.join(',')));
        // The reverse pass adds to the same list. That list is empty here, because a failed
        // QVERIFY2 above returns from the test.
        if (same) {
            for (const QString& n : within)
                if (!names.contains(n))
                    lacking << n;
            QVERIFY2(lacking.isEmpty(), qPrintable(QStringLiteral("only in the other list: ") + lacking.join(',')));
        }
    }

    // Each source reads its buffer table, every column of it.
    void sourcesReadTheirBuffers()
    {
        // Each source must read back exactly its table's columns: with both lists sorted, QCOMPARE
        // fails on a missing or an extra column.
        for (const Report::Source& s : Report::sources()) {
            const PrintBufferStore::Table t = PrintBufferStore::read(s.table);
            QCOMPARE(lower(t.columns), schemaColumns(s.table));
        }
    }
};

// Runs the tests with a core application only, since nothing here needs widgets.
QTEST_GUILESS_MAIN(ColumnListsTest)
#include "tst_columnlists.moc"
