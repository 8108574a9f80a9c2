// Saves bills into a copy of the scale database (240,000 bills, 720,000 fee lines), each beside a bare
// reference doing the same writes with the same synchronous setting (FULL, SQLite's default, checked),
// timed in turn run after run:
//   - a new bill (its row and 3 lines, one transaction) through the store, and through the dialog as the
//     clerk saves, beside a bare INSERT transaction of a row and 3 lines;
//   - a change through the store's rewrite, and through the dialog opened on the bill as stored each
//     time, beside a bare read of the row, its UPDATE and the replacement of its lines in one transaction.
// Each median is held to a limit drawn from the bare one's (the disk's syncs are the larger part of both,
// and vary with the machine), a dialog's also from a bare save of the settings file it writes beside; 100 receipts rendered under 5 s. Checks that every save and change landed (bills, lines, the
// changed reading, no refusal), prints the figures and the plans of the statements that find a bill and
// its lines by number, and exits non-zero on a miss.
#include "BenchTools.h"
#include "ScaleDatabase.h"

#include "ChargeEntryDialog.h"

#include "charging/Receipts.h"
#include "data/BillStore.h"
#include "data/Session.h"
#include "data/Tdbhouse.h"
#include "ui/Fonts.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Columns of amounts and readings: a number; every other column but the few set by name a text.
const QRegularExpression kNumberColumn(QStringLiteral("^(sds|dds|sdl|ddl|ssh|dsh|shjsl|dhjsl|sdj|ddj|sje|dje|"
                                                      "xmje|wymj|wydj|wysl|wyje|zje)"));

BillStore::Bill benchBill(int i)
{
    BillStore::Bill b;
    for (const QString& c : BillStore::billColumns()) {
        QVariant v = 0.0;
        if (c == u"djh")
            v = QStringLiteral("BENCH%1").arg(i, 6, 10, QLatin1Char('0'));
        else if (c == u"nf")
            v = 2026;
        else if (c == u"yf")
            v = i % 12 + 1;
        // the scale database's first household: a bill is stored only for one of the register
        else if (c == u"xh")
            v = 1;
        else if (c == u"hh")
            v = QStringLiteral("1-01-101");
        else if (c == u"hm")
            v = QStringLiteral("住户0001");
        else if (c == u"drq" || c == u"sfrq")
            v = QStringLiteral("2026-12-01");
        else if (c == u"dyf")
            v = QStringLiteral("是");
        else if (c.startsWith(u"bl"))
            v = 1.0;
        else if (!c.contains(kNumberColumn))
            v = QStringLiteral("测试");
        b.columns.append({c, v});
    }
    b.yearText = QStringLiteral("2026");
    b.monthText = QStringLiteral("12");
    for (const char* name : {"物业费", "水费", "电费"}) {
        BillStore::FeeLine l;
        l.form = BillStore::FeeLine::Form::MeterA;
        l.name = QString::fromUtf8(name);
        l.amount = 12.5;
        b.lines << l;
    }
    return b;
}

