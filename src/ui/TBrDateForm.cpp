/*
 * Builds and runs a modal date picker. It has a row of year, month and day labels, a calendar with
 * its own navigation bar hidden, four step buttons and confirm and close buttons. The calendar's
 * selected date is the only state. Each step button derives a new date from it and passes it to
 * stepTo, and the calendar's selectionChanged signal runs CalendarChange, which rewrites the three
 * labels. pickInto is how callers use it: it runs the dialog through Messages::runModal and, on
 * acceptance, writes SelectedDate into the line edit in DateText's display form.
 */
#include "ui/TBrDateForm.h"

#include "common/Clock.h"
#include "common/DateText.h"
#include "ui/Messages.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// CustomizeWindowHint with WindowTitleHint as the only other hint keeps a title bar but not the
// default title-bar buttons. The dialog is left through its own buttons, the calendar's
// activation, or the Escape key that QDialog maps to reject.
TBrDateForm::TBrDateForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("BrDateForm"));
    setWindowTitle(QStringLiteral("选择日期"));
    QFont f(QStringLiteral("宋体"), 9);
    f.setBold(true);
    setFont(f);

    // Each label is a child of the dialog, so Qt deletes it with the dialog. The object name lets
    // it be found with findChild.
    auto label = [this](const QString& name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    // nf, yf and rq start empty. The constructor's last step, CalendarChange, fills them with the
    // initial date.
    nf = label(QStringLiteral("nf"), QString());
    yf = label(QStringLiteral("yf"), QString());
    rq = label(QStringLiteral("rq"), QString());
    // The stretches on both sides keep the date line centred however wide the dialog becomes.
    auto* line = new QHBoxLayout;
    line->addStretch(1);
    line->addWidget(nf);
    line->addWidget(label(QStringLiteral("Label1"), QStringLiteral("年")));
    line->addWidget(yf);
    line->addWidget(label(QStringLiteral("Label3"), QStringLiteral("月")));
    line->addWidget(rq);
    line->addWidget(label(QStringLiteral("Label5"), QStringLiteral("日")));
    line->addStretch(1);

    Calendar = new QCalendarWidget(this);
    Calendar->setObjectName(QStringLiteral("Calendar"));
    Calendar->setFirstDayOfWeek(Qt::Sunday);
    Calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // our own buttons step months and years
    Calendar->setNavigationBarVisible(false);
    // The picker opens on Clock::today() whatever the field currently holds.
    Calendar->setSelectedDate(Clock::today());

    auto button = [this](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // No step button becomes the default when it takes focus, so the default stays on the
        // confirm button.
        b->setAutoDefault(false);
        return b;
    };
    auto* prioryear = button(QStringLiteral("prioryear"), QStringLiteral("上年&P"));
    auto* PrevMonthBtn = button(QStringLiteral("PrevMonthBtn"), QStringLiteral("上月&S"));
    auto* NextMonthBtn = button(QStringLiteral("NextMonthBtn"), QStringLiteral("下月&X"));
    auto* nextyear = button(QStringLiteral("nextyear"), QStringLiteral("下年&N"));
    OKBtn = button(QStringLiteral("OKBtn"), QStringLiteral("确定&Y"));
    // The confirm button is the only default button, so Enter pressed outside the calendar accepts
    // the dialog.
    OKBtn->setDefault(true);
    cancelBtn = button(QStringLiteral("cancelBtn"), QStringLiteral("关闭&C "));

    auto* steps = new QHBoxLayout;
    for (QPushButton* b : {prioryear, PrevMonthBtn, NextMonthBtn, nextyear})
        steps->addWidget(b);
    auto* ends = new QHBoxLayout;
    ends->addStretch(1);
    ends->addWidget(OKBtn);
    ends->addWidget(cancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(line);
    layout->addWidget(Calendar);
    layout->addLayout(steps);
    layout->addLayout(ends);

    connect(prioryear, &QPushButton::clicked, this, &TBrDateForm::prioryearClick);
    connect(nextyear, &QPushButton::clicked, this, &TBrDateForm::nextyearClick);
    connect(PrevMonthBtn, &QPushButton::clicked, this, &TBrDateForm::PrevMonthBtnClick);
    connect(NextMonthBtn, &QPushButton::clicked, this, &TBrDateForm::NextMonthBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // double click, and Enter inside the calendar, choose the date
    connect(Calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    // selectionChanged fires both for a click and for stepTo's setSelectedDate, so the labels
    // follow every way the date can change.
    connect(Calendar, &QCalendarWidget::selectionChanged, this, &TBrDateForm::CalendarChange);

    // Fills the labels once by hand, because the setSelectedDate above ran before this connection
    // existed and so emitted to nobody.
    CalendarChange();
}

QDate TBrDateForm::SelectedDate() const { return Calendar->selectedDate(); }

void TBrDateForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centres the dialog on its screen's available area each time it is shown, and is skipped when
    // there is no screen. For example, a 300×200 dialog has rect().center() (149, 99), and a
    // 1920×1040 area at the origin has its centre at (959, 519), so the dialog moves to (810,
    // 420).
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // Focus starts in the calendar, so arrow keys move the date and Enter emits activated at once.
    Calendar->setFocus();
}

void TBrDateForm::CalendarChange()
{
    const QDate d = Calendar->selectedDate();
    nf->setText(QString::number(d.year()));
    yf->setText(QString::number(d.month()));
    rq->setText(QString::number(d.day()));
}

void TBrDateForm::stepTo(const QDate& date)
{
    // An invalid result of addMonths or addYears is dropped, and the selection then stays where it
    // was.
    if (date.isValid())
        Calendar->setSelectedDate(date);
}

void TBrDateForm::PrevMonthBtnClick() { stepTo(Calendar->selectedDate().addMonths(-1)); }
void TBrDateForm::NextMonthBtnClick() { stepTo(Calendar->selectedDate().addMonths(1)); }
// A year step from 2024-02-29 lands on 2023-02-28.
void TBrDateForm::prioryearClick() { stepTo(Calendar->selectedDate().addYears(-1)); }
void TBrDateForm::nextyearClick() { stepTo(Calendar->selectedDate().addYears(1)); }

bool TBrDateForm::pickInto(QLineEdit* field)
{
    // The picker lives on the stack for this call only. Parenting it to the field's top-level
    // window makes it modal over that window.
    TBrDateForm picker(field->window());
    // Cancel, close or Escape returns false before the field is touched.
    if (Messages::runModal(&picker) != QDialog::Accepted)
        return false;
    field->setText(picker.SelectedDate().toString(DateText::displayFormat()));
    return true;
}
