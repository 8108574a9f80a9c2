/*
 * Builds, once per schema, a large SQLite database of generated households, charge items, bills
 * and fee lines, and hands each benchmark either the shared file or a private copy of it. ensure()
 * derives the folder from a hash of the schema script and, when no database is there yet,
 * generates one into a temporary file named after this process and hard-links it into place.
 * open() calls ensure(), optionally copies the file into a temporary run folder, refreshes the
 * report templates and opens the database module; close() undoes only what open() created.
 * generate() writes every row in one transaction on the connection named by Tdbhouse, with most
 * indexes of d_djb and d_mxb dropped first and rebuilt at the end.
 */
#include "ScaleDatabase.h"

#include "common/AppError.h"
#include "common/AppPaths.h"
#include "data/BillStore.h"
#include "data/DatabaseSetup.h"
#include "data/Tdbhouse.h"
#include "settings/TGlobal.h"

#include <QCoreApplication>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <cstdio>
#include <memory>

namespace ScaleDatabase {

namespace {

// A household's serial modulo 4 picks its area here, and that index plus one is the first part of
// its household number.
const QStringList kAreas = {QStringLiteral("阳光花园"), QStringLiteral("翠苑小区"), QStringLiteral("锦绣园"),
                            QStringLiteral("金桥小区")};
const QStringList kItems = {QStringLiteral("垃圾费"), QStringLiteral("停车费"), QStringLiteral("有线电视费"),
                            QStringLiteral("卫生费"), QStringLiteral("电梯费"), QStringLiteral("维修基金")};
const QStringList kTypes = {QStringLiteral("水电物业费"), QStringLiteral("水电费"), QStringLiteral("水费"),
                            QStringLiteral("电费"), QStringLiteral("物业费")};

// Set only when open() had to create the global object itself; close() clears a global only when
// its own pointer here is set, so objects installed by someone else are never freed.
std::unique_ptr<Tdbhouse> g_ownDb;
std::unique_ptr<TGlobal> g_ownSettings;

// Prepares on the Tdbhouse connection without asking Qt to open it, binds the values by position
// and throws AppError with the driver's text when preparing or executing fails.
void run(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(QSqlDatabase::database(Tdbhouse::connectionName(), false));
    if (!q.prepare(sql))
        throw AppError(q.lastError().text());
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec())
        throw AppError(q.lastError().text());
}

// Rounds to two decimals, e.g. 11 * 2.8 = 30.8 gives 3080 / 100 = 30.8; std::round sends halves
// away from zero.
double cents(double v) { return std::round(v * 100) / 100; }

// The fields of one d_khmcb row, kept so that each of the household's bills can repeat them.
struct Household {
    int xh;
    QString hh, hm, area, building, unit;
    bool byArea;
    double mj, dj;
};

// Everything follows from the serial alone, so every run makes the same data. For xh = 23:
// building 22 % 10 + 1 = 3, unit 22 / 10 % 2 + 1 = 1, room 22 / 20 + 1 = 2, area index 22 % 4 = 2,
// giving "3-03-102"; 23 is odd, so not charged by area, and mj = 60 + 23 = 83.
Household household(int xh)
{
    const int b = (xh - 1) % 10 + 1;
    const int u = (xh - 1) / 10 % 2 + 1;
    // serials 1..1000 give rooms 1..50: with the building and unit every household its own number
    const int room = (xh - 1) / 20 + 1;
    Household h;
    h.xh = xh;
    h.area = kAreas[(xh - 1) % kAreas.size()];
    h.hh = QStringLiteral("%1-%2-%3%4")
               .arg((xh - 1) % kAreas.size() + 1)
               .arg(b, 2, 10, QLatin1Char('0'))
               .arg(u)
               .arg(room, 2, 10, QLatin1Char('0'));
    h.hm = QStringLiteral("住户%1").arg(xh, 4, 10, QLatin1Char('0'));
    h.building = QStringLiteral("%1栋").arg(b);
    h.unit = QStringLiteral("%1单元").arg(u);
    h.byArea = xh % 2 == 0;
    // The area ranges over 60..149 as xh % 90 runs over 0..89.
    h.mj = 60 + xh % 90;
    h.dj = 1.2;
    return h;
}

// The bill row's values, in the order of the insert statement; the generator changes them in place.
class BillBuilder {
public:
    // One entry per column of BillStore::billColumns(), in that order, so an index from at()
    // addresses the same column in every bill. Columns starting with "bl" default to 1.0, the
    // listed meter and amount prefixes to 0.0 and all others to an empty string; wybz starts with
    // "wy" but is set back to a string.
    BillBuilder()
    {
        for (const QString& c : BillStore::billColumns()) {
            QVariant v = QString();
            if (c.startsWith(u"bl"))
                v = 1.0;
            else if (c.startsWith(u"sds") || c.startsWith(u"dds") || c.startsWith(u"sdl") || c.startsWith(u"ddl")
                     || c.startsWith(u"ssh") || c.startsWith(u"dsh") || c.startsWith(u"shjsl")
                     || c.startsWith(u"dhjsl") || c.startsWith(u"sdj") || c.startsWith(u"ddj")
                     || c.startsWith(u"sje") || c.startsWith(u"dje") || c.startsWith(u"xmje")
                     || c.startsWith(u"wy") || c == u"zje")
                v = 0.0;
            if (c == u"wybz")
                v = QString();
            bill.columns.append({c, v});
        }
    }
    // The position of a column, looked up once by the caller.
    static int at(const QString& column)
    {
        // A missing column throws rather than returning -1, which set() would otherwise use as a
        // position.
        const int i = int(BillStore::billColumns().indexOf(column));
        if (i < 0)
            throw AppError(QStringLiteral("no column %1").arg(column));
        return i;
    }
    void set(int at, const QVariant& v) { bill.columns[at].second = v; }
    BillStore::Bill bill;
};

void generate(const QString& path)
{
    // A leftover file of the same name would otherwise be handed to DatabaseSetup::create.
    QFile::remove(path);
    DatabaseSetup::create(path);
    std::unique_ptr<Tdbhouse> own;
    Tdbhouse* db = dbhouse;
    if (!db) {
        own = std::make_unique<Tdbhouse>();
        db = own.get();
        dbhouse = db;
    }
    db->open(path);
    // the file is renamed into place only when complete, so a crash here costs nothing but a rerun
    run(QStringLiteral("pragma synchronous = off"));
    run(QStringLiteral("pragma journal_mode = off"));
    // In SQLite a negative cache_size counts kibibytes, so -262144 asks for 256 MiB of page cache.
    run(QStringLiteral("pragma cache_size = -262144"));

    QElapsedTimer timer;
    timer.start();
    {
        Tdbhouse::Transaction transaction;
        // the indexes the save does not read are built once at the end, from the rows in order, not
        // kept up to date through 960,000 inserts
        QStringList laterIndexes;
        {
            QSqlQuery q(QSqlDatabase::database(Tdbhouse::connectionName(), false));
            // Automatic indexes have no SQL and cannot be dropped, hence "sql is not null"; the
            // SQL text of the others is kept so the same definitions can be run again after the
            // inserts.
            q.exec(QStringLiteral("select name, sql from sqlite_master where type = 'index' and sql is not null "
                                  "and tbl_name in ('d_djb', 'd_mxb') and name not in ('d_djb_djh', 'd_mxb_djh')"));
            QStringList names;
            while (q.next()) {
                names << q.value(0).toString();
                laterIndexes << q.value(1).toString();
            }
            // Finishing the select first means it is no longer active on sqlite_master while the
            // drops below change that table.
            q.finish();
            for (const QString& name : names)
                run(QStringLiteral("drop index \"%1\"").arg(name));
        }
        for (int xh = 1; xh <= kHouseholds; ++xh) {
            const Household h = household(xh);
            // The phone number is "1390000" plus the four-digit serial; the water and power prices
            // 2.8 and 0.6 are the ones every bill below charges.
            run(QStringLiteral("insert into d_khmcb(xh,hh,hm,xqmc,lxdh,mj,dj,sfmj,dmc,dymc,sdj,ddj) "
                               "values(?,?,?,?,?,?,?,?,?,?,?,?)"),
                {h.xh, h.hh, h.hm, h.area, QStringLiteral("1390000%1").arg(xh, 4, 10, QLatin1Char('0')), h.mj, h.dj,
                 h.byArea ? QStringLiteral("是") : QStringLiteral("否"), h.building, h.unit, 2.8, 0.6});
        }
        for (const QString& item : kItems)
            run(QStringLiteral("insert into d_sfxmb(xmmc,xmlb,dj) values(?,?,0)"), {item, item});

        BillStore::Writer writer;
        BillBuilder b;
        // Static, so the lookups run only on the first call; they stay valid because the bill
        // column list does not change during a run.
        static const int c_bclx = BillBuilder::at(QStringLiteral("bclx"));
        static const int c_czy = BillBuilder::at(QStringLiteral("czy"));
        static const int c_ddj = BillBuilder::at(QStringLiteral("ddj"));
        static const int c_ddl = BillBuilder::at(QStringLiteral("ddl"));
        static const int c_dds1 = BillBuilder::at(QStringLiteral("dds1"));
        static const int c_dds2 = BillBuilder::at(QStringLiteral("dds2"));
        static const int c_dhjsl = BillBuilder::at(QStringLiteral("dhjsl"));
        static const int c_dje = BillBuilder::at(QStringLiteral("dje"));
        static const int c_djh = BillBuilder::at(QStringLiteral("djh"));
        static const int c_dmc = BillBuilder::at(QStringLiteral("dmc"));
        static const int c_drq = BillBuilder::at(QStringLiteral("drq"));
        static const int c_dyf = BillBuilder::at(QStringLiteral("dyf"));
        static const int c_dymc = BillBuilder::at(QStringLiteral("dymc"));
        static const int c_hh = BillBuilder::at(QStringLiteral("hh"));
        static const int c_hm = BillBuilder::at(QStringLiteral("hm"));
        static const int c_nf = BillBuilder::at(QStringLiteral("nf"));
        static const int c_sdj = BillBuilder::at(QStringLiteral("sdj"));
        static const int c_sdl = BillBuilder::at(QStringLiteral("sdl"));
        static const int c_sds1 = BillBuilder::at(QStringLiteral("sds1"));
        static const int c_sds2 = BillBuilder::at(QStringLiteral("sds2"));
        static const int c_sfrq = BillBuilder::at(QStringLiteral("sfrq"));
        static const int c_sfy = BillBuilder::at(QStringLiteral("sfy"));
        static const int c_shjsl = BillBuilder::at(QStringLiteral("shjsl"));
        static const int c_sje = BillBuilder::at(QStringLiteral("sje"));
        static const int c_wydj = BillBuilder::at(QStringLiteral("wydj"));
        static const int c_wyje = BillBuilder::at(QStringLiteral("wyje"));
        static const int c_wymj = BillBuilder::at(QStringLiteral("wymj"));
        static const int c_wysl = BillBuilder::at(QStringLiteral("wysl"));
        static const int c_xh = BillBuilder::at(QStringLiteral("xh"));
        static const int c_xqmc = BillBuilder::at(QStringLiteral("xqmc"));
        static const int c_yf = BillBuilder::at(QStringLiteral("yf"));
        static const int c_zje = BillBuilder::at(QStringLiteral("zje"));
        // Sized 5 so that indexes 1..4 match the column suffixes; element 0 is never used.
        int c_xmmc[5], c_xmlb[5], c_xmje[5];
        for (int k = 1; k <= 4; ++k) {
            c_xmmc[k] = BillBuilder::at(QStringLiteral("xmmc%1").arg(k));
            c_xmlb[k] = BillBuilder::at(QStringLiteral("xmlb%1").arg(k));
            c_xmje[k] = BillBuilder::at(QStringLiteral("xmje%1").arg(k));
        }
        const QString nullText = QString();
        // A null QVariant of string type, so an unpaid bill's sfrq is written as NULL rather than
        // as an empty text.
        const QVariant nullDate(QMetaType(QMetaType::QString));
        // With 20 years this is 239, the index of the last generated month.
        const int lastMonthIndex = kYears * 12 - 1;
        QVector<Household> households;
        for (int xh = 1; xh <= kHouseholds; ++xh)
            households << household(xh);
        // m counts months from January of kFirstYear: m = 14 is March of kFirstYear + 1.
        for (int m = 0; m <= lastMonthIndex; ++m) {
            const int year = kFirstYear + m / 12;
            const int month = m % 12 + 1;
            // Per-day running count for the current month, indexed by day 1..28. Households are
            // visited in serial order, so day 1 gets serials 1, 29, 57, …, numbered 1, 2, 3, …,
            // and with 1,000 households a day reaches at most 36.
            int dayCount[29] = {};
            for (int xh = 1; xh <= kHouseholds; ++xh) {
                const Household& h = households[xh - 1];
                const int day = (xh - 1) % 28 + 1;
                const QString drq = QString::asprintf("%04d-%02d-%02d", year, month, day);
                // For kFirstYear 2007, m = 0 and xh = 29 this gives "SD070101" + "001" + "0002",
                // the second bill of 1 January.
                const QString djh = QString::asprintf("SD%02d%02d%02d001%04d", year % 100, month, day, ++dayCount[day]);
                // The type moves one step per month and per serial; when (xh + m) % 5 is 1 the
                // type is "水电费", giving water and power lines but no property line.
                const QString type = kTypes[(xh + m) % kTypes.size()];
                const bool water = type.contains(u'水');
                const bool power = type.contains(u'电');
                const bool property = type.contains(QStringLiteral("物业"));
                // Every month except the last three (m 237..239) counts as paid.
                const bool charged = m <= lastMonthIndex - 3;

                // The previous readings climb 15 and 120 per month, and the usage stays within
                // 10..20 for water and 80..169 for power. For m = 0 and xh = 1: water 101 + 11, so
                // sje = 30.8; power 1001 + 83, so dje = 49.8.
                const double wPrev = 100 + 15.0 * m + xh % 5, wUse = 10 + (xh + m) % 11;
                const double ePrev = 1000 + 120.0 * m + xh % 7, eUse = 80 + (xh * 3 + m) % 90;
                const double sje = water ? cents(wUse * 2.8) : 0;
                const double dje = power ? cents(eUse * 0.6) : 0;
                // For example, an 83 m² household at 1.2 per m² gives 99.6.
                const double wyje = property ? cents(h.mj * h.dj) : 0;

                b.set(c_djh, djh);
                b.set(c_nf, year);
                b.set(c_yf, month);
                b.set(c_drq, drq);
                b.set(c_xh, xh);
                b.set(c_hh, h.hh);
                b.set(c_hm, h.hm);
                b.set(c_xqmc, h.area);
                b.set(c_dmc, h.building);
                b.set(c_dymc, h.unit);
                b.set(c_bclx, type);
                b.set(c_czy, QStringLiteral("系统管理员"));
                b.set(c_sfy, QStringLiteral("收费员"));
                b.set(c_sds1, water ? wPrev : 0.0);
                b.set(c_sds2, water ? wPrev + wUse : 0.0);
                b.set(c_sdl, water ? wUse : 0.0);
                b.set(c_shjsl, water ? wUse : 0.0);
                b.set(c_sdj, water ? 2.8 : 0.0);
                b.set(c_sje, sje);
                b.set(c_dds1, power ? ePrev : 0.0);
                b.set(c_dds2, power ? ePrev + eUse : 0.0);
                b.set(c_ddl, power ? eUse : 0.0);
                b.set(c_dhjsl, power ? eUse : 0.0);
                b.set(c_ddj, power ? 0.6 : 0.0);
                b.set(c_dje, dje);
                b.set(c_wymj, property ? h.mj : 0.0);
                b.set(c_wydj, property ? h.dj : 0.0);
                b.set(c_wysl, property ? 1.0 : 0.0);
                b.set(c_wyje, wyje);
                b.set(c_dyf, charged ? QStringLiteral("是") : QStringLiteral("否"));
                // An unpaid bill keeps dyf "否" and has no payment date.
                b.set(c_sfrq, charged ? QVariant(drq) : nullDate);
                b.bill.yearText = QString::number(year);
                // Zero-padded to two digits, e.g. "03" for March.
                b.bill.monthText = QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));

                // three lines a bill: the meters and the property fee it charges, the rest further items
                b.bill.lines.clear();
                // Property lines carry the area, one month and the unit price; every form except
                // Short, ItemA and ItemB also gets the building and unit.
                auto add = [&](BillStore::FeeLine::Form form, const QString& name, double amount) {
                    BillStore::FeeLine l;
                    l.form = form;
                    l.name = name;
                    l.amount = amount;
                    if (form == BillStore::FeeLine::Form::Property) {
                        l.area = h.mj;
                        l.months = 1;
                        l.unitPrice = h.dj;
                    }
                    if (form != BillStore::FeeLine::Form::Short && form != BillStore::FeeLine::Form::ItemA
                        && form != BillStore::FeeLine::Form::ItemB) {
                        l.building = h.building;
                        l.unit = h.unit;
                    }
                    b.bill.lines << l;
                };
                // Lines are added in the order property, water, power, so the checks against
                // kLinesPerBill below count these first.
                if (property)
                    add(BillStore::FeeLine::Form::Property, QStringLiteral("物业费"), wyje);
                if (water)
                    add(BillStore::FeeLine::Form::MeterA, QStringLiteral("水费"), sje);
                if (power)
                    add(BillStore::FeeLine::Form::MeterB, QStringLiteral("电费"), dje);
                double total = sje + dje + wyje;
                // All four item columns are written for every bill, so no value from the previous
                // bill survives in the reused builder. For a "水费" bill (one line), items k = 1 and
                // 2 are used with amounts 10 + xh % 3 and 20 + xh % 3, and k = 3 and 4 are left
                // empty with 0.
                for (int k = 1; k <= 4; ++k) {
                    const bool used = b.bill.lines.size() < kLinesPerBill;
                    const QString name = used ? kItems[(xh + k + m) % kItems.size()] : nullText;
                    const double amount = used ? 10.0 * k + xh % 3 : 0.0;
                    b.set(c_xmmc[k], name);
                    b.set(c_xmlb[k], name);
                    b.set(c_xmje[k], amount);
                    if (used) {
                        add(k < 4 ? BillStore::FeeLine::Form::ItemA : BillStore::FeeLine::Form::ItemB, name, amount);
                        total += amount;
                    }
                }
                // The rounded total of the meter, property and item amounts is stored.
                b.set(c_zje, cents(total));
                writer.write(b.bill);
            }
        }
        // audits are not the save's business: the bills of all but the last two years are marked here
        const int audited = kFirstYear + kYears - 2;
        run(QStringLiteral("update d_djb set shf = '是' where nf < ?"), {audited});
        run(QStringLiteral("update d_mxb set shf = '是' where nf < ?"), {audited});
        // The dropped indexes are rebuilt inside the same transaction, before the commit.
        for (const QString& sql : laterIndexes)
            run(sql);
        transaction.commit();
    }
    // The counts printed are the constants, not rows counted in the database.
    std::printf("scale database: %d households, %d bills, %d fee lines made in %.1f s\n", kHouseholds, kBills,
                kBills * kLinesPerBill, timer.elapsed() / 1000.0);
    db->close();
    // Only a connection made here is released, and the global is cleared before the object it
    // points to is freed.
    if (own) {
        dbhouse = nullptr;
        own.reset();
    }
}

}

