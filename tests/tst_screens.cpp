/*
 * Checks two things about open dialogs, once prepareApplication has set up the application. A box
 * from Messages::plain must be wider than its bold caption plus room for the frame's controls.
 * Qt's non-native file dialog, run through Messages::runModal, must show Chinese type and size
 * texts, the program's date format, and a date column wide enough for its text. Each test inspects
 * its dialog while it is open: the first through a zero-delay timer that fires inside the box's
 * event loop, the second through the hook that Messages hands the dialog to.
 */
#include "app/Startup.h"
#include "common/AppTitle.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

// What every window shares on screen: the Chinese of Qt's own dialogs, captions not cut off.
class ScreensTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any test, so both dialogs are built with the application set up the way the
    // program sets it up at start.
    void initTestCase() { prepareApplication(*qApp); }

    void messageBoxIsAsWideAsItsCaption_data()
    {
        QTest::addColumn<QString>("caption");
        // An empty caption makes the box carry appTitle(), which is what the title comparison
        // below expects for this row.
        QTest::newRow("application title") << QString();
        // The long caption is there to make the caption, not the message text, decide how wide the
        // box must be.
        QTest::newRow("long caption") << QStringLiteral("物业收费管理系统数据备份和恢复：备份文件夹不存在或者没有写入的权限");
    }
    void messageBoxIsAsWideAsItsCaption()
    {
        QFETCH(QString, caption);
        int width = 0;
        int needed = 0;
        QString title;
        // The timer is queued before Messages::plain blocks, so it runs inside the box's own event
        // loop while the box is the active modal widget; the lambda measures the box and then
        // accepts it so that plain can return.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            QFont bold = box->font();
            bold.setBold(true);
            // the frame's icon and its three buttons beside the caption, each about a title bar's height
            needed = QFontMetrics(bold).horizontalAdvance(title) +
                     4 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
            width = box->width();
            box->accept();
        });
        Messages::plain(QStringLiteral("好"), caption);
        // An empty row expects the application title, and any other row expects its caption shown
        // unchanged.
        QCOMPARE(title, caption.isEmpty() ? appTitle() : caption);
        // The comparison is strict, so a box exactly as wide as the estimate still fails.
        QVERIFY2(width > needed, qPrintable(QStringLiteral("%1 <= %2").arg(width).arg(needed)));
    }

    // Qt's own file dialog: type names in Chinese, dates as the program writes them and not cut off.
    void fileDialogSpeaksChinese()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("备份")));
        // A 12-byte file is written so that the size column has a known value to compare against
        // its Chinese text.
        QFile file(dir.filePath(QStringLiteral("a.xls")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(12, 'x'));
        file.close();
        const QDateTime stamp(QDate(2026, 12, 12), QTime(9, 5));
        // setFileTime works only on an open file, so the file is opened a second time after its
        // contents are written.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
        file.close();

        QFileDialog dialog;
        // Without the native dialog, Qt's own widgets exist, including the tree view named
        // "treeView" that the hook looks up.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setViewMode(QFileDialog::Detail);
        dialog.setDirectory(dir.path());
        QString folderType, dateText, sizeText;
        int dateWidth = 0, dateNeeded = 0;
        Messages::setModalHook([&](QDialog* d) -> int {
            auto* view = d->findChild<QTreeView*>(QStringLiteral("treeView"));
            QAbstractItemModel* model = view->model();
            d->show();
            // The directory listing fills in asynchronously after show, so the hook waits up to 5
            // s for both entries, the folder and the file, before reading any cells.
            if (!QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) == 2; }, 5000))
                return QDialog::Rejected;
            // Columns follow the model's order: 0 is the name, 1 the size, 2 the type and 3 the
            // modification date; the folder is picked out by its name.
            for (int r = 0; r < 2; ++r) {
                const QString type = model->index(r, 2, view->rootIndex()).data().toString();
                if (model->index(r, 0, view->rootIndex()).data().toString() == QStringLiteral("备份")) {
                    folderType = type;
                } else {
                    dateText = model->index(r, 3, view->rootIndex()).data().toString();
                    sizeText = model->index(r, 1, view->rootIndex()).data().toString();
                    // The date text's advance in the view's own font is what the header section
                    // must at least equal for the text not to be elided.
                    dateNeeded = view->fontMetrics().horizontalAdvance(dateText);
                    dateWidth = view->header()->sectionSize(3);
                }
            }
            // The dialog is never accepted; the return value only ends runModal.
            return int(QDialog::Rejected);
        });
        Messages::runModal(&dialog);
        // Clears the hook so later runModal calls do not reach this lambda, whose captured
        // references end with this test.
        Messages::setModalHook({});
        QCOMPARE(folderType, QStringLiteral("文件夹"));
        QCOMPARE(dateText, QStringLiteral("2026-12-12 09:05"));
        QCOMPARE(sizeText, QStringLiteral("12 字节"));
        QVERIFY2(dateWidth >= dateNeeded, qPrintable(QStringLiteral("%1 < %2").arg(dateWidth).arg(dateNeeded)));
    }
};

QTEST_MAIN(ScreensTest)
#include "tst_screens.moc"
