/*
 * Exercises GlobalSettings, a TGlobal whose text fields are read by loadSettings and written by
 * saveSettings to the ini file at AppPaths::iniPath(), inside a TestEnv. The checks cover what a
 * save writes: the 66 keys of TGlobal::keys() in order under [Virev], merged with whatever the
 * file already holds, such as other sections, a lower-case section name, or another instance's
 * changes. They also cover how saves queue behind other writers through a QLockFile beside the
 * ini. Loads are checked across UTF-8, GBK, mixed and UTF-16 files. Saves must refuse values
 * containing breaks or NUL and roll them back. The static helpers read and write the file's raw
 * bytes, so a test can stage a file before loadSettings and inspect it after saveSettings.
 */
#include "TestEnv.h"

#include "common/AppError.h"
#include "common/AppPaths.h"
#include "common/GbkText.h"
#include "settings/IniFile.h"
#include "settings/TGlobal.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTest>

#include <sys/wait.h>
#include <thread>
#include <unistd.h>

class SettingsTest : public QObject {
    Q_OBJECT

    static void writeIni(const QByteArray& text)
    {
        // Overwrites the ini with raw bytes, so a test can stage any encoding or layout. A failing
        // QVERIFY returns only from this helper, so the failure is recorded but the calling test
        // keeps going.
        QFile f(AppPaths::iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    static QByteArray iniBytes()
    {
        QFile f(AppPaths::iniPath());
        // A missing or unreadable file gives an empty array instead of an error, so the checks on
        // its contents then fail.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The lock file sits beside the ini under the same name plus ".lock"; the lock tests below
    // hold it from outside saveSettings.
    static QString lockPath() { return AppPaths::iniPath() + QStringLiteral(".lock"); }

    static QStringList keyOrder(const QString& ini)
    {
        // Collects the text before the first '=' of every line that has one, in file order.
        // Section headers and blank lines drop out, but keys of other sections count too, which is
        // why the lower-case section test expects 66 + 2.
        QStringList keys;
        for (const QString& line : ini.split('\n'))
            if (line.contains('='))
                keys << line.left(line.indexOf('='));
        return keys;
    }

private slots:
    // The typed readings of the texts; the texts themselves stay as the file holds them.
    void typedReadings_data()
    {
        QTest::addColumn<QString>("xsd");
        QTest::addColumn<int>("places");
        // amountDecimals accepts only the exact texts 0 to 3; an empty text, a leading zero and 4
        // all give 0.
        QTest::newRow("default") << "2" << 2;
        QTest::newRow("three") << "3" << 3;
        QTest::newRow("one") << "1" << 1;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("leading zero") << "02" << 0;
        QTest::newRow("four") << "4" << 0;
    }

    void typedReadings()
    {
        QFETCH(QString, xsd);
        QFETCH(int, places);
        TestEnv env;
        // The raw text is stored as given; only the typed reading interprets it, and the next
        // comparison shows the field itself was not normalized.
        GlobalSettings->s_xsd = xsd;
        QCOMPARE(GlobalSettings->amountDecimals(), places);
        QCOMPARE(GlobalSettings->s_xsd, xsd);
        // With s_dyts at its default this reads true; the text 否 turns it off.
        QVERIFY(GlobalSettings->askToPrintAfterSave());
        GlobalSettings->s_dyts = QStringLiteral("否");
        QVERIFY(!GlobalSettings->askToPrintAfterSave());
        // The boolean setters store the texts 是 and 否 in the fields instead of keeping a flag.
        GlobalSettings->setLoadNextAfterSave(true);
        QCOMPARE(GlobalSettings->s_next, QStringLiteral("是"));
        GlobalSettings->setKeepEntriesAfterSave(false);
        QCOMPARE(GlobalSettings->ss_bl, QStringLiteral("否"));
        QVERIFY(!GlobalSettings->keepEntriesAfterSave());
    }

    void defaultsWithoutFile()
    {
        TestEnv env(false);
        QCOMPARE(GlobalSettings->server_name, QStringLiteral("127.0.0.1"));
        QCOMPARE(GlobalSettings->strdybtr, QStringLiteral("请填写抬头"));
        QCOMPARE(GlobalSettings->strdtzd, QStringLiteral("通知单"));
        QCOMPARE(GlobalSettings->s_xsd, QStringLiteral("2"));
        QCOMPARE(GlobalSettings->strjyddj, QStringLiteral("0.6"));
        QCOMPARE(GlobalSettings->strjczy, QStringLiteral("admin"));
        // strautopath is the one default here that is empty, and it is still written as a key, as
        // the next test checks.
        QCOMPARE(GlobalSettings->strautopath, QString());
    }

    void saveWritesAllKeysInOrderUnderVirev()
    {
        TestEnv env(false);
        GlobalSettings->strdybtr = QStringLiteral("阳光花园物业");
        GlobalSettings->saveSettings();
        const QString ini = env.iniText();
        // The header is the first line and lines end in a bare LF.
        QVERIFY(ini.startsWith(QStringLiteral("[Virev]\n")));
        QStringList expected;
        for (const auto& k : TGlobal::keys())
            expected << QString::fromLatin1(k.name);
        QCOMPARE(expected.size(), 66);
        // keyOrder compares whole lists, so a missing key, an extra key or a key out of order each
        // fails here.
        QCOMPARE(keyOrder(ini), expected);
        QVERIFY(ini.contains(QStringLiteral("\nstrdybtr=阳光花园物业\n")));
        QVERIFY(ini.contains(QStringLiteral("\nstrautopath=\n")));
    }

    void lowerCaseSectionUpdatedInPlace()
    {
        TestEnv env(false);
        // The staged file has sections before and after a lower-case section, a key left empty and
        // a quoted value, so the save must edit lines in place instead of rewriting the file.
        writeIni("[other]\na=1\n\n[virev]\nstrjfz2=7\ns_xsd=3\nstrdybtr=\nstrdtzd=\"缴费通知\"\n\n[tail]\nb=2\n");
        GlobalSettings->loadSettings();
        QCOMPARE(GlobalSettings->strjfz2, QStringLiteral("7"));
        QCOMPARE(GlobalSettings->s_xsd, QStringLiteral("3"));
        // present but empty is empty, not the default
        QCOMPARE(GlobalSettings->strdybtr, QString());
        // strjfz3 is absent from the staged file, so it keeps its default.
        QCOMPARE(GlobalSettings->strjfz3, QStringLiteral("1"));
        QCOMPARE(GlobalSettings->strdtzd, QStringLiteral("缴费通知")); // quotes around a value are not part of it
        GlobalSettings->saveSettings();
        const QString ini = env.iniText();
        // Exactly one header must match, without regard to case, so the save found the lower-case
        // section instead of adding a [Virev] of its own.
        QCOMPARE(ini.count(QRegularExpression(QStringLiteral("^\\[virev\\]$"),
                                              QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption)),
                 1);
        // keys this program did not change keep their lines as the file wrote them
        QVERIFY(ini.contains(QStringLiteral("[virev]\nstrjfz2=7\ns_xsd=3\nstrdybtr=\nstrdtzd=\"缴费通知\"\nserver_name=127.0.0.1\n")));
        QVERIFY(ini.contains(QStringLiteral("[other]\na=1\n")));
        QVERIFY(ini.endsWith(QStringLiteral("[tail]\nb=2\n")));
        // The 66 keys of the section, plus a and b from the two other sections.
        QCOMPARE(keyOrder(ini).size(), 66 + 2);

        // and it survives a restart
        GlobalSettings->strjfz2.clear();
        GlobalSettings->loadSettings();
        QCOMPARE(GlobalSettings->strjfz2, QStringLiteral("7"));
    }

    // Two counters share the file: each save writes only what its own program changed, over the file as
    // the other counter left it.
    void anotherCountersChangesStay()
    {
        TestEnv env(false);
        // Writes the file before the second instance exists, so both start from the same text.
        GlobalSettings->saveSettings();
        {
            TGlobal other;  // the other counter, already running
            GlobalSettings->s_xsd = QStringLiteral("0");
            GlobalSettings->saveSettings();
            // the other counter chooses a charge type and saves a bill
            other.s_xzlx = QStringLiteral("水费");
            other.strjbz = QStringLiteral("三月份");
            // other still holds s_xsd 2 in memory, yet its save must not overwrite the 0 just
            // written; a save writes only the keys its own instance changed.
            other.saveSettings();
            QVERIFY(env.iniText().contains(QStringLiteral("\ns_xsd=0\n")));
            GlobalSettings->strdybtr = QStringLiteral("阳光花园物业");
            // GlobalSettings holds s_xzlx and strjbz empty in memory, and its save must keep the
            // values the other instance wrote.
            GlobalSettings->saveSettings();
            QVERIFY(env.iniText().contains(QStringLiteral("\ns_xzlx=水费\n")));
            QVERIFY(env.iniText().contains(QStringLiteral("\nstrjbz=三月份\n")));
            // what each program shows stays its own until it starts again
            QCOMPARE(GlobalSettings->s_xzlx, QString());
            QCOMPARE(other.s_xsd, QStringLiteral("2"));
            QCOMPARE(other.strdybtr, QStringLiteral("请填写抬头"));
            // the other counter's login, then its exit
            other.strjczy = QStringLiteral("li");
            other.saveSettings();
        }
        // After both have saved, a reload shows the union of all four changes, and the key count
        // shows no key was written twice.
        GlobalSettings->loadSettings();
        QCOMPARE(GlobalSettings->s_xsd, QStringLiteral("0"));
        QCOMPARE(GlobalSettings->strdybtr, QStringLiteral("阳光花园物业"));
        QCOMPARE(GlobalSettings->s_xzlx, QStringLiteral("水费"));
        QCOMPARE(GlobalSettings->strjczy, QStringLiteral("li"));
        QCOMPARE(keyOrder(env.iniText()).size(), 66);
    }

    // A save waits while another program holds the file's lock between its read and its write, then reads
    // what that program wrote.
    void aSaveWaitsForAnotherWriter()
    {
        TestEnv env(false);
        GlobalSettings->saveSettings();
        QLockFile theirs(lockPath());
        // tryLock(0) takes the lock without waiting, so it fails at once if the lock is already
        // held.
        QVERIFY(theirs.tryLock(0));
        QByteArray theirText = iniBytes();
        theirText.replace("\ns_xsd=2\n", "\ns_xsd=0\n");
        // The thread holds the lock for 300 ms, so the save below starts while the lock is taken.
        // If that save did not wait, it would write first, and the thread's file, which lacks the
        // new strdybtr, would then replace it.
        std::thread other([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            QSaveFile f(AppPaths::iniPath());
            if (f.open(QIODevice::WriteOnly) && f.write(theirText) == theirText.size())
                f.commit();
            theirs.unlock();
        });
        GlobalSettings->strdybtr = QStringLiteral("阳光花园物业");
        GlobalSettings->saveSettings();
        // The thread is joined before the file is read, so its write and unlock have both
        // finished.
        other.join();
        const QString ini = env.iniText();
        QVERIFY(ini.contains(QStringLiteral("\ns_xsd=0\n")));
        QVERIFY(ini.contains(QStringLiteral("\nstrdybtr=阳光花园物业\n")));
    }

    // A program killed while it held the lock leaves the lock file behind; the next save takes it over.
    void aLockLeftByAKilledProgramDoesNotBlock()
    {
        TestEnv env(false);
        // The child takes the lock and leaves through _exit, so no destructor unlocks it.
        // QLockFile records the holder's process id, which lets a lock whose process is gone be
        // judged stale.
        const pid_t child = fork();
        if (child == 0) {
            QLockFile lock(lockPath());
            _exit(lock.tryLock(0) ? 0 : 1);  // gone without unlocking
        }
        // fork returns -1 on failure, and then no child ran.
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // Exit status 0 means the child did get the lock before it ended.
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QVERIFY(QFile::exists(lockPath()));
        QElapsedTimer timer;
        timer.start();
        GlobalSettings->s_xsd = QStringLiteral("3");
        GlobalSettings->saveSettings();
        // The save must finish within 5 s instead of waiting on the dead child's lock.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(env.iniText().contains(QStringLiteral("\ns_xsd=3\n")));
        // After the save, no lock file remains, so the save also released the lock it took over.
        QVERIFY(!QFile::exists(lockPath()));
    }

    // The start removes what a killed write left, but never the file another program is writing now.
    void interruptedWritesGoButNotOneInProgress()
    {
        TestEnv env(false);
        const QString leftover = AppPaths::iniPath() + QStringLiteral(".aB3xYz");
        // Looks like what an interrupted write leaves: a truncated ini beside the real one.
        writeFile(leftover, "[Virev]\ns_xsd=");
        {
            QLockFile writing(lockPath());
            QVERIFY(writing.tryLock(0));
            // While another holder has the lock, a write may be in progress, so the leftover has
            // to stay.
            IniFile::removeInterruptedWrites(AppPaths::iniPath());
            QVERIFY(QFile::exists(leftover));
        }
        // The lock was released when its QLockFile left the scope, so this call may remove the
        // leftover.
        IniFile::removeInterruptedWrites(AppPaths::iniPath());
        QVERIFY(!QFile::exists(leftover));
    }

    // The encodings the office's Windows editors save in: every title and every line of the file is read
    // whole, and the next save writes them back as UTF-8.
    void readsTheEncodingsOfWindowsEditors_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("fsk");           // strfsk as read
        QTest::addColumn<QByteArray>("fskLine");    // its line after the next save

        const QString title = QStringLiteral("strdybtr=阳光花园物业管理处");
        const QString notice = QStringLiteral("strdtzd=缴费通知单");
        const QString other = QStringLiteral("[打印]\r\n备注=二楼收费处\r\n");
        // Every line ends in CRLF, and Chinese appears in values, in a second section's name and
        // in its key, so each of these must survive decoding.
        const QString text = QStringLiteral("[Virev]\r\n") + title + QStringLiteral("\r\n") + notice
            + QStringLiteral("\r\ns_xsd=1\r\n") + other;
        const QByteArray utf8 = text.toUtf8();
        QTest::newRow("UTF-8") << utf8 << QString() << QByteArray("strfsk=");
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + utf8 << QString() << QByteArray("strfsk=");
        // Rows without a strfsk line expect it empty on load and written as strfsk= by the save.
        QTest::newRow("GBK") << GbkText::fromUnicode(text) << QString() << QByteArray("strfsk=");
        // The title line is UTF-8 and the notice line and the other section are GBK, so decoding
        // has to be chosen line by line instead of for the whole file.
        QTest::newRow("GBK lines in UTF-8")
            << QByteArray("[Virev]\r\n") + title.toUtf8() + "\r\n" + GbkText::fromUnicode(notice)
                   + "\r\ns_xsd=1\r\n" + GbkText::fromUnicode(other)
            << QString() << QByteArray("strfsk=");
        // Byte 0xE9 followed by CR is neither valid UTF-8 nor a GBK pair. The value reads with a
        // replacement character, and because the save does not change this line, it writes the
        // original byte back.
        QTest::newRow("a byte neither reads")
            << QByteArray(utf8).replace("s_xsd=1\r\n", "s_xsd=1\r\nstrfsk=caf\xE9\r\n") << QStringLiteral("caf") + QChar(QChar::ReplacementCharacter)
            << QByteArray("strfsk=caf\xE9");
        QTest::newRow("UTF-16LE with BOM")
            << QByteArray("\xFF\xFE") + QStringEncoder(QStringEncoder::Utf16LE).encode(text) << QString()
            << QByteArray("strfsk=");
        QTest::newRow("UTF-16BE with BOM")
            << QByteArray("\xFE\xFF") + QStringEncoder(QStringEncoder::Utf16BE).encode(text) << QString()
            << QByteArray("strfsk=");
    }

    void readsTheEncodingsOfWindowsEditors()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, fsk);
        QFETCH(QByteArray, fskLine);
        TestEnv env(false);
        writeIni(file);
        GlobalSettings->loadSettings();
        QCOMPARE(GlobalSettings->strdybtr, QStringLiteral("阳光花园物业管理处"));
        QCOMPARE(GlobalSettings->strdtzd, QStringLiteral("缴费通知单"));
        QCOMPARE(GlobalSettings->s_xsd, QStringLiteral("1"));
        QCOMPARE(GlobalSettings->strfsk, fsk);

        // Changing one key makes the save rewrite the file; every other line must come back as
        // UTF-8 with LF endings, without a byte order mark.
        GlobalSettings->s_xsd = QStringLiteral("3");
        GlobalSettings->saveSettings();
        const QByteArray saved = iniBytes();
        QVERIFY(saved.startsWith("[Virev]\n"));
        for (const QString& line : {QStringLiteral("strdybtr=阳光花园物业管理处"), QStringLiteral("strdtzd=缴费通知单"),
                                    QStringLiteral("s_xsd=3"), QStringLiteral("[打印]\n备注=二楼收费处")})
            QVERIFY2(saved.contains('\n' + line.toUtf8() + '\n'), qPrintable(line));
        QVERIFY(saved.contains('\n' + fskLine + '\n'));
        // Reading the UTF-8 output must give the same values again, including the replacement
        // character of the undecodable row.
        GlobalSettings->loadSettings();
        QCOMPARE(GlobalSettings->strdybtr, QStringLiteral("阳光花园物业管理处"));
        QCOMPARE(GlobalSettings->s_xsd, QStringLiteral("3"));
        QCOMPARE(GlobalSettings->strfsk, fsk);
    }

