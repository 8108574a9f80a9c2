#pragma once
#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;

// The date picker behind every ">>>" button beside a date field: a month calendar with month and
// year steps. It always opens on today. Run it through Messages::runModal and, when the result is
// QDialog::Accepted, read SelectedDate().
class TBrDateForm : public QDialog {
    Q_OBJECT
public:
    explicit TBrDateForm(QWidget* owner = nullptr);

    QDate SelectedDate() const;

    // What every caller does: runs the picker owned by the field's window and, when confirmed,
    // writes the date into the field as "yyyy-mm-dd". Returns whether a date was chosen; a cancelled
    // picker leaves the field unchanged.
    static bool pickInto(QLineEdit* field);

    void PrevMonthBtnClick();
    void NextMonthBtnClick();
    void prioryearClick();
    void nextyearClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CalendarChange();
    // Month and year steps keep the day; in a shorter month it becomes the month's last day
    // (QDate::addMonths/addYears do exactly that).
    void stepTo(const QDate& date);

    QCalendarWidget* Calendar;
    QLabel* nf;
    QLabel* yf;
    QLabel* rq;
    QPushButton* OKBtn;
    QPushButton* cancelBtn;
};
