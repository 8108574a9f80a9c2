/*
 * Tests the backup window and the DatabaseBackup module: backups to the default, a typed or a
 * chosen folder, the folder choosers, refused targets and sources, restores that keep the database
 * they replace, and the removal of what interrupted writes leave. Each test starts in init(),
 * which logs a main window in on a fresh TestEnv, adds two households and makes a scratch folder
 * beside the program folder. cleanup() resets the global clock and volume source and deletes both
 * folders. Several tests start this same executable again as a child process, its role chosen in
 * main() by the first argument, to act as another counter's program at the same time.
 */
#include "MainWindowFixture.h"
#include "ReadWatch.h"

#include "admin/TFormqdlj2.h"
#include "admin/TFormxtbf.h"
#include "admin/Tqdljfm.h"
#include "app/Startup.h"
#include "basicdata/TFormsbyhgl.h"
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "data/DatabaseBackup.h"
#include "data/DatabaseSetup.h"
#include "data/SchemaUpgrade.h"
#include "data/Session.h"
#include "data/Tdbhouse.h"
#include "settings/TGlobal.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <csignal>
#include <span>
#include <cstdio>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Root reads and writes whatever it likes; for the length of a test step it gives that up, so that an
// unreadable file or a read-only folder is what it is for a clerk.
class WithoutRootOverride {
public:
    // For root only: reads the current capability sets and clears CAP_DAC_OVERRIDE and
    // CAP_DAC_READ_SEARCH from the effective set alone. File permissions then apply again, while
    // the permitted set still allows the destructor to raise them back. Both capabilities are
    // numbered below 32, so they sit in the first of the two data words. For any other user, or
    // when capget fails, nothing changes and m_active stays false.
    WithoutRootOverride()
    {
        if (geteuid() != 0)
            return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(SYS_capget, &header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        // m_active is set only if capset succeeded, so the destructor restores only what was
        // actually changed.
        m_active = syscall(SYS_capset, &header, reduced) == 0;
    }
    ~WithoutRootOverride()
    {
        if (!m_active)
            return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        // Writes the saved sets back; this works because the permitted set was never reduced.
        syscall(SYS_capset, &header, m_saved);
    }

private:
    __user_cap_data_struct m_saved[2]{};
    bool m_active = false;
};

// Reads through the program's own connection, so it sees exactly what the program sees, including
// a restored file.
QStringList liveHouseholds()
{
    TQuery q(QStringLiteral("qcx"), Tdbhouse::connectionName());
    q.close();
    q.setSql(QStringLiteral("select hm from d_khmcb order by hm"));
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.fieldText(QStringLiteral("hm"));
    q.close();
    // Sorted again with QStringList::sort so the list compares equal to lists built by sorted(),
    // whatever order SQLite's collation gave.
    out.sort();
    return out;
}

void addHousehold(const QString& name)
{
    TQuery q(QStringLiteral("qins"), Tdbhouse::connectionName());
    q.close();
    // xh is always 1 and the name serves as both hh and hm, so the tests tell households apart by
    // hm alone.
    q.setSql(QStringLiteral("insert into d_khmcb (xh, hh, hm) values (1, :hh, :hm)"));
    q.setParam(QStringLiteral("hh"), name);
    q.setParam(QStringLiteral("hm"), name);
    q.execSql();
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// On a sound database integrity_check gives the single row "ok"; on damage only the first reported
// problem is read here.
QString integrity()
{
    TQuery q(QStringLiteral("qcx"), Tdbhouse::connectionName());
    q.close();
    q.setSql(QStringLiteral("PRAGMA integrity_check"));
    q.open();
    const QString verdict = q.fieldText(QStringLiteral("integrity_check"));
    q.close();
    return verdict;
}

// The first column of a statement's rows in another database file, read through a connection of its own.
QStringList valuesIn(const QString& file, const QString& sql)
{
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(sql);
            while (q.next())
                out << q.value(0).toString();
        }
    }
    out.sort();
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    return out;
}

QStringList householdsIn(const QString& file) { return valuesIn(file, QStringLiteral("select hm from d_khmcb")); }

// Indexes with a null sql are the ones SQLite makes itself for UNIQUE and PRIMARY KEY constraints;
// leaving them out compares only indexes made by CREATE INDEX statements.
const QString kIndexes = QStringLiteral("select name from sqlite_master where type = 'index' and sql is not null");

// Runs every statement in order on a connection of its own and stops the whole run at the first
// that fails, so no fixture is silently left half made.
void runSql(const QString& file, const QStringList& statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(file);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(file));
        for (const QString& s : statements) {
            QSqlQuery q(db);
            if (!q.exec(s))
                qFatal("%s failed", qPrintable(s));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
}

// A database of the shipped schema in which the statement of one table is edited, as another program
// might have left it.
void makeWithTable(const QString& file, const QString& table, const QRegularExpression& what, const QString& with)
{
    // The whole shipped schema is run into the new file with only one CREATE TABLE statement
    // changed, so the result differs from a real database in that one table alone.
    QStringList statements = DatabaseSetup::statements(DatabaseSetup::schemaScript());
    bool edited = false;
    for (QString& statement : statements) {
        if (!statement.startsWith(QStringLiteral("CREATE TABLE %1 (").arg(table)))
            continue;
        const QString before = statement;
        statement.replace(what, with);
        // If the pattern no longer matches, edited stays false and the run stops, rather than
        // letting a refusal test pass on an unchanged schema.
        edited = statement != before;
    }
    if (!edited)
        qFatal("the statement of %s has changed; mend the fixture", qPrintable(table));
    runSql(file, statements);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Creates or truncates the file; empty bytes give a 0-byte file.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

// Holds a file as the program writing it does until it is done with it: another program's copy or
// restore in progress.
class WriterHold {
public:
    // A shared flock on a read-only descriptor, held until the destructor closes it. Tests use it
    // to mark a file as still owned by a running program, and expect the leftover cleanup to leave
    // such a file in place.
    explicit WriterHold(const QString& path) : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        if (m_fd < 0 || ::flock(m_fd, LOCK_SH) != 0)
            qFatal("cannot hold %s", qPrintable(path));
    }
    ~WriterHold() { ::close(m_fd); }
    WriterHold(const WriterHold&) = delete;
    WriterHold& operator=(const WriterHold&) = delete;

private:
    int m_fd;
};

// The file size at which the child of the killed-copy test dies, well under a fresh database's size.
constexpr rlim_t kKilledCopyLimit = 16384;

