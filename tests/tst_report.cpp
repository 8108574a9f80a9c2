#include "ReportFiles.h"
#include "TestEnv.h"

#include "common/AppPaths.h"
#include "report/ReportDesigner.h"
#include "report/ReportEngine.h"
#include "report/ReportRenderer.h"
#include "ui/Fonts.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QSpinBox>
#include <QLineEdit>
#include <QPdfWriter>
#include "report/ReportPreview.h"
#include <QPrinter>
#include <QRegularExpression>
#include <QProcess>
#include <QInputDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTimer>

using namespace Report;

namespace {

// Written into every header and bill row, then searched for in the PDF text.
const QString kTitle = QStringLiteral("阳光花园物业管理处");
const QString kCapitals = QStringLiteral("贰佰柒拾陆元陆角整");

// Creates missing parent folders and replaces any old content. A failed QVERIFY here returns only
// from this helper, so the calling test still continues after the failure is recorded.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// A receipt header as the charge-entry prints write it.
void addHeader(const TestEnv& env, const QString& djh, const QString& name)
{
    // zje is stored as the number 276.6, which the receipts are expected to print as 276.60. wyje
    // is stored as the text '102.6'.
    env.counterExec(QStringLiteral(
                 "insert into tb_khb2 (hh, hm, xh, xqmc, drq, nfyf, gsmc, zbzsm, czy, xmmc1, xmlb1, xmje1, xmmc2, xmlb2, "
                 "xmje2, xmje3, xmje4, wymj, lwymj, wydj, lwydj, wysl, lwysl, wyje, lwyje, wybz, lwybz, zje, djh, zjedx, "
                 "dmc, dymc, xmbzsm1) values ('1-101', ?, 1, '阳光花园', '2024-05-06', '202405', ?, '按时缴费', '李收费', "
                 "'垃圾费', '垃圾费', 10, '停车费', '停车费', 50, 0, 0, '85.5', '面积:', '1.2', '单价:', '1', '数量:', "
                 "'102.6', '物业费:', '', '备注:', 276.6, ?, ?, '1栋', '2单元', '五月份')"),
             {name, kTitle, djh, kCapitals});
}

void addMeterLine(const TestEnv& env, const QString& djh, const QString& item, const QString& start,
                  const QString& end, const QString& amount)
{
    // Usage is end minus start, e.g. 135 − 120 gives "15". It fills both cjdl and hjsl.
    const QString usage = QString::number(end.toDouble() - start.toDouble());
    env.counterExec(QStringLiteral("insert into tb_mxb2 (djh, xmmc, ds1, ds2, cjdl, sh, hjsl, dj, je, bl, bzsm) "
                            "values (?, ?, ?, ?, ?, '0', ?, '2.8', ?, '1', '')"),
             {djh, item, start, end, usage, usage, amount});
}

// A bill row as the batch prints write it.
void addBill(const TestEnv& env, int xh, const QString& name, const QVariant& wyje = QStringLiteral("102.6"))
{
    // For xh = 1 the bill number is "SD20240506001" and the household "1-101". wyje defaults to
    // text, but any QVariant can be passed.
    env.counterExec(QStringLiteral(
                 "insert into d_djbdy (djh, nf, yf, sgdh, drq, xh, hh, hm, xqmc, lxdh, sds1, sds2, sdl, ssh, shjsl, sdj, "
                 "sje, dds1, dds2, ddl, dsh, dhjsl, ddj, dje, xmmc1, xmlb1, xmje1, xmmc2, xmlb2, xmje2, xmje3, xmje4, zje, "
                 "czy, sfy, zjedx, gsmc, wymj, lwymj, wydj, lwydj, wysl, lwysl, wyje, lwyje, wybz, lwybz, zbzsm, bl1, bl3, "
                 "dmc, dymc, sbzsm, dbzsm, xmbzsm1) values (?, 2024, 5, '', '2024-05-06', ?, ?, ?, '阳光花园', '', 120, "
                 "135, 15, 0, 15, 2.8, 42.35, 3000, 3120, 120, 0, 120, 0.6, 72.18, '垃圾费', '垃圾费', 10, '停车费', '停车费', "
                 "50, 0, 0, 276.6, '李收费', '王收款', ?, ?, '85.5', '面积:', '1.2', '单价:', '1', '数量:', ?, "
                 "'物业费:', '', '备注:', '', '1', '1', '1栋', '2单元', '', '', '五月份')"),
             {QStringLiteral("SD2024050600%1").arg(xh), xh, QStringLiteral("1-%1").arg(100 + xh), name, kCapitals, kTitle,
              wyje});
}

void addSheetLine(const TestEnv& env, int ixh, const QString& name, double previous, const QString& meter)
{
    // The household number follows the serial (ixh 2 gives "1-102"). The current reading and the
    // usage are left NULL, and the print time is fixed so the sheet's printed time is predictable.
    env.counterExec(QStringLiteral("insert into x_cbmxb (yhbh, yhmc, lxdh, sqcs, bqcs, shsl, hjsl, xmmc, ixh, dysj) "
                            "values (?, ?, '13800000000', ?, null, null, null, ?, ?, '2024-05-06 09:30:00')"),
             {QStringLiteral("1-%1").arg(100 + ixh), name, previous, meter, ixh});
}

QString pdfPath(const TestEnv& env, const QString& name) { return env.path(name + QStringLiteral(".pdf")); }

// The shipped notice template prepared over one bill.
bool prepareNotice(const TestEnv& env, ReportEngine& engine)
{
    installShippedTemplates(env);
    addBill(env, 1, QStringLiteral("住户1"));
    return engine.load(QStringLiteral("st")) && engine.prepare();
}

bool renderPdf(ReportEngine& engine, const QString& path)
{
    QPdfWriter writer(path);
    return engine.render(&writer);
}

int pdfPages(const QString& pdf)
{
    // Reads the "Pages:" line, e.g. "Pages:   3" gives 3. Returns -1 when pdfinfo prints no such
    // line.
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    for (const QString& line : info.split('\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// "W x H" of the first page in millimetres, rounded.
QString pdfPaper(const QString& pdf)
{
    // A line such as "Page size: 595.28 x 841.89 pts" splits into width, "x" and height. Points go
    // to millimetres as pt / 72 × 25.4, so 595.28 gives 210 and 841.89 gives 297, and the result
    // is "210 x 297". Returns empty when the line is absent.
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    for (const QString& line : info.split('\n')) {
        if (!line.startsWith(QLatin1String("Page size:")))
            continue;
        const QStringList parts = line.mid(10).trimmed().split(' ');
        return QStringLiteral("%1 x %2").arg(qRound(parts[0].toDouble() / 72 * 25.4)).arg(qRound(parts[2].toDouble() / 72 * 25.4));
    }
    return {};
}

// Builds a valid template with one master band over qkdst_s holding one text object, optionally
// with a "format" member. The refusal tests derive their broken variants by replacing fragments of
// this text. The two-argument arg() fills %1 and %2 in one pass, so a "%2" inside the text is not
// substituted again.
QByteArray minimalTemplate(const QString& text, const QString& format = QString())
{
    QString fmt = format.isEmpty() ? QString() : QStringLiteral(", \"format\": %1").arg(format);
    return QStringLiteral(R"({"format": "estatefee-report", "version": 1,
        "page": {"size": "A5", "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10}},
        "bands": [{"type": "master", "source": "qkdst_s", "height": 20, "objects": [
            {"type": "text", "x": 0, "y": 0, "width": 120, "height": 8, "text": "%1"%2}]}]})")
        .arg(text, fmt)
        .toUtf8();
}

template <typename T>
T* child(QWidget* parent, const char* name)
{
    // Logs the name it could not find before returning null.
    T* w = parent->findChild<T*>(QLatin1String(name));
    if (!w)
        qWarning("no child %s", name);
    return w;
}

// A button of the preview's tool row.
void press(QDialog* preview, const char* name) { child<QToolButton>(preview, name)->click(); }

// Queues an answer for the preview's find: it looks for the text.
void answerFind(TestEnv& env, const QString& text)
{
    // Queued in env.dialogs and consumed by the next dialog shown. A dialog that is not a
    // QInputDialog is rejected, so the find is abandoned instead of running with no text.
    env.dialogs.push_back([text](QDialog* d) {
        auto* find = qobject_cast<QInputDialog*>(d);
        if (!find)
            return int(QDialog::Rejected);
        find->setTextValue(text);
        return int(QDialog::Accepted);
    });
}

// The text of the object that find marked, or what went wrong.
QString marked(const ReportPreview& preview)
{
    // foundPage() is negative when the last find matched nothing. Otherwise foundPage and
    // foundObject index into the prepared pages.
    if (preview.foundPage() < 0)
        return QStringLiteral("<nothing>");
    return preview.pages().pages[preview.foundPage()][preview.foundObject()].text;
}

// A small pages file's content, for spoiling.
QByteArray pagesFile()
{
    // Two pages, the first with one object and the second empty. The refusal tests corrupt this
    // output by replacing compact fragments such as "\"x\":0".
    Pages p;
    p.title = QStringLiteral("通知单");
    Object ob;
    ob.text = QStringLiteral("住户1");
    p.pages = {{ob}, {}};
    return pagesToJson(p);
}

}

class ReportTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all test functions, so every rendering uses the same font substitutes.
    void initTestCase() { installFontSubstitutes(); }

    void shippedTemplates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QStringList>("expected");
        // The amounts of the two meter lines plus the electricity end reading. The receipts print
        // on 241 x 140 mm paper and the meter sheet sttzd2 on A4.
        const QStringList meters = {QStringLiteral("42.35"), QStringLiteral("72.18"), QStringLiteral("3120")};
        const QStringList extras = {QStringLiteral("垃圾费"), QStringLiteral("10.00"), QStringLiteral("停车费"),
                                    QStringLiteral("50.00"), QStringLiteral("物业费:102.6"), QStringLiteral("面积:85.5")};
        const QString receipt = QStringLiteral("241 x 140");
        QTest::newRow("sdg") << "sdg" << receipt << meters + extras + QStringList{QStringLiteral("五月份")};
        QTest::newRow("stsd") << "stsd" << receipt << meters;
        QTest::newRow("sts") << "sts" << receipt << meters;
        QTest::newRow("std") << "std" << receipt << meters;
        QTest::newRow("stwy") << "stwy" << receipt
                              << QStringList{QStringLiteral("10.00"), QStringLiteral("50.00"), QStringLiteral("102.60"),
                                             QStringLiteral("面积:85.5"), QStringLiteral("五月份"), QStringLiteral("王收款")};
        QTest::newRow("st") << "st" << receipt
                            << QStringList{QStringLiteral("42.35"), QStringLiteral("72.18"), QStringLiteral("3120"),
                                           QStringLiteral("10.00"), QStringLiteral("50.00"), QStringLiteral("物业费:102.6")};
        QTest::newRow("stsdp") << "stsdp" << receipt
                               << QStringList{QStringLiteral("42.35"), QStringLiteral("72.18"), QStringLiteral("135")};
        QTest::newRow("stsp") << "stsp" << receipt << QStringList{QStringLiteral("42.35"), QStringLiteral("135")};
        QTest::newRow("stdp") << "stdp" << receipt << QStringList{QStringLiteral("72.18"), QStringLiteral("3120")};
        QTest::newRow("sttzd2") << "sttzd2" << QStringLiteral("210 x 297")
                                << QStringList{QStringLiteral("抄表单"), QStringLiteral("水表"), QStringLiteral("电表"),
                                               QStringLiteral("1234.5"), QStringLiteral("第1页共1页"),
                                               QStringLiteral("打印时间：2024-05-0609:30:00")};
    }

    // Each shipped template prints what its print writes: title, household, amounts and the capitals.
    void shippedTemplates()
    {
        // Every template except sttzd2 prints the header's title, capitals, total and household
        // number. sttzd2 prints the x_cbmxb sheet lines, which carry 张三丰 as well.
        QFETCH(QString, name);
        QFETCH(QString, paper);
        QFETCH(QStringList, expected);
        TestEnv env;
        installShippedTemplates(env);
        addHeader(env, QStringLiteral("SD202405060001"), QStringLiteral("张三丰"));
        addMeterLine(env, QStringLiteral("SD202405060001"), QStringLiteral("水费1"), QStringLiteral("120"),
                     QStringLiteral("135"), QStringLiteral("42.35"));
        addMeterLine(env, QStringLiteral("SD202405060001"), QStringLiteral("电费1"), QStringLiteral("3000"),
                     QStringLiteral("3120"), QStringLiteral("72.18"));
        addBill(env, 1, QStringLiteral("张三丰"));
        addSheetLine(env, 1, QStringLiteral("张三丰"), 1234.5, QStringLiteral("水表"));
        addSheetLine(env, 2, QStringLiteral("张三丰"), 88, QStringLiteral("电表"));

        ReportEngine engine;
        QVERIFY(engine.load(name));
        QVERIFY(engine.prepare());
        QCOMPARE(engine.pageCount(), 1);
        const QString pdf = pdfPath(env, name);
        QVERIFY(renderPdf(engine, pdf));
        QCOMPARE(pdfPaper(pdf), paper);
        const QString text = pdfText(pdf);
        QStringList all = expected;
        all << QStringLiteral("张三丰");
        if (name != QLatin1String("sttzd2"))
            all << kTitle << kCapitals << QStringLiteral("276.60") << QStringLiteral("1-101");
        for (const QString& s : all)
            QVERIFY2(text.contains(s), qPrintable(name + QStringLiteral(": no ") + s + QStringLiteral(" in\n") + text));
        QVERIFY(env.messages.isEmpty());

        // what the designer writes reads back as the same template
        QString problem;
        // Writing the loaded template to JSON and parsing it back must give an equal Template, so
        // nothing is lost in the designer's file format.
        const std::optional<Template> again = fromJson(toJson(engine.reportTemplate()), &problem);
        QVERIFY2(again, qPrintable(problem));
        QVERIFY(*again == engine.reportTemplate());
    }

    // Two receipts in one print: each lists only the meter lines that carry its own bill number.
    void detailRowsFollowTheirMaster()
    {
        TestEnv env;
        installShippedTemplates(env);
        addHeader(env, QStringLiteral("SD-A"), QStringLiteral("张三丰"));
        addHeader(env, QStringLiteral("SD-B"), QStringLiteral("李四光"));
        // SD-B's line is inserted first, so a correct split depends on the bill number rather than
        // on insertion order.
        addMeterLine(env, QStringLiteral("SD-B"), QStringLiteral("水费1"), QStringLiteral("500"), QStringLiteral("511"),
                     QStringLiteral("30.8"));
        addMeterLine(env, QStringLiteral("SD-A"), QStringLiteral("水费1"), QStringLiteral("120"), QStringLiteral("135"),
                     QStringLiteral("42.35"));
        addMeterLine(env, QStringLiteral("SD-A"), QStringLiteral("电费1"), QStringLiteral("3000"),
                     QStringLiteral("3120"), QStringLiteral("72.18"));
        ReportEngine engine;
        QVERIFY(engine.load(QStringLiteral("sdg")));
        const QString pdf = pdfPath(env, QStringLiteral("two"));
        QVERIFY(renderPdf(engine, pdf));
        QCOMPARE(pdfPages(pdf), 2);
        const QString first = pdfText(pdf, 1);
        const QString second = pdfText(pdf, 2);
        QVERIFY(first.contains(QStringLiteral("张三丰")) && first.contains(QStringLiteral("42.35")) &&
                first.contains(QStringLiteral("72.18")));
        QVERIFY(!first.contains(QStringLiteral("30.8")) && !first.contains(QStringLiteral("李四光")));
        QVERIFY(second.contains(QStringLiteral("李四光")) && second.contains(QStringLiteral("30.8")));
        QVERIFY(!second.contains(QStringLiteral("42.35")));
    }

    // A receipt without meter lines (all amounts 0) still prints its head, table head and total.
    void masterWithoutDetailStillPrints()
    {
        // Only a header, no tb_mxb2 lines: the single page must still carry the table head 上次读数
        // and the total.
        TestEnv env;
        installShippedTemplates(env);
        addHeader(env, QStringLiteral("SD-A"), QStringLiteral("张三丰"));
        ReportEngine engine;
        QVERIFY(engine.load(QStringLiteral("sdg")));
        const QString pdf = pdfPath(env, QStringLiteral("nolines"));
        QVERIFY(renderPdf(engine, pdf));
        QCOMPARE(pdfPages(pdf), 1);
        const QString text = pdfText(pdf);
        for (const QString& s : {kTitle, QStringLiteral("张三丰"), QStringLiteral("上次读数"), QStringLiteral("276.60"), kCapitals})
            QVERIFY2(text.contains(s), qPrintable(s));
    }

    // Bills print one per page in household-serial order; sheet lines flow over numbered pages
    // and no line is cut between two pages.
    void pagesFollowSourceOrder()
    {
        TestEnv env;
        installShippedTemplates(env);
        // Bills are inserted in serial order 3, 1, 2, so the page order proves sorting by xh
        // rather than by insertion.
        addBill(env, 3, QStringLiteral("王五"));
        addBill(env, 1, QStringLiteral("张三丰"));
        addBill(env, 2, QStringLiteral("李四光"));
        for (int i = 1; i <= 70; ++i)
            addSheetLine(env, i, QStringLiteral("住户%1号").arg(i), i, QStringLiteral("水表"));

        ReportEngine bills;
        QVERIFY(bills.load(QStringLiteral("st")));
        const QString billPdf = pdfPath(env, QStringLiteral("bills"));
        QVERIFY(renderPdf(bills, billPdf));
        QCOMPARE(pdfPages(billPdf), 3);
        QVERIFY(pdfText(billPdf, 1).contains(QStringLiteral("张三丰")));
        QVERIFY(pdfText(billPdf, 2).contains(QStringLiteral("李四光")));
        QVERIFY(pdfText(billPdf, 3).contains(QStringLiteral("王五")));

        ReportEngine sheet;
        QVERIFY(sheet.load(QStringLiteral("sttzd2")));
        const QString sheetPdf = pdfPath(env, QStringLiteral("sheet"));
        QVERIFY(renderPdf(sheet, sheetPdf));
        QCOMPARE(pdfPages(sheetPdf), 3);
        // 239 mm between header and footer hold 29 lines of 8 mm
        const QString p1 = pdfText(sheetPdf, 1), p2 = pdfText(sheetPdf, 2), p3 = pdfText(sheetPdf, 3);
        QVERIFY(p1.contains(QStringLiteral("第1页共3页")) && p1.contains(QStringLiteral("住户29号")));
        QVERIFY(!p1.contains(QStringLiteral("住户30号")));
        QVERIFY(p2.contains(QStringLiteral("第2页共3页")) && p2.contains(QStringLiteral("住户30号")) &&
                p2.contains(QStringLiteral("住户58号")) && !p2.contains(QStringLiteral("住户59号")));
        QVERIFY(p3.contains(QStringLiteral("第3页共3页")) && p3.contains(QStringLiteral("住户70号")));
        // The last page still carries the footer (抄表员) and the column head (序号).
        QVERIFY(p3.contains(QStringLiteral("抄表员")) && p3.contains(QStringLiteral("序号")));
    }

    void fieldFormats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("blankZero");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        // QTest columns hold the format kind as an int, and fieldFormats casts it back.
        const int none = int(FormatKind::None), number = int(FormatKind::Number), date = int(FormatKind::Date);
        const QVariant nullText = QVariant(QMetaType(QMetaType::QString));
        QTest::newRow("null") << nullText << none << 2 << false << QString() << QString();
        QTest::newRow("null number") << QVariant(QMetaType(QMetaType::Double)) << number << 2 << false << QString() << QString();
        QTest::newRow("real as stored") << QVariant(120.0) << none << 2 << false << QString() << "120";
        // 0.1 + 0.2 is not exactly 0.3 as a double, yet must print as "0.3".
        QTest::newRow("real sum") << QVariant(0.1 + 0.2) << none << 2 << false << QString() << "0.3";
        QTest::newRow("decimals") << QVariant(12.456) << number << 2 << false << QString() << "12.46";
        QTest::newRow("no decimals") << QVariant(1234.4) << number << 0 << false << QString() << "1234";
        QTest::newRow("text number") << QVariant(QStringLiteral("85.5")) << number << 2 << false << QString() << "85.50";
        QTest::newRow("zero") << QVariant(0.0) << number << 2 << false << QString() << "0.00";
        QTest::newRow("zero blank") << QVariant(0.0) << number << 2 << true << QString() << QString();
        QTest::newRow("text zero blank") << QVariant(QStringLiteral("0")) << number << 2 << true << QString() << QString();
        // −0.001 rounds to 0.00, and blankZero blanks it, so the zero test applies after rounding.
        // A real negative such as −5 is kept.
        QTest::newRow("tiny negative") << QVariant(-0.001) << number << 2 << false << QString() << "0.00";
        QTest::newRow("tiny negative blank") << QVariant(-0.001) << number << 2 << true << QString() << QString();
        QTest::newRow("negative") << QVariant(-5.0) << number << 2 << true << QString() << "-5.00";
        // Text that is not a number, or not a date, passes through unchanged whatever the format.
        QTest::newRow("not a number") << QVariant(QStringLiteral("垃圾费")) << number << 2 << true << QString() << "垃圾费";
        QTest::newRow("date") << QVariant(QStringLiteral("2024-05-06")) << date << 2 << false << "yyyy年M月d日"
                              << "2024年5月6日";
        QTest::newRow("date time") << QVariant(QStringLiteral("2024-05-06 09:30:00")) << date << 2 << false
                                   << "yyyy-MM-dd HH:mm" << "2024-05-06 09:30";
        QTest::newRow("not a date") << QVariant(QStringLiteral("明天")) << date << 2 << false << "yyyy" << "明天";
    }

