/*
 * Sweeps every window and dialog for one-line fields that would keep a line break, then pastes
 * breaks into particular fields and follows the text into the settings file and the database,
 * where each break arrives as a space. init starts a logged-in main window for every test through
 * startLoggedIn. cleanup tears things down in the order main window, environment, session. The
 * sweep asks each QLineEdit's validator about a sample text. The paste helper goes through the
 * real clipboard and the Paste key sequence, so a field's own input handling sees the text the way
 * a user's paste would.
 */
#include "ChargeEntryDialog.h"
#include "MainWindowFixture.h"

#include "admin/FolderChooser.h"
#include "admin/TDialogfm.h"
#include "admin/TFormmmts.h"
#include "admin/TFormxgyhm.h"
#include "admin/TFormxtbf.h"
#include "admin/Tmmlr1_fm.h"
#include "admin/Tqdljfm.h"
#include "admin/TFormqdlj2.h"
#include "admin/Tuserfm.h"
#include "app/Tloginfm.h"
#include "basicdata/TFormdyzl.h"
#include "basicdata/TFormxgyh.h"
#include "basicdata/TFormxzxmmc.h"
#include "basicdata/TFormxzyh.h"
#include "bills/TFormdyzt.h"
#include "charging/TFormdcyh.h"
#include "charging/TFormdyts.h"
#include "common/AppPaths.h"
#include "ui/KeyFilters.h"
#include "data/OperatorStore.h"
#include "report/ReportDesigner.h"
#include "report/ReportTemplate.h"
#include "ui/DataGrid.h"
#include "ui/GridFindDialog.h"
#include "ui/TBrDateForm.h"
#include "ui/TextFields.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QValidator>