    void lineBreaksNeverReachTheFile_data()
    {
        QTest::addColumn<QString>("lineBreak");
        QTest::newRow("LF") << QStringLiteral("\n");
        QTest::newRow("CR") << QStringLiteral("\r");
        QTest::newRow("CR LF") << QStringLiteral("\r\n");
        QTest::newRow("NUL") << QString(QChar(0));
    }

    void lineBreaksNeverReachTheFile()
    {
        QFETCH(QString, lineBreak);
        TestEnv env(false);
        GlobalSettings->saveSettings();
        const QString before = env.iniText();
        // Written raw, the breaks would add lines for strautopath, a second section header and
        // strjczy; the checks below show that none of them reaches the file.
        GlobalSettings->strdybtr = QStringLiteral("阳光花园物业") + lineBreak + QStringLiteral("strautopath=/elsewhere")
            + lineBreak + QStringLiteral("[Virev]") + lineBreak + QStringLiteral("strjczy=mallory");
        // The save must throw AppError; if it returns, QFAIL ends the test.
        try {
            GlobalSettings->saveSettings();
            QFAIL("written");
        } catch (const AppError& e) {
            QCOMPARE(e.text(), QStringLiteral("设置项 strdybtr 的内容含有换行符或空字符，没有保存，仍用原来的内容。"));
        }
        // the refused value is gone from memory as well: nothing of the file changed
        QCOMPARE(GlobalSettings->strdybtr, QStringLiteral("请填写抬头"));
        QCOMPARE(env.iniText(), before);
        // and the next save works, with whatever else changed meanwhile
        GlobalSettings->strjczy = QStringLiteral("li");
        GlobalSettings->saveSettings();
        GlobalSettings->loadSettings();
        // strautopath is still empty, so no line of the refused value was written.
        QCOMPARE(GlobalSettings->strautopath, QString());
        QCOMPARE(GlobalSettings->strjczy, QStringLiteral("li"));
        QCOMPARE(GlobalSettings->strdybtr, QStringLiteral("请填写抬头"));
    }