    void fieldFormats()
    {
        QFETCH(QVariant, value);
        QFETCH(int, kind);
        QFETCH(int, decimals);
        QFETCH(bool, blankZero);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        ValueFormat format;
        format.kind = FormatKind(kind);
        format.decimals = decimals;
        format.blankZero = blankZero;
        format.datePattern = pattern;
        QCOMPARE(formatValue(value, format), expected);
    }

    // A NULL field prints as nothing beside its literals, also in a number format.
    void nullPrintsEmpty()
    {
        // The inserted row sets only xh, so hm, zje and drq are NULL. The literals around them
        // must print as "<||>".
        TestEnv env;
        writeFile(env.path(QStringLiteral("report/null.rmf")),
                  minimalTemplate(QStringLiteral("<[qkdst_s.hm]|[qkdst_s.zje]|[qkdst_s.drq]>"),
                                  QStringLiteral(R"({"kind": "number", "decimals": 2})")));
        env.counterExec(QStringLiteral("insert into d_djbdy (xh) values (1)"));
        ReportEngine engine;
        QVERIFY(engine.load(QStringLiteral("null")));
        const QString pdf = pdfPath(env, QStringLiteral("null"));
        QVERIFY(renderPdf(engine, pdf));
        QVERIFY2(pdfText(pdf).contains(QStringLiteral("<||>")), qPrintable(pdfText(pdf)));
    }

