/*
 * Runs the modal login dialog, which checks an operator's code and numeric password against the
 * operator register. On success it fills the shared session and enables the main menu items the
 * operator is granted. Each showing reloads the remembered code and the default-password note. The
 * 登录 button, or Enter in a filled password field, runs BitBtn1Click, which counts failures and
 * rejects the dialog on the third. done also closes the main window when the dialog ends before
 * any attempt was submitted in that showing, so leaving without trying ends the program.
 */
#include "app/Tloginfm.h"

#include "app/MainCommands.h"
#include "app/TFormmain.h"
#include "common/DateText.h"
#include "common/NumberText.h"
#include "data/DatabaseSetup.h"
#include "data/OperatorStore.h"
#include "data/PasswordHash.h"
#include "data/PermissionStore.h"
#include "data/Session.h"
#include "settings/TGlobal.h"
#include "ui/Fonts.h"
#include "ui/Messages.h"
#include "ui/TextFields.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>

// CustomizeWindowHint with only WindowTitleHint gives a title bar without close or minimise
// buttons, and reject() is empty, so the dialog ends only through done from its own handlers.
Tloginfm::Tloginfm(TFormmain* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , m_main(mainWindow)
{
    setObjectName(QStringLiteral("loginfm"));
    setWindowTitle(QStringLiteral("用户登录"));
    setFont(formFont(QStringLiteral("宋体"), 9));

    auto* grid = new QGridLayout;
    auto* label1 = new QLabel(QStringLiteral("用户代码："), this);
    label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // the code is kept in the settings file as the next start's proposal
    TextFields::forColumn(Edit1, "userk", "dm");
    auto* label2 = new QLabel(QStringLiteral("口    令:"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    TextFields::singleLine(Edit2);
    Edit2->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*"
    grid->addWidget(label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(Edit2, 1, 1);

    // server name of an earlier networked version; kept, never shown
    auto* label4 = new QLabel(QStringLiteral("服务器电脑名称或IP"), this);
    label4->setObjectName(QStringLiteral("Label4"));
    label4->hide();
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    TextFields::singleLine(Edit3);
    Edit3->hide();

    lts = new QLabel(this);
    lts->setObjectName(QStringLiteral("lts"));
    lts->setStyleSheet(QStringLiteral("color: blue;"));
    lts->setWordWrap(true);

    auto* login = new QPushButton(QStringLiteral("登录"), this);
    login->setObjectName(QStringLiteral("spSkinButton3"));
    auto* quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("spSkinButton1"));
    // The hidden BitBtn1/BitBtn2 pair is wired to the same handlers as the visible buttons below,
    // so either name reaches the login and the exit.
    auto* bitBtn1 = new QPushButton(QStringLiteral("登陆"), this);
    bitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    bitBtn1->hide();
    auto* bitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    bitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    bitBtn2->hide();
    // No button is a default button, so Enter in a field never clicks one; Enter is handled only
    // by the returnPressed connections below.
    for (QPushButton* b : {login, quit, bitBtn1, bitBtn2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(login);
    buttons->addWidget(quit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(lts);
    layout->addLayout(buttons);
    setMinimumWidth(300);

    connect(login, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(bitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(quit, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(bitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    // Enter in an empty code field does nothing; with a code it moves on to the password.
    connect(Edit1, &QLineEdit::returnPressed, this, [this] {
        if (!Edit1->text().isEmpty())
            Edit2->setFocus();
    });
    // Enter starts an attempt only when both fields are filled, so it never shows the empty-field
    // message that the 登录 button shows.
    connect(Edit2, &QLineEdit::returnPressed, this, [this] {
        if (!Edit2->text().isEmpty() && !Edit1->text().isEmpty())
            BitBtn1Click();
    });

    // Single-shot timer that moves the focus to the code field again 500 ms after FormShow starts
    // it, following the immediate setFocus there.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { Edit1->setFocus(); });

    m_failures = 0;
    // The session starts as not logged in from the moment the dialog exists.
    session().LoginSucceeded = false;
}

Tloginfm::~Tloginfm() = default;

void Tloginfm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void Tloginfm::FormShow()
{
    Edit3->setText(GlobalSettings->server_name);
    Edit1->setText(GlobalSettings->strjczy);
    // Cleared on every showing, so done closes the main window unless an attempt is made in this
    // showing.
    session().LoginSubmitted = false;
    lts->setText(noteText());
    Edit1->setFocus();
    Timer1->start();
}

// The note stays empty unless the administrator's stored password still matches the database
// default, so the hint disappears once that password is changed.
QString Tloginfm::noteText() const
{
    // Name the first password only while the administrator still has it.
    QString note;
    Messages::guard([&] {
        if (OperatorStore::passwordMatches(OperatorStore::administratorCode(), DatabaseSetup::kDefaultAdminPassword))
            note = QStringLiteral("管理员代码：admin，初始口令：%1，请登录后及时修改口令。")
                       .arg(DatabaseSetup::kDefaultAdminPassword);
    });
    return note;
}

// Leading blanks are allowed, as the runtime's integer reading allowed them; trailing ones are not.
static bool isWholeNumber(const QString& text)
{
    // Example: "  42" skips two blanks and parses "42", giving true; "3000000000" parses but
    // exceeds 2147483647, giving false; "abc" gives false.
    qsizetype start = 0;
    while (start < text.size() && text[start] == QLatin1Char(' '))
        ++start;
    const auto v = NumberText::parseInteger(text.mid(start));
    return v && *v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max();
}

void Tloginfm::BitBtn1Click()
{
    if (Edit2->text().isEmpty() || Edit1->text().isEmpty()) {
        Messages::plain(QStringLiteral("请输和用户名和密码"));
        Edit1->setFocus();
        return;
    }
    // Only passwords that read as an int are tried; anything else is refused before the database
    // is touched.
    if (!isWholeNumber(Edit2->text())) {
        Messages::plain(QStringLiteral("密码为数字值"));
        Edit2->setFocus();
        return;
    }

    // The name is cleared and LoginSubmitted set before the lookup, so a failed attempt shows no
    // earlier name and done no longer closes the main window.
    SessionState& s = session();
    s.LoginSucceeded = false;
    s.CurrentOperatorName.clear();
    s.LoginSubmitted = true;
    bool failed = false;

    try {
        // The operator is found by code alone; the typed password is checked afterwards against
        // the stored hash.
        const std::optional<OperatorLogin> op = OperatorStore::login(Edit1->text());
        if (!op) {
            Messages::plain(QStringLiteral("用户或密码输入不对！"));
            ++m_failures;
            failed = true;
        } else {
            // These session fields are filled before the password check, so after a wrong password
            // they hold the tried operator while LoginSucceeded stays false.
            s.CurrentOperatorPassword = op->passwordHash;
            s.CurrentOperatorCode = op->code;
            s.CurrentOperatorID = op->userId;
            GlobalSettings->strall = QStringLiteral("1");
            s.CurrentOperatorName = op->name;
            s.CurrentOperatorIsAdmin = OperatorStore::isAdministrator(s.CurrentOperatorCode);
            if (!PasswordHash::verify(Edit2->text(), s.CurrentOperatorPassword)) {
                Messages::plain(QStringLiteral("口令错误!,请核对后重新输入！"));
                ++m_failures;
                failed = true;
            }
        }

        // nobody admitted, nothing works: a failed attempt never opens the tried code's commands
        if (failed)
            m_main->lockCommands();
        else
            PermissionGate(m_main);

        // Example: the first and second failures leave the dialog open for another try; the third
        // makes m_failures 3, which is greater than 2, and rejects it.
        if (!failed) {
            s.LoginSucceeded = true;
            done(QDialog::Accepted);
        } else if (m_failures > 2) {
            s.LoginSucceeded = false;
            done(QDialog::Rejected);
        }
    } catch (const std::exception& e) {
        // a database error stops the attempt where it happened
        Messages::error(QString::fromUtf8(e.what()));
        return;
    }

    // Reached after a success, after the third failure and after earlier failures alike: the typed
    // code is remembered for the next start, and the status panels show the session code and
    // today's date.
    QApplication::restoreOverrideCursor();
    GlobalSettings->strjczy = Edit1->text();
    Messages::guard([] { GlobalSettings->saveSettings(); });
    m_main->setStatusPanelText(1, s.CurrentOperatorCode);
    m_main->setStatusPanelText(3, DateText::today());
}

void Tloginfm::BitBtn2Click()
{
    // When no attempt was made in this showing, done has already closed the main window before
    // termination is requested.
    done(QDialog::Rejected);
    m_main->requestTerminate();
}

// Every ending of the dialog passes through here, including accept and reject from BitBtn1Click
// and BitBtn2Click.
void Tloginfm::done(int result)
{
    QDialog::done(result);
    if (!session().LoginSubmitted)
        m_main->close();
}

void Tloginfm::PermissionGate(TFormmain* mainWindow)
{
    const QString code = session().CurrentOperatorCode;
    QStringList granted;
    for (const PermissionStore::Grant& grant : PermissionStore::grants(code))
        granted << grant.funcename;
    // Deny by default: an operator holds the commands granted to him, the help commands and nothing
    // else. The administrator without grants (as the new database makes him) holds every command.
    const bool everything = granted.isEmpty() && OperatorStore::isAdministrator(code);

    // a clean menu: nothing of an earlier operator's menu carries over
    mainWindow->lockCommands();
    // Top-level items are always enabled. Only actions placed directly in their menus are gated,
    // so actions in deeper submenus keep the state lockCommands gave them.
    for (QAction* top : mainWindow->topLevelItems()) {
        top->setEnabled(true);
        if (!top->menu())
            continue;
        for (QAction* sub : top->menu()->actions()) {
            const QString& name = sub->objectName();
            // names compare exactly: a grant that differs in letter case grants nothing
            sub->setEnabled(everything || granted.contains(name) || MainCommands::isHelp(name));
        }
    }
    // Navigation is enabled whenever the gate runs, even for an operator who holds only the help
    // commands.
    mainWindow->setNavigationEnabled(true);
}