// The child of the killed-copy test: keeps a copy of the database at `path` in `folder` as the
// initialisation does, under a file size limit that ends the process as the copy passes it.
int keepKilled(const QString& path, const QString& folder)
{
    // The child opens its own connection and points the global dbhouse at this local object, which
    // lives until the function returns.
    Tdbhouse db;
    db.open(path);
    dbhouse = &db;
    rlimit limit{};
    // Only the soft limit is lowered. With SIGXFSZ at its default action, a write past
    // kKilledCopyLimit bytes terminates the process, which the parent sees as CrashExit, rather
    // than returning EFBIG to the copy. Reaching the return means the copy never crossed the
    // limit, which the parent's check then catches.
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = kKilledCopyLimit;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_DFL);
    try {
        DatabaseBackup::keepCopy(folder, QStringLiteral("初始化前"));
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 0;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The child of the two-backups test, another counter's program backing up into the same file: it writes
// half of `source` into its temporary copy of `target`, says "half" and waits for a line on its input,
// then writes the whole copy and puts it in place.
int backUpInTwoSteps(const QString& source, const QString& target)
{
    try {
        // The half-written temporary copy, followed by the wait for a line on stdin, lets the
        // parent rename its own copy of the same target between the two steps. If stdin ends
        // before a line arrives, the lambda returns a failure text instead of finishing the copy.
        DatabaseBackup::writeWhole(target, [&](const QString& temp) {
            const QByteArray bytes = readFile(source);
            writeFile(temp, bytes.left(bytes.size() / 2));
            std::printf("half\n");
            std::fflush(stdout);
            char line[8];
            if (!std::fgets(line, sizeof line, stdin))
                return QStringLiteral("no go-ahead");
            // After the go-ahead the whole source is copied into the same temporary file,
            // replacing the half written before.
            return DatabaseBackup::copyInto(source, temp);
        });
    } catch (const AppError& e) {
        // stderr is forwarded to the parent's, and exit code 1 makes the parent's QCOMPARE on the
        // exit code fail with this text beside it.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

// The child of the restore-at-start test, another counter's program restoring `source` over the database
// of the program folder `program`.
int restoreAsAnotherCounter(const QString& program, const QString& source)
{
    // The program folder is set first, so the paths taken below point into the parent's folder.
    // dbhouse is reset before db is destroyed at the end of the block.
    AppPaths::setProgramDir(program);
    try {
        Tdbhouse db;
        db.open(AppPaths::databasePath());
        dbhouse = &db;
        DatabaseBackup::restore(source, AppPaths::backupDir());
        dbhouse = nullptr;
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

}

// The backup window, its folder choosers and the restore, opened from the menu of a logged-in main window.
class BackupTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<MainWindowFixture> main;
    QString scratch; // a folder outside the program folder

    // Returns the global Formxtbf the menu action leaves behind; the tests check it for null
    // before using it.
    TFormxtbf* open()
    {
        main->window->menuItem(QStringLiteral("s_sjbf"))->trigger();
        return Formxtbf;
    }

    // The live database keeps its rows, passes the integrity check and still takes a new row.
    void verifyLiveWorks(const QStringList& households)
    {
        // Besides checking, this adds a new household, so a later call in the same test must
        // include that one in its expected list. The check on dat/ also proves no temporary,
        // journal or restore file was left beside the live database.
        QVERIFY(dbhouse->isConnected());
        QCOMPARE(integrity(), QStringLiteral("ok"));
        QStringList expected = households;
        expected.sort();
        QCOMPARE(liveHouseholds(), expected);
        addHousehold(QStringLiteral("新户"));
        QVERIFY(liveHouseholds().contains(QStringLiteral("新户")));
        QCOMPARE(QDir(AppPaths::programDir() + QStringLiteral("dat")).entryList(QDir::Files),
                 QStringList{QStringLiteral("vederuv.db")});
    }

    // A backup of the live database as it is now, kept outside the program folder.
    QString backupNow(const QString& name)
    {
        // The folder is made under scratch; the path returned is the one backupTo reports for its
        // copy.
        const QString folder = scratch + name;
        QDir().mkpath(folder);
        return DatabaseBackup::backupTo(folder);
    }

private slots:
    void init()
    {
        // The scratch folder is a sibling of the program folder, named after it with "-outside".
        // For example, program folder /tmp/abc/ gives /tmp/abc/../abc-outside/, which cleanPath
        // turns into /tmp/abc-outside; the '/' is added back because cleanPath drops it.
        QVERIFY(startLoggedIn(env, main));
        scratch = AppPaths::programDir() + QStringLiteral("../") + QFileInfo(AppPaths::programDir() + '.').dir().dirName()
            + QStringLiteral("-outside/");
        scratch = QDir::cleanPath(scratch) + '/';
        // Removed first, in case an earlier aborted run left it behind.
        QDir(scratch).removeRecursively();
        QDir().mkpath(scratch);
        addHousehold(QStringLiteral("张三"));
        addHousehold(QStringLiteral("李四"));
    }
    void cleanup()
    {
        // The clock and the volume source are global, so resetting them keeps a fixed time or a
        // fake drive list from reaching the next test. main goes before env because env's
        // destructor deletes the globals dbhouse and GlobalSettings.
        Clock::setNow({});
        FolderChooser::setVolumeSource({});
        main.reset();
        env.reset();
        QDir(scratch).removeRecursively();
    }

    void opensWithDefaultsAndAdministratorControls()
    {
        // With no stored automatic folder, the window falls back to backup/ in the program folder
        // and writes that to the ini file at once.
        GlobalSettings->strautopath.clear();
        TFormxtbf* w = open();
        QVERIFY(w);
        QVERIFY(!qobject_cast<QMdiSubWindow*>(w->parentWidget())->isMaximized());
        const QString backup = AppPaths::programDir() + QStringLiteral("backup");
        QCOMPARE(child<QLineEdit>(w, "Edit1")->text(), backup);
        QVERIFY(!child<QLineEdit>(w, "Edit1")->isEnabled());
        QCOMPARE(child<QLineEdit>(w, "Edit213")->text(), backup);
        QVERIFY(env->iniText().contains(QStringLiteral("\nstrautopath=") + backup + '\n'));
        for (const char* name : {"spb2", "rb3", "Edit2", "BitBtn5"})
            QVERIFY2(child<QWidget>(w, name)->isVisible(), name);
        QVERIFY(child<QRadioButton>(w, "RadioButton1")->isChecked());

        // another operator sees neither the restore command nor the source
        session().CurrentOperatorCode = QStringLiteral("clerk");
        // The window is opened again, so the controls it shows reflect the operator code just set.
        w = open();
        for (const char* name : {"spb2", "rb3", "Edit2", "BitBtn5"})
            QVERIFY2(!child<QWidget>(w, name)->isVisible(), name);
        QVERIFY(child<QWidget>(w, "spb1")->isVisible());
    }

    void radioButtonsAndTheFolderKeys()
    {
        TFormxtbf* w = open();
        auto* edit1 = child<QLineEdit>(w, "Edit1");
        child<QRadioButton>(w, "RadioButton2")->click();
        QVERIFY(edit1->isEnabled() && child<QPushButton>(w, "BitBtn4")->isEnabled());
        QVERIFY(!child<QLineEdit>(w, "Edit2")->isEnabled());
        edit1->clear();
        // The field drops '/', '.' and spaces as they are typed: "ab/1.c d" becomes "ab1cd".
        QTest::keyClicks(edit1, QStringLiteral("ab/1.c d"));
        QCOMPARE(edit1->text(), QStringLiteral("ab1cd"));
        child<QRadioButton>(w, "rb3")->click();
        QVERIFY(child<QLineEdit>(w, "Edit2")->isEnabled() && !edit1->isEnabled());
        child<QRadioButton>(w, "RadioButton1")->click();
        // Going back to RadioButton1 refills the default folder, whatever was typed before.
        QCOMPARE(edit1->text(), AppPaths::programDir() + QStringLiteral("backup"));
        QVERIFY(!edit1->isEnabled() && !child<QLineEdit>(w, "Edit2")->isEnabled());

        // a typed name is a folder of the program folder, made on the way
        child<QRadioButton>(w, "RadioButton2")->click();
        edit1->clear();
        QTest::keyClicks(edit1, QStringLiteral("copy2"));
        click(w, "spb1");
        QCOMPARE(env->messageTexts(), QStringList{"数据备份完毕"});
        QCOMPARE(householdsIn(AppPaths::programDir() + QStringLiteral("copy2/vederuv.db")), sorted({"李四", "张三"}));
    }

    void theSourceButtonFollowsTheFocus()
    {
        TFormxtbf* w = open();
        // The main window is made active so that focus changes take effect; without an active
        // window hasFocus() stays false and the QTRY_ waits would time out.
        main->window->activateWindow();
        QApplication::setActiveWindow(main->window.get());
        child<QRadioButton>(w, "rb3")->click();
        auto* source = child<QLineEdit>(w, "Edit2");
        auto* button = child<QPushButton>(w, "BitBtn5");
        // Choosing rb3 moves the focus into Edit2. BitBtn5 shows only while Edit2 or the button
        // itself has the focus, and hides as soon as the focus goes to any other control.
        QTRY_VERIFY(source->hasFocus());
        QVERIFY(button->isVisible());
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        QVERIFY(button->isVisible());
        child<QPushButton>(w, "spb1")->setFocus();
        QTRY_VERIFY(!button->isVisible());
        source->setFocus();
        QTRY_VERIFY(button->isVisible());
        child<QRadioButton>(w, "RadioButton2")->setFocus();
        QTRY_VERIFY(!button->isVisible());
    }

    void backupToTheDefaultFolder()
    {
        TFormxtbf* w = open();
        const QString copy = AppPaths::programDir() + QStringLiteral("backup/vederuv.db");
        QVERIFY(!QFile::exists(copy));
        {
            // the copy is read under the wait cursor; its message shows the arrow
            const ReadWatch watch([] { return QStringLiteral("copy"); }, false, true);
            // With opened set, the watch also sees the connection the backup opens of its own to
            // read the database.
            click(w, "spb1");
            // looks() > 0 proves the watch saw SQLite work at all, so the seen() comparison cannot
            // pass on a copy it missed.
            QVERIFY(watch.looks() > 0);
            QCOMPARE(watch.seen(), QStringList{"copy, waiting"});
        }
        // Nothing was shown under the wait cursor: the cursor is restored before the completion
        // hint appears.
        QCOMPARE(env->waitingMessages, QStringList());
        QCOMPARE(env->messageTexts(), QStringList{"数据备份完毕"});
        QCOMPARE(env->messages.first().kind, Messages::Kind::Hint);
        // The window closes itself after a successful backup, but not synchronously, hence the
        // QTRY wait.
        QTRY_VERIFY(!Formxtbf);
        QCOMPARE(householdsIn(copy), sorted({"李四", "张三"}));
        // Owner read and write are masked away; any group, other or execute bit left in the copy's
        // permissions fails the comparison.
        QCOMPARE(QFile::permissions(copy) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                | QFileDevice::WriteUser),
                 QFileDevice::Permissions());
        // Only the copy itself is left in backup/: no temporary or journal file.
        QCOMPARE(QDir(AppPaths::programDir() + QStringLiteral("backup")).entryList(QDir::Files),
                 QStringList{QStringLiteral("vederuv.db")});

        // a second backup replaces the first
        addHousehold(QStringLiteral("王五"));
        // The second backup goes to the same file name and replaces the first copy.
        click(open(), "spb1");
        QCOMPARE(householdsIn(copy), sorted({"李四", "张三", "王五"}));
        verifyLiveWorks({"李四", "张三", "王五"});
    }

    void backupToAFolderFromTheChooser()
    {
        TFormxtbf* w = open();
        child<QRadioButton>(w, "RadioButton2")->click();
        // The outer script drives the folder chooser and, from inside, queues a second script for
        // the input box its new-folder button opens. Dialogs are taken in order, so the inner
        // script must be queued before BitBtn1 is clicked.
        env->dialogs.push_back([this](QDialog* d) {
            auto* chooser = qobject_cast<Tqdljfm*>(d);
            if (!chooser)
                return int(QDialog::Rejected);
            chooser->openFolder(scratch);
            // "新建文件夹" makes the folder in the open one
            env->dialogs.push_back([](QDialog* input) {
                qobject_cast<QInputDialog*>(input)->setTextValue(QStringLiteral("U盘备份"));
                return int(QDialog::Accepted);
            });
            click(d, "BitBtn1");
            auto* folders = child<QListWidget>(d, "DirectoryListBox1");
            // MatchEndsWith finds the item even if the list shows more than the bare name. Any
            // count other than one rejects the chooser, so Edit1 stays unchanged and the
            // comparisons below fail.
            const auto found = folders->findItems(QStringLiteral("U盘备份"), Qt::MatchEndsWith);
            if (found.size() != 1)
                return int(QDialog::Rejected);
            // Emitting the double-click enters the new folder as a user would, before BitBtn2
            // confirms it.
            emit folders->itemDoubleClicked(found.first());
            click(d, "BitBtn2");
            // d->result() returns whatever BitBtn2 passed to done(), so the window sees the same
            // outcome a user's click would give.
            return d->result();
        });
        click(w, "BitBtn4");
        // The chooser's objectName, then the input box's, in the order they ran.
        QCOMPARE(env->dialogsShown, QStringList({"qdljfm", "InputBox"}));
        const QString folder = scratch + QStringLiteral("U盘备份");
        QCOMPARE(child<QLineEdit>(w, "Edit1")->text(), folder);
        click(w, "spb1");
        QCOMPARE(env->messageTexts(), QStringList{"数据备份完毕"});
        QCOMPARE(householdsIn(folder + QStringLiteral("/vederuv.db")), sorted({"李四", "张三"}));
        // The default backup/ folder was not written by this backup.
        QVERIFY(!QFile::exists(AppPaths::programDir() + QStringLiteral("backup/vederuv.db")));
    }

    void theChooserGuardsTheDatabaseFolderAndListsDatabaseFiles()
    {
        TFormxtbf* w = open();
        child<QRadioButton>(w, "RadioButton2")->click();
        env->dialogs.push_back([](QDialog* d) {
            auto* chooser = qobject_cast<Tqdljfm*>(d);
            // The live database folder lists only the database file; confirming it is refused with
            // a hint, and Edit1 does not take the dat/ path.
            chooser->openFolder(AppPaths::programDir() + QStringLiteral("dat/"));
            auto* files = child<QListWidget>(d, "FileListBox1");
            if (files->count() != 1 || files->item(0)->text() != QLatin1String("vederuv.db"))
                return int(QDialog::Rejected);
            click(d, "BitBtn2");
            return d->result();
        });
        click(w, "BitBtn4");
        QCOMPARE(env->messageTexts(), QStringList{"不是系统备份路径，错误的路径!"});
        QCOMPARE(env->messages.first().caption, QStringLiteral("提示"));
        QCOMPARE(child<QLineEdit>(w, "Edit1")->text(), AppPaths::programDir() + QStringLiteral("data"));
    }

    void backupRefusals_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("message");
        // ${program} and ${scratch} are placeholders replaced in the test function, because both
        // folders exist only after init().
        const QString dat = QStringLiteral("${program}dat");
        QTest::newRow("dat") << dat << "备份路径不对，不能备份！";
        QTest::newRow("dat with slash") << dat + '/' << "备份路径不对，不能备份！";
        // Spelled through '..' or through a symbolic link, dat/ is still recognised as the live
        // folder.
        QTest::newRow("dat through ..") << QStringLiteral("${program}dat/../dat") << "备份路径不对，不能备份！";
        QTest::newRow("dat through a link") << QStringLiteral("${scratch}link-to-dat") << "备份路径不对，不能备份！";
        QTest::newRow("parent missing") << QStringLiteral("${scratch}no/such") << "路径不存在，不能备份！";
        QTest::newRow("a file in its place") << QStringLiteral("${scratch}a-file") << "路径不存在，不能备份！";
        // An empty field counts as a missing folder.
        QTest::newRow("empty") << QString() << "路径不存在，不能备份！";
        // Only the read-only case gets as far as the copy, so its message carries the system's
        // error text and the file it could not create.
        QTest::newRow("read-only folder") << QStringLiteral("${scratch}read-only")
                                          << "数据备份出错，请确定退出了所有应用程序！\n无法创建备份文件：${scratch}read-only/vederuv.db\nPermission denied";
    }
    void backupRefusals()
    {
        QFETCH(QString, folder);
        QFETCH(QString, message);
        folder.replace(QStringLiteral("${program}"), AppPaths::programDir()).replace(QStringLiteral("${scratch}"), scratch);
        message.replace(QStringLiteral("${scratch}"), scratch);
        // Every fixture is made for every row, so each row only chooses its path; all of them lie
        // in scratch, which cleanup removes.
        QFile::link(AppPaths::programDir() + QStringLiteral("dat"), scratch + QStringLiteral("link-to-dat"));
        writeFile(scratch + QStringLiteral("a-file"), "text");
        QDir().mkdir(scratch + QStringLiteral("read-only"));
        // Owner read and search but no write, so nothing can be created in the folder.
        QFile::setPermissions(scratch + QStringLiteral("read-only"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);

        TFormxtbf* w = open();
        child<QRadioButton>(w, "RadioButton2")->click();
        child<QLineEdit>(w, "Edit1")->setText(folder);
        {
            // Root's override is dropped only around the click, so the fixtures above were made
            // with full rights.
            WithoutRootOverride asClerk;
            click(w, "spb1");
        }
        QCOMPARE(env->messageTexts(), QStringList{message});
        QCOMPARE(env->messages.first().caption, QStringLiteral("提示"));
        // A refusal leaves the window open.
        QVERIFY(Formxtbf);
        // Hidden files are listed too, so nothing at all may be left in the read-only folder.
        QCOMPARE(QDir(scratch + QStringLiteral("read-only")).entryList(QDir::Files | QDir::Hidden), QStringList());
        // The missing parent was not created on the way, unlike a name typed under the program
        // folder.
        QVERIFY(!QDir(scratch + QStringLiteral("no")).exists());
        verifyLiveWorks({"李四", "张三"});
    }

    void backupWithRestoreChosenAsksForAFolder()
    {
        TFormxtbf* w = open();
        child<QRadioButton>(w, "rb3")->click();
        click(w, "spb1");
        QCOMPARE(env->messageTexts(), QStringList{"请您先选择备份路径！"});
        // This hint is a plain message, unlike the completion hint.
        QCOMPARE(env->messages.first().kind, Messages::Kind::Plain);
    }

    void backupToAFullDisk()
    {
        if (geteuid() != 0)
            QSKIP("a full disk needs a small tmpfs, which only root can mount");
        const QString folder = scratch + QStringLiteral("full");
        QDir().mkdir(folder);
        // A 16 KiB tmpfs is smaller than the database, so the copy runs out of space part way
        // through.
        if (mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=16k") != 0)
            QSKIP("this machine does not allow mounting a tmpfs");
        TFormxtbf* w = open();
        child<QRadioButton>(w, "RadioButton2")->click();
        child<QLineEdit>(w, "Edit1")->setText(folder);
        click(w, "spb1");
        // Listed before unmounting, because afterwards the folder shows the empty mount point
        // beneath.
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        umount(QFile::encodeName(folder).constData());
        QCOMPARE(env->waitingMessages, QStringList());
        QCOMPARE(env->messageTexts(), QStringList{"数据备份出错，请确定退出了所有应用程序！\n"
                                                  "磁盘已满，数据库无法写入，本次操作没有保存。\ndatabase or disk is full\n"
                                                  + folder + "/vederuv.db"});
        // A copy that ran out of space leaves nothing behind.
        QCOMPARE(left, QStringList());
        verifyLiveWorks({"李四", "张三"});
    }

    void closingKeepsTheAutomaticFolder()
    {
        TFormxtbf* w = open();
        child<QLineEdit>(w, "Edit213")->setText(scratch + QStringLiteral("auto"));
        // Closing the window stores Edit213 as strautopath, both in memory and in the ini file.
        click(w, "spSkinButton3");
        QTRY_VERIFY(!Formxtbf);
        QCOMPARE(GlobalSettings->strautopath, scratch + QStringLiteral("auto"));
        QVERIFY(env->iniText().contains(QStringLiteral("\nstrautopath=") + scratch + QStringLiteral("auto\n")));

        // an emptied field keeps what is stored
        w = open();
        // A field emptied before closing does not overwrite the stored folder.
        child<QLineEdit>(w, "Edit213")->clear();
        main->window->CloseOtherChildForms();
        QCOMPARE(GlobalSettings->strautopath, scratch + QStringLiteral("auto"));
    }

    void theAutomaticFolderChooserStoresAtOnce()
    {
        TFormxtbf* w = open();
        env->dialogs.push_back([this](QDialog* d) {
            // Confirming TFormqdlj2 stores the folder at once in Edit213, strautopath and the ini
            // file, without the window being closed. The folder comes back cleaned, without the
            // trailing '/' that scratch has.
            qobject_cast<TFormqdlj2*>(d)->openFolder(scratch);
            click(d, "BitBtn2");
            return d->result();
        });
        click(w, "BitBtn151");
        QCOMPARE(env->dialogsShown, QStringList{"Formqdlj2"});
        const QString folder = QDir::cleanPath(scratch);
        QCOMPARE(child<QLineEdit>(w, "Edit213")->text(), folder);
        QCOMPARE(GlobalSettings->strautopath, folder);
        QVERIFY(env->iniText().contains(QStringLiteral("\nstrautopath=") + folder + '\n'));
    }

    // Closed by its close box after a folder was opened, a chooser hands back nothing: the field and
    // the stored folder stay as they were.
    void aChooserClosedWithoutConfirmingChangesNothing()
    {
        // Each pair is a chooser button and the field that chooser fills; both go through the same
        // script.
        const std::pair<const char*, const char*> choosers[] = {{"BitBtn4", "Edit1"}, {"BitBtn151", "Edit213"}};
        for (const auto& [button, fieldName] : choosers) {
            TFormxtbf* w = open();
            child<QRadioButton>(w, "RadioButton2")->click();
            auto* field = child<QLineEdit>(w, fieldName);
            field->setText(QStringLiteral("before"));
            GlobalSettings->strautopath = QStringLiteral("stored");
            // Starts non-empty, so an empty optional after the script proves chosenFolder()
            // returned nothing.
            std::optional<QString> handedBack = QStringLiteral("unset");
            // The script captures this iteration's locals by reference, which holds because
            // click() runs it before the iteration ends.
            env->dialogs.push_back([&](QDialog* d) {
                auto* chooser = qobject_cast<FolderChooser*>(d);
                chooser->openFolder(scratch);
                // close() as the close box would, not done(); chosenFolder() is read after that.
                d->close();
                handedBack = chooser->chosenFolder();
                return d->result();
            });
            click(w, button);
            QVERIFY2(!handedBack, button);
            QCOMPARE(field->text(), QStringLiteral("before"));
            QCOMPARE(GlobalSettings->strautopath, QStringLiteral("stored"));
        }
    }

    void theDriveListOffersTheMountsAndRefusesWhatCannotTakeABackup()
    {
        // the system's own list: the root is there, and the chooser opens at the program folder
        {
            // With no volume source set, the real mount list is used, and its first entry is the
            // root.
            Tqdljfm chooser(nullptr);
            QVERIFY(!FolderChooser::volumes().isEmpty());
            QCOMPARE(FolderChooser::volumes().first().path, QStringLiteral("/"));
            QCOMPARE(chooser.directory(), QDir::cleanPath(AppPaths::programDir()));
        }
        // From here the choosers see five fake volumes, the root at index 0; the cases below
        // choose indexes 1 to 4.
        FolderChooser::setVolumeSource([this] {
            Volume cd{QStringLiteral("/media/cdrom"), QStringLiteral("DISC"), QStringLiteral("iso9660"), true, true};
            Volume locked{QStringLiteral("/media/stick"), QString(), QStringLiteral("vfat"), true, true};
            Volume gone{QStringLiteral("/mnt/card"), QString(), QString(), false, false};
            Volume usb{QDir::cleanPath(scratch), QString(), QStringLiteral("vfat"), false, true};
            return QList<Volume>{{QStringLiteral("/"), QString(), QStringLiteral("ext4"), false, true}, cd, locked,
                                 gone, usb};
        });
        struct Case {
            int drive;
            const char* manual;
            const char* automatic;
        };
        // Each case holds the message expected from the manual chooser and from the automatic one;
        // nullptr means the drive is taken silently. Drive 3 is refused only by the manual
        // chooser, and drive 4 by neither.
        const Case cases[] = {{1, "光盘是只读的存储器，不能保存!", "软盘不可写，请检查软盘是否写保护!"},
                              {2, "软盘不可写，请检查软盘是否写保护!", "软盘不可写，请检查软盘是否写保护!"},
                              {3, "驱动器内没有磁盘!", nullptr},
                              {4, nullptr, nullptr}};
        for (const Case& c : cases) {
            Tqdljfm manual(nullptr);
            TFormqdlj2 automatic(nullptr);
            // Both choosers run each case, and each case builds them afresh, so a refused drive in
            // one case cannot affect the next.
            for (FolderChooser* chooser : {static_cast<FolderChooser*>(&manual), static_cast<FolderChooser*>(&automatic)}) {
                const bool isManual = chooser == &manual;
                const char* expected = isManual ? c.manual : c.automatic;
                env->clearMessages();
                chooser->chooseDrive(c.drive);
                auto* drives = child<QComboBox>(chooser, "DriveComboBox1");
                if (expected) {
                    QCOMPARE(env->messageTexts(), QStringList{QString::fromUtf8(expected)});
                    QCOMPARE(env->messages.first().kind, Messages::Kind::Error);
                    QCOMPARE(env->messages.first().caption, isManual ? QStringLiteral("霁川软件提示") : QStringLiteral("软件提示"));
                    // A refused drive puts the combo back to index 0 and the directory back to the
                    // program folder.
                    QCOMPARE(drives->currentIndex(), 0);
                    QCOMPARE(chooser->directory(), QDir::cleanPath(AppPaths::programDir()));
                } else {
                    QVERIFY(env->messages.isEmpty());
                    QCOMPARE(drives->currentIndex(), c.drive);
                }
            }
        }
    }

    // ---- restore ----

    void restoreOfAGoodCopyIsSeenAtOnce()
    {
        // The copy is made before the rows change, so after the restore the table again holds the
        // two seeded households and not the one added afterwards.
        const QString copy = backupNow(QStringLiteral("stick"));
        TQuery q(QStringLiteral("qup"), Tdbhouse::connectionName());
        q.close();
        q.setSql(QStringLiteral("delete from d_khmcb"));
        q.execSql();
        addHousehold(QStringLiteral("王五"));
        // A fixed clock makes the kept file's name, which begins with the time to the second,
        // known in advance.
        Clock::setNow(QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));

        TFormxtbf* w = open();
        child<QRadioButton>(w, "rb3")->click();
        // The file dialog opened by BitBtn5 chooses the copy and fills Edit2 with it.
        env->answerFileDialog(copy);
        click(w, "BitBtn5");
        QCOMPARE(child<QLineEdit>(w, "Edit2")->text(), copy);
        {
            const ReadWatch watch([] { return QStringLiteral("restore"); }, false, true);
            click(w, "spb2");
            QVERIFY(watch.looks() > 0);
            QCOMPARE(watch.seen(), QStringList{"restore, waiting"});
        }
        QCOMPARE(env->waitingMessages, QStringList());
        const QString before = AppPaths::programDir() + QStringLiteral("backup/20260304102030恢复前vederuv.db");
        // The confirmation question, answered Yes because the queue is empty, then the result
        // naming the kept file.
        QCOMPARE(env->messageTexts(), QStringList({"您确定要恢复数据吗?数据如果被恢复,则原有的数据将被覆盖,且不可重新恢复!",
                                                   "数据已经恢复!\n恢复前的数据库保存在：" + before}));
        QCOMPARE(env->messages.first().caption, QStringLiteral("提示"));
        QTRY_VERIFY(!Formxtbf);

        // the program goes on with the restored rows, without a restart
        main->window->menuItem(QStringLiteral("s_khzlgl"))->trigger();
        QVERIFY(Formsbyhgl);
        QStringList listed;
        for (int r = 0; r < Formsbyhgl->grid()->recordCount(); ++r)
            listed << Formsbyhgl->grid()->value(r, QStringLiteral("hm")).toString();
        listed.sort();
        QCOMPARE(listed, sorted({"李四", "张三"}));
        main->window->CloseOtherChildForms();

        // the database as it was before is kept in backup/
        QCOMPARE(householdsIn(before), QStringList{"王五"});
        // The kept file must not be readable by group or others.
        QCOMPARE(QFile::permissions(before) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
        verifyLiveWorks({"李四", "张三"});
        QCOMPARE(householdsIn(copy), sorted({"李四", "张三"}));

        // and the backup at exit copies the restored database; named by the fixed clock, not the real hour
        main->window->close();
        const QString atExit = GlobalSettings->strautopath + QStringLiteral("/2026030410vederuv.db");
        QCOMPARE(householdsIn(atExit), sorted({"李四", "张三", "新户"}));
    }

    void theReplacedDatabaseIsCopiedWhereItCannotBeLinked()
    {
        if (geteuid() != 0)
            QSKIP("another file system for backup/ needs a tmpfs, which only root can mount");
        const QString backup = AppPaths::programDir() + QStringLiteral("backup");
        QDir().mkdir(backup);
        // A tmpfs on backup/ makes it a different file system from dat/, so the replaced database
        // cannot be linked there and has to be copied.
        if (mount("tmpfs", QFile::encodeName(backup).constData(), "tmpfs", 0, "size=8m,mode=0700") != 0)
            QSKIP("this machine does not allow mounting a tmpfs");
        const QString copy = backupNow(QStringLiteral("stick"));
        addHousehold(QStringLiteral("王五"));
        TFormxtbf* w = open();
        child<QRadioButton>(w, "rb3")->click();
        child<QLineEdit>(w, "Edit2")->setText(copy);
        click(w, "spb2");
        // Listed and read before unmounting, which would hide them.
        const QStringList kept = QDir(backup).entryList(QDir::Files);
        const QStringList before = kept.isEmpty() ? QStringList() : householdsIn(backup + '/' + kept.first());
        umount(QFile::encodeName(backup).constData());
        // mid(1) skips the confirmation question.
        QCOMPARE(env->messageTexts().mid(1), QStringList{"数据已经恢复!\n恢复前的数据库保存在：" + backup + '/' + kept.value(0)});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(before, sorted({"李四", "王五", "张三"}));
        verifyLiveWorks({"李四", "张三"});
    }

    void restoreNeedsItsSourceAndAYes()
    {
        TFormxtbf* w = open();
        // With no source chosen, and again with rb3 chosen but Edit2 empty, the restore first asks
        // for a source.
        click(w, "spb2");
        QCOMPARE(env->messageTexts(), QStringList{"请您先选择需恢复的源数据路径！"});
        child<QRadioButton>(w, "rb3")->click();
        env->clearMessages();
        click(w, "spb2");
        QCOMPARE(env->messageTexts(), QStringList{"请您先选择需恢复的源数据路径！"});

        const QString copy = backupNow(QStringLiteral("stick"));
        addHousehold(QStringLiteral("王五"));
        child<QLineEdit>(w, "Edit2")->setText(copy);
        env->clearMessages();
        // A No to the confirmation leaves the window open and the live database as it was, added
        // household included.
        env->answers.push_back(false);
        click(w, "spb2");
        QCOMPARE(env->messages.size(), 1);
        QCOMPARE(env->messages.first().kind, Messages::Kind::Question);
        QVERIFY(Formxtbf);
        verifyLiveWorks({"李四", "王五", "张三"});
    }

    // Each refusal says why, in the words the start-up uses for the same file, with its path; "…" at the
    // end stands for the database's own text, which varies with the damage.
    void refusedSources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("message");
        // ${source} is replaced by the full source path in the test function.
        const QString notOurs = QStringLiteral("所选文件不是本系统的备份数据，不能恢复！\n");
        const QString foreign = notOurs + QStringLiteral("数据库文件的结构与本系统不符，不能使用：${source}\n");
        // A damaged row ends in "…": the test compares only the text before it and requires more
        // after it.
        const QString damaged = notOurs + QStringLiteral("数据库文件已损坏或不完整：${source}\n…");
        QTest::newRow("text file") << "text.db" << notOurs + "不是有效的数据库文件：${source}\nfile is not a database";
        QTest::newRow("empty file") << "empty.db" << notOurs + "数据库文件是空的（0 字节），不是有效的数据库文件：${source}";
        QTest::newRow("truncated") << "truncated.db" << damaged;
        QTest::newRow("damaged page") << "damaged.db" << damaged;
        // damage the quick check does not see: an index that does not match its table, a UNIQUE index
        // holding one value twice
        QTest::newRow("two indexes' roots swapped") << "swapped-indexes.db" << damaged.chopped(1) + "row 1 missing from index d_khmcb_xh";
        QTest::newRow("a second administrator past the unique index")
            << "two-admins.db" << damaged.chopped(1) + "non-unique entry in index userk_dm";
        QTest::newRow("another program's") << "foreign.db" << foreign + "多出本系统没有的数据表：orders";
        QTest::newRow("a table missing") << "no-bills.db" << foreign + "缺少数据表：d_djb";
        QTest::newRow("a column missing") << "no-password.db" << foreign + "数据表 userk 的定义与本系统不同";
        QTest::newRow("extra trigger") << "trigger.db" << foreign + "多出本系统没有的触发器：spy";
        QTest::newRow("extra view") << "view.db" << foreign + "多出本系统没有的视图：userk_all";
        QTest::newRow("fee lines with a NOT NULL column of their own") << "not-null.db" << foreign + "数据表 d_mxb 的定义与本系统不同";
        QTest::newRow("a CHECK on the bill total") << "check.db" << foreign + "数据表 d_djb 的定义与本系统不同";
        QTest::newRow("fee-line amounts typed as text") << "text-amounts.db" << foreign + "数据表 d_mxb 的定义与本系统不同";
        QTest::newRow("a UNIQUE index on the fee lines' bill number") << "unique.db" << foreign + "多出本系统没有的索引：d_mxb_one_line";
        QTest::newRow("an index of ours made UNIQUE") << "unique-ours.db" << foreign + "索引 d_mxb_djh 的定义与本系统不同";
        QTest::newRow("a full-text table") << "fts.db" << foreign + "多出本系统没有的虚拟表：notes";
        QTest::newRow("a newer version")
            << "newer.db"
            << notOurs + QStringLiteral("数据库文件属于更新版本的程序，本程序不能使用：${source}\n数据库的版本为 1000，本程序只能使用版本 %1 及以前的数据库")
                             .arg(SchemaUpgrade::shippedVersion());
        // The full-text fixture grown to 2 GB as a sparse file must still be refused on its
        // schema.
        QTest::newRow("a foreign file grown to 2 GB") << "sparse-foreign.db" << foreign + "多出本系统没有的虚拟表：notes";
        QTest::newRow("unreadable") << "unreadable.db" << notOurs + "没有读取数据库文件的权限：${source}";
        // nobody could log in to what it would restore
        const QString noAdministrator =
            QStringLiteral("所选文件中没有超级用户admin的登录记录，恢复后将没有人能登录本系统，不能恢复！\n${source}");
        QTest::newRow("no operator at all") << "no-operators.db" << noAdministrator;
        QTest::newRow("clerks without the administrator") << "clerks-only.db" << noAdministrator;
        // A folder given as the source is refused the same way as a missing file.
        QTest::newRow("directory") << "folder.db" << "以前备份的路径或文件找不到,不能恢复！";
        QTest::newRow("missing") << "missing.db" << "以前备份的路径或文件找不到,不能恢复！";
        // A source that resolves to the live database, however it is spelled, is refused.
        QTest::newRow("live file") << "${program}dat/vederuv.db" << "以前备份的路径或文件不对，不能备份！";
        QTest::newRow("live file through ..") << "${program}dat/../dat/vederuv.db"
                                              << "以前备份的路径或文件不对，不能备份！";
        QTest::newRow("live file through a link") << "link.db" << "以前备份的路径或文件不对，不能备份！";
    }
    void refusedSources()
    {
        QFETCH(QString, source);
        QFETCH(QString, message);
        // Every fixture is built from a fresh backup for every row; the row picks one of them.
        const QString good = backupNow(QStringLiteral("good"));
        const QString dir = scratch;
        const QByteArray bytes = readFile(good);
        writeFile(dir + "text.db", "户号,姓名\n1-101,张三\n");
        writeFile(dir + "empty.db", QByteArray());
        writeFile(dir + "truncated.db", bytes.left(bytes.size() / 2));
        QByteArray damaged = bytes;
        // Overwrites a run of 2048 bytes starting 4096 bytes before the end with one fixed byte.
        for (qsizetype i = damaged.size() - 4096; i < damaged.size() - 2048; ++i)
            damaged[i] = char(0xA5);
        writeFile(dir + "damaged.db", damaged);
        // A new file holding one unrelated table and nothing of this program's schema.
        runSql(dir + "foreign.db", {"create table orders (id integer primary key, item text)"});
        for (const char* name : {"no-bills.db", "no-password.db", "trigger.db", "view.db", "unreadable.db", "unique.db",
                                 "unique-ours.db", "fts.db", "newer.db", "no-operators.db", "clerks-only.db",
                                 "swapped-indexes.db", "two-admins.db"})
            QFile::copy(good, dir + name);
        // With writable_schema on, the root pages of two indexes are swapped: each becomes the sum
        // of both minus itself. For example, roots 5 and 9 sum to 14 and become 9 and 5.
        runSql(dir + "swapped-indexes.db",
               {"PRAGMA writable_schema = ON",
                "update sqlite_master set rootpage = (select sum(rootpage) from sqlite_master where name in "
                "('d_khmcb_hh', 'd_khmcb_xh')) - rootpage where name in ('d_khmcb_hh', 'd_khmcb_xh')"});
        // The UNIQUE index statement is saved so it can be put back once the duplicate row is in.
        const QString uniqueCode = valuesIn(good, QStringLiteral("select sql from sqlite_master where name = 'userk_dm'")).value(0);
        // Dropping the UNIQUE keyword from the stored statement lets the second administrator row
        // in. Separate runSql calls open the file afresh, so each step works with the schema as
        // the step before stored it. The last step restores UNIQUE while the index already holds
        // the duplicate.
        runSql(dir + "two-admins.db", {"PRAGMA writable_schema = ON",
                                       "update sqlite_master set sql = replace(sql, 'UNIQUE ', '') where name = 'userk_dm'"});
        runSql(dir + "two-admins.db", {"insert into userk (dm, loginuser, userid) values ('Admin', '王五', '002')"});
        runSql(dir + "two-admins.db", {"PRAGMA writable_schema = ON",
                                       QStringLiteral("update sqlite_master set sql = '%1' where name = 'userk_dm'").arg(uniqueCode)});
        // Both fixtures must pass quick_check and fail only the full integrity check; otherwise
        // they no longer test what their rows claim.
        for (const char* name : {"swapped-indexes.db", "two-admins.db"})
            if (valuesIn(dir + name, QStringLiteral("PRAGMA quick_check")) != QStringList{"ok"})
                qFatal("the quick check now sees the damage of %s; mend the fixture", name);
        runSql(dir + "no-operators.db", {"delete from userk"});
        // The administrator's code is changed and a lookalike code is added, so operators remain
        // but none has the code admin.
        runSql(dir + "clerks-only.db", {"update userk set dm = 'li' where dm = 'admin'",
                                        "insert into userk (dm, loginuser, userid) values ('adm', '王五', '002')"});
        // The pattern anchors the statement's closing ");" so that a NOT NULL column is appended
        // as the last column.
        makeWithTable(dir + "not-null.db", "d_mxb", QRegularExpression("\\n\\);$"), ",\n  extra TEXT NOT NULL\n);");
        makeWithTable(dir + "check.db", "d_djb", QRegularExpression("\\bzje +REAL"), "zje REAL CHECK (zje >= 0)");
        makeWithTable(dir + "text-amounts.db", "d_mxb", QRegularExpression("\\bje +REAL"), "je TEXT");
        runSql(dir + "unique.db", {"create unique index d_mxb_one_line on d_mxb (djh)"});
        runSql(dir + "unique-ours.db", {"drop index d_mxb_djh", "create unique index d_mxb_djh on d_mxb (djh)"});
        runSql(dir + "newer.db", {"PRAGMA user_version = 1000"});
        runSql(dir + "fts.db", {"create virtual table notes using fts5(t)"});
        QFile::copy(dir + "fts.db", dir + "sparse-foreign.db");
        // Resizing past the end makes a sparse 2 GB file; only its first part holds database
        // pages.
        QVERIFY(QFile(dir + "sparse-foreign.db").resize(qint64(2) << 30));
        runSql(dir + "no-bills.db", {"drop table d_djb"});
        runSql(dir + "no-password.db", {"alter table userk drop column pd"});
        runSql(dir + "trigger.db", {"create trigger spy after insert on d_djb begin delete from d_mxb; end"});
        runSql(dir + "view.db", {"create view userk_all as select * from userk"});
        // Write permission only: unreadable once root's override is dropped around the click.
        QFile::setPermissions(dir + "unreadable.db", QFileDevice::WriteOwner);
        QDir().mkdir(dir + "folder.db");
        QFile::link(AppPaths::databasePath(), dir + "link.db");
        // Rows spelled with ${program} get the program folder; every other name lies in scratch.
        source = source.startsWith(QLatin1String("${program}")) ? source.replace(QStringLiteral("${program}"), AppPaths::programDir())
                                                                : dir + source;

        TFormxtbf* w = open();
        child<QRadioButton>(w, "rb3")->click();
        child<QLineEdit>(w, "Edit2")->setText(source);
        {
            WithoutRootOverride asClerk;
            click(w, "spb2");
        }
        message.replace(QStringLiteral("${source}"), source);
        // The confirmation and exactly one refusal.
        QCOMPARE(env->messages.size(), 2);
        if (message.endsWith(QStringLiteral("…")))
            QVERIFY2(env->lastMessage().startsWith(message.chopped(1)) && env->lastMessage().size() > message.size(),
                     qPrintable(env->lastMessage()));
        else
            QCOMPARE(env->lastMessage(), message);
        QCOMPARE(env->messages.last().caption, QStringLiteral("提示"));
        QVERIFY(Formxtbf);
        // A refused source creates no backup/ folder, so nothing was kept or replaced.
        QVERIFY(!QDir(AppPaths::programDir() + QStringLiteral("backup")).exists());
        verifyLiveWorks({"李四", "张三"});
    }

    // Backups with a few bytes changed at random, as a worn disk or a bad copy leaves them: each one is
    // refused, or what it restores passes SQLite's integrity check.
    void aDamagedBackupIsRefusedOrRestoresSound()
    {
        const QString good = backupNow(QStringLiteral("good"));
        const QByteArray bytes = readFile(good);
        const QString damaged = scratch + QStringLiteral("damaged.db");
        // A fixed seed damages the same bytes on every run, so a failing trial can be repeated by
        // its number.
        QRandomGenerator random(20260304);
        int refused = 0;
        int restored = 0;
        for (int trial = 0; trial < 300; ++trial) {
            QByteArray copy = bytes;
            // Between 1 and 16 bytes, each at a random offset, set to a random value.
            for (int n = 1 + random.bounded(16); n > 0; --n)
                copy[random.bounded(int(copy.size()))] = char(random.bounded(256));
            writeFile(damaged, copy);
            try {
                // Called directly rather than through the window. The kept file is removed after
                // each successful trial so the folder does not fill up.
                const QString kept = DatabaseBackup::restore(damaged, scratch + QStringLiteral("kept"));
                QVERIFY2(integrity() == QLatin1String("ok"), qPrintable(QStringLiteral("trial %1: %2").arg(trial).arg(integrity())));
                QFile::remove(kept);
                ++restored;
            } catch (const DatabaseBackup::Refused&) {
                ++refused;
            } catch (const DatabaseBackup::RestoreFailed&) {
                ++refused;
            }
        }
        // Both outcomes must occur, so the damage is neither always harmless nor always refused.
        QVERIFY(refused > 0 && restored > 0);
    }

    // A backup made before the version (and before some indexes), or left in WAL mode, restores and
    // becomes a database of the current version in the rollback journal.
    void olderBackupsRestoreUpToDate_data()
    {
        QTest::addColumn<QStringList>("arrange");
        QTest::newRow("made by the previous setup") << QStringList{"PRAGMA user_version = 0"};
        QTest::newRow("made before the bill windows")
            << QStringList{"drop index d_djb_ticked", "drop index d_djb_ticked_sfrq", "drop index d_mxb_nf",
                           "drop index d_mxb_sfrq", "PRAGMA user_version = 0"};
        QTest::newRow("in WAL mode") << QStringList{"PRAGMA journal_mode = WAL"};
    }
    void olderBackupsRestoreUpToDate()
    {
        QFETCH(QStringList, arrange);
        // The fresh database's index names and version are what the restored database must end up
        // with.
        const QStringList indexes = valuesIn(AppPaths::databasePath(), kIndexes);
        const QString version = valuesIn(AppPaths::databasePath(), QStringLiteral("PRAGMA user_version")).value(0);
        const QString copy = backupNow(QStringLiteral("old"));
        runSql(copy, arrange);
        // Guards the fixture: the arranged copy must differ from the live database in its indexes,
        // its version or its journal mode.
        QVERIFY(valuesIn(copy, kIndexes) != indexes || valuesIn(copy, QStringLiteral("PRAGMA user_version")).value(0) != version
                || valuesIn(copy, QStringLiteral("PRAGMA journal_mode")) == QStringList{"wal"});
        addHousehold(QStringLiteral("王五"));

        TFormxtbf* w = open();
        child<QRadioButton>(w, "rb3")->click();
        child<QLineEdit>(w, "Edit2")->setText(copy);
        click(w, "spb2");
        QCOMPARE(env->messageTexts().size(), 2);
        QVERIFY2(env->messageTexts().last().startsWith(QStringLiteral("数据已经恢复!")), qPrintable(env->lastMessage()));
        QCOMPARE(valuesIn(AppPaths::databasePath(), kIndexes), indexes);
        QCOMPARE(valuesIn(AppPaths::databasePath(), QStringLiteral("PRAGMA user_version")).value(0), version);
        TQuery q(QStringLiteral("qcx"), Tdbhouse::connectionName());
        q.close();
        q.setSql(QStringLiteral("PRAGMA journal_mode"));
        q.open();
        // "delete" is SQLite's name for the rollback journal mode.
        QCOMPARE(q.fieldText(QStringLiteral("journal_mode")), QStringLiteral("delete"));
        q.close();
        verifyLiveWorks({"李四", "张三"});
    }

    // SQLite reads a file only as far as its header says: what lies beyond is not copied.
    void aBackupWithBytesBeyondTheDatabaseRestoresTheDatabaseAlone()
    {
        const QString copy = backupNow(QStringLiteral("stick"));
        const qint64 size = QFileInfo(copy).size();
        // The file is grown to 2 GB as a sparse file; after the restore the live file has the
        // backup's original size.
        QVERIFY(QFile(copy).resize(qint64(2) << 30));
        TFormxtbf* w = open();
        child<QRadioButton>(w, "rb3")->click();
        child<QLineEdit>(w, "Edit2")->setText(copy);
        click(w, "spb2");
        QVERIFY2(env->lastMessage().startsWith(QStringLiteral("数据已经恢复!")), qPrintable(env->lastMessage()));
        QCOMPARE(QFileInfo(AppPaths::databasePath()).size(), size);
        verifyLiveWorks({"李四", "张三"});
    }

    // Restores within one second each keep the database they replaced, and say where.
    void everyReplacedDatabaseIsKept()
    {
        // All three restores happen within the same second of the fixed clock, so their kept files
        // share one time prefix.
        Clock::setNow(QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
        const QString copy = backupNow(QStringLiteral("stick"));
        const QString backup = AppPaths::programDir() + QStringLiteral("backup/");
        QStringList expected;
        for (const char* name : {"一", "二", "三"}) {
            addHousehold(QString::fromUtf8(name));
            TFormxtbf* w = open();
            child<QRadioButton>(w, "rb3")->click();
            child<QLineEdit>(w, "Edit2")->setText(copy);
            env->clearMessages();
            click(w, "spb2");
            QCOMPARE(env->messageTexts().size(), 2);
            // The part after the full-width colon is the kept file's path.
            expected << env->messageTexts().last().section(QStringLiteral("："), 1);
            QTRY_VERIFY(!Formxtbf);
        }
        // The second and third kept files of that second get "-2" and "-3" before ".db".
        QCOMPARE(expected, QStringList({backup + "20260304102030恢复前vederuv.db", backup + "20260304102030恢复前vederuv-2.db",
                                        backup + "20260304102030恢复前vederuv-3.db"}));
        // Each kept file holds the household added just before its own restore.
        QCOMPARE(householdsIn(expected[0]), sorted({"李四", "张三", "一"}));
        QCOMPARE(householdsIn(expected[1]), sorted({"李四", "张三", "二"}));
        QCOMPARE(householdsIn(expected[2]), sorted({"李四", "张三", "三"}));
        verifyLiveWorks({"李四", "张三"});
    }

    // A live database in WAL mode keeps part of its rows in the log: the backup still holds them.
    void aBackupOfADatabaseInWalModeHoldsEveryRow()
    {
        TQuery q(QStringLiteral("qcx"), Tdbhouse::connectionName());
        q.close();
        // From here the program's connection writes to the -wal file, and the insert below stays
        // there.
        q.setSql(QStringLiteral("PRAGMA journal_mode = WAL"));
        q.open();
        q.close();
        addHousehold(QStringLiteral("王五"));
        // Proves the new row is in the log and not yet moved into the main file.
        QVERIFY(QFileInfo(AppPaths::databasePath() + QStringLiteral("-wal")).size() > 0);
        const QString copy = backupNow(QStringLiteral("stick"));
        QCOMPARE(householdsIn(copy), sorted({"李四", "王五", "张三"}));
    }

    // What an interrupted restore, backup or settings write left is gone at the next start; other files
    // stay, and so does what a program still running holds (another counter's copy or restore in progress).
    void leftoversOfInterruptedWritesGoAtStart()
    {
        // A false flag marks a file whose writer is still running, held by a WriterHold; such a
        // file must survive.
        const QString program = AppPaths::programDir();
        // name, and whether its writer is gone
        const std::pair<const char*, bool> leftovers[] = {
            {"dat/vederuv.db.restore", true},
            {"dat/vederuv.db.restore-journal", true},
            {"dat/vederuv.db.4242.0a1b2c3d.restore", true},
            {"dat/vederuv.db.4242.0a1b2c3d.restore-journal", true},
            {"dat/vederuv.db.5151.9f8e7d6c.restore", false},
            {"dat/vederuv.db.5151.9f8e7d6c.restore-journal", false},
            {"dat/vederuv.db.tmp", true},
            {"backup/2026030410vederuv.db.tmp", true},
            {"backup/2026030410vederuv.db.4242.0a1b2c3d.tmp", true},
            {"backup/2026030411vederuv.db.5151.9f8e7d6c.tmp", false},
            {"backup/20260304102030恢复前vederuv-2.db.4242.0a1b2c3d.link", true},
            {"estatefee.ini.aB3xYz", true},
        };
        // the empty files that reserve kept copies' names
        const std::pair<const char*, bool> reservations[] = {{"backup/20260304102030初始化前vederuv.db", true},
                                                              {"backup/20260304102031恢复前vederuv-2.db", false}};
        // Names close to the leftovers that must not match, such as a settings suffix one
        // character longer or a .restore beside another database.
        const QStringList kept{"estatefee.ini", "estatefee.ini.bak", "estatefee.ini.aB3xYz7", "dat/vederuv.db",
                               "dat/other.db.restore", "backup/2026030410vederuv.db", "backup/notes.tmp",
                               "backup/20260304102032恢复前vederuv.db"};
        QDir().mkdir(program + QStringLiteral("backup"));
        std::vector<std::unique_ptr<WriterHold>> running;
        for (const auto& [name, gone] : leftovers) {
            writeFile(program + name, "x");
            // Journals are not held: their writer counts as alive through the hold on the matching
            // .restore file.
            if (!gone && !QString::fromUtf8(name).endsWith(QLatin1String("-journal")))
                running.push_back(std::make_unique<WriterHold>(program + name));
        }
        for (const auto& [name, gone] : reservations) {
            writeFile(program + name, QByteArray());
            if (!gone)
                running.push_back(std::make_unique<WriterHold>(program + name));
        }
        for (const QString& name : kept)
            if (!QFile::exists(program + name))
                writeFile(program + name, "x");

        // The start-up cleanup, run here on the test's program folder while the holds are in
        // place.
        removeInterruptedWrites();
        using Files = std::span<const std::pair<const char*, bool>>;
        for (const Files list : {Files(leftovers), Files(reservations)})
            for (const auto& [name, gone] : list)
                QVERIFY2(QFile::exists(program + name) != gone, name);
        for (const QString& name : kept)
            QVERIFY2(QFile::exists(program + name), qPrintable(name));
    }

    // A backup first removes what killed copies left in its folder, and leaves another counter's copy in
    // progress alone.
    void leftoversOfKilledBackupsGoBeforeTheNextBackup()
    {
        const QString folder = scratch + QStringLiteral("stick");
        QDir().mkpath(folder);
        for (const char* name : {"vederuv.db.tmp", "2026030409vederuv.db.tmp", "vederuv.db.4242.0a1b2c3d.tmp"})
            writeFile(folder + '/' + name, "half a copy");
        const QString inProgress = folder + QStringLiteral("/vederuv.db.5151.9f8e7d6c.tmp");
        writeFile(inProgress, "a copy in progress");
        // Held during the backup, so this copy counts as one in progress.
        WriterHold running(inProgress);
        TFormxtbf* w = open();
        child<QRadioButton>(w, "RadioButton2")->click();
        child<QLineEdit>(w, "Edit1")->setText(folder);
        click(w, "spb1");
        QCOMPARE(env->messageTexts(), QStringList{"数据备份完毕"});
        // Hidden files are listed too: only the new copy and the held file may remain.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"vederuv.db", "vederuv.db.5151.9f8e7d6c.tmp"}));
    }

    // Two programs back up into one file at once (a manual backup beside another counter's, two exits
    // within one hour): each writes a temporary copy of its own and renames only that one, so each copy
    // it reports done is whole.
    void twoProgramsBackingUpIntoOneFileEachPlaceTheirOwnCopy()
    {
        const QString other = backupNow(QStringLiteral("other"));
        runSql(other, {"insert into d_khmcb (xh, hh, hm) values (1, '王五', '王五')"});
        const QString folder = scratch + QStringLiteral("stick");
        QDir().mkpath(folder);
        const QString target = folder + QStringLiteral("/vederuv.db");
        QProcess b;
        b.setProgram(QCoreApplication::applicationFilePath());
        b.setArguments({QStringLiteral("--back-up-in-two-steps"), other, target});
        // The child's stderr goes to the test's output; its stdout is read here for "half".
        b.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QByteArray said;
        // this program's copy is complete in its temporary file when the other starts its own, and is
        // renamed while the other's is half written
        DatabaseBackup::writeWhole(target, [&](const QString& temp) {
            const QString failure = DatabaseBackup::copyInto(AppPaths::databasePath(), temp);
            b.start();
            // Waits up to 30 seconds at a time until a whole line has come in.
            while (!b.canReadLine() && b.waitForReadyRead(30000)) {
            }
            said = b.readLine();
            return failure;
        });
        QCOMPARE(said, QByteArray("half\n"));
        const QStringList ok{QStringLiteral("ok")};
        QCOMPARE(valuesIn(target, QStringLiteral("PRAGMA integrity_check")), ok);
        QCOMPARE(householdsIn(target), sorted({"李四", "张三"}));
        // a backup's removal of leftovers passes over the other's copy in progress
        QCOMPARE(DatabaseBackup::backupTo(folder), target);
        QCOMPARE(valuesIn(target, QStringLiteral("PRAGMA integrity_check")), ok);
        QCOMPARE(QDir(folder).entryList({QStringLiteral("vederuv.db.*.tmp")}, QDir::Files).size(), 1);

        // The go-ahead line lets the child finish. Its copy, holding the extra household, then
        // replaces target, and no temporary file is left.
        b.write("go\n");
        b.closeWriteChannel();
        QVERIFY(b.waitForFinished(30000));
        QCOMPARE(b.exitStatus(), QProcess::NormalExit);
        QCOMPARE(b.exitCode(), 0);
        QCOMPARE(valuesIn(target, QStringLiteral("PRAGMA integrity_check")), ok);
        QCOMPARE(householdsIn(target), sorted({"李四", "王五", "张三"}));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("vederuv.db")});
    }

    // A program that starts while another counter's restore is under way leaves that restore's copy
    // beside the database alone, and the restore goes through.
    void aStartDuringAnotherCountersRestoreLeavesItsCopy()
    {
        const QString copy = backupNow(QStringLiteral("stick"));
        addHousehold(QStringLiteral("王五"));
        const QDir dat(AppPaths::programDir() + QStringLiteral("dat"));
        const QStringList restoring{QStringLiteral("vederuv.db*.restore")};
        QProcess b;
        b.setProgram(QCoreApplication::applicationFilePath());
        b.setArguments({QStringLiteral("--restore-as-another-counter"), AppPaths::programDir(), copy});
        b.setProcessChannelMode(QProcess::ForwardedChannels);
        {
            // this counter reads the live file: the other's restore waits for it with its copy beside it
            QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("counter2"));
            reader.setDatabaseName(AppPaths::databasePath());
            QVERIFY(reader.open());
            QSqlQuery reading(reader);
            QVERIFY(reading.exec(QStringLiteral("BEGIN")));
            QVERIFY(reading.exec(QStringLiteral("select count(*) from d_khmcb")) && reading.next());
            b.start();
            // Waits up to four seconds for the child's copy to appear.
            QTRY_VERIFY_WITH_TIMEOUT(!dat.entryList(restoring, QDir::Files).isEmpty(), 4000);
            removeInterruptedWrites();
            // The cleanup left the copy of the restore in progress.
            QCOMPARE(dat.entryList(restoring, QDir::Files).size(), 1);
            QVERIFY(reading.exec(QStringLiteral("COMMIT")));
        }
        // Outside the block the handle and query are gone, so the connection is removed without a
        // warning.
        QSqlDatabase::removeDatabase(QStringLiteral("counter2"));
        QVERIFY(b.waitForFinished(30000));
        QCOMPARE(b.exitStatus(), QProcess::NormalExit);
        QCOMPARE(b.exitCode(), 0);
        // The child replaced the file; reopening makes the program's connection read the restored
        // one.
        dbhouse->close();
        dbhouse->open(AppPaths::databasePath());
        verifyLiveWorks({"李四", "张三"});
    }

    // The copy an initialisation keeps, killed half-way (the file size limit ends the process as it
    // writes): no cut copy stands under a kept copy's name, and what the kill left goes as a leftover.
    void aKeptCopyKilledHalfWayLeavesNoCutCopy()
    {
        const QString live = env->path(QStringLiteral("dat/vederuv.db"));
        // The live file must be larger than the child's size limit, so the copy is surely cut.
        QVERIFY(QFileInfo(live).size() > qint64(kKilledCopyLimit));
        const QString folder = scratch + QStringLiteral("kept");
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--keep-killed"), live, folder});
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start();
        QVERIFY(child.waitForFinished(30000));
        // CrashExit: SIGXFSZ ended the child in the middle of the copy.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QDir dir(folder);
        // Exactly one temporary file, the cut copy. Any file under the kept copy's name is the
        // empty name reservation, never partial data.
        QCOMPARE(dir.entryList({QStringLiteral("*.tmp")}, QDir::Files).size(), 1);
        for (const QFileInfo& kept : dir.entryInfoList({QStringLiteral("*初始化前vederuv.db")}, QDir::Files))
            QCOMPARE(kept.size(), 0);
        // removeLeftovers clears both the cut copy and the reservation, leaving the folder empty.
        DatabaseBackup::removeLeftovers(folder);
        QCOMPARE(dir.entryList(QDir::Files), QStringList());
    }

    void aFailedRestoreKeepsTheLiveDatabase()
    {
        const QString good = backupNow(QStringLiteral("good"));
        addHousehold(QStringLiteral("王五"));
        TFormxtbf* w = open();
        child<QRadioButton>(w, "rb3")->click();
        child<QLineEdit>(w, "Edit2")->setText(good);
        const QString failure = QStringLiteral("出错!系统恢复数据时,应关闭所有数据表,建议您先退出本系统,再登录进行恢复!");

        // the copy cannot be placed beside the live file: nothing is closed or changed
        const QString dat = AppPaths::programDir() + QStringLiteral("dat");
        // dat/ is made unwritable, so the restore's copy cannot be placed beside the live file; as
        // root this needs WithoutRootOverride.
        QFile::setPermissions(dat, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        {
            WithoutRootOverride asClerk;
            click(w, "spb2");
        }
        // Write permission is given back before the checks, so verifyLiveWorks and the later
        // restore can write.
        QFile::setPermissions(dat, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(env->messageTexts().mid(1), QStringList{failure + "\nPermission denied\n" + dat});
        QCOMPARE(env->messages.last().kind, Messages::Kind::Hint);
        verifyLiveWorks({"李四", "王五", "张三"});

        // the live file cannot be kept (a file stands where backup/ should be): the connection, closed by
        // then, is opened again on the untouched live file
        writeFile(AppPaths::programDir() + QStringLiteral("backup"), "not a folder");
        env->clearMessages();
        click(w, "spb2");
        QCOMPARE(env->messageTexts().mid(1),
                 QStringList{failure + "\n无法建立文件夹：" + AppPaths::programDir() + "backup"});
        QVERIFY(Formxtbf);
        verifyLiveWorks({"李四", "新户", "王五", "张三"});
    }

    void aFullBackupFolderStopsTheRestoreAndSaysSo()
    {
        if (geteuid() != 0)
            QSKIP("a full backup folder needs a small tmpfs, which only root can mount");
        const QString good = backupNow(QStringLiteral("good"));
        addHousehold(QStringLiteral("王五"));
        const QString backup = AppPaths::programDir() + QStringLiteral("backup");
        QDir().mkdir(backup);
        // A 16 KiB tmpfs on backup/ fills up while the live database is being kept.
        if (mount("tmpfs", QFile::encodeName(backup).constData(), "tmpfs", 0, "size=16k,mode=0700") != 0)
            QSKIP("this machine does not allow mounting a tmpfs");
        Clock::setNow(QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
        TFormxtbf* w = open();
        child<QRadioButton>(w, "rb3")->click();
        child<QLineEdit>(w, "Edit2")->setText(good);
        click(w, "spb2");
        const QStringList left = QDir(backup).entryList(QDir::Files | QDir::Hidden);
        umount(QFile::encodeName(backup).constData());
        QCOMPARE(env->messageTexts().mid(1),
                 QStringList{"出错!系统恢复数据时,应关闭所有数据表,建议您先退出本系统,再登录进行恢复!\n"
                             "磁盘已满，数据库无法写入，本次操作没有保存。\ndatabase or disk is full\n"
                             + backup + "/20260304102030恢复前vederuv.db"});
        // No partial kept file is left in backup/.
        QCOMPARE(left, QStringList());
        verifyLiveWorks({"李四", "王五", "张三"});
    }

    // Another counter's program is reading or writing the live file: the restore does not pull it from
    // under it, and changes nothing until it is free.
    void restoreWaitsForTheLiveFileToBeFree()
    {
        const QString copy = backupNow(QStringLiteral("stick"));
        addHousehold(QStringLiteral("王五"));
        TFormxtbf* w = open();
        child<QRadioButton>(w, "rb3")->click();
        child<QLineEdit>(w, "Edit2")->setText(copy);
        // The raw bytes of the live file, compared after the refusal to show it was not changed.
        const QByteArray live = readFile(AppPaths::databasePath());
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("counter2"));
            other.setDatabaseName(AppPaths::databasePath());
            QVERIFY(other.open());
            QSqlQuery reading(other);
            // An open read transaction on a second connection holds the live file as another
            // counter's program would.
            QVERIFY(reading.exec(QStringLiteral("BEGIN")));
            QVERIFY(reading.exec(QStringLiteral("select count(*) from d_khmcb")) && reading.next());
            // The restore runs while the transaction is still open, and is refused.
            click(w, "spb2");
            QVERIFY(reading.exec(QStringLiteral("COMMIT")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("counter2"));
        QCOMPARE(env->messageTexts().mid(1), QStringList{"数据库正被其他程序使用，请先关闭其他收费台的程序再恢复"});
        QCOMPARE(env->messages.last().caption, QStringLiteral("提示"));
        // Refused before anything was kept: no backup/ folder and no file beside the live one.
        QVERIFY(!QDir(AppPaths::programDir() + QStringLiteral("backup")).exists());
        QCOMPARE(QDir(AppPaths::programDir() + QStringLiteral("dat")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("vederuv.db")});
        QCOMPARE(readFile(AppPaths::databasePath()), live);
        verifyLiveWorks({"李四", "王五", "张三"});

        // once the other program has let go, the same restore goes through
        env->clearMessages();
        click(w, "spb2");
        QVERIFY2(env->lastMessage().startsWith(QStringLiteral("数据已经恢复!")), qPrintable(env->lastMessage()));
        verifyLiveWorks({"李四", "张三"});
    }

    // What another counter's program sees after a restore replaced the file under it: a write is refused
    // with the real cause, never as a read-only database.
    void aProgramWhoseFileWasReplacedSaysSo()
    {
        const QString copy = backupNow(QStringLiteral("stick"));
        // Renames the backup over the live file. The program's connection keeps the old, now
        // unnamed file, so its writes would go where nobody reads them.
        QVERIFY(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(AppPaths::databasePath()).constData()) == 0);
        const QString moved = QStringLiteral("数据库文件已被删除或替换，请重新启动本系统\nattempt to write a readonly database");
        // a statement on SQLite's own handle, and one through the Qt driver
        main->window->menuItem(QStringLiteral("s_qtsz"))->trigger();
        QWidget* settings = main->window->mdiArea()->subWindowList().value(0)->widget();
        child<QLineEdit>(settings, "Edit5")->setText(QStringLiteral("阳光花园物业管理处"));
        env->clearMessages();
        click(settings, "BitBtn5");
        // Both the message box and the DbError below carry the same text: the replacement first,
        // then SQLite's own wording.
        QCOMPARE(env->messageTexts(), QStringList{moved});
        QCOMPARE(env->messages.first().kind, Messages::Kind::Error);
        try {
            addHousehold(QStringLiteral("王五"));
            QFAIL("the write went to a file nobody sees");
        } catch (const DbError& e) {
            QCOMPARE(e.text(), moved);
        }
    }

    void samePathSeesThroughLinksAndSpellings()
    {
        const QString dat = AppPaths::programDir() + QStringLiteral("dat");
        QFile::link(dat, scratch + QStringLiteral("l"));
        // A link plus a trailing slash, or a "./" step, still names the same path.
        QVERIFY(DatabaseBackup::samePath(dat, scratch + QStringLiteral("l/")));
        QVERIFY(DatabaseBackup::samePath(dat + QStringLiteral("/vederuv.db"), scratch + QStringLiteral("l/./vederuv.db")));
        // Differing only in case, "Dat" is not "dat", as Linux file names are case-sensitive.
        QVERIFY(!DatabaseBackup::samePath(dat, AppPaths::programDir() + QStringLiteral("Dat")));
        // For paths that do not exist, ".." is resolved by spelling alone: none/y/../x equals
        // none/x.
        QVERIFY(DatabaseBackup::samePath(scratch + QStringLiteral("none/x"), scratch + QStringLiteral("none/y/../x")));
    }
};

int main(int argc, char** argv)
{
    // Child roles, each with a QCoreApplication and no widgets; each returns before the test
    // object is made.
    if (argc == 4 && QByteArray(argv[1]) == "--keep-killed") {
        QCoreApplication app(argc, argv);
        return keepKilled(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc == 4 && QByteArray(argv[1]) == "--back-up-in-two-steps") {
        QCoreApplication app(argc, argv);
        return backUpInTwoSteps(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc == 4 && QByteArray(argv[1]) == "--restore-as-another-counter") {
        QCoreApplication app(argc, argv);
        return restoreAsAnotherCounter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    // A fixed 96 DPI keeps widget sizes the same on any screen.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    BackupTest test;
    // Lets QFINDTESTDATA resolve files relative to this source file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_backup.moc"