    void malformedTemplateRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        const QByteArray good = minimalTemplate(QStringLiteral("[qkdst_s.hm]"));
        auto with = [&](const char* from, const char* to) { return QByteArray(good).replace(from, to); };
        // Each row breaks one thing in the minimal template and gives a fragment the error message
        // must contain.
        QTest::newRow("not json") << QByteArray("{\"format\": ") << "不是有效的 JSON";
        QTest::newRow("array") << QByteArray("[]") << "应为一个 JSON 对象";
        QTest::newRow("other format") << with("estatefee-report", "other") << "不是本系统的报表模板";
        QTest::newRow("newer version") << with("\"version\": 1", "\"version\": 2") << "模板版本 2 不受支持";
        QTest::newRow("version text") << with("\"version\": 1", "\"version\": \"1\"") << "version：应为整数";
        QTest::newRow("paper name") << with("\"A5\"", "\"A9\"") << "page.size：应为";
        QTest::newRow("custom without width") << with("\"A5\"", "\"custom\", \"height\": 100") << "page.width：缺少此项";
        QTest::newRow("margins") << with("\"left\": 10", "\"left\": 200") << "页边距过大";
        QTest::newRow("page not object") << with("\"page\": {", "\"page\": 5, \"x\": {") << "page：应为对象";
        QTest::newRow("band type") << with("\"master\"", "\"body\"") << "bands[0].type：应为";
        QTest::newRow("source") << with("\"source\": \"qkdst_s\"", "\"source\": \"qxyz_s\"") << "未知的数据源“qxyz_s”";
        QTest::newRow("source number") << with("\"source\": \"qkdst_s\"", "\"source\": 7") << "bands[0].source：应为文字";
        QTest::newRow("detail not linked")
            << with("\"bands\": [", "\"bands\": [{\"type\": \"detail\", \"source\": \"qdddb_s\", \"height\": 5},")
            << "数据源 qdddb_s 不是 qkdst_s 的明细";
        QTest::newRow("detail without master")
            << with("\"type\": \"master\", \"source\": \"qkdst_s\"", "\"type\": \"detailFooter\"") << "需要一个主数据带区";
        QTest::newRow("two masters")
            << with("\"bands\": [", "\"bands\": [{\"type\": \"master\", \"source\": \"qkdcb_s\", \"height\": 5},")
            << "“主数据”带区重复";
        QTest::newRow("width text") << with("\"width\": 120", "\"width\": \"120\"") << "bands[0].objects[0].width：应为数字";
        QTest::newRow("negative height") << with("\"height\": 8", "\"height\": -8") << "bands[0].objects[0].height：应在";
        QTest::newRow("huge x") << with("\"x\": 0", "\"x\": 1e300") << "bands[0].objects[0].x：应在";
        QTest::newRow("font size") << with("\"text\":", "\"font\": {\"size\": 0}, \"text\":") << "font.size：应在 1 至 200 之间";
        QTest::newRow("font family") << with("\"text\":", "\"font\": {\"family\": \" \"}, \"text\":") << "font.family：不能为空";
        QTest::newRow("align") << with("\"text\":", "\"align\": \"justify\", \"text\":") << "align：应为";
        QTest::newRow("wrap") << with("\"text\":", "\"wrap\": 1, \"text\":") << "wrap：应为 true 或 false";
        QTest::newRow("decimals")
            << with("\"text\":", "\"format\": {\"kind\": \"number\", \"decimals\": 2.5}, \"text\":") << "decimals：应为整数";
        // The "objects" member becomes an object, and the closing brackets are rewritten to match,
        // so the JSON stays valid and the type check is what refuses it.
        QTest::newRow("objects") << with("\"objects\": [", "\"objects\": {\"a\": [") .replace("]}]}", "]}}]}") << "objects：应为数组";
        QTest::newRow("detail field in master")
            << with("[qkdst_s.hm]", "[qdddb_s.je]") << "此带区只能引用 qkdst_s 的字段，不能引用 [qdddb_s.je]";
        QTest::newRow("unknown source field") << with("[qkdst_s.hm]", "[qfoo_s.hm]") << "未知的数据源“qfoo_s”";
        // 5000 characters of text must be refused as too long.
        QTest::newRow("text too long") << with("[qkdst_s.hm]", QByteArray(5000, 'x').constData()) << "文字过长";
    }

    // A broken template is refused with its path and the reason; nothing is previewed or overwritten.
    void malformedTemplateRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        TestEnv env;
        const QString path = env.path(QStringLiteral("report/bad.rmf"));
        writeFile(path, content);
        ReportEngine engine;
        // The refusal is a single error message naming the file and the reason. Afterwards prepare
        // still fails, preview and designer open nothing, and the file keeps its bytes.
        QVERIFY(!engine.load(QStringLiteral("bad")));
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].kind, Messages::Kind::Error);
        QVERIFY2(env.messages[0].text.contains(path), qPrintable(env.messages[0].text));
        QVERIFY2(env.messages[0].text.contains(expected), qPrintable(env.messages[0].text));
        QVERIFY(!engine.prepare());
        engine.preview();
        ReportDesigner::design(engine);
        QVERIFY(env.dialogsShown.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }

    // Cutting a template anywhere never crashes the reader.
    void truncatedTemplatesRefused()
    {
        TestEnv env;
        QFile shipped(QStringLiteral(SOURCE_DIR "/resources/report/sdg.rmf"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        const QByteArray whole = shipped.readAll();
        // Tries prefixes of the shipped receipt every 37 bytes, starting with the empty one. Each
        // must fail with a non-empty reason.
        for (qsizetype n = 0; n < whole.size() - 2; n += 37) {
            QString problem;
            QVERIFY(!fromJson(whole.left(n), &problem));
            QVERIFY(!problem.isEmpty());
        }
    }

    // A column the buffer does not have stops the print with the field's name.
    void unknownColumnRefusedWhenPrepared()
    {
        TestEnv env;
        const QString path = env.path(QStringLiteral("report/typo.rmf"));
        // The misspelled column passes load, which checks only the template's structure. prepare
        // then refuses it, naming the file and the field.
        writeFile(path, minimalTemplate(QStringLiteral("[qkdst_s.hmm]")));
        ReportEngine engine;
        QVERIFY(engine.load(QStringLiteral("typo")));
        QVERIFY(!engine.prepare());
        QCOMPARE(env.messages.size(), 1);
        QVERIFY(env.messages[0].text.contains(path));
        QVERIFY(env.messages[0].text.contains(QStringLiteral("[qkdst_s.hmm]")));
        env.messages.clear();
        // preview on the unprepared engine gives the one error again and shows no dialog.
        engine.preview();
        QVERIFY(env.dialogsShown.isEmpty());
        QCOMPARE(env.messages.size(), 1);
    }

    // A missing template is reported with its path and not previewed; the designer opens an empty
    // template, and its save creates the file.
    void missingTemplateCreatedByDesigner()
    {
        TestEnv env;
        const QString path = env.path(QStringLiteral("report/sdg.rmf"));
        ReportEngine engine;
        // A missing file is an error naming its path, and preview shows nothing.
        QVERIFY(!engine.load(QStringLiteral("sdg")));
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].kind, Messages::Kind::Error);
        QVERIFY(env.messages[0].text.contains(QStringLiteral("找不到报表模板文件")));
        QVERIFY(env.messages[0].text.contains(path));
        engine.preview();
        QVERIFY(env.dialogsShown.isEmpty());

        // Builds a master band over qkdst_s with one text object. insertField appends the chosen
        // field to the typed text, giving "户名：[qkdst_s.hm]", and save writes the file without
        // adding a message.
        env.dialogs.push_back([](QDialog* d) {
            auto* newBand = child<QComboBox>(d, "newBandType");
            newBand->setCurrentIndex(newBand->findText(QStringLiteral("主数据")));
            child<QPushButton>(d, "addBand")->click();
            child<QComboBox>(d, "bandSource")->setCurrentText(QStringLiteral("qkdst_s"));
            child<QPushButton>(d, "addText")->click();
            child<QLineEdit>(d, "objectText")->setText(QStringLiteral("户名："));
            child<QComboBox>(d, "field")->setCurrentText(QStringLiteral("[qkdst_s.hm]"));
            child<QPushButton>(d, "insertField")->click();
            child<QPushButton>(d, "save")->click();
            return int(QDialog::Accepted);
        });
        ReportDesigner::design(engine);
        QCOMPARE(env.dialogsShown, QStringList{QStringLiteral("ReportDesigner")});
        QVERIFY(QFile::exists(path));
        QCOMPARE(env.messages.size(), 1);

        // A fresh engine loads the file the designer created and prints the field filled in.
        addBill(env, 1, QStringLiteral("张三丰"));
        ReportEngine again;
        QVERIFY(again.load(QStringLiteral("sdg")));
        const QString pdf = pdfPath(env, QStringLiteral("created"));
        QVERIFY(renderPdf(again, pdf));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("户名：张三丰")));
    }

    // What the designer saves reads back as the template it showed and prints the same.
    void designerSaveReloadsSameRendering()
    {
        TestEnv env;
        installShippedTemplates(env);
        addBill(env, 1, QStringLiteral("张三丰"));
        ReportEngine engine;
        QVERIFY(engine.load(QStringLiteral("stwy")));
        Template edited;
        // Edits the title (object 0) and then the object showing wyje. edited is taken before
        // save, so the checks below compare what the designer showed with what it wrote.
        env.dialogs.push_back([&](QDialog* d) {
            auto* designer = qobject_cast<ReportDesigner*>(d);
            designer->select(BandType::Master, 0); // the title
            child<QDoubleSpinBox>(d, "objectY")->setValue(1.5);
            child<QDoubleSpinBox>(d, "fontSize")->setValue(14);
            child<QComboBox>(d, "align")->setCurrentIndex(int(HAlign::Left));
            child<QCheckBox>(d, "frameBottom")->setChecked(true);
            child<QLineEdit>(d, "objectText")->setText(QStringLiteral("缴费通知："));
            child<QComboBox>(d, "field")->setCurrentText(QStringLiteral("[qkdst_s.hm]"));
            child<QPushButton>(d, "insertField")->click();
            const QVector<Object>& objects = designer->currentTemplate().band(BandType::Master)->objects;
            const auto amount = std::find_if(objects.begin(), objects.end(), [](const Object& o) {
                return o.text == QLatin1String("[qkdst_s.wyje]");
            });
            designer->select(BandType::Master, int(amount - objects.begin())); // the property fee amount
            child<QComboBox>(d, "formatKind")->setCurrentIndex(int(FormatKind::Number));
            // The number format with 3 decimals turns the stored text "102.6" into "102.600" in
            // the PDF.
            child<QSpinBox>(d, "decimals")->setValue(3);
            edited = designer->currentTemplate();
            child<QPushButton>(d, "save")->click();
            return int(QDialog::Accepted);
        });
        ReportDesigner::design(engine);
        QVERIFY(env.messages.isEmpty());
        const Object& title = edited.band(BandType::Master)->objects[0];
        QCOMPARE(title.text, QStringLiteral("缴费通知：[qkdst_s.hm]"));
        QCOMPARE(title.y, 1.5);

        ReportEngine reloaded;
        QVERIFY(reloaded.load(QStringLiteral("stwy")));
        QVERIFY(reloaded.reportTemplate() == edited);
        // The designer also hands its saved template back to the engine it was opened from, so
        // both render identical page images.
        QVERIFY(engine.reportTemplate() == edited);
        QVERIFY(engine.prepare());
        QVERIFY(reloaded.prepare());
        QCOMPARE(reloaded.pageImage(0, 100), engine.pageImage(0, 100));
        const QString pdf = pdfPath(env, QStringLiteral("edited"));
        QVERIFY(renderPdf(reloaded, pdf));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("缴费通知：张三丰")));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("102.600")));
    }

    // Dragging an object moves it on the 0.5 mm grid; dragging its corner handle resizes it.
    void designerMovesAndResizesWithTheMouse()
    {
        TestEnv env;
        installShippedTemplates(env);
        ReportEngine engine;
        QVERIFY(engine.load(QStringLiteral("stwy")));
        Object before, moved, resized;
        bool modified = false;
        env.dialogs.push_back([&](QDialog* d) {
            auto* designer = qobject_cast<ReportDesigner*>(d);
            designer->select(BandType::Master, 2); // the bill number
            before = designer->currentTemplate().band(BandType::Master)->objects[2];
            auto* view = child<QGraphicsView>(d, "canvas");
            // Canvas scene units are taken as millimetres times logicalDpiX()/25.4. At 96 dpi that
            // is about 3.78 pixels per millimetre, so the 10 mm drag becomes qRound(37.8) = 38
            // pixels. The grab point sits 5 mm inside the object's left edge, at half its height.
            const double dpm = view->logicalDpiX() / 25.4;
            const QPointF bandOrigin = view->scene()->selectedItems().first()->parentItem()->scenePos();
            auto at = [&](double xMm, double yMm) {
                return view->mapFromScene(bandOrigin + QPointF(xMm * dpm, yMm * dpm));
            };
            const QPoint grab = at(before.x + 5, before.y + before.h / 2);
            QTest::mousePress(view->viewport(), Qt::LeftButton, {}, grab);
            QTest::mouseMove(view->viewport(), grab + QPoint(qRound(10 * dpm), 0));
            QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, grab + QPoint(qRound(10 * dpm), 0));
            moved = designer->currentTemplate().band(BandType::Master)->objects[2];
            // The second drag starts at the bottom-right corner of the moved object, so it resizes
            // by 6 mm by 3 mm instead of moving it.
            const QPoint corner = at(moved.x + moved.w, moved.y + moved.h);
            QTest::mousePress(view->viewport(), Qt::LeftButton, {}, corner);
            QTest::mouseMove(view->viewport(), corner + QPoint(qRound(6 * dpm), qRound(3 * dpm)));
            QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, corner + QPoint(qRound(6 * dpm), qRound(3 * dpm)));
            resized = designer->currentTemplate().band(BandType::Master)->objects[2];
            modified = designer->isModified();
            // Answers "no" to the save question asked on leaving, so the file on disk must still
            // hold the object as it was before.
            env.answers.push_back(false); // leave without saving
            return int(QDialog::Rejected);
        });
        ReportDesigner::design(engine);
        QVERIFY(modified);
        QCOMPARE(moved.x, before.x + 10);
        QCOMPARE(moved.y, before.y);
        QCOMPARE(moved.w, before.w);
        QCOMPARE(resized.x, moved.x);
        QCOMPARE(resized.w, moved.w + 6);
        QCOMPARE(resized.h, moved.h + 3);
        QCOMPARE(env.messageTexts(), QStringList{QStringLiteral("报表模板已修改，是否保存？")});
        ReportEngine reloaded;
        QVERIFY(reloaded.load(QStringLiteral("stwy")));
        QVERIFY(reloaded.reportTemplate().band(BandType::Master)->objects[2] == before);
    }

    // The preview is a modal dialog over the prepared pages.
    void previewShowsThePages()
    {
        TestEnv env;
        installShippedTemplates(env);
        for (int i = 1; i <= 3; ++i)
            addBill(env, i, QStringLiteral("住户%1").arg(i));
        ReportEngine engine;
        QVERIFY(engine.load(QStringLiteral("st")));
        QVERIFY(engine.prepare());
        int pages = -1;
        // The callback reports −2 when the dialog is not a ReportPreview, which fails the page
        // count check.
        env.dialogs.push_back([&](QDialog* d) {
            auto* preview = qobject_cast<ReportPreview*>(d);
            pages = preview ? preview->pageCount() : -2;
            return int(QDialog::Accepted);
        });
        engine.preview();
        QCOMPARE(env.dialogsShown, QStringList{QStringLiteral("ReportPreview")});
        QCOMPARE(pages, 3);
        QVERIFY(env.messages.isEmpty());
    }

    // the preview keeps the size it asks for: shrunk to its hint, the page was a thumbnail
    void previewOpensAtItsOwnSize()
    {
        TestEnv env;
        ReportEngine engine;
        QVERIFY(prepareNotice(env, engine));
        // The modal hook is cleared, so the preview really runs. The zero timer fires inside its
        // event loop, records the size of the visible dialog and rejects it.
        Messages::setModalHook({});
        QSize shown;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
                    shown = d->size();
                    d->reject();
                }
        });
        engine.preview();
        QCOMPARE(shown, QSize(1000, 760));
    }

    // The print dialog hands over the printer's default paper, here Letter, narrower than the 241 mm
    // receipt: the whole receipt still lands on the page, shrunk to fit, never cut at the right edge.
    void printOnSmallerPaperKeepsTheWholeForm()
    {
        TestEnv env;
        ReportEngine engine;
        QVERIFY(prepareNotice(env, engine));
        const QString pdf = pdfPath(env, QStringLiteral("letter"));
        env.dialogs.push_back([pdf](QDialog* d) {
            auto* preview = qobject_cast<ReportPreview*>(d);
            QPrinter* printer = preview->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            // Letter is 612 points wide. Every word's right edge (xMax from pdftotext -bbox) must
            // stay within the page width, and more than ten words must be found.
            printer->setPageSize(QPageSize(QPageSize::Letter));
            preview->printToPrinter();
            return int(QDialog::Accepted);
        });
        engine.preview();
        const QString boxes = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        const auto page = QRegularExpression(QStringLiteral("<page width=\"([0-9.]+)\"")).match(boxes);
        QVERIFY2(page.hasMatch(), qPrintable(boxes.left(300)));
        const double width = page.captured(1).toDouble();
        QCOMPARE(qRound(width), 612); // Letter in points
        double right = 0;
        int words = 0;
        auto it = QRegularExpression(QStringLiteral("xMax=\"([0-9.]+)\"")).globalMatch(boxes);
        while (it.hasNext()) {
            right = std::max(right, it.next().captured(1).toDouble());
            ++words;
        }
        QVERIFY(words > 10);
        QVERIFY2(right <= width, qPrintable(QStringLiteral("text reaches %1 of %2").arg(right).arg(width)));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("住户1")));
    }

    // A month's receipts through the preview's buttons: saved and closed; opened again in another
    // preview after the buffers were emptied; printed whole and then one page, the preview staying open
    // between; exported; searched; turned over and zoomed.
    void previewButtonsOnABatchOfReceipts()
    {
        TestEnv env;
        installShippedTemplates(env);
        for (int i = 1; i <= 3; ++i)
            addBill(env, i, QStringLiteral("住户%1").arg(i));
        const QString saved = env.path(QStringLiteral("十二月收据.rpf"));
        ReportEngine batch;
        QVERIFY(batch.load(QStringLiteral("st")));
        QVERIFY(batch.prepare());
        const Pages prepared = batch.pages();
        QCOMPARE(prepared.pages.size(), 3);
        bool closed = false;
        // Saves the prepared pages to a file and then leaves through exit. closed records that the
        // dialog is hidden with a Rejected result.
        env.dialogs.push_back([&](QDialog* d) {
            env.answerFileDialog(saved);
            press(d, "savePages");
            press(d, "exit");
            closed = !d->isVisible() && d->result() == QDialog::Rejected;
            return int(QDialog::Rejected);
        });
        batch.preview();
        QVERIFY(closed);
        QVERIFY(QFile::exists(saved));

        // The buffer is emptied, so the second engine prepares nothing, and everything it shows
        // must come from the saved file.
        env.counterExec(QStringLiteral("delete from d_djbdy"));
        ReportEngine other;
        QVERIFY(other.load(QStringLiteral("st")));
        QVERIFY(other.prepare());
        const QString whole = pdfPath(env, QStringLiteral("whole"));
        const QString second = pdfPath(env, QStringLiteral("second"));
        const QString exported = pdfPath(env, QStringLiteral("exported"));
        bool sameAsSaved = false;
        bool openAfterPrinting = false;
        QStringList finds;
        QList<int> pagesVisited;
        int doubleSize = 0;
        env.dialogs.push_back([&](QDialog* d) {
            auto* preview = qobject_cast<ReportPreview*>(d);
            env.answerFileDialog(saved);
            press(d, "openPages");
            // The pages opened from the file must equal the ones prepared before saving.
            sameAsSaved = preview->pages() == prepared;
            answerPrintDialog(env, whole);
            press(d, "print");
            // The second print covers page 2 only. The preview must stay open after printing.
            answerPrintDialog(env, second, [](QPrinter* p) {
                p->setPrintRange(QPrinter::PageRange);
                p->setFromTo(2, 2);
            });
            press(d, "print");
            openAfterPrinting = d->isVisible();
            env.answerFileDialog(exported);
            press(d, "exportPdf");
            // the same text again goes on to the next match, and round to the first after the last
            for (int i = 0; i < 4; ++i) {
                answerFind(env, QStringLiteral("住户"));
                press(d, "find");
                finds << QStringLiteral("%1:%2:%3").arg(preview->foundPage()).arg(preview->currentPage()).arg(marked(*preview));
            }
            // A new text searches from the current page, page 0, and finds 住户2 on page 1. A text
            // found nowhere leaves "<nothing>" and one message.
            answerFind(env, QStringLiteral("住户2"));
            press(d, "find");
            finds << QStringLiteral("%1:%2:%3").arg(preview->foundPage()).arg(preview->currentPage()).arg(marked(*preview));
            answerFind(env, QStringLiteral("无此住户"));
            press(d, "find");
            finds << marked(*preview);
            // the navigator and the zoom
            press(d, "firstPage");
            pagesVisited << preview->currentPage();
            press(d, "nextPage");
            pagesVisited << preview->currentPage();
            press(d, "lastPage");
            pagesVisited << preview->currentPage();
            press(d, "previousPage");
            pagesVisited << preview->currentPage();
            // The spin box counts from 1, so 3 selects page index 2.
            child<QSpinBox>(d, "pageNumber")->setValue(3);
            pagesVisited << preview->currentPage();
            auto* zoom = child<QComboBox>(d, "zoom");
            zoom->setCurrentIndex(zoom->findText(QStringLiteral("200%")));
            emit zoom->activated(zoom->currentIndex());
            // Zoom relative to screen size. At 200% pixelsPerMm is twice dpi/25.4, so the ratio
            // times 100 gives 200.
            doubleSize = qRound(preview->pixelsPerMm() / (d->logicalDpiX() / 25.4) * 100);
            pagesVisited << preview->currentPage();
            return int(QDialog::Rejected);
        });
        other.preview();
        QCOMPARE(env.dialogsShown,
                 (QStringList{"ReportPreview", "savePagesDialog", "ReportPreview", "openPagesDialog", "printDialog",
                              "printDialog", "exportPdfDialog", "findDialog", "findDialog", "findDialog", "findDialog",
                              "findDialog", "findDialog"}));
        QVERIFY(sameAsSaved);
        QVERIFY(openAfterPrinting);
        QCOMPARE(finds, (QStringList{"0:0:户名：住户1", "1:1:户名：住户2", "2:2:户名：住户3", "0:0:户名：住户1",
                                     "1:1:户名：住户2", "<nothing>"}));
        QCOMPARE(env.messageTexts(), QStringList{QStringLiteral("未找到“无此住户”")});
        QCOMPARE(pagesVisited, (QList<int>{0, 1, 2, 1, 2, 2}));
        QCOMPARE(doubleSize, 200);

        QCOMPARE(pdfPages(whole), 3);
        for (int i = 1; i <= 3; ++i)
            QVERIFY(pdfText(whole, i).contains(QStringLiteral("住户%1").arg(i)));
        QCOMPARE(pdfPages(second), 1);
        QVERIFY(pdfText(second).contains(QStringLiteral("住户2")));
        QVERIFY(!pdfText(second).contains(QStringLiteral("住户1")));
        QCOMPARE(pdfPages(exported), 3);
        // The exported paper, rounded to millimetres, matches the prepared page size, and its text
        // matches the full print.
        QCOMPARE(pdfPaper(exported), QStringLiteral("%1 x %2").arg(qRound(prepared.page.paperSize().width()))
                                         .arg(qRound(prepared.page.paperSize().height())));
        QCOMPARE(pdfText(exported), pdfText(whole));
        QVERIFY(pdfText(exported, 3).contains(kCapitals));
    }

    void badPagesFileRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        const QByteArray good = pagesFile();
        auto with = [&](const char* from, const char* to) {
            QByteArray b = good;
            b.replace(from, to);
            return b;
        };
        // "too large" and "a folder" have empty content because badPagesFileRefused builds those
        // cases itself, keyed by their data tags.
        QTest::newRow("not JSON") << good.left(good.size() / 2) << "不是有效的 JSON 文件";
        QTest::newRow("a template") << minimalTemplate(QStringLiteral("x")) << "不是本系统的打印页文件";
        QTest::newRow("newer version") << with("\"version\":1", "\"version\":2") << "打印页文件版本 2 不受支持";
        QTest::newRow("no pages") << QByteArray(R"({"format":"estatefee-pages","version":1,"page":{"size":"A4"},"pages":[]})")
                                  << "pages：没有页面";
        QTest::newRow("object off the paper") << with("\"x\":0", "\"x\":-5") << "pages[0].objects[0].x：应在 0 至 2000 之间";
        QTest::newRow("margins eat the page") << with("\"left\":10", "\"left\":205") << "页边距过大";
        QByteArray many = R"({"format":"estatefee-pages","version":1,"page":{"size":"A4"},"pages":[)";
        // i runs from 0 to kMaxPages, so the file holds kMaxPages + 1 pages, one more than
        // allowed.
        for (int i = 0; i <= kMaxPages; ++i)
            many += i ? ",{\"objects\":[]}" : "{\"objects\":[]}";
        QTest::newRow("too many pages") << many + "]}" << "页数过多（最多 10000 页）";
        QTest::newRow("too large") << QByteArray() << "文件过大";
        QTest::newRow("a folder") << QByteArray() << "不是文件";
    }

    // A pages file is outside input: a bad one is refused with its path and the reason, and the preview
    // keeps what it showed.
    void badPagesFileRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        TestEnv env;
        ReportEngine engine;
        QVERIFY(prepareNotice(env, engine));
        QString path = env.path(QStringLiteral("坏的.rpf"));
        // The folder case creates a directory at the path. Empty content stands for the size case:
        // the file is grown to one byte over kMaxPagesFileSize, so the size check refuses it
        // before parsing.
        if (QString::fromUtf8(QTest::currentDataTag()) == QLatin1String("a folder")) {
            QVERIFY(QDir().mkpath(path));
        } else {
            writeFile(path, content);
            if (content.isEmpty()) {
                QFile f(path);
                QVERIFY(f.resize(kMaxPagesFileSize + 1));
            }
        }
        // The preview starts from the engine's pages. After the refused load they must be
        // unchanged.
        ReportPreview preview(engine.pages());
        QVERIFY(!preview.loadFile(path));
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].kind, Messages::Kind::Error);
        QVERIFY2(env.messages[0].text.contains(QDir::toNativeSeparators(path)), qPrintable(env.messages[0].text));
        QVERIFY2(env.messages[0].text.contains(expected), qPrintable(env.messages[0].text));
        QVERIFY(preview.pages() == engine.pages());
    }

    void pagesNotSaved_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        // A save with kMaxPages + 1 pages could not be read back by loadFile, so it is refused.
        // The second row points into a folder that does not exist.
        QTest::newRow("more pages than a file takes") << kMaxPages + 1 << "" << "打印页过多";
        QTest::newRow("no such folder") << 1 << "无此文件夹/" << "无法保存打印页文件";
    }

    // A save that cannot be read back, or cannot be written, says so with the file and leaves what
    // the file held.
    void pagesNotSaved()
    {
        QFETCH(int, pages);
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        TestEnv env;
        const QString path = env.path(folder + QStringLiteral("旧.rpf"));
        // Only the existing folder gets an old file. It must still hold "old" afterwards, and in
        // the missing folder no file may appear.
        if (folder.isEmpty())
            writeFile(path, "old");
        Pages p;
        p.pages.resize(pages);
        ReportPreview preview(p);
        QVERIFY(!preview.saveFile(path));
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].kind, Messages::Kind::Error);
        QVERIFY2(env.messages[0].text.contains(QDir::toNativeSeparators(path)), qPrintable(env.messages[0].text));
        QVERIFY2(env.messages[0].text.contains(expected), qPrintable(env.messages[0].text));
        QFile f(path);
        QCOMPARE(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>"),
                 folder.isEmpty() ? QByteArray("old") : QByteArray("<none>"));
    }

    // Cutting a pages file anywhere never crashes the reader.
    void truncatedPagesRefused()
    {
        const QByteArray whole = pagesFile();
        QString none;
        // The whole file must parse first, so each failure below comes from the cut alone.
        // Prefixes are taken every 7 bytes, stopping before the last byte.
        QVERIFY2(pagesFromJson(whole, &none), qPrintable(none));
        for (qsizetype n = 0; n < whole.size() - 1; n += 7) {
            QString problem;
            QVERIFY(!pagesFromJson(whole.left(n), &problem));
            QVERIFY(!problem.isEmpty());
        }
    }
};

// Generates main() for ReportTest. The generated moc file is included because the class is
// declared in this .cpp.
QTEST_MAIN(ReportTest)
#include "tst_report.moc"