// What the database is made from: the schema the program builds now and this generator.
QByteArray makeMark()
{
    // A different schema script or generator tag gives a different 12-digit mark, and so a
    // different folder.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(DatabaseSetup::schemaScript().toUtf8());
    hash.addData(QByteArrayView("generator 3"));
    return hash.result().toHex().left(12);
}

QString folder()
{
    // The environment variable wins when it is non-empty; the system temp folder is the fallback.
    QString dir = qEnvironmentVariable("ESTATEFEE_SCALE_DIR");
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/estatefee-scale");
    // one folder per schema: a database another benchmark has open is never replaced under it (its
    // journal would then be played back into the new file)
    dir = QDir::cleanPath(QDir(dir).absolutePath()) + u'/' + QString::fromLatin1(makeMark());
    return dir + u'/';
}

// The program folder must be set before databasePath() is asked, since the path is taken from it.
// A file that already exists is trusted as complete because it only ever appears there through
// link().
QString ensure()
{
    const QString dir = folder();
    AppPaths::setProgramDir(dir);
    AppPaths::setProgramName(QStringLiteral("estatefee"));
    const QString path = AppPaths::databasePath();
    if (QFileInfo::exists(path))
        return dir;
    QDir().mkpath(dir);
    // several benchmarks may start at once: each makes its own file, the first complete one is put in
    // place (link() never replaces), the others are dropped
    const QString temp = path + QStringLiteral(".making.%1").arg(QCoreApplication::applicationPid());
    generate(temp);
    // On success the database path is a second name for the same data, so removing the temporary
    // name just below keeps the database.
    const bool placed = ::link(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) == 0;
    QFile::remove(temp);
    // A failed link is harmless when another process has already placed the file.
    if (!placed && !QFileInfo::exists(path))
        throw AppError(QStringLiteral("cannot put the scale database in place: %1").arg(path));
    return dir;
}

