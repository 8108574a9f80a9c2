#include "TestEnv.h"

#include "common/AppError.h"
#include "common/AppPaths.h"
#include "settings/TGlobal.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

class SettingsTest : public QObject {
    Q_OBJECT

    static void writeIni(const QByteArray& text)
    {
        QFile f(AppPaths::iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    static QStringList keyOrder(const QString& ini)
    {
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
        GlobalSettings->s_xsd = xsd;
        QCOMPARE(GlobalSettings->amountDecimals(), places);
        QCOMPARE(GlobalSettings->s_xsd, xsd);
        QVERIFY(GlobalSettings->askToPrintAfterSave());
        GlobalSettings->s_dyts = QStringLiteral("否");
        QVERIFY(!GlobalSettings->askToPrintAfterSave());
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
        QCOMPARE(GlobalSettings->strautopath, QString());
    }

    void saveWritesAllKeysInOrderUnderVirev()
    {
        TestEnv env(false);
        GlobalSettings->strdybtr = QStringLiteral("阳光花园物业");
        GlobalSettings->saveSettings();
        const QString ini = env.iniText();
        QVERIFY(ini.startsWith(QStringLiteral("[Virev]\n")));
        QStringList expected;
        for (const auto& k : TGlobal::keys())
            expected << QString::fromLatin1(k.name);
        QCOMPARE(expected.size(), 66);
        QCOMPARE(keyOrder(ini), expected);
        QVERIFY(ini.contains(QStringLiteral("\nstrdybtr=阳光花园物业\n")));
        QVERIFY(ini.contains(QStringLiteral("\nstrautopath=\n")));
    }

    void lowerCaseSectionUpdatedInPlace()
    {
        TestEnv env(false);
        writeIni("[other]\na=1\n\n[virev]\nstrjfz2=7\ns_xsd=3\nstrdybtr=\nstrdtzd=\"缴费通知\"\n\n[tail]\nb=2\n");
        GlobalSettings->loadSettings();
        QCOMPARE(GlobalSettings->strjfz2, QStringLiteral("7"));
        QCOMPARE(GlobalSettings->s_xsd, QStringLiteral("3"));
        // present but empty is empty, not the default
        QCOMPARE(GlobalSettings->strdybtr, QString());
        QCOMPARE(GlobalSettings->strjfz3, QStringLiteral("1"));
        QCOMPARE(GlobalSettings->strdtzd, QStringLiteral("缴费通知")); // quotes around a value are not part of it
        GlobalSettings->saveSettings();
        const QString ini = env.iniText();
        QCOMPARE(ini.count(QRegularExpression(QStringLiteral("^\\[virev\\]$"),
                                              QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption)),
                 1);
        QVERIFY(ini.contains(QStringLiteral("[virev]\nstrjfz2=7\ns_xsd=3\nstrdybtr=\nstrdtzd=缴费通知\nserver_name=127.0.0.1\n")));
        QVERIFY(ini.contains(QStringLiteral("[other]\na=1\n")));
        QVERIFY(ini.endsWith(QStringLiteral("[tail]\nb=2\n")));
        QCOMPARE(keyOrder(ini).size(), 66 + 2);

        // and it survives a restart
        GlobalSettings->strjfz2.clear();
        GlobalSettings->loadSettings();
        QCOMPARE(GlobalSettings->strjfz2, QStringLiteral("7"));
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
        GlobalSettings->strdybtr = QStringLiteral("阳光花园物业") + lineBreak + QStringLiteral("strautopath=/elsewhere")
            + lineBreak + QStringLiteral("[Virev]") + lineBreak + QStringLiteral("strjczy=mallory");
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
        GlobalSettings->strautopath += QStringLiteral("\n");
        GlobalSettings->strjczy = QStringLiteral("li");
        QVERIFY_THROWS_EXCEPTION(AppError, GlobalSettings->saveSettings());
        QCOMPARE(GlobalSettings->strautopath, QStringLiteral("/srv/backup"));
        QVERIFY(env.iniText().contains(QStringLiteral("\nstrautopath=/srv/backup\nstrjczy=li\n")));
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
            QCOMPARE(e.text(), QStringLiteral("Unable to write to %1").arg(AppPaths::iniPath()));
        }
        QDir().rmdir(AppPaths::iniPath());
    }
};

QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
