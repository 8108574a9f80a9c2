/*
 * Checks that grid printing lays a table view's visible columns onto pages and that the print
 * preview behaves as a user sees it. render prints a view through paintGridPages to an A4 PDF in a
 * temporary folder. readPdf runs the pdftotext tool with -bbox and parses its output into pages of
 * words with their boxes in points, so the checks can compare positions. Preview cases call
 * PrintGridEh with TestEnv's dialog hooks: each shown dialog goes to the next queued lambda, and
 * its name is recorded. fill builds a four-column model with one column that must never print.
 */
#include "TestEnv.h"

#include "report/ReportPreview.h"
#include "ui/DataGrid.h"
#include "report/GridPrint.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// One word of the PDF with its box in points; y grows down the page, which the checks that a title
// sits above the column titles rely on.
struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;
};

// A page's width and its words in the order pdftotext lists them. text() joins them with spaces
// for contains checks, and find returns the first word whose whole text matches, or nullptr.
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
    // The pointer goes into words and is valid only while the page it came from lives.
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
    // The PDF is read by the external pdftotext program with -bbox, writing to standard output via
    // "-".
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // A missing tool, a timeout after 60 seconds or a non-zero exit all give no pages, so the
    // page-count checks fail instead of the test hanging.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    QList<PdfPage> pages;
    // The lazy .*? stops each match at its own </page>; DotMatchesEverythingOption lets a page
    // body run over many lines.
    static const QRegularExpression pageRe(QStringLiteral(R"re(<page width="([\d.]+)" height="[\d.]+">(.*?)</page>)re"),
                                           QRegularExpression::DotMatchesEverythingOption);
    // Attributes are expected in this fixed order; the word text is taken raw up to the next '<',
    // so entities stay unexpanded.
    static const QRegularExpression wordRe(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto pm = pageRe.globalMatch(html); pm.hasNext();) {
        const auto m = pm.next();
        PdfPage page{m.captured(1).toDouble(), {}};
        for (auto wm = wordRe.globalMatch(m.captured(2)); wm.hasNext();) {
            const auto w = wm.next();
            // Field order matches Word: the text from capture 5, then xMin, yMin, xMax and yMax.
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
    // Column 2 holds SECRET keys and is hidden by the tests, so any SECRET in the output means a
    // hidden column was printed.
    model.setColumnCount(4);
    model.setHorizontalHeaderLabels({QStringLiteral("户号"), QStringLiteral("项目"), QStringLiteral("内部键"),
                                     QStringLiteral("金额")});
    // Row r gets household H plus r + 1 padded to three digits (r = 0 gives H001, r = 149 gives
    // H150) and amount 10.5 + r (r = 2 gives 12.5). The padding makes text order equal row order,
    // which the is_sorted check relies on.
    for (int r = 0; r < rows; ++r) {
        auto* amount = new QStandardItem;
        // The amount is stored as a double under DisplayRole, so the printer formats a number
        // rather than copying text.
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

    // The printer lives in its own block, so it is destroyed before readPdf opens the file it
    // wrote.
    QList<PdfPage> render(QTableView& grid, const QString& title, QPageLayout::Orientation orientation)
    {
        const QString path = m_dir.filePath(QStringLiteral("grid.pdf"));
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setPageOrientation(orientation);
            // The same file name is reused on every call, so each render reads only the PDF it has
            // just written.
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
        // 80 pixels per column leaves most of the page empty, so the position checks below show
        // whether columns are scaled up to fill the width.
        for (int c = 0; c < 4; ++c)
            grid.setColumnWidth(c, 80); // far narrower than the page

        const QList<PdfPage> pages = render(grid, QStringLiteral("费用明细表"), QPageLayout::Landscape);
        QCOMPARE(pages.size(), 1);
        const PdfPage& page = pages[0];
        // Landscape A4 is about 842 points wide and portrait about 595, so more than 800 proves
        // landscape.
        QVERIFY2(page.width > 800, "landscape A4");
        const QString text = page.text();
        for (const char* expected : {"费用明细表", "户号", "项目", "金额", "H001", "H003", "水费", "10.5", "12.5"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // Neither the hidden column's title nor any of its values may appear.
        QVERIFY2(!text.contains(QStringLiteral("SECRET")) && !text.contains(QStringLiteral("内部键")), "hidden column printed");

        // the title: about 12 points high, centred on the page, above the column titles
        const Word* title = page.find(QStringLiteral("费用明细表"));
        QVERIFY(title);
        // The title box must be between 9 and 17 points tall, which allows for font ascent and
        // descent around 12 points.
        QVERIFY2(title->yMax - title->yMin > 9 && title->yMax - title->yMin < 17, "12-point title");
        // The title's centre must lie within 3 points of the page's centre.
        QVERIFY(qAbs((title->xMin + title->xMax) / 2 - page.width / 2) < 3);
        QVERIFY(title->yMax <= page.find(QStringLiteral("户号"))->yMin);

        // the grid fills the page width: three columns of a third each, the amount right-aligned at the edge
        const Word* household = page.find(QStringLiteral("H001"));
        const Word* amount = page.find(QStringLiteral("10.5"));
        QVERIFY(household && amount);
        // The first column starts within the left tenth, the amount ends past 88% of the width,
        // and the middle column starts past 40%: the three visible columns stretch over the whole
        // printable width.
        QVERIFY(household->xMin < page.width * 0.1);
        QVERIFY(amount->xMax > page.width * 0.88);
        QVERIFY(page.find(QStringLiteral("项目"))->xMin > page.width * 0.4);
    }

    void longListRunsOverPagesWithTitleOnEach()
    {
        QStandardItemModel model;
        // 150 rows in portrait cannot fit on one page, so a page break must occur.
        fill(model, 150);
        QTableView grid;
        grid.setModel(&model);
        const QList<PdfPage> pages = render(grid, QStringLiteral("费用明细表"), QPageLayout::Portrait);
        QVERIFY2(pages.size() > 1, qPrintable(QString::number(pages.size())));
        QStringList households;
        for (const PdfPage& page : pages) {
            // Every page repeats the title and the column titles, not just the first.
            QVERIFY(page.find(QStringLiteral("费用明细表")));
            QVERIFY(page.find(QStringLiteral("户号")));
            for (const Word& w : page.words)
                if (w.text.startsWith(u'H'))
                    households << w.text;
        }
        // every row once, in order
        QCOMPARE(households.size(), 150);
        // Exactly 150 H words in page order means no row was lost or printed twice at a page
        // break.
        QCOMPARE(households.first(), QStringLiteral("H001"));
        QCOMPARE(households.last(), QStringLiteral("H150"));
        QVERIFY(std::is_sorted(households.begin(), households.end()));
    }

    // Among these rows only lower-case "s" gives portrait; "S" and the empty mode give landscape,
    // so the mode letter is matched with case.
    void previewOrientationByMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("orientation");
        QTest::newRow("s") << "s" << int(QPageLayout::Portrait);
        QTest::newRow("h") << "h" << int(QPageLayout::Landscape);
        QTest::newRow("S") << "S" << int(QPageLayout::Landscape);
        QTest::newRow("empty") << "" << int(QPageLayout::Landscape);
    }

    // The hook records the preview's orientation and page count and then rejects it, so nothing is
    // printed. A dialog that is not a ReportPreview leaves orientation at -1, which fails the
    // comparison.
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
        // Two rows fit on one page in either orientation.
        QCOMPARE(pages, 1);
        QVERIFY(env.messages.isEmpty());
    }

    // The footer row the grid shows is printed once, under the last row, as the grid shows it.
    void footerFollowsTheLastRow_data()
    {
        QTest::addColumn<bool>("footer");
        QTest::newRow("footer shown") << true;
        QTest::newRow("no footer") << false;
    }

    void footerFollowsTheLastRow()
    {
        QFETCH(bool, footer);
        TestEnv env;
        // The default TestEnv provides a database; table t is filled inside one transaction with
        // 90 rows, enough to run over several landscape pages.
        env.exec(QStringLiteral("create table t (hh TEXT, je REAL)"));
        env.inOneTransaction([&] {
            for (int i = 1; i <= 90; ++i)
                env.exec(QStringLiteral("insert into t values (?, ?)"),
                         {QStringLiteral("H%1").arg(i, 3, 10, QChar(u'0')), 0.1 * i});
        });
        // Each column entry gives a field, a title and a width of 80.
        DataGrid grid;
        grid.setColumns({{QStringLiteral("hh"), QStringLiteral("户号"), 80}, {QStringLiteral("je"), QStringLiteral("金额"), 80}});
        // Ordered by the zero-padded number, so H090 is the last row and lands on the last page.
        grid.openSql(QStringLiteral("select * from t order by hh"));
        if (footer) {
            grid.setFooterText(QStringLiteral("hh"), QStringLiteral("合计："));
            grid.setFooterSum(QStringLiteral("je"));
        }
        const QList<PdfPage> pages = render(grid, QStringLiteral("费用明细表"), QPageLayout::Landscape);
        // More than one page is needed so the test can tell a footer printed once from one
        // repeated on every page.
        QVERIFY(pages.size() > 1);
        QStringList totals;
        // Every occurrence of the footer label on every page is counted; with a footer there must
        // be exactly one.
        for (const PdfPage& page : pages)
            for (const Word& w : page.words)
                if (w.text == QStringLiteral("合计："))
                    totals << w.text;
        if (!footer) {
            QVERIFY(totals.isEmpty());
            return;
        }
        QCOMPARE(totals.size(), 1);
        const PdfPage& last = pages.last();
        const Word* label = last.find(QStringLiteral("合计："));
        // The sum is looked up by the text the grid itself shows, so the search does not depend on
        // number formatting; the next check then pins that text.
        const Word* sum = last.find(grid.footerText(QStringLiteral("je")));
        const Word* lastRow = last.find(QStringLiteral("H090"));
        QVERIFY2(label && sum && lastRow, qPrintable(last.text()));
        // Amounts are 0.1 × i for i from 1 to 90, so the sum is 0.1 × 4095 = 409.5.
        QCOMPARE(grid.footerText(QStringLiteral("je")), QStringLiteral("409.5"));
        // one row, under the last
        QVERIFY(label->yMin > lastRow->yMax && sum->yMin > lastRow->yMax);
        // Half the difference of the two y sums is the distance between the label's and the sum's
        // vertical centres; less than half a row height puts both on one line.
        QVERIFY(qAbs((label->yMin + label->yMax) - (sum->yMin + sum->yMax)) / 2 < (lastRow->yMax - lastRow->yMin) / 2);
        // The sum sits in the last column, which ends near the page's right edge, so its right end
        // lies past 85% of the width.
        QVERIFY2(sum->xMax > last.width * 0.85, "the sum stands at the right of its cell");
    }

    // The preview opens at its own size with the page as wide as the window, not as a strip.
    void previewOpensReadable()
    {
        TestEnv env(false);
        QStandardItemModel model;
        fill(model, 3);
        QTableView grid;
        grid.setModel(&model);
        // With the modal hook cleared the preview runs for real, so the zero-delay timer inspects
        // it once its event loop starts: it records the preview's size and scale, then rejects it
        // so PrintGridEh returns.
        Messages::setModalHook({});
        QSize shown;
        double pixelsPerMm = 0;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<ReportPreview*>(w); d && d->isVisible()) {
                    shown = d->size();
                    pixelsPerMm = d->pixelsPerMm();
                    d->reject();
                }
        });
        PrintGridEh(&grid, nullptr, QStringLiteral("费用明细表"), PageHeaderLine::None, QStringLiteral("h"));
        QCOMPARE(shown, QSize(1000, 760));
        // landscape A4 across about 950 pixels
        QVERIFY2(pixelsPerMm > 3 && pixelsPerMm < 3.6, qPrintable(QString::number(pixelsPerMm)));
    }

    // Page setup lays the list out again for the paper chosen, which print and export then use.
    void pageSetupLaysTheListOutAgain()
    {
        // 150 rows in landscape take several pages; switching to portrait fits more rows on each
        // page, so the count must drop.
        TestEnv env(false);
        QStandardItemModel model;
        fill(model, 150);
        QTableView grid;
        grid.setModel(&model);
        int before = 0;
        int after = 0;
        bool portrait = false;
        env.dialogs.push_back([&](QDialog* d) {
            auto* preview = qobject_cast<ReportPreview*>(d);
            before = preview->pageCount();
            // The second hook is queued while the first is still running, because the page setup
            // dialog opens from inside the preview when its button is clicked.
            env.dialogs.push_back([](QDialog* setup) {
                qobject_cast<QPageSetupDialog*>(setup)->printer()->setPageOrientation(QPageLayout::Portrait);
                return int(QDialog::Accepted);
            });
            // The tool button is found by its object name pageSetup; the counts are read after the
            // click, once the list has been laid out again for portrait.
            preview->findChild<QToolButton*>(QStringLiteral("pageSetup"))->click();
            after = preview->pageCount();
            portrait = !preview->pages().page.landscape;
            return int(QDialog::Rejected);
        });
        PrintGridEh(&grid, nullptr, QStringLiteral("费用明细表"), PageHeaderLine::None, QStringLiteral("h"));
        // Both dialogs must have been shown, in this order, as recorded by object name.
        QCOMPARE(env.dialogsShown, (QStringList{"PrintGridEhPreview", "pageSetupDialog"}));
        QVERIFY(portrait);
        QVERIFY2(after < before, qPrintable(QStringLiteral("%1 pages, then %2").arg(before).arg(after)));
    }

    void emptyListDoesNothing()
    {
        TestEnv env(false);
        QStandardItemModel model;
        // Zero rows: printing must show no preview and no message.
        fill(model, 0);
        QTableView grid;
        grid.setModel(&model);
        PrintGridEh(&grid, nullptr, QStringLiteral("费用明细表"), PageHeaderLine::None, QStringLiteral("h"));
        QVERIFY(env.dialogsShown.isEmpty());
        QVERIFY(env.messages.isEmpty());
    }
};

// Creates the application object that printers and widgets need and runs every test slot in order.
QTEST_MAIN(GridPrintTest)
#include "tst_gridprint.moc"