    void aRefusedValueGoesBackToTheLastSaved()
    {
        TestEnv env(false);
        GlobalSettings->strautopath = QStringLiteral("/srv/backup");
        GlobalSettings->saveSettings();
        // changed twice, the second time with a break: the last saved value comes back
        GlobalSettings->strautopath = QStringLiteral("/srv/other");
        // The first change is never saved, so rolling back means the last saved value, not the
        // value before the break was added.
        GlobalSettings->strautopath += QStringLiteral("\n");
        GlobalSettings->strjczy = QStringLiteral("li");
        // The save writes the other changes, here strjczy, and throws for the key it refused, as
        // the file check below shows.
        QVERIFY_THROWS_EXCEPTION(AppError, GlobalSettings->saveSettings());
        QCOMPARE(GlobalSettings->strautopath, QStringLiteral("/srv/backup"));
        QVERIFY(env.iniText().contains(QStringLiteral("\nstrautopath=/srv/backup\nstrjczy=li\n")));
        // The refused value was rolled back in memory, so this save must not throw again.
        GlobalSettings->saveSettings();
    }

    void unwritableFileRaises()
    {
        TestEnv env(false);
        QDir().mkpath(AppPaths::iniPath()); // a folder where the file should be
        try {
            GlobalSettings->saveSettings();
            QFAIL("no error");
        } catch (const AppError& e) {
            // The message names the path it could not write.
            QCOMPARE(e.text(), QStringLiteral("Unable to write to %1").arg(AppPaths::iniPath()));
        }
        // Removes the folder so that nothing remains where the file belongs.
        QDir().rmdir(AppPaths::iniPath());
    }
};

QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
