#include "TestEnv.h"

#include "ui/GridPrint.h"

#include "report/ReportPreview.h"
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;
};

struct PdfPage {
    double width;
    QList<Word> words;
    QString text() const
    {
        QStringList t;
        for (const Word& w : words)
            t << w.text;
        return t.join(' ');
    }
    const Word* find(const QString& text) const
    {
        for (const Word& w : words)
            if (w.text == text)
                return &w;
        return nullptr;
    }
};

// The words of each page with their boxes, in points, as pdftotext reads them.
QList<PdfPage> readPdf(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    QList<PdfPage> pages;
    static const QRegularExpression pageRe(QStringLiteral(R"re(<page width="([\d.]+)" height="[\d.]+">(.*?)</page>)re"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression wordRe(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto pm = pageRe.globalMatch(html); pm.hasNext();) {
        const auto m = pm.next();
        PdfPage page{m.captured(1).toDouble(), {}};
        for (auto wm = wordRe.globalMatch(m.captured(2)); wm.hasNext();) {
            const auto w = wm.next();
            page.words.append({w.captured(5), w.captured(1).toDouble(), w.captured(2).toDouble(),
                               w.captured(3).toDouble(), w.captured(4).toDouble()});
        }
        pages.append(page);
    }
    return pages;
}

// A fee-detail-like list: household, item, a hidden key and the amount.
void fill(QStandardItemModel& model, int rows)
{
    model.setColumnCount(4);
    model.setHorizontalHeaderLabels({QStringLiteral("户号"), QStringLiteral("项目"), QStringLiteral("内部键"),
                                     QStringLiteral("金额")});
    for (int r = 0; r < rows; ++r) {
        auto* amount = new QStandardItem;
        amount->setData(10.5 + r, Qt::DisplayRole);
        model.appendRow({new QStandardItem(QStringLiteral("H%1").arg(r + 1, 3, 10, QChar(u'0'))),
                         new QStandardItem(QStringLiteral("水费")), new QStandardItem(QStringLiteral("SECRET%1").arg(r)),
                         amount});
    }
}

}

class GridPrintTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QList<PdfPage> render(QTableView& grid, const QString& title, QPageLayout::Orientation orientation)
    {
        const QString path = m_dir.filePath(QStringLiteral("grid.pdf"));
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setPageOrientation(orientation);
            paintGridPages(&printer, &grid, title, PageHeaderLine::None);
        }
        return readPdf(path);
    }

private slots:
    void pagesShowTitleColumnsAndRowsScaledToWidth()
    {
        QStandardItemModel model;
        fill(model, 3);
        QTableView grid;
        grid.setModel(&model);
        grid.setColumnHidden(2, true);
        for (int c = 0; c < 4; ++c)
            grid.setColumnWidth(c, 80); // far narrower than the page

        const QList<PdfPage> pages = render(grid, QStringLiteral("费用明细表"), QPageLayout::Landscape);
        QCOMPARE(pages.size(), 1);
        const PdfPage& page = pages[0];
        QVERIFY2(page.width > 800, "landscape A4");
        const QString text = page.text();
        for (const char* expected : {"费用明细表", "户号", "项目", "金额", "H001", "H003", "水费", "10.5", "12.5"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        QVERIFY2(!text.contains(QStringLiteral("SECRET")) && !text.contains(QStringLiteral("内部键")), "hidden column printed");

        // the title: about 12 points high, centred on the page, above the column titles
        const Word* title = page.find(QStringLiteral("费用明细表"));
        QVERIFY(title);
        QVERIFY2(title->yMax - title->yMin > 9 && title->yMax - title->yMin < 17, "12-point title");
        QVERIFY(qAbs((title->xMin + title->xMax) / 2 - page.width / 2) < 3);
        QVERIFY(title->yMax <= page.find(QStringLiteral("户号"))->yMin);

        // the grid fills the page width: three columns of a third each, the amount right-aligned at the edge
        const Word* household = page.find(QStringLiteral("H001"));
        const Word* amount = page.find(QStringLiteral("10.5"));
        QVERIFY(household && amount);
        QVERIFY(household->xMin < page.width * 0.1);
        QVERIFY(amount->xMax > page.width * 0.88);
        QVERIFY(page.find(QStringLiteral("项目"))->xMin > page.width * 0.4);
    }

    void longListRunsOverPagesWithTitleOnEach()
    {
        QStandardItemModel model;
        fill(model, 150);
        QTableView grid;
        grid.setModel(&model);
        const QList<PdfPage> pages = render(grid, QStringLiteral("费用明细表"), QPageLayout::Portrait);
        QVERIFY2(pages.size() > 1, qPrintable(QString::number(pages.size())));
        QStringList households;
        for (const PdfPage& page : pages) {
            QVERIFY(page.find(QStringLiteral("费用明细表")));
            QVERIFY(page.find(QStringLiteral("户号")));
            for (const Word& w : page.words)
                if (w.text.startsWith(u'H'))
                    households << w.text;
        }
        // every row once, in order
        QCOMPARE(households.size(), 150);
        QCOMPARE(households.first(), QStringLiteral("H001"));
        QCOMPARE(households.last(), QStringLiteral("H150"));
        QVERIFY(std::is_sorted(households.begin(), households.end()));
    }

    void previewOrientationByMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("orientation");
        QTest::newRow("s") << "s" << int(QPageLayout::Portrait);
        QTest::newRow("h") << "h" << int(QPageLayout::Landscape);
        QTest::newRow("S") << "S" << int(QPageLayout::Landscape);
        QTest::newRow("empty") << "" << int(QPageLayout::Landscape);
    }

    void previewOrientationByMode()
    {
        QFETCH(QString, mode);
        QFETCH(int, orientation);
        TestEnv env(false);
        QStandardItemModel model;
        fill(model, 2);
        QTableView grid;
        grid.setModel(&model);
        int shownOrientation = -1;
        int pages = 0;
        env.dialogs.push_back([&](QDialog* d) {
            auto* preview = qobject_cast<ReportPreview*>(d);
            if (!preview)
                return int(QDialog::Rejected);
            shownOrientation = preview->printer()->pageLayout().orientation();
            pages = preview->pageCount();
            return int(QDialog::Rejected);
        });
        PrintGridEh(&grid, nullptr, QStringLiteral("费用明细表"), PageHeaderLine::None, mode);
        QCOMPARE(env.dialogsShown.size(), 1);
        QCOMPARE(shownOrientation, orientation);
        QCOMPARE(pages, 1);
        QVERIFY(env.messages.isEmpty());
    }

    void emptyListDoesNothing()
    {
        TestEnv env(false);
        QStandardItemModel model;
        fill(model, 0);
        QTableView grid;
        grid.setModel(&model);
        PrintGridEh(&grid, nullptr, QStringLiteral("费用明细表"), PageHeaderLine::None, QStringLiteral("h"));
        QVERIFY(env.dialogsShown.isEmpty());
        QVERIFY(env.messages.isEmpty());
    }
};

QTEST_MAIN(GridPrintTest)
#include "tst_gridprint.moc"
