#include "MainWindowFixture.h"

#include "common/AppError.h"
#include "data/OperatorStore.h"
#include "data/PermissionStore.h"

#include <QSqlRecord>

class PermissionsTest : public QObject {
    Q_OBJECT

    static QStringList grantNames(TestEnv& env, const QString& code)
    {
        QStringList names;
        for (const QSqlRecord& r : env.rows(QStringLiteral("select funcename from yhqxb where loginuser=? order by rowid"),
                                            {code}))
            names << r.value(0).toString();
        return names;
    }

private slots:
    void missingGrantsAreAddedOnce_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("after");

        QTest::newRow("none held") << QStringList() << QStringList{"s_czysqgl", "m_czygl"}
                                   << QStringList{"m_czygl", "s_czysqgl"};
        QTest::newRow("one held already") << QStringList{"s_czysqgl"} << QStringList{"s_czysqgl", "m_czygl"}
                                          << QStringList{"s_czysqgl", "m_czygl"};
        QTest::newRow("names outside the catalogue") << QStringList() << QStringList{"nosuch", "S_CZYSQGL", "N18"}
                                                     << QStringList{"N18"};
        QTest::newRow("nothing asked") << QStringList{"N18"} << QStringList() << QStringList{"N18"};
    }

    void missingGrantsAreAddedOnce()
    {
        QFETCH(QStringList, held);
        QFETCH(QStringList, items);
        QFETCH(QStringList, after);
        TestEnv env;
        for (const QString& name : held)
            env.exec(QStringLiteral("insert into yhqxb(loginuser,funcename,funccname) values('admin',?,'x')"), {name});
        const int added = PermissionStore().addMissingGrants(QStringLiteral("admin"), items);
        QCOMPARE(grantNames(env, QStringLiteral("admin")), after);
        QCOMPARE(added, after.size() - held.size());
    }

    void allMissingGrantsCompleteTheCatalogue()
    {
        TestEnv env;
        env.exec(QStringLiteral("insert into yhqxb(loginuser,funcename,funccname) values('admin','N13','单据管理')"));
        env.exec(QStringLiteral("insert into yhqxb(loginuser,funcename,funccname) values('other','N18','收费项目设置')"));
        PermissionStore store;
        QCOMPARE(store.addAllMissingGrants(QStringLiteral("admin")), 20);
        QCOMPARE(store.addAllMissingGrants(QStringLiteral("admin")), 0);
        const QStringList names = grantNames(env, QStringLiteral("admin"));
        QCOMPARE(names.size(), 21);
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 21);
        // captions come from the catalogue
        QCOMPARE(env.scalar(QStringLiteral("select funccname from yhqxb where loginuser='admin' and funcename='s_csh'")),
                 QVariant(QStringLiteral("系统初始化")));
        QCOMPARE(grantNames(env, QStringLiteral("other")), QStringList{"N18"});
    }

    void operatorNamesAreDistinctAndSorted()
    {
        TestEnv env;
        env.addOperator(QStringLiteral("b"), QStringLiteral("zhang"), QStringLiteral("1"), QStringLiteral("002"));
        env.addOperator(QStringLiteral("c"), QStringLiteral("li"), QStringLiteral("1"), QStringLiteral("003"));
        env.addOperator(QStringLiteral("d"), QStringLiteral("zhang"), QStringLiteral("1"), QStringLiteral("004"));
        QCOMPARE(OperatorStore().names(), (QStringList{"li", "zhang", "系统管理员"}));
    }
};

QTEST_MAIN(PermissionsTest)
#include "tst_permissions.moc"