namespace {

// QTemporaryDir removes its folder when destroyed, so resetting this pointer in close() deletes
// the run's copy.
std::unique_ptr<QTemporaryDir> g_ownCopy;

// A file put in place whole (a temporary file renamed over it), and only when its content differs:
// a benchmark running meanwhile never finds it half written or missing.
void placeFile(const QString& source, const QString& target)
{
    // The whole source is read, and the target is compared with it byte for byte.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("cannot read %1").arg(source));
    const QByteArray content = in.readAll();
    QFile current(target);
    // A target that cannot be opened counts as different and is written.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content)
        return;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
        throw AppError(QStringLiteral("cannot write %1").arg(target));
}

}

// Works in a fixed order: folder, optional private copy, report templates, settings, database, so
// the settings and the database both see the folder chosen last.
QString open(Access access)
{
    QString dir = ensure();
    if (access == Access::OwnCopy) {
        // a folder of this run's own beside the shared one, removed by close()
        g_ownCopy = std::make_unique<QTemporaryDir>(QDir(dir).absoluteFilePath(QStringLiteral("../run-XXXXXX")));
        if (!g_ownCopy->isValid())
            throw AppError(QStringLiteral("cannot make a folder beside %1").arg(dir));
        const QString own = QDir::cleanPath(g_ownCopy->path()) + u'/';
        QDir().mkpath(own + QStringLiteral("dat"));
        // nothing writes the shared file once it is in place: a plain copy is a consistent one
        if (!QFile::copy(AppPaths::databasePath(), own + QStringLiteral("dat/vederuv.db")))
            throw AppError(QStringLiteral("cannot copy the scale database into %1").arg(own));
        dir = own;
        AppPaths::setProgramDir(dir);
    }
    QDir().mkpath(dir + QStringLiteral("report"));
    // SOURCE_DIR is fixed at compile time, so the templates are read from the source tree.
    const QDir shipped(QStringLiteral(SOURCE_DIR "/resources/report"));
    for (const QString& f : shipped.entryList({QStringLiteral("*.rmf")}, QDir::Files))
        placeFile(shipped.filePath(f), dir + QStringLiteral("report/") + f);
    if (!GlobalSettings) {
        g_ownSettings = std::make_unique<TGlobal>();
        GlobalSettings = g_ownSettings.get();
    }
    if (!dbhouse) {
        g_ownDb = std::make_unique<Tdbhouse>();
        dbhouse = g_ownDb.get();
    }
    // Opens whichever file databasePath() resolves to now: the shared file, or the copy when
    // OwnCopy was asked for.
    dbhouse->open(AppPaths::databasePath());
    return dir;
}

void close()
{
    // Closes the database module even when this file did not create it.
    if (dbhouse)
        dbhouse->close();
    if (g_ownDb) {
        dbhouse = nullptr;
        g_ownDb.reset();
    }
    if (g_ownSettings) {
        GlobalSettings = nullptr;
        g_ownSettings.reset();
    }
    g_ownCopy.reset();
}

}
