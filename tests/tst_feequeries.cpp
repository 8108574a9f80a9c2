/*
 * Drives the fee query windows of a logged-in main window (detail, summary, reconciliation and
 * consumption statistics) through their buttons and menu items, and checks their lists, totals,
 * messages and exports. Each test starts from a clock fixed at 2025-06-15 10:00, a fresh
 * environment and main window, and the ten fee lines addFixture inserts; cleanup tears down the
 * window before the environment and clears the clock. Filters are set by control name through
 * set(), and listed rows are compared as iid lists. Expected totals come from the database through
 * sumOf, so the windows' own arithmetic is checked against SQL. Dialog handlers and question
 * answers are queued on the environment before the click that opens them.
 */
#include "CellText.h"
#include "ExportReaders.h"
#include "LockAtTheRead.h"
#include "MainWindowFixture.h"
#include "ReadOnlyFile.h"
#include "ReadWatch.h"
#include "ReplacedFile.h"

#include "bills/TFormdzcx.h"
#include "bills/TFormsdcx.h"
#include "bills/TFormsfhzcx.h"
#include "bills/TFormxhtj.h"
#include "common/Clock.h"
#include "common/NumberText.h"
#include "data/Session.h"
#include "settings/TGlobal.h"
#include "ui/DataGrid.h"
#include "ui/ListForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include "report/ReportPreview.h"
#include <QRadioButton>
#include <optional>

using IdList = QList<int>;

// The fee queries through the menu of a logged-in main window, over a small set of fee lines.
class FeeQueriesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<MainWindowFixture> main;

    // One fee line as addFixture inserts it; the fields follow the d_mxb columns its insert fills,
    // and the tests expect iid 1 to 10 in array order.
    struct Line {
        const char* djh;
        int xh;
        const char* hh;
        const char* hm;
        const char* xqmc;
        const char* dmc;
        const char* dymc;
        const char* xmlb;
        double je;
        int nf, yf;
        const char* drq;
        const char* sfrq;  // nullptr: not collected
        const char* czy;
        const char* dyf;
        const char* bzsm;
    };

    // Today is 2025-06-15: the opening range of the detail runs from 2024-06-15 to 2026-06-15.
    void addFixture()
    {
        // The lines are chosen to hit each filter. There is an area 一区东 that begins with 一区, and a
        // line outside the opening range at each end (2023 and 2026). There is also an uncollected
        // line and a zero and a negative amount. One line holds quotes, markup, a tab, a newline,
        // braces and a backslash, which the exports and the note search must carry through
        // unchanged.
        const Line lines[] = {
            {"SD001", 1, "1-101", "张三", "一区", "1栋", "1单元", "物业费", 120.5, 2025, 5, "2025-05-10", "2025-05-12", "甲", "是", "预交"},
            {"SD001", 1, "1-101", "张三", "一区", "1栋", "1单元", "水费", 30.25, 2025, 5, "2025-05-10", "2025-05-12", "甲", "是", ""},
            {"SD002", 2, "1-102", "李四", "一区", "2栋", "2单元", "电费", 45, 2025, 6, "2025-06-01", nullptr, "乙", "否", "欠费"},
            {"SD003", 3, "2-201", "王五张", "二区", "1栋", "1单元", "物业费", 200, 2024, 12, "2024-12-20", "2024-12-25", "甲", "是", ""},
            {"SD004", 4, "2-202", "赵六", "一区东", "3栋", "1单元", "水费", 0, 2025, 6, "2025-06-02", "2025-06-02", "甲", "是", ""},
            {"SD005", 5, "3-301", "孙七", "二区", "2栋", "2单元", "电费", -10, 2025, 6, "2025-06-03", "2025-06-03", "乙", "是", ""},
            {"SD006", 1, "1-101", "张三", "一区", "1栋", "1单元", "物业费", 99, 2023, 1, "2023-01-05", "2023-01-06", "甲", "是", ""},
            {"SD007", 6, "1-103", "周九", "一区", "1栋", "1单元", "物业费", 50, 2026, 7, "2026-07-01", nullptr, "乙", "否", ""},
            {"SD008", 7, "4-401", "O'Brien \"x\"", "三区", "5栋", "3单元", "其他<&>", 12.34, 2025, 3, "2025-03-01", "2025-03-02", "甲", "是", "tab\there\nnew{\\}"},
            {"SD009", 8, "5-501", "钱八", "一区东", "1栋", "1单元", "水费", 8, 2025, 6, "2025-06-05", "2025-06-05", "乙", "是", ""},
        };
        for (const Line& l : lines) {
            // The item category is bound twice, as xmmc and as xmlb, and the remaining columns
            // take the same constants for every line; a null sfrq is bound as a null string, so
            // uncollected lines carry no collection date.
            env->exec(QStringLiteral("insert into d_mxb (djh, sgdh, xh, hh, hm, xqmc, dmc, dymc, xmmc, xmlb, je, nf, yf, "
                                     "drq, sfrq, czy, sfy, wymj, wysl, wydj, bclx, dyf, shf, bzsm) values "
                                     "(?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '收费员', 88.5, 1, 1.2, '现金', ?, '否', ?)"),
                      {l.djh, l.xh, QString::fromUtf8(l.hh), QString::fromUtf8(l.hm), QString::fromUtf8(l.xqmc),
                       QString::fromUtf8(l.dmc), QString::fromUtf8(l.dymc), QString::fromUtf8(l.xmlb),
                       QString::fromUtf8(l.xmlb), l.je, l.nf, l.yf, l.drq,
                       l.sfrq ? QVariant(QString::fromLatin1(l.sfrq)) : QVariant(QMetaType::fromType<QString>()),
                       QString::fromUtf8(l.czy), QString::fromUtf8(l.dyf), QString::fromUtf8(l.bzsm)});
        }
        // Only these two customers and these two items are in the lookup tables; the detail
        // window's area, building and item boxes list their values, not the 一区东, 3栋 or 三区 that
        // only fee lines carry.
        env->exec(QStringLiteral("insert into d_khmcb (xh, hh, hm, xqmc, dmc, dymc) values (1, '1-101', '张三', '一区', '1栋', '1单元'), "
                                 "(2, '2-201', '王五张', '二区', '2栋', '2单元')"));
        env->exec(QStringLiteral("insert into d_sfxmb (xmmc, xmlb, dj) values ('水费', '水费', 0), ('电费', '电费', 0)"));
    }

    // The sum of the amounts of those lines, by the database itself.
    QString sumOf(const IdList& ids) const
    {
        // The ids are joined as "4,9,1" and matched as ',4,9,1,' like '%,iid,%', so each listed
        // iid counts once and iid 1 never matches inside 10; an empty list matches nothing and
        // total() then gives 0.
        QStringList list;
        for (int id : ids)
            list << QString::number(id);
        return NumberText::format(env->scalar(QStringLiteral("select total(je) from d_mxb where "
                                                             "',' || ? || ',' like '%,' || iid || ',%'"),
                                              {list.join(u',')})
                                      .toDouble());
    }

    static IdList listed(DataGrid* grid, const QString& field = QStringLiteral("iid"))
    {
        IdList ids;
        // Reads the field of every record in the grid's current order, so comparisons check order
        // as well as membership.
        for (int r = 0; r < grid->recordCount(); ++r)
            ids << grid->value(r, field).toInt();
        return ids;
    }

    static void set(QWidget* w, const QString& name, const QString& text)
    {
        // A combo gets edit text rather than an item choice, so typed values found in no list can
        // be tested; a button is clicked and the text ignored. On a missing control QVERIFY2 fails
        // the test but returns only from this helper.
        QWidget* c = w->findChild<QWidget*>(name);
        QVERIFY2(c, qPrintable(name));
        if (auto* combo = qobject_cast<QComboBox*>(c))
            combo->setEditText(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(c))
            edit->setText(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(c))
            button->click();
    }

    static QStringList items(QComboBox* combo)
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }

    TFormsdcx* openDetail()
    {
        // Opens the detail from its menu item and returns the window held by Formsdcx.
        main->window->menuItem(QStringLiteral("s_sjtj"))->trigger();
        return Formsdcx;
    }

    // Answers the export's save dialog with a filter line and a typed name.
    void answerSave(const QString& filter, const QString& path)
    {
        // Rejects any dialog that is not a file dialog. A file dialog is hidden, given the filter
        // first, since the filter decides the extension added to the typed name, then given the
        // file, and accepted.
        env->dialogs.push_back([filter, path](QDialog* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->hide();
            dialog->selectNameFilter(filter);
            dialog->selectFile(path);
            return int(QDialog::Accepted);
        });
    }

