#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "data/FeeQueryStore.h"

class DataGrid;
class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

// Filter controls and totals the fee query windows share.
namespace QueryFilters {

extern const QString kAll;  // "所有": no condition
// The ends of a period as a refusal names them, whichever date they filter.
extern const QString kFromCaption;  // "开始日期"
extern const QString kToCaption;    // "结束日期"

// Named filter controls: an editable drop-down list (a typed text is used as it stands), an edit field,
// and a control after its label in a row of filters.
QComboBox* choice(QWidget* parent, const char* name, int width = 100);
QLineEdit* edit(QWidget* parent, const char* name, int width = 100);
void addLabelled(QBoxLayout* row, QWidget* parent, const QString& label, QWidget* control);

// Columns of a bill or fee-line list wide enough, in the grid's own font, for a whole bill number, a
// date with its time and the longest operator name (those of djh, drq, sfrq, czy and sfy it shows).
void fitBillColumns(DataGrid* grid);

// The month filter `ComboBox2`: "所有", "1" to "12", showing "所有".
QComboBox* monthChoice(QWidget* parent);

// The charged-state options 所有 (`rb1`, ticked), 已收费 (`rb2`) and 未收费 (`rb3`), one choice of their
// own whatever other options share the parent, added to a row (or later by addTo).
class ChargedChoice {
public:
    ChargedChoice(QWidget* parent, QBoxLayout* row);
    void addTo(QBoxLayout* row) const;
    // Runs `run` guarded, in `context`, whenever an option is clicked.
    void onClick(QObject* context, const std::function<void()>& run) const;
    FeeQueryStore::Charged value() const;

private:
    QRadioButton* rb1;
    QRadioButton* rb2;
    QRadioButton* rb3;
};

// Named command buttons added to a row, each running guarded; a command without work is "返回" and
// closes the window with its frame.
struct Command {
    const char* name;
    QString caption;
    std::function<void()> run;
};
void addCommands(QWidget* window, QWidget* parent, QBoxLayout* row, const QList<Command>& commands);

// An editable drop-down list: emptied, "所有" first when asked, then the values; shows its first entry.
void fill(QComboBox* combo, const QStringList& values, bool withAll = true);
// The operator filter: "所有" and every operator's name. It shows the logged-in operator and is fixed
// to him, unless the setting strall is "1": then it is free and shows "所有".
void fillOperators(QComboBox* cbczy);
// The text of a filter list as a condition: none for "所有", any other text as it stands.
std::optional<QString> condition(const QComboBox* combo);
// The text of an edit field as a condition: none when empty.
std::optional<QString> condition(const QLineEdit* edit);
// A date bound typed into a field: invalid (no bound) when empty. A text that is not a date throws
// AppError naming the field by its caption and the text, before anything is queried.
QDateTime dateBound(const QLineEdit* edit, const QString& caption);
QDateTime requiredDate(const QLineEdit* edit, const QString& caption);  // the same, for a field that is not empty
QDateTime requiredDate(const QString& text, const QString& caption);    // the same, for a typed text from elsewhere
// The period of a query window over its two date fields, the ends "开始日期" and "结束日期".
struct Period {
    QLineEdit* from;
    QLineEdit* to;

    // Places "<caption> from [>>>] <between> to [>>>]" in the row; the pick buttons are made here,
    // named pickFrom and pickTo, the first moving on to `to`.
    void addTo(QBoxLayout* row, QWidget* caption, const char* pickFrom, const char* pickTo,
               const QString& between = QStringLiteral("到")) const;
    // From `daysBefore` days before today to `daysAfter` days after it, in the display format.
    void preset(int daysBefore, int daysAfter) const;
    bool incomplete() const;  // a field is empty
    // Both ends, each required; or each a bound only when typed. AppError names a text that is no date.
    std::pair<QDateTime, QDateTime> required() const;
    std::pair<QDateTime, QDateTime> bounds() const;
};

// A whole number typed into a filter (year, month); AppError naming the caption and the text otherwise.
qint64 wholeNumber(const QString& text, const QString& caption);

// A status bar of panels under a list, named `name`, each panel 150 wide; the panels are returned in
// order and named <name>_panel0, <name>_panel1, ...
QList<QLabel*> addStatusPanels(QWidget* window, QBoxLayout* layout, const QString& name, const QStringList& texts);

}