// No line break reaches a one-line field: not typed, pasted or set by code. Every field of every
// window is asked, so that a field added later without the shared set-up is caught here.
class OneLineFieldsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Built with a reference to env, so cleanup resets it before env is destroyed.
    std::unique_ptr<MainWindowFixture> main;

    // The fields under `w` that would keep a line break handed to them, by name.
    static QStringList keepingBreaks(QWidget* w)
    {
        // Names are collected as "window.field". An empty result means every field refuses or
        // strips breaks.
        QStringList out;
        for (QLineEdit* e : w->findChildren<QLineEdit*>()) {
            // a spin box's own validator refuses any such text
            if (qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
                continue;
            // The sample holds all three break forms: CRLF, LF and a lone CR.
            QString text = QStringLiteral("a\r\nb\nc\rd");
            int pos = int(text.size());
            // A field keeps breaks when it has no validator, or when its validator accepts the
            // text and leaves a break in it. validate may rewrite text in place, so a validator
            // that turns the sample into "a b c d" passes.
            const bool keeps = !e->validator()
                || (e->validator()->validate(text, pos) != QValidator::Invalid
                    && (text.contains(u'\n') || text.contains(u'\r')));
            if (keeps) {
                // The line edit inside a combo box is reported under the combo box's name.
                QWidget* named = qobject_cast<QComboBox*>(e->parentWidget()) ? e->parentWidget() : e;
                out << w->objectName() + u'.' + named->objectName();
            }
        }
        return out;
    }

    static void paste(QLineEdit* field, const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        field->setFocus();
        // Selecting everything first makes the paste replace the field's content instead of
        // inserting at the cursor.
        field->selectAll();
        QTest::keySequence(field, QKeySequence::Paste);
    }

private slots:
    void init() { QVERIFY(startLoggedIn(env, main)); }
    void cleanup()
    {
        main.reset();
        env.reset();
        resetSession();
    }

    // Child windows are opened through runMenuCommand, dialogs are constructed directly, and the
    // folder-name input box is caught as it appears. Every name that keeps breaks is collected,
    // and the list must end up empty.
    void everyWindowsFieldsTakeNoLineBreak()
    {
        QStringList keeping;
        TFormmain& w = *main->window;
        // the child windows, through the menu
        for (const char* item : {"s_khzlgl", "N18", "s_qtsz", "N13", "s_sjtj", "s_xhmxcx", "N6", "s_xzczy",
                                 "s_czysqgl", "s_sjbf", "s_csh", "N4", "TFormxhtj"}) {
            // TFormxhtj has no menu item here. It is opened with the spSkinButton5 button on the
            // main window.
            if (qstrcmp(item, "TFormxhtj") == 0)
                w.findChild<QPushButton*>(QStringLiteral("spSkinButton5"))->click();
            else
                w.runMenuCommand(QString::fromLatin1(item));
            // A command that opened no child window fails the test, with the item named.
            QVERIFY2(!w.mdiArea()->subWindowList().isEmpty(), item);
            for (QMdiSubWindow* sub : w.mdiArea()->subWindowList())
                keeping << keepingBreaks(sub->widget());
            // the grid's find dialog of each list
            if (DataGrid* grid = w.mdiArea()->findChild<DataGrid*>()) {
                GridFindDialog find(grid);
                keeping << keepingBreaks(&find);
            }
        }
        // the dialogs
        std::vector<std::unique_ptr<QWidget>> dialogs;
        dialogs.push_back(std::make_unique<TFormxzyh>(&w));
        dialogs.push_back(std::make_unique<TFormxgyh>(&w));
        dialogs.push_back(std::make_unique<TFormxzxmmc>(&w));
        dialogs.push_back(std::make_unique<TFormxgxmmc>(&w, 1, QStringLiteral("水费"), QStringLiteral("2")));
        dialogs.push_back(std::make_unique<TFormdyzl>(&w));
        dialogs.push_back(std::make_unique<TFormdyzt>(&w));
        dialogs.push_back(std::make_unique<TFormdcyh>(&w));
        dialogs.push_back(std::make_unique<TFormxzsf>(&w));
        dialogs.push_back(std::make_unique<TFormdyts>(&w));
        dialogs.push_back(std::make_unique<TBrDateForm>(&w));
        dialogs.push_back(std::make_unique<TDialogfm>(&w));
        dialogs.push_back(std::make_unique<Tmmlr1_fm>(&w));
        dialogs.push_back(std::make_unique<TFormxgyhm>(&w));
        dialogs.push_back(std::make_unique<TFormmmts>(&w));
        dialogs.push_back(std::make_unique<Tqdljfm>(&w));
        dialogs.push_back(std::make_unique<TFormqdlj2>(&w));
        dialogs.push_back(std::make_unique<Tloginfm>(&w));
        dialogs.push_back(std::make_unique<ReportDesigner>(Report::Template(), env->path(QStringLiteral("x.rmf"))));
        for (const auto& d : dialogs) {
            // Dialogs without an object name are reported under their class name.
            if (d->objectName().isEmpty())
                d->setObjectName(QString::fromLatin1(d->metaObject()->className()));
            keeping << keepingBreaks(d.get());
        }
        // the name asked by "新建文件夹"
        env->dialogs.push_back([&](QDialog* d) {
            keeping << keepingBreaks(d);
            return int(QDialog::Rejected);
        });
        // Index 14 is the Tqdljfm pushed above, so this index must follow any change to the order
        // of the list.
        static_cast<Tqdljfm*>(dialogs[14].get())->BitBtn1Click();
        QCOMPARE(env->dialogsShown, QStringList{"InputBox"});
        QCOMPARE(keeping, QStringList());
    }

    // The issue in full: a folder pasted with a line break, then a bill is saved.
    void aPastedBreakInTheBackupFolderLeavesBillSavesWorking()
    {
        main->window->runMenuCommand(QStringLiteral("s_sjbf"));
        // Formxtbf is the window the s_sjbf command opened.
        TFormxtbf* w = Formxtbf;
        QVERIFY(w);
        const QString folder = env->path(QStringLiteral("office"));
        paste(child<QLineEdit>(w, "Edit213"), folder + QStringLiteral("\nbackup\r\n"));
        click(w, "spSkinButton3");
        // Each break became one space: the LF before backup and the trailing CRLF each gave " ".
        QCOMPARE(GlobalSettings->strautopath, folder + QStringLiteral(" backup "));
        QVERIFY(env->iniText().contains(QStringLiteral("\nstrautopath=") + folder + QStringLiteral(" backup \n")));

        // A fixed clock gives the bill a known date. It is cleared again once the bill is saved.
        Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(9, 30)));
        session().CurrentOperatorName = QStringLiteral("张三");
        GlobalSettings->s_dyts = QStringLiteral("否");
        env->exec(QStringLiteral("insert into d_khmcb (xh, hh, hm) values (1, '1-101', '王五')"));
        // The bill dialog is filled in by object name with setText, and only the notes field goes
        // through a real paste.
        auto d = newBillDialog();
        for (const auto& [control, value] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"ComboBox13", "水电物业费"}, {"Edit5", "1"}, {"Edit4", "1-101"}, {"Edit6", "王五"},
                 {"Edit7", "东区"}, {"ComboBox10", "李四"}, {"cbdy", "是"}, {"Edit9", "100"}, {"Edit10", "150"},
                 {"Edit14", "2"}})
            d->setText(QString::fromLatin1(control), QString::fromUtf8(value));
        // the notes pasted with breaks too: they go to the settings file with the bill
        paste(d->findChild<QLineEdit*>(QStringLiteral("esbzsm")), QStringLiteral("三月\n四月"));
        // Saving the bill also writes the notes to the settings file. The saved bill and no
        // messages show that the space-joined folder caused no failure.
        d->BitBtn5Click();
        Clock::setNow({});
        QCOMPARE(env->messageTexts(), QStringList());
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_djb")).toInt(), 1);
        QCOMPARE(GlobalSettings->ss_sbzsm, QStringLiteral("三月 四月"));
    }

    // Pasted into the operator window: the code, name and ID land as one line; the ID's key filter
    // takes a paste whole or not at all.
    void pastedOperatorFields()
    {
        main->window->runMenuCommand(QStringLiteral("s_xzczy"));
        Tuserfm* w = userfm;
        QVERIFY(w);
        // A zero interval lets the window reach Browse without the half-second wait.
        child<QTimer>(w, "Timer1")->setInterval(0);
        QTRY_COMPARE(w->state(), Tuserfm::State::Browse);
        // spSkinButton1 starts a new operator record.
        click(w, "spSkinButton1");
        paste(child<QLineEdit>(w, "DBEdit1"), QStringLiteral("ab\ncd"));
        paste(child<QLineEdit>(w, "DBEdit2"), QStringLiteral("李\r\n四"));
        // The ID field's key filter takes a paste whole or not at all. Letters and a break in the
        // text leave the field empty.
        paste(child<QLineEdit>(w, "DBEdit3"), QStringLiteral("0a\n7x2"));
        QCOMPARE(child<QLineEdit>(w, "DBEdit3")->text(), QString());
        paste(child<QLineEdit>(w, "DBEdit3"), QStringLiteral("072"));
        QCOMPARE(child<QLineEdit>(w, "DBEdit3")->text(), QStringLiteral("072"));
        QString password, afterControl;
        // Answers the password dialog that saving shows.
        env->dialogs.push_back([&password, &afterControl](QDialog* d) {
            paste(child<QLineEdit>(d, "Edit1"), QStringLiteral("4x\n2"));
            paste(child<QLineEdit>(d, "Edit1"), QStringLiteral("42"));
            // eight digits would be cut to seven, a password the clerk never chose; a Backspace
            // character is no digit
            paste(child<QLineEdit>(d, "Edit1"), QStringLiteral("1\b2"));
            afterControl = child<QLineEdit>(d, "Edit1")->text();
            // Eight digits are refused whole, so the field keeps "42".
            paste(child<QLineEdit>(d, "Edit1"), QStringLiteral("12345678"));
            password = child<QLineEdit>(d, "Edit1")->text();
            click(d, "BitBtn1");
            return d->result();
        });
        click(w, "spSkinButton5");
        QCOMPARE(afterControl, QStringLiteral("42"));
        QCOMPARE(password, QStringLiteral("42"));
        QCOMPARE(env->messageTexts(), QStringList());
        // The code pasted as "ab\ncd" was stored as "ab cd".
        QCOMPARE(env->rows(QStringLiteral("select dm, loginuser, userid from userk where userid='072'")).value(0).value(0),
                 QVariant(QStringLiteral("ab cd")));
        QCOMPARE(env->scalar(QStringLiteral("select loginuser from userk where userid='072'")).toString(),
                 QStringLiteral("李 四"));
        // The password was stored under the code with its space, as the one typed.
        QVERIFY(OperatorStore::passwordMatches(QStringLiteral("ab cd"), QStringLiteral("42")));

        // the rename dialog's field
        env->dialogs.push_back([](QDialog* d) {
            paste(child<QLineEdit>(d, "Edit1"), QStringLiteral("王\n五"));
            click(d, "BitBtn1");
            return d->result();
        });
        // Selects the second row of the list, which the rename below changes to "王 五" for the
        // operator with ID 072.
        w->grid()->setCurrentRow(1);
        click(w, "spSkinButton8");
        QCOMPARE(env->scalar(QStringLiteral("select loginuser from userk where userid='072'")).toString(),
                 QStringLiteral("王 五"));
    }

    void pastedNewFolderName()
    {
        Tqdljfm chooser(main->window.get());
        env->dialogs.push_back([](QDialog* d) {
            // The input box is accepted with a name containing a break, and the folder is created
            // with a space in its place.
            paste(d->findChild<QLineEdit*>(), QStringLiteral("年底\n备份"));
            return int(QDialog::Accepted);
        });
        chooser.BitBtn1Click();
        QVERIFY(QFileInfo(AppPaths::programDir() + QStringLiteral("年底 备份")).isDir());
        // No folder whose name contains a newline exists under the program folder.
        QCOMPARE(QDir(AppPaths::programDir()).entryList({QStringLiteral("*\n*")}, QDir::Dirs), QStringList());
    }

    // The menu of a filtered field pastes through the filter as Control+V does: whole or not at all.
    void pasteFromTheFieldsMenuIsFiltered()
    {
        QLineEdit field;
        // A field given the shared single-line set-up plus the digits-only key filter.
        TextFields::singleLine(&field);
        installKeyFilter(&field, KeyFilterDigits);
        field.show();
        const auto pasteByMenu = [&field](const QString& text) {
            QGuiApplication::clipboard()->setText(text);
            bool pasted = false;
            // The context menu runs its own event loop, so this zero-delay timer fires while the
            // menu is open. It triggers the Paste entry and closes the menu, which lets sendEvent
            // return.
            QTimer::singleShot(0, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu)
                    return;

                for (QAction* a : menu->actions())
                    if (a->text().startsWith(QCoreApplication::translate("QLineEdit", "&Paste"))) {
                        a->trigger();
                        pasted = true;
                    }
                menu->close();
            });
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), field.mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(&field, &event);
            // pasted is true only if a Paste entry was found and triggered, so a menu without one
            // fails the QVERIFY.
            return pasted;
        };
        // The mixed text is refused whole, so nothing of it lands.
        QVERIFY(pasteByMenu(QStringLiteral("1a2\n3")));
        QCOMPARE(field.text(), QString());
        QVERIFY(pasteByMenu(QStringLiteral("123")));
        QCOMPARE(field.text(), QStringLiteral("123"));
        // text set by code is the program's own: the filter leaves it alone
        field.setText(QStringLiteral("-1.5"));
        QCOMPARE(field.text(), QStringLiteral("-1.5"));
    }
};

QTEST_MAIN(OneLineFieldsTest)
#include "tst_onelinefields.moc"