private slots:
    void init()
    {
        // The clock is fixed before login so that every default date range is computed from
        // 2025-06-15.
        Clock::setNow(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
        QVERIFY(startLoggedIn(env, main));
        addFixture();
    }
    void cleanup()
    {
        // The main window goes before the environment it uses, and the clock returns to real time
        // for the next test.
        main.reset();
        env.reset();
        Clock::setNow({});
    }

    void detailOpensWithTheYearAroundToday()
    {
        // spSkinButton6 is the detail's navigation button; the window it opens is reached through
        // Formsdcx.
        main->window->findChild<QPushButton*>(QStringLiteral("spSkinButton6"))->click();
        QPointer<TFormsdcx> w = Formsdcx.data();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("费用明细查询"));
        QVERIFY(qobject_cast<QMdiSubWindow*>(w->parentWidget())->isMaximized());
        QCOMPARE(child<QLineEdit>(w, "Edit2")->text(), QStringLiteral("2024-06-15"));
        QCOMPARE(child<QLineEdit>(w, "Edit3")->text(), QStringLiteral("2026-06-15"));
        QCOMPARE(child<QLabel>(w, "Label2")->text(), QStringLiteral("填单日期从"));
        QCOMPARE(items(child<QComboBox>(w, "ComboBox1")), QStringList({"所有", "一区", "二区"}));
        QCOMPARE(items(child<QComboBox>(w, "ComboBox4")), QStringList({"所有", "1栋", "2栋"}));
        QCOMPARE(items(child<QComboBox>(w, "ComboBox3")), QStringList({"所有", "水费", "电费"}));
        QCOMPARE(child<QComboBox>(w, "ComboBox2")->currentText(), QStringLiteral("所有"));
        // The month box holds its all entry and the twelve months.
        QCOMPARE(child<QComboBox>(w, "ComboBox2")->count(), 13);
        // the administrator's login frees the operator filter
        QCOMPARE(items(child<QComboBox>(w, "cbczy")), QStringList({"所有", "系统管理员"}));
        QVERIFY(child<QComboBox>(w, "cbczy")->isEnabled());
        // The opening list is in fill-date order: iid 4 (2024-12-20), 9, then 1 and 2, 3, 6, and
        // 10 (2025-06-05); iids 7 and 8 fall outside the range, one at each end.
        QCOMPARE(listed(w->grid()), IdList({4, 9, 1, 2, 3, 6, 10}));
        QCOMPARE(w->grid()->footerText(QStringLiteral("je")), sumOf({4, 9, 1, 2, 3, 6, 10}));
        QCOMPARE(w->grid()->footerText(QStringLiteral("shf")), QStringLiteral("合计："));
        QCOMPARE(child<QLabel>(w, "sb1_panel1")->text(), sumOf({4, 9, 1, 2, 3, 6, 10}));
        // The status bar is hidden, but its panel still carries the total.
        QVERIFY(!child<QWidget>(w, "sb1")->isVisible());
        QCOMPARE(w->grid()->horizontalHeader()->count(), 22);
        QVERIFY(w->grid()->ShowSerialNo());
        QCOMPARE(w->grid()->font().pointSizeF(), 10.5);
        QVERIFY(env->messages.isEmpty());

        click(w, "BitBtn3");
        // Closing is deferred, so QTRY waits until the QPointer clears before checking that the
        // MDI area is empty.
        QTRY_VERIFY(!w);
        QCOMPARE(main->window->mdiArea()->subWindowList().size(), 0);
    }

    void detailFilters_data()
    {
        QTest::addColumn<QStringList>("settings");  // control=text pairs, or a control name to click
        QTest::addColumn<IdList>("expected");
        QTest::newRow("opening") << QStringList() << IdList{4, 9, 1, 2, 3, 6, 10};
        // Edit1 matches from the start of the house number or the name: "1-10" finds 1-101 and
        // 1-102, and "张" finds 张三 but not 王五张.
        QTest::newRow("number from the start") << QStringList{"Edit1=1-10"} << IdList{1, 2, 3};
        QTest::newRow("name from the start") << QStringList{"Edit1=张"} << IdList{1, 2};
        QTest::newRow("name in the middle finds nothing") << QStringList{"Edit1=三"} << IdList{};
        // The injection text is bound as a value and so matches nothing.
        QTest::newRow("hostile text is a value") << QStringList{"Edit1=' or 1=1 --"} << IdList{};
        // Clearing a date removes that end of the range; with both cleared every line but iid 5
        // shows, still in fill-date order.
        QTest::newRow("both dates cleared") << QStringList{"Edit2=", "Edit3="} << IdList{7, 4, 9, 1, 2, 3, 6, 10, 8};
        QTest::newRow("upper date cleared") << QStringList{"Edit3="} << IdList{4, 9, 1, 2, 3, 6, 10, 8};
        QTest::newRow("both ends included") << QStringList{"Edit2=2025-05-10", "Edit3=2025-06-01"} << IdList{1, 2, 3};
        // Unpadded dates are accepted: 2025-6-1 to 2025-6-3 takes iids 3 and 6.
        QTest::newRow("date typed without zeros") << QStringList{"Edit2=2025-6-1", "Edit3=2025-6-3"} << IdList{3, 6};
        QTest::newRow("collection date: uncollected never show") << QStringList{"ccbb4"} << IdList{4, 9, 1, 2, 6, 10};
        // The detail's area match is exact: 一区 does not take iid 10 in 一区东, unlike the summary's
        // prefix match.
        QTest::newRow("area") << QStringList{"ComboBox1=一区"} << IdList{1, 2, 3};
        QTest::newRow("area typed, in no list") << QStringList{"ComboBox1=四区"} << IdList{};
        QTest::newRow("building") << QStringList{"ComboBox4=1栋"} << IdList{4, 1, 2, 10};
        QTest::newRow("unit") << QStringList{"ComboBox5=2单元"} << IdList{3, 6};
        QTest::newRow("year") << QStringList{"Edit4=2025"} << IdList{9, 1, 2, 3, 6, 10};
        // A year that is no number matches nothing and shows no message.
        QTest::newRow("year not a number") << QStringList{"Edit4=abc"} << IdList{};
        QTest::newRow("month") << QStringList{"ComboBox2=6"} << IdList{3, 6, 10};
        QTest::newRow("operator") << QStringList{"cbczy=乙"} << IdList{3, 6, 10};
        QTest::newRow("item") << QStringList{"ComboBox3=水费"} << IdList{2, 10};
        QTest::newRow("note anywhere") << QStringList{"Edit5=欠"} << IdList{3};
        // The note is searched anywhere in bzsm, and a brace is matched literally, finding iid 9.
        QTest::newRow("note with a brace") << QStringList{"Edit5={"} << IdList{9};
        // rb2 leaves out iid 3, the only uncollected line in range, and rb3 keeps only it.
        QTest::newRow("charged") << QStringList{"rb2"} << IdList{4, 9, 1, 2, 6, 10};
        QTest::newRow("not charged") << QStringList{"rb3"} << IdList{3};
        // Filters combine: 一区, month 5 and charged leave iids 1 and 2.
        QTest::newRow("several") << QStringList{"ComboBox1=一区", "ComboBox2=5", "rb2"} << IdList{1, 2};
    }
    void detailFilters()
    {
        QFETCH(QStringList, settings);
        QFETCH(IdList, expected);
        TFormsdcx* w = openDetail();
        // Each setting is either "control=text" or a bare control name, which set() clicks.
        for (const QString& s : settings) {
            const qsizetype eq = s.indexOf(u'=');
            set(w, eq < 0 ? s : s.left(eq), eq < 0 ? QString() : s.mid(eq + 1));
        }
        click(w, "BitBtn1");
        QCOMPARE(env->messageTexts(), QStringList());
        QCOMPARE(listed(w->grid()), expected);
        // The panel and the je footer must both equal the database's sum of exactly the listed
        // lines.
        QCOMPARE(child<QLabel>(w, "sb1_panel1")->text(), sumOf(expected));
        QCOMPARE(w->grid()->footerText(QStringLiteral("je")), sumOf(expected));
    }

    // A bill number as the charge entry draws it stands whole in its column.
    // A bill number, dates with their time and the longest operator names stand whole in their columns.
    void valuesShowWhole_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("bill number") << "djh" << "SD2506010020001";
        QTest::newRow("fill-in date") << "drq" << "2025-06-01 10:08:48";
        QTest::newRow("collection date") << "sfrq" << "2025-06-01 10:08:48";
        // Ten copies of a wide character make the longest operator name.
        QTest::newRow("operator") << "czy" << QString(10, QChar(0x9F98));  // 龘
        QTest::newRow("collector") << "sfy" << QString(10, QChar(0x9F98));
    }
    void valuesShowWhole()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        // SD002 is iid 3, inside the opening range, so the changed value is in the first list the
        // window shows.
        env->exec(QStringLiteral("update d_mxb set %1 = ? where djh = 'SD002'").arg(field), {value});
        TFormsdcx* w = openDetail();
        const int row = rowShowing(w->grid(), field, value);
        QVERIFY(row >= 0);
        QVERIFY(cellShowsWhole(w->grid(), row, field));
    }

    void operatorWithoutAllSeesOnlyHisOwnLines()
    {
        // An operator without the all-lines setting gets the operator box locked to his name and
        // sees only 甲's lines in range.
        session().CurrentOperatorName = QStringLiteral("甲");
        GlobalSettings->strall = QStringLiteral("0");
        TFormsdcx* w = openDetail();
        auto* cbczy = child<QComboBox>(w, "cbczy");
        QVERIFY(!cbczy->isEnabled());
        QCOMPARE(cbczy->currentText(), QStringLiteral("甲"));
        QCOMPARE(listed(w->grid()), IdList({4, 9, 1, 2}));
    }

    void dateModeBoxes()
    {
        TFormsdcx* w = openDetail();
        auto* fill = child<QCheckBox>(w, "ccbb3");
        auto* collect = child<QCheckBox>(w, "ccbb4");
        auto* label = child<QLabel>(w, "Label2");
        // The two date-mode boxes act as a pair: ticking one unticks the other, and the caption
        // follows the ticked one.
        collect->click();
        QVERIFY(collect->isChecked() && !fill->isChecked());
        QCOMPARE(label->text(), QStringLiteral("收费日期从"));
        fill->click();
        QVERIFY(fill->isChecked() && !collect->isChecked());
        QCOMPARE(label->text(), QStringLiteral("填单日期从"));
        // unticking the ticked one leaves neither: the query refuses and keeps the list
        fill->click();
        QVERIFY(!fill->isChecked() && !collect->isChecked());
        click(w, "BitBtn1");
        QCOMPARE(env->messageTexts(), QStringList{"请钩选好是按填单日期还是收费日期查询"});
        QCOMPARE(env->messages[0].kind, Messages::Kind::Plain);
        QCOMPARE(w->grid()->recordCount(), 7);
    }

    void dateThatIsNoDateIsRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no such day") << "Edit2" << "2025-02-30" << "开始日期";
        QTest::newRow("not a date") << "Edit3" << "明天" << "结束日期";
    }
    void dateThatIsNoDateIsRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        TFormsdcx* w = openDetail();
        set(w, field, text);
        click(w, "BitBtn1");
        // The message joins the field's caption and the text as typed, and it is shown as an
        // error.
        QCOMPARE(env->messageTexts(), QStringList{QStringLiteral("%1：'%2' 不是有效的日期").arg(caption, text)});
        QCOMPARE(env->messages[0].kind, Messages::Kind::Error);
        QVERIFY(!w->grid()->isDataOpen());
        // nothing to export or print then
        click(w, "BitBtn2");
        click(w, "BitBtn55");
        QCOMPARE(env->dialogsShown, QStringList());
    }

    void printShowsThePreviewOfTheList()
    {
        TFormsdcx* w = openDetail();
        QString title;
        // Records whether the preview's parent is the detail window, then rejects it.
        env->dialogs.push_back([&](QDialog* d) {
            title = d->parentWidget() == w ? QStringLiteral("owned") : QString();
            return int(QDialog::Rejected);
        });
        click(w, "BitBtn55");
        QCOMPARE(env->dialogsShown, QStringList{"PrintGridEhPreview"});
        QCOMPARE(title, QStringLiteral("owned"));
        set(w, "Edit1", "无人");
        click(w, "BitBtn1");
        click(w, "BitBtn55");
        QCOMPARE(env->dialogsShown.size(), 1);
    }

    void exportWritesTheChosenFormatInTheGridsOrder_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("xls") << "Excel 文档 (*.xls)" << "费用" << "费用.xls";
        // The chosen filter decides the extension: a name without one gets it, a different one
        // such as .html gets .htm appended, and an existing .CSV is kept whatever its case.
        QTest::newRow("txt") << "Text files (*.txt)" << "fees.txt" << "fees.txt";
        QTest::newRow("csv") << "Comma separated values (*.csv)" << "fees" << "fees.csv";
        QTest::newRow("csv in capitals") << "Comma separated values (*.csv)" << "fees.CSV" << "fees.CSV";
        QTest::newRow("html") << "HTML file (*.htm)" << "fees.html" << "fees.html.htm";
        QTest::newRow("rtf") << "Word 文档 (*.rtf)" << "fees" << "fees.rtf";
    }
    void exportWritesTheChosenFormatInTheGridsOrder()
    {
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        TFormsdcx* w = openDetail();
        DataGrid* grid = w->grid();
        // sorted by the amount, largest first, by two clicks on its title
        const int column = grid->columnOf(QStringLiteral("je"));
        // Two clicks on the je title sort largest first: 200, 120.5, 45, 30.25, 12.34, 8, -10
        // gives iids 4,1,3,2,9,10,6, and the footer total does not change with the order.
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                              QPoint(grid->horizontalHeader()->sectionViewportPosition(column) + 5, 5));
        QCOMPARE(listed(grid), IdList({4, 1, 3, 2, 9, 10, 6}));
        QCOMPARE(grid->footerText(QStringLiteral("je")), sumOf({4, 9, 1, 2, 3, 6, 10}));

        answerSave(filter, env->path(typed));
        click(w, "BitBtn2");
        QCOMPARE(env->dialogsShown, QStringList{"SaveDialog1"});
        QCOMPARE(env->messageTexts(), QStringList{"导出成功  "});
        QCOMPARE(env->messages[0].kind, Messages::Kind::Hint);
        QCOMPARE(env->messages[0].caption, QStringLiteral("提示"));
        // The folder opened is the export folder without the trailing separator that env->dir()
        // ends with.
        QCOMPARE(env->openedFolders, QStringList{env->dir().chopped(1)});

        // The expected table is built from the grid as shown, titles then each row's display text,
        // so the export must follow the grid's sort and column order.
        Table expected{{}};
        for (int c = 0; c < grid->horizontalHeader()->count(); ++c)
            expected[0] << grid->model()->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < grid->recordCount(); ++r) {
            QStringList row;
            for (int c = 0; c < grid->horizontalHeader()->count(); ++c)
                row << grid->text(r, grid->fieldName(c));
            expected << row;
        }
        const QString path = env->path(written);
        QString error;
        Table table;
        if (written.endsWith("xls"))
            table = readXlsCells(path, &error);
        else if (written.endsWith("txt"))
            table = readDelimited(path, u'\t', &error);
        else if (written.endsWith("csv", Qt::CaseInsensitive))
            table = readDelimited(path, u',', &error);
        else if (written.endsWith("htm"))
            table = readHtmlTable(path, &error);
        else
            table = readRtfTable(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // the workbook leaves empty cells out at the end of a row
        if (written.endsWith("xls"))
            for (QStringList& row : expected)
                while (!row.isEmpty() && row.last().isEmpty() && row.size() > table.value(1).size())
                    row.removeLast();
        // Eight rows: the title row and the seven listed lines, with 22 titles.
        QCOMPARE(table.size(), 8);
        QCOMPARE(table.first().size(), 22);
        for (int r = 0; r < table.size(); ++r)
            QCOMPARE(table[r].mid(0, 22), expected[r].mid(0, table[r].size()));
    }

    void exportAsksBeforeOverwriting_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("cancel keeps the file") << false;
        QTest::newRow("OK replaces it") << true;
    }
    void exportAsksBeforeOverwriting()
    {
        QFETCH(bool, overwrite);
        TFormsdcx* w = openDetail();
        const QString path = env->path("fees.csv");
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        answerSave("Comma separated values (*.csv)", env->path("fees"));
        // The queued answer replies to the overwrite question: false cancels and true confirms.
        env->answers.push_back(overwrite);
        click(w, "BitBtn2");
        QCOMPARE(env->messages.value(0).text, QStringLiteral("文件名已存在，是否覆盖   "));
        QCOMPARE(env->messages.value(0).kind, Messages::Kind::OkCancel);
        QCOMPARE(env->messages.value(0).caption, QStringLiteral("提示"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        if (overwrite) {
            QCOMPARE(env->messages.size(), 2);
            QCOMPARE(env->messages[1].text, QStringLiteral("导出成功  "));
            // The replaced file starts with a UTF-8 byte-order mark, then the first column's
            // title.
            QVERIFY(file.readAll().startsWith("\xEF\xBB\xBF审核否,"));
        } else {
            QCOMPARE(env->messages.size(), 1);
            QCOMPARE(file.readAll(), QByteArray("old"));
            QCOMPARE(env->openedFolders, QStringList());
        }
    }

    void exportToAnUnwritablePlaceReportsTheError_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("existing");
        QTest::newRow("missing folder") << "HTML file (*.htm)" << "没有的文件夹/fees.htm" << false << false;
        QTest::newRow("read-only folder") << "Comma separated values (*.csv)" << "只读/fees.csv" << true << false;
        QTest::newRow("read-only folder, file kept") << "Text files (*.txt)" << "只读/fees.txt" << true << true;
    }
    void exportToAnUnwritablePlaceReportsTheError()
    {
        QFETCH(QString, filter);
        QFETCH(QString, name);
        QFETCH(bool, readOnly);
        QFETCH(bool, existing);
        TFormsdcx* w = openDetail();
        const QString path = env->path(name);
        // The read-only folder is made in every case; the missing-folder case writes into a folder
        // that does not exist.
        QDir().mkpath(env->path("只读"));
        if (existing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        std::unique_ptr<ReadOnlyFile> lock;
        if (readOnly) {
            // ReadOnlyFile makes the folder read-only for its lifetime; where the platform cannot,
            // the case is skipped.
            lock = std::make_unique<ReadOnlyFile>(env->path("只读"));
            if (!lock->made())
                QSKIP("no way to make a folder read-only here");
        }
        answerSave(filter, path);
        env->answers.push_back(true);  // overwrite, when asked
        click(w, "BitBtn2");
        // The folder is listed before the lock is released, so the listing shows what the export
        // left while it could not write there.
        const QStringList folder = QDir(env->path("只读")).entryList(QDir::Files | QDir::Hidden);
        lock.reset();

        QCOMPARE(env->messages.last().kind, Messages::Kind::Error);
        QCOMPARE(env->messages.last().caption, QStringLiteral("错误"));
        QVERIFY2(env->messages.last().text.contains(QDir::toNativeSeparators(path)), qPrintable(env->messages.last().text));
        QVERIFY(!env->messageTexts().contains("导出成功  "));
        QCOMPARE(env->openedFolders, QStringList());
        if (existing) {
            // An existing file is kept whole and stays alone in the folder.
            QCOMPARE(folder, QStringList{"fees.txt"});
            QFile old(path);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("old"));
        } else {
            QVERIFY(!QFile::exists(path));
            QCOMPARE(folder, QStringList());
        }
    }

    void excelExportSaysWhichCellsItChanged_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        // The message counts two changed cells, the cut note and the name with a character outside
        // GBK, and is appended to the success text after a newline.
        const QString changed = QStringLiteral(
            "有2个单元格的文字与列表不同：1个超过了每格255字节（约127个汉字）的上限，多出的文字被截去；"
            "1个含有GBK中没有的字符（如表情符号），这些字符写成了“?”。");
        QTest::newRow("xls") << "Excel 文档 (*.xls)" << "fees.xls" << "导出成功  \n" + changed;
        // the other formats hold every character as it is
        QTest::newRow("htm") << "HTML file (*.htm)" << "fees.htm" << "导出成功  ";
    }
    void excelExportSaysWhichCellsItChanged()
    {
        QFETCH(QString, filter);
        QFETCH(QString, file);
        QFETCH(QString, message);
        // 200 copies of a double-byte character are 400 bytes, so the xls cell keeps 127 of them.
        const QString note(200, QChar(0x5907));  // 备
        env->exec(QStringLiteral("update d_mxb set hm = ?, bzsm = ? where djh = 'SD009'"),
                  {QStringLiteral("𠮷野家"), note});
        TFormsdcx* w = openDetail();
        answerSave(filter, env->path("fees"));
        click(w, "BitBtn2");
        QCOMPARE(env->messageTexts(), QStringList{message});

        QString error;
        const Table table = file.endsWith("xls") ? readXlsCells(env->path(file), &error)
                                                 : readHtmlTable(env->path(file), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Columns are found by their titles and the row by its bill number, so the check does not
        // depend on the grid's column order.
        const qsizetype name = table.value(0).indexOf(QStringLiteral("户名"));
        const qsizetype remark = table.value(0).indexOf(QStringLiteral("备注说明"));
        bool found = false;
        for (const QStringList& row : table) {
            if (!row.contains(QStringLiteral("SD009")))
                continue;
            found = true;
            QCOMPARE(row.value(name), file.endsWith("xls") ? QStringLiteral("?野家") : QStringLiteral("𠮷野家"));
            QCOMPARE(row.value(remark), file.endsWith("xls") ? note.left(127) : note);
        }
        QVERIFY(found);
    }

    void exportCancelledOrOfAnEmptyListDoesNothing()
    {
        TFormsdcx* w = openDetail();
        click(w, "BitBtn2");  // no script: the dialog is cancelled
        QCOMPARE(env->dialogsShown, QStringList{"SaveDialog1"});
        set(w, "Edit1", "无人");
        click(w, "BitBtn1");
        click(w, "BitBtn2");
        QCOMPARE(env->dialogsShown.size(), 1);
        QCOMPARE(env->messageTexts(), QStringList());
        QCOMPARE(QDir(env->dir()).entryList({"*.xls", "*.txt", "*.csv", "*.htm", "*.rtf"}), QStringList());
    }

    // A list read before another counter's restore replaced the file: its export asks for no file and
    // says why.
    void exportOfAReplacedFileSaysSo()
    {
        TFormsdcx* w = openDetail();
        // The database file is replaced after the list was read, and the export must notice that
        // before asking for a file.
        QVERIFY(replaceDatabaseFile());
        answerSave(QStringLiteral("Comma separated values (*.csv)"), env->path(QStringLiteral("lines")));
        click(w, "BitBtn2");
        QCOMPARE(env->messageTexts(), QStringList{replacedFileText()});
        QCOMPARE(env->dialogsShown, QStringList());
        QCOMPARE(QDir(env->dir()).entryList({"lines*"}), QStringList());
    }

    // ---- fee summary

    // The old rows and total show until the list's read holds the database, then neither while the
    // rows are read nor after a failure; the wait cursor shows throughout. The failure comes at the
    // query's first statement (its total), before the list is read. A read that another counter's
    // lock refuses keeps the rows and the total as they were. A file another counter's restore
    // replaced shows nothing, neither its rows nor its total, and says so.
    void queryShowsNoOldFigures_data()
    {
        QTest::addColumn<QString>("opener");  // a menu item, or else a navigation button
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("outcome");
        // Each of the three windows is run through the four outcomes; total names the label that
        // shows the window's total.
        for (const char* outcome : {"read", "failed read", "refused read", "replaced file"}) {
            QTest::addRow("detail, %s", outcome) << "spSkinButton6" << "Formsdcx" << "BitBtn1" << "sb1_panel1" << outcome;
            QTest::addRow("summary, %s", outcome) << "s_xhmxcx" << "Formsfhzcx" << "BitBtn1" << "sb1_panel1" << outcome;
            QTest::addRow("reconciliation, %s", outcome)
                << "spSkinButton7" << "Formdzcx" << "BitBtn42" << "ssbb4_panel1" << outcome;
        }
    }
    void queryShowsNoOldFigures()
    {
        QFETCH(QString, opener);
        QFETCH(QString, window);
        QFETCH(QString, query);
        QFETCH(QString, total);
        QFETCH(QString, outcome);
        const bool read = outcome == u"read", fail = outcome == u"failed read", replaced = outcome == u"replaced file";
        if (QAction* item = main->window->menuItem(opener))
            item->trigger();
        else
            main->window->findChild<QPushButton*>(opener)->click();
        auto* w = main->window->findChild<ListForm*>(window);
        QVERIFY(w);
        auto* figure = child<QLabel>(w, qPrintable(total));
        // A first query fills the list and total, so the query under test has old figures to keep
        // or drop.
        click(w, qPrintable(query));
        QVERIFY(w->grid()->recordCount() > 0);
        QVERIFY(!figure->text().isEmpty());
        env->clearMessages();
        const auto state = [&] {
            return QStringLiteral("%1 rows, total '%2'").arg(w->grid()->recordCount()).arg(figure->text());
        };
        const QString before = state();
        {
            // Every outcome first shows the old figures under the wait cursor, and only a
            // successful read goes on to the cleared list before the rows arrive.
            QStringList seen{before + QStringLiteral(", waiting")};
            if (read)
                seen << QStringLiteral("0 rows, total '', waiting");
            // The watch is the only thing told about the failing case, so it is what makes that
            // read fail.
            const ReadWatch watch(state, fail);
            std::optional<LockAtTheRead> lock;
            if (replaced)
                QVERIFY(replaceDatabaseFile());
            else if (!read && !fail)
                lock.emplace(*env);
            click(w, qPrintable(query));
            QVERIFY(watch.looks() > 0);
            QCOMPARE(watch.seen(), seen);
            // The lock must have been taken exactly in the refused case, so that case cannot pass
            // without the refusal path having run.
            QCOMPARE(lock && lock->taken(), !read && !fail && !replaced);
        }
        // Only the refused case took the lock, so only it needs the rollback on the environment's
        // connection.
        if (!read && !fail && !replaced)
            env->exec(QStringLiteral("rollback"));
        // The wait cursor is restored in every outcome.
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(env->messages.size(), read ? 0 : 1);
        if (fail) {
            QCOMPARE(state(), QStringLiteral("0 rows, total ''"));
        } else if (replaced) {
            QCOMPARE(state(), QStringLiteral("0 rows, total ''"));
            QCOMPARE(env->messageTexts(), QStringList{replacedFileText()});
            QCOMPARE(env->messages[0].kind, Messages::Kind::Error);
        } else if (!read) {
            // A refused read keeps the rows and the total exactly as they were.
            QCOMPARE(state(), before);
            QCOMPARE(env->messageTexts(), QStringList{"数据库正被其他程序使用（已锁定），列表没有刷新，请稍后再查询。"});
        } else {
            QVERIFY(w->grid()->recordCount() > 0);
            QVERIFY(!figure->text().isEmpty());
        }
    }

    void summary_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("expected");  // item=sum
        QTest::addColumn<QString>("total");
        // With no date limits every line counts, including the uncollected ones and those outside
        // the detail's range: 物业费 is 120.5 + 200 + 99 + 50 = 469.5, and the total is 555.09.
        QTest::newRow("opening: every line") << QStringList()
                                             << QStringList{"其他<&>=12.34", "水费=38.25", "物业费=469.5", "电费=35"} << "555.09";
        // 一区 matches by prefix, so iids 5 and 10 in 一区东 add 0 and 8 to 水费's 30.25.
        QTest::newRow("area prefix counts 一区东 too")
            << QStringList{"ComboBox1=一区"} << QStringList{"水费=38.25", "物业费=269.5", "电费=45"} << "352.75";
        // Year 2025, month 6: 水费 is 0 + 8 and 电费 is 45 - 10.
        QTest::newRow("year and month") << QStringList{"Edit4=2025", "ComboBox2=6"}
                                        << QStringList{"水费=8", "电费=35"} << "43";
        // 乙's lines are iids 3, 6, 8 and 10: 水费 8, 物业费 50, 电费 45 - 10.
        QTest::newRow("operator") << QStringList{"cbczy=乙"} << QStringList{"水费=8", "物业费=50", "电费=35"} << "93";
        QTest::newRow("not charged") << QStringList{"rb3"} << QStringList{"物业费=50", "电费=45"} << "95";
        // A quote and a comment marker in the area match nothing, and the total shows 0.
        QTest::newRow("nothing") << QStringList{"ComboBox1=%' --"} << QStringList() << "0";
    }
    void summary()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, expected);
        QFETCH(QString, total);
        main->window->menuItem(QStringLiteral("s_xhmxcx"))->trigger();
        TFormsfhzcx* w = Formsfhzcx;
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("收费汇总查询"));
        // The summary's area box starts empty and lists only the two areas, with no all entry.
        QCOMPARE(child<QComboBox>(w, "ComboBox1")->currentText(), QString());
        QCOMPARE(items(child<QComboBox>(w, "ComboBox1")), QStringList({"一区", "二区"}));
        for (const QString& s : settings) {
            const qsizetype eq = s.indexOf(u'=');
            set(w, eq < 0 ? s : s.left(eq), eq < 0 ? QString() : s.mid(eq + 1));
        }
        click(w, "BitBtn1");
        QStringList sums;
        for (int r = 0; r < w->grid()->recordCount(); ++r)
            sums << w->grid()->text(r, QStringLiteral("xmlb")) + u'=' + w->grid()->text(r, QStringLiteral("expr1001"));
        QCOMPARE(sums, expected);
        QCOMPARE(child<QLabel>(w, "sb1_panel0")->text(), QStringLiteral("总金额："));
        QCOMPARE(child<QLabel>(w, "sb1_panel1")->text(), total);
        QCOMPARE(env->messageTexts(), QStringList());
    }

    void summaryOfAnOperatorWithoutAll()
    {
        // 乙's lines sum to 45 - 10 + 50 + 8 = 93, the same as the operator filter's total.
        session().CurrentOperatorName = QStringLiteral("乙");
        GlobalSettings->strall = QStringLiteral("0");
        main->window->menuItem(QStringLiteral("s_xhmxcx"))->trigger();
        TFormsfhzcx* w = Formsfhzcx;
        QVERIFY(!child<QComboBox>(w, "cbczy")->isEnabled());
        QCOMPARE(child<QLabel>(w, "sb1_panel1")->text(), QStringLiteral("93"));
    }

    void summaryExportsItsList()
    {
        main->window->menuItem(QStringLiteral("s_xhmxcx"))->trigger();
        env->answerFileDialog(env->path("汇总"));
        click(Formsfhzcx, "BitBtn2");
        QString error;
        // Row 0 holds the titles and row 1 the first item in the summary's order, so row 2 is 水费
        // with its opening sum.
        QCOMPARE(readXlsCells(env->path("汇总.xls"), &error).value(2), QStringList({"水费", "38.25"}));
        QCOMPARE(env->messageTexts(), QStringList{"数据导出完毕！"});
    }

    // ---- reconciliation

    void reconciliationCountsCollectedLinesByDateAndItem()
    {
        main->window->findChild<QPushButton*>(QStringLiteral("spSkinButton7"))->click();
        TFormdzcx* w = Formdzcx;
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("已收费对帐查询"));
        // The default range runs from 60 days before the fixed today up to today.
        QCOMPARE(child<QLineEdit>(w, "Edit56")->text(), QStringLiteral("2025-04-16"));
        QCOMPARE(child<QLineEdit>(w, "Edit57")->text(), QStringLiteral("2025-06-15"));
        QVERIFY(!w->grid()->isDataOpen());

        // the end date included; uncollected lines (2025-06-01) never appear
        set(w, "Edit57", "2025-06-05");
        click(w, "BitBtn42");
        // Collected lines from 2025-04-16 to 2025-06-05 are grouped by collection date and item,
        // giving 120.5 + 30.25 + 0 - 10 + 8 = 148.75; iid 9, collected 2025-03-02, is before the
        // range.
        QStringList rows;
        for (int r = 0; r < w->grid()->recordCount(); ++r)
            rows << QStringList{w->grid()->text(r, "sfrq"), w->grid()->text(r, "xmlb"), w->grid()->text(r, "expr1001")}.join(u' ');
        QCOMPARE(rows, QStringList({"2025-05-12 水费 30.25", "2025-05-12 物业费 120.5", "2025-06-02 水费 0",
                                    "2025-06-03 电费 -10", "2025-06-05 水费 8"}));
        QCOMPARE(child<QLabel>(w, "ssbb4_panel1")->text(), QStringLiteral("148.75"));
        QCOMPARE(child<QLabel>(w, "ssbb4_panel0")->text(), QStringLiteral("金额合计"));
        env->answerFileDialog(env->path("对帐"));
        click(w, "BitBtn43");
        QString error;
        const Table sheet = readXlsCells(env->path("对帐.xls"), &error);
        QCOMPARE(sheet.value(0), QStringList({"收费日期", "费用名称", "金额"}));
        // Sheet row 5 is the fifth data row, the last group.
        QCOMPARE(sheet.value(5), QStringList({"2025-06-05", "水费", "8"}));
        env->clearMessages();
        env->dialogsShown.clear();

        set(w, "Edit56", "2020-01-01");
        set(w, "Edit57", "2020-12-31");
        click(w, "BitBtn42");
        QCOMPARE(w->grid()->recordCount(), 0);
        QCOMPARE(child<QLabel>(w, "ssbb4_panel1")->text(), QStringLiteral("0"));
        click(w, "BitBtn43");  // nothing to export
        QCOMPARE(env->dialogsShown, QStringList());
        QCOMPARE(env->messageTexts(), QStringList());
    }

    void reconciliationRefusesEmptyOrWrongDates_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("from empty") << "" << "2025-06-15" << "日期不能为空！";
        QTest::newRow("to empty") << "2025-01-01" << "" << "日期不能为空！";
        // Month 13 is no date, and the message names the start field.
        QTest::newRow("not a date") << "2025-13-01" << "2025-06-15" << "开始日期：'2025-13-01' 不是有效的日期";
    }
    void reconciliationRefusesEmptyOrWrongDates()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        // N6 opens the reconciliation window from the menu.
        main->window->menuItem(QStringLiteral("N6"))->trigger();
        TFormdzcx* w = Formdzcx;
        set(w, "Edit56", from);
        set(w, "Edit57", to);
        click(w, "BitBtn42");
        QCOMPARE(env->messageTexts(), QStringList{message});
        QVERIFY(!w->grid()->isDataOpen());
    }

    void reconciliationDatePicker()
    {
        main->window->menuItem(QStringLiteral("N6"))->trigger();
        TFormdzcx* w = Formdzcx;
        auto* from = child<QLineEdit>(w, "Edit56");
        auto* button = child<QPushButton>(w, "BitBtn40");
        // The picker button shows only while the start field has focus; QTRY waits because focus
        // arrives through events.
        QVERIFY(button->isHidden());
        w->activateWindow();
        from->setFocus();
        QTRY_VERIFY(!button->isHidden());
        // Accepting the picker as it opens gives the fixed today, hides the button again and moves
        // focus to the end date.
        env->dialogs.push_back([](QDialog*) { return int(QDialog::Accepted); });
        button->click();
        QCOMPARE(from->text(), QStringLiteral("2025-06-15"));
        QVERIFY(button->isHidden());
        QCOMPARE(w->focusWidget(), child<QLineEdit>(w, "Edit57"));
    }

    // ---- one rule for money totals

    // 300 amounts stored with a binary residue (c x 0.01, each read as c fen), whose sum added up in
    // doubles reads 49800.0899999999: every window shows the exact decimal sum, its rows, totals,
    // footers and exports alike.
    void totalsAreTheExactDecimalSumInEveryWindow()
    {
        qint64 cents = 0;
        QStringList values;
        for (int i = 1; i <= 300; ++i) {
            // c runs over 1 to 33333 fen, and the 300 values sum to 4980009 fen.
            const int c = (i * 7919) % 33333 + 1;
            cents += c;
            // je is computed in SQL as c * 0.01, so each stored amount carries a binary residue.
            values << QStringLiteral("('SD9%1', 9, '9-901', '钱九', '九区', '9栋', '1单元', '卫生费', '卫生费', %2 * 0.01, "
                                     "'2025', '6', '2025-06-10', '2025-06-10', '系统管理员', '是', '否')")
                          .arg(i)
                          .arg(c);
        }
        env->exec(QStringLiteral("insert into d_mxb (djh, xh, hh, hm, xqmc, dmc, dymc, xmmc, xmlb, je, nf, yf, drq, sfrq, "
                                 "czy, dyf, shf) values ") + values.join(u','));
        // The consumption table gets the same amounts in all three amount columns, so the
        // statistics' three totals must each equal exact.
        env->exec(QStringLiteral("insert into jf_xhgmb (khxm, khkh, cbje, xhje, ylje, rq, czy) "
                                 "select hm, hh, je, je, je, drq, czy from d_mxb where xqmc = '九区'"));
        // exact is built from whole cents: 4980009 gives 49800 and 09, with the cents padded to
        // two digits.
        const QString exact = QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
        QCOMPARE(exact, QStringLiteral("49800.09"));
        // what adding the doubles one by one gives
        QCOMPARE(NumberText::format(env->scalar(QStringLiteral("select total(je) from d_mxb where xqmc = '九区'")).toDouble()),
                 QStringLiteral("49800.0899999999"));

        main->window->menuItem(QStringLiteral("s_xhmxcx"))->trigger();
        set(Formsfhzcx, "ComboBox1", "九区");
        click(Formsfhzcx, "BitBtn1");
        QCOMPARE(Formsfhzcx->grid()->text(0, QStringLiteral("expr1001")), exact);
        QCOMPARE(child<QLabel>(Formsfhzcx, "sb1_panel1")->text(), exact);
        env->answerFileDialog(env->path("汇总"));
        click(Formsfhzcx, "BitBtn2");
        QString error;
        QCOMPARE(readXlsCells(env->path("汇总.xls"), &error).value(1), QStringList({"卫生费", exact}));

        main->window->menuItem(QStringLiteral("N6"))->trigger();
        set(Formdzcx, "Edit56", "2025-06-10");
        set(Formdzcx, "Edit57", "2025-06-10");
        click(Formdzcx, "BitBtn42");
        QCOMPARE(Formdzcx->grid()->text(0, QStringLiteral("expr1001")), exact);
        QCOMPARE(child<QLabel>(Formdzcx, "ssbb4_panel1")->text(), exact);

        openDetail();
        set(Formsdcx, "ComboBox1", "九区");
        click(Formsdcx, "BitBtn1");
        QCOMPARE(Formsdcx->grid()->recordCount(), 300);
        QCOMPARE(Formsdcx->grid()->footerText(QStringLiteral("je")), exact);
        QCOMPARE(child<QLabel>(Formsdcx, "sb1_panel1")->text(), exact);

        main->window->findChild<QPushButton*>(QStringLiteral("spSkinButton5"))->click();
        set(Formxhtj, "Edit12", "2025-06-01");
        set(Formxhtj, "Edit1", "9-901");
        click(Formxhtj, "spSkinButton4");
        QCOMPARE(Formxhtj->grid()->text(0, QStringLiteral("expr1002")), exact);
        for (const char* panel : {"sb1_panel1", "sb1_panel3", "sb1_panel5"})
            QCOMPARE(child<QLabel>(Formxhtj, panel)->text(), exact);
        // The only message is the completion of the summary export.
        QCOMPARE(env->messageTexts(), QStringList{"数据导出完毕！"});
    }

    // ---- consumption statistics, behind the hidden navigation button

    void statisticsSumsPerCustomer()
    {
        // Within the default 30-day range, only 张三 and 李四 for this operator count. 王五 on
        // 2025-04-01 is too early, and 赵六 has another operator.
        env->exec(QStringLiteral("insert into jf_xhgmb (khxm, khkh, cbje, xhje, ylje, rq, czy) values "
                                 "('张三', 'K001', 10, 15, 5, '2025-06-01', '系统管理员'), "
                                 "('张三', 'K001', 2.5, 4, 1.5, '2025-06-15', '系统管理员'), "
                                 "('李四', 'K002', 7, 9, 2, '2025-05-20', '系统管理员'), "
                                 "('王五', 'K003', 1, 1, 0, '2025-04-01', '系统管理员'), "
                                 "('赵六', 'K004', 3, 3, 0, '2025-06-02', '别人')"));
        auto* button = main->window->findChild<QPushButton*>(QStringLiteral("spSkinButton5"));
        // The button is hidden, but a click from code still opens the window.
        QVERIFY(button->isHidden());
        button->click();
        TFormxhtj* w = Formxhtj;
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("消费统计"));
        // The default range is the 30 days up to the fixed today.
        QCOMPARE(child<QLineEdit>(w, "Edit12")->text(), QStringLiteral("2025-05-16"));
        QCOMPARE(child<QLineEdit>(w, "Edit13")->text(), QStringLiteral("2025-06-15"));
        QCOMPARE(child<QComboBox>(w, "cbczy")->currentText(), QStringLiteral("系统管理员"));
        QVERIFY(!w->grid()->isDataOpen());

        click(w, "spSkinButton4");
        QStringList rows;
        for (int r = 0; r < w->grid()->recordCount(); ++r)
            rows << QStringList{w->grid()->text(r, "khxm"), w->grid()->text(r, "expr1001"),
                                w->grid()->text(r, "expr1002"), w->grid()->text(r, "expr1003")}.join(u' ');
        // 张三's two rows add to 12.5, 19 and 6.5; the panels give 12.5 + 7 = 19.5, 19 + 9 = 28 and
        // 6.5 + 2 = 8.5.
        QCOMPARE(rows, QStringList({"张三 12.5 19 6.5", "李四 7 9 2"}));
        QCOMPARE(child<QLabel>(w, "sb1_panel1")->text(), QStringLiteral("19.5"));
        QCOMPARE(child<QLabel>(w, "sb1_panel3")->text(), QStringLiteral("28"));
        QCOMPARE(child<QLabel>(w, "sb1_panel5")->text(), QStringLiteral("8.5"));

        set(w, "Edit1", "K002");
        // A customer number in Edit1 narrows the list to that customer.
        click(w, "spSkinButton4");
        QCOMPARE(w->grid()->recordCount(), 1);

        env->answerFileDialog(env->path("消费"));
        click(w, "spSkinButton7");
        QVERIFY(QFile::exists(env->path("消费.xls")));

        set(w, "Edit12", "");
        // An empty start date refuses the query with a message.
        click(w, "spSkinButton4");
        QCOMPARE(env->messageTexts().last(), QStringLiteral("消费日期不能为空！"));
    }
};

QTEST_MAIN(FeeQueriesTest)
#include "tst_feequeries.moc"
