// Renders 2,000 one-page receipts from the bill buffer to PDF; the batch print must stay under 20 seconds.
#include "TestEnv.h"

#include "data/Tdbhouse.h"
#include "report/ReportEngine.h"
#include "ui/Fonts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <cstdio>

int main(int argc, char** argv)
{
    // Set before the application object is built, so rendering needs no display unless a platform
    // was asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installFontSubstitutes();
    const int bills = 2000;
    TestEnv env;
    // The report layout is copied into the test environment's own report folder before the engine
    // loads it by name below.
    QDir().mkpath(env.path(QStringLiteral("report")));
    QFile::copy(QStringLiteral(SOURCE_DIR "/resources/report/st.rmf"), env.path(QStringLiteral("report/st.rmf")));
    // the fixture in this counter's buffer, in one commit: the timing below is the rendering
    {
        Tdbhouse::Transaction fixture;
        // Example: i = 7 gives bill number "SD0000000007", xh 7, hh "1-7" and hm "住户7", so every
        // row differs only in these.
        for (int i = 1; i <= bills; ++i)
            env.counterExec(QStringLiteral(
                         "insert into d_djbdy (djh, nf, yf, drq, xh, hh, hm, xqmc, sds1, sds2, sdl, ssh, shjsl, sdj, sje, "
                         "dds1, dds2, ddl, dsh, dhjsl, ddj, dje, xmlb1, xmje1, xmlb2, xmje2, zje, czy, sfy, zjedx, gsmc, "
                         "wymj, lwymj, wydj, lwydj, wysl, lwysl, wyje, lwyje, wybz, lwybz, zbzsm, bl1, bl3, dmc, dymc) "
                         "values (?, 2024, 5, '2024-05-06', ?, ?, ?, '阳光花园', 120, 135, 15, 0, 15, 2.8, 42, 3000, 3120, "
                         "120, 0, 120, 0.6, 72, '垃圾费', 10, '停车费', 50, 276.6, '李收费', '王收款', '贰佰柒拾陆元陆角整', "
                         "'阳光花园物业管理处', '85.5', '面积:', '1.2', '单价:', '1', '数量:', '102.6', '物业费:', '', "
                         "'备注:', '', '1', '1', '1栋', '2单元')"),
                     {QStringLiteral("SD%1").arg(i, 10, 10, QLatin1Char('0')), i, QStringLiteral("1-%1").arg(i),
                      QStringLiteral("住户%1").arg(i)});
        // All 2,000 inserts land in this single commit.
        fixture.commit();
    }

    // The clock starts before load and prepare, so the figure covers loading the layout and
    // preparing it as well as rendering.
    QElapsedTimer timer;
    timer.start();
    ReportEngine engine;
    // Exit status 2 marks a setup or render failure, distinct from 1 for a missed limit.
    if (!engine.load(QStringLiteral("st")) || !engine.prepare())
        return 2;
    const QString pdf = env.path(QStringLiteral("bench.pdf"));
    QPdfWriter writer(pdf);
    if (!engine.render(&writer))
        return 2;
    const double seconds = timer.elapsed() / 1000.0;
    std::printf("%d receipts, %d pages, %.1f MB PDF: %.2f s (limit 20 s)\n", bills, engine.pageCount(),
                QFileInfo(pdf).size() / 1048576.0, seconds);
    // Passes only when the time is under 20 s and there is exactly one page per bill.
    return seconds < 20.0 && engine.pageCount() == bills ? 0 : 1;
}