// The bare reference: the same rows written with SQLite's own calls on the program's connection, the
// statements prepared once, values bound by position.
class BareWriter {
public:
    BareWriter() : m_db(Tdbhouse::sqliteHandle())
    {
        const QStringList columns = BillStore::billColumns();
        QStringList marks, sets;
        for (const QString& c : columns) {
            marks << QStringLiteral("?");
            if (c != u"djh")
                sets << c + QStringLiteral("=?");
        }
        m_insertBill = prepare(QStringLiteral("insert into d_djb(%1) values(%2)").arg(columns.join(u','), marks.join(u',')));
        m_readBill = prepare(QStringLiteral("select * from d_djb where iid=?"));
        m_updateBill = prepare(QStringLiteral("update d_djb set %1 where djh=?").arg(sets.join(u',')));
        m_deleteLines = prepare(QStringLiteral("delete from d_mxb where djh=?"));
        m_insertLine = prepare(QStringLiteral("insert into d_mxb(djh,nf,yf,drq,xh,hh,hm,xqmc,xmmc,xmlb,je,czy,sfy,bclx,"
                                              "dyf,sfrq) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    }
    ~BareWriter()
    {
        for (sqlite3_stmt* st : {m_insertBill, m_readBill, m_updateBill, m_deleteLines, m_insertLine})
            sqlite3_finalize(st);
    }

    // A bill new to the file: its row and its lines.
    void insert(const BillStore::Bill& bill)
    {
        exec("BEGIN IMMEDIATE");
        bindColumns(m_insertBill, bill, true);
        run(m_insertBill);
        insertLines(bill);
        exec("COMMIT");
    }

    // The stored bill read by its id, its row rewritten and its lines replaced.
    void change(qint64 iid, const BillStore::Bill& bill)
    {
        exec("BEGIN IMMEDIATE");
        sqlite3_bind_int64(m_readBill, 1, iid);
        qint64 sink = 0;
        while (sqlite3_step(m_readBill) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(m_readBill); ++c)
                sink += sqlite3_column_bytes(m_readBill, c);
        sqlite3_reset(m_readBill);
        if (sink == 0)
            fail("the bill to change");
        bindColumns(m_updateBill, bill, false);
        bind(m_updateBill, sqlite3_bind_parameter_count(m_updateBill), bill.value(QStringLiteral("djh")));
        run(m_updateBill);
        bind(m_deleteLines, 1, bill.value(QStringLiteral("djh")));
        run(m_deleteLines);
        insertLines(bill);
        exec("COMMIT");
    }

private:
    sqlite3_stmt* prepare(const QString& sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            fail("prepare");
        return st;
    }
    void exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }
    void run(sqlite3_stmt* st)
    {
        if (sqlite3_step(st) != SQLITE_DONE)
            fail(sqlite3_sql(st));
        sqlite3_reset(st);
    }
    [[noreturn]] void fail(const char* what)
    {
        std::fprintf(stderr, "bare reference: %s: %s\n", what, sqlite3_errmsg(m_db));
        std::exit(2);
    }
    static void bind(sqlite3_stmt* st, int at, const QVariant& v)
    {
        if (v.typeId() == QMetaType::QString) {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(st, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(st, at, v.toLongLong());
        } else {
            sqlite3_bind_double(st, at, v.toDouble());
        }
    }
    static void bindColumns(sqlite3_stmt* st, const BillStore::Bill& bill, bool withNumber)
    {
        int at = 0;
        for (const auto& [column, value] : bill.columns)
            if (withNumber || column != u"djh")
                bind(st, ++at, value);
    }
    void insertLines(const BillStore::Bill& bill)
    {
        for (const BillStore::FeeLine& line : bill.lines) {
            int at = 0;
            for (const char* c : {"djh", "nf", "yf", "drq", "xh", "hh", "hm", "xqmc"})
                bind(m_insertLine, ++at, bill.value(QString::fromLatin1(c)));
            bind(m_insertLine, ++at, line.name);
            bind(m_insertLine, ++at, line.name);
            bind(m_insertLine, ++at, line.amount);
            for (const char* c : {"czy", "sfy", "bclx", "dyf", "sfrq"})
                bind(m_insertLine, ++at, bill.value(QString::fromLatin1(c)));
            run(m_insertLine);
        }
    }

    sqlite3* m_db;
    sqlite3_stmt* m_insertBill = nullptr;
    sqlite3_stmt* m_readBill = nullptr;
    sqlite3_stmt* m_updateBill = nullptr;
    sqlite3_stmt* m_deleteLines = nullptr;
    sqlite3_stmt* m_insertLine = nullptr;
};

// The bare reference of the settings file's save a dialog makes beside its bill: the lock file made,
// written and synced, the file read, written whole to a new file, synced and renamed over it, the lock
// removed; on a file of the bench's own beside the settings.
void bareSettingsWrite(const QByteArray& path)
{
    const QByteArray lock = path + ".lock";
    const QByteArray temp = path + ".bench";
    const int l = ::open(lock.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (l < 0 || ::write(l, "1\nbench\n", 8) != 8 || ::fdatasync(l) != 0)
        std::abort();
    ::close(l);
    QByteArray bytes(4096, 'x');
    if (const int in = ::open(path.constData(), O_RDONLY | O_CLOEXEC); in >= 0) {
        const ssize_t n = ::read(in, bytes.data(), bytes.size());
        bytes.resize(std::max<ssize_t>(n, 0) + 1);
        ::close(in);
    }
    const int out = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0 || ::write(out, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::fsync(out) != 0)
        std::abort();
    ::close(out);
    if (std::rename(temp.constData(), path.constData()) != 0 || ::unlink(lock.constData()) != 0)
        std::abort();
}

// A median held to a limit drawn from the bare reference's median of the same runs; the ratio printed.
void compare(BenchTools::Verdicts& v, const char* what, double median, double bare, double limit)
{
    std::printf("%-64s bare %.2f ms, ratio %.2f\n", what, bare, median / bare);
    v.limit(what, median, std::round(limit * 10) / 10);
}
}

int main(int argc, char** argv)
{
    using namespace BenchTools;
    offscreenByDefault();
    QApplication app(argc, argv);
    openScaleDatabase(ScaleDatabase::Access::OwnCopy);
    printPlan(QStringLiteral("select count(*) as expr1001, coalesce(sum(shf = '是'), 0) as audited from d_djb "
                             "where djh= 'SD0701010010001' "));
    printPlan(QStringLiteral("delete from d_mxb where djh= 'SD0701010010001' "));
    printPlan(QStringLiteral("update d_djb set hm = '' where  djh= 'SD0701010010001' "));
    printPlan(QStringLiteral("update d_mxb set dyf= '是' where djh= 'SD0701010010001' "));

    const int runs = 200;
    BenchTools::Verdicts v;
    // the program's connection as it is opened, which the bare reference shares
    v.equal("synchronous setting of the connection (2: FULL)", number(QStringLiteral("pragma synchronous")), qint64(2));
    const qint64 billsBefore = number(QStringLiteral("select count(*) from d_djb"));
    const qint64 linesBefore = number(QStringLiteral("select count(*) from d_mxb"));

    // the dialog as the clerk saves: the checks, the settings file, the conversions, the store, and the
    // reset with the next bill number; the change dialog closing after its save
    GlobalSettings->s_dyts = QStringLiteral("否");
    GlobalSettings->s_next = QStringLiteral("否");
    session().CurrentOperatorName = QStringLiteral("系统管理员");
    session().CurrentOperatorID = QStringLiteral("999"); // numbers of its own
    QStringList messages;
    Messages::setMessageHook([&messages](const Messages::Request& r) {
        messages << r.text;
        return true;
    });

    // the bills are made first: the clock times the save alone
    QVector<BillStore::Bill> bills, bare;
    for (int i = 0; i < runs; ++i) {
        bills << benchBill(i);
        bare << benchBill(i);
        for (auto& [column, value] : bare.last().columns)
            if (column == u"djh")
                value = QStringLiteral("BARE%1").arg(i, 6, 10, QLatin1Char('0'));
    }
    BillStore::Writer writer;
    BareWriter bareWriter;
    auto dialog = newBillDialog();
    const auto enterBill = [&] {
        for (const char* e : {"ComboBox13=水电费", "Edit5=1", "Edit4=1-01-101", "Edit6=住户0001", "cbdy=是",
                              "Edit9=100", "Edit10=150", "Edit14=2.8", "Edit16=1000", "Edit17=1100", "Edit21=0.6"}) {
            const QString entry = QString::fromUtf8(e);
            dialog->setText(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        }
        dialog->BitBtn5Click();
    };
    // the settings file's own bare reference works on a copy beside it
    const QByteArray bareSettings = QFile::encodeName(GlobalSettings->iniPath() + QStringLiteral(".bare"));
    QFile::remove(QFile::decodeName(bareSettings));
    QFile::copy(GlobalSettings->iniPath(), QFile::decodeName(bareSettings));
    const std::vector<double> added = alternatedMedians(runs, {
        [&](int i) { writer.save(bills[i]); },
        [&](int i) { bareWriter.insert(bare[i]); },
        [&](int) { enterBill(); },
        [&](int) { bareSettingsWrite(bareSettings); },
    });
    v.equal("new bills saved by the store and the bare reference",
            number(QStringLiteral("select count(*) from d_djb where djh like 'BENCH%' or djh like 'BARE%'")),
            qint64(2 * runs));
    v.equal("bills saved through the dialog",
            number(QStringLiteral("select count(*) from d_djb where djh like 'SD______999%'")), qint64(runs));
    const QString ownLines = QStringLiteral("select count(*) from d_mxb where djh like 'BENCH%' or djh like 'BARE%'");
    v.equal("their fee lines", number(ownLines), qint64(6 * runs));
    const qint64 dialogLines = number(QStringLiteral("select count(*) from d_mxb where djh like 'SD______999%'"));
    v.check("fee lines of the bills saved through the dialog", dialogLines >= runs);

    // the store rewrites its bills; the bare reference changes its own; the dialog changes one bill
    // again and again, each time opened as it is stored, as the bill list opens it
    QVector<qint64> bareIds;
    for (const BillStore::Bill& b : bare)
        bareIds << number(QStringLiteral("select iid from d_djb where djh = '%1'").arg(b.value(QStringLiteral("djh")).toString()));
    const qint64 changed = number(QStringLiteral("select max(iid) from d_djb where djh like 'SD______999%'"));
    const int messagesBefore = int(messages.size());
    const std::vector<double> rewritten = alternatedMedians(runs, {
        [&](int i) { writer.save(bills[i]); },
        [&](int i) { bareWriter.change(bareIds[i], bare[i]); },
        [&](int i) {
            auto c = changeBillDialog(BillStore::bill(changed));
            c->setText(QStringLiteral("Edit10"), QString::number(151 + i));
            c->BitBtn5Click();
        },
        [&](int) { bareSettingsWrite(bareSettings); },
    });
    QFile::remove(QFile::decodeName(bareSettings));
    v.equal("bills after the changes", number(QStringLiteral("select count(*) from d_djb")) - billsBefore, qint64(3 * runs));
    v.equal("fee lines after the changes", number(QStringLiteral("select count(*) from d_mxb")) - linesBefore,
            qint64(6 * runs) + dialogLines);
    v.equal("the changed bill's last reading", number(QStringLiteral("select sds2 from d_djb where iid = %1").arg(changed)),
            qint64(151 + runs - 1));
    // a refusal would show its own text in place of the confirmation
    const QStringList shown = messages.mid(messagesBefore);
    v.equal("messages of the changes through the dialog", qint64(shown.size()), qint64(runs));
    v.equal("  of which \"修改成功！\"", qint64(shown.count(QStringLiteral("修改成功！"))), qint64(runs));

    // The store: what the bare writes cost, half as much again, or a millisecond more where the disk syncs
    // so fast that its own statements count. The dialog writes the bill and the settings file (under its
    // lock file): twice the bare writes of both, and 15 ms of its window's work on top.
    const auto storeLimit = [](double bare) { return std::max(1.5 * bare, bare + 1); };
    const auto dialogLimit = [](double bare, double settings) { return 2 * (bare + settings) + 15; };
    std::printf("%-64s %9.2f ms, %.2f ms\n", "bare settings file's save beside a new bill, a change, median",
                added[3], rewritten[3]);
    compare(v, "save a new bill (row and 3 lines, one transaction), median", added[0], added[1], storeLimit(added[1]));
    compare(v, "dialog: save a new bill and reset, median", added[2], added[1], dialogLimit(added[1], added[3]));
    compare(v, "rewrite an existing bill, median", rewritten[0], rewritten[1], storeLimit(rewritten[1]));
    compare(v, "dialog: open the stored bill, change it and save, median", rewritten[2], rewritten[1],
            dialogLimit(rewritten[1], rewritten[3]));
    std::printf("plan: the next bill number\n");
    {
        QSqlQuery plan = query(QStringLiteral("explain query plan select max(djh) as expr1000 from d_djb where djh like 'SD261201001%'"));
        while (plan.next())
            std::printf("  %s\n", qPrintable(plan.value(3).toString()));
    }
    // 100 receipts of stored bills, the five kinds in turn, filled and rendered to PDF through the preview.
    {
        installFontSubstitutes();
        const QString pdf = QDir::tempPath() + QStringLiteral("/bench_save_receipt.pdf");
        Messages::setModalHook([&](QDialog* dialog) {
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog)) {
                preview->printer()->setOutputFormat(QPrinter::PdfFormat);
                preview->printer()->setOutputFileName(pdf);
                preview->findChild<QPrintPreviewWidget*>()->print();
            }
            return int(QDialog::Rejected);
        });
        QVector<QSqlRecord> sample;
        QSqlQuery q = query(QStringLiteral("select * from d_djb where iid % 2400 = 1 limit 100"));
        while (q.next())
            sample << q.record();
        auto d = newBillDialog();
        QElapsedTimer t;
        t.start();
        int printed = 0;
        for (int i = 0; i < sample.size(); ++i) {
            d->fillFromBill(sample[i]);
            printed += runReceiptPrint(*d, Receipt(i % 5)) ? 1 : 0;
        }
        const double seconds = t.elapsed() / 1000.0;
        v.equal("receipts filled and rendered to PDF", printed, 100);
        v.limit("100 receipts filled and rendered to PDF", seconds, 5, "s");
        Messages::setModalHook({});
        QFile::remove(pdf);
    }
    Messages::setMessageHook({});
    ScaleDatabase::close();
    return v.exitCode();
}
