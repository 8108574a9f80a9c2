/*
 * Makes the named filter controls, command rows and status panels of the fee query windows, and
 * turns what was typed into conditions. An unset filter becomes nullopt or an invalid QDateTime. A
 * text that is not a date or an integer throws an AppError built by refusal, which the handler's
 * guard shows before any query runs. fill and fillOperators block signals while they reset a list.
 */
#include "ui/QueryFilters.h"

#include "common/AppError.h"
#include "common/Clock.h"
#include "common/DateText.h"
#include "common/NumberText.h"
#include "data/ColumnLengths.h"
#include "data/FeeQueryStore.h"
#include "data/OperatorStore.h"
#include "data/Session.h"
#include "settings/TGlobal.h"
#include "ui/DataGrid.h"
#include "ui/DatePickButton.h"
#include "ui/ListWindow.h"
#include "ui/Messages.h"
#include "ui/TextFields.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

namespace QueryFilters {

const QString kAll = QStringLiteral("所有");
const QString kFromCaption = QStringLiteral("开始日期");
const QString kToCaption = QStringLiteral("结束日期");

QComboBox* choice(QWidget* parent, const char* name, int width)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    // NoInsert keeps a typed text as the current text, used as the condition, but never adds it as
    // an entry.
    c->setInsertPolicy(QComboBox::NoInsert);
    TextFields::filter(c->lineEdit());
    c->setMinimumWidth(width);
    return c;
}

QLineEdit* edit(QWidget* parent, const char* name, int width)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setFixedWidth(width);
    TextFields::filter(e);
    return e;
}

void addLabelled(QBoxLayout* row, QWidget* parent, const QString& label, QWidget* control)
{
    row->addWidget(new QLabel(label, parent));
    row->addWidget(control);
    row->addSpacing(8);
}

void fitBillColumns(DataGrid* grid)
{
    const QString dateTime = QStringLiteral("0000-00-00 00:00:00");
    // A row of 汉 as many characters long as the loginuser column of userk, so the operator columns
    // fit a full-length name in wide characters.
    const QString name(ColumnLengths::of("userk", "loginuser"), QChar(0x6C49));  // 汉
    const std::pair<const char*, QString> widest[] = {
        {"djh", QStringLiteral("SD0000000000000")}, {"drq", dateTime}, {"sfrq", dateTime}, {"czy", name}, {"sfy", name}};
    for (const auto& [field, text] : widest)
        if (grid->columnOf(QString::fromLatin1(field)) >= 0)
            grid->setFieldWidth(QString::fromLatin1(field), grid->fontMetrics().horizontalAdvance(text) + 16);
}

QComboBox* monthChoice(QWidget* parent)
{
    QComboBox* month = choice(parent, "ComboBox2", 60);
    month->addItem(kAll);
    for (int m = 1; m <= 12; ++m)
        month->addItem(QString::number(m));
    return month;
}

ChargedChoice::ChargedChoice(QWidget* parent, QBoxLayout* row)
{
    // The group makes the three options exclusive among themselves, apart from any other radio
    // buttons under the same parent.
    auto* group = new QButtonGroup(parent);
    const auto option = [&](const char* name, const QString& caption) {
        auto* rb = new QRadioButton(caption, parent);
        rb->setObjectName(QString::fromLatin1(name));
        group->addButton(rb);
        return rb;
    };
    rb1 = option("rb1", QStringLiteral("所有"));
    rb2 = option("rb2", QStringLiteral("已收费"));
    rb3 = option("rb3", QStringLiteral("未收费"));
    rb1->setChecked(true);
    if (row)
        addTo(row);
}

void ChargedChoice::addTo(QBoxLayout* row) const
{
    for (QRadioButton* rb : {rb1, rb2, rb3})
        row->addWidget(rb);
}

void ChargedChoice::onClick(QObject* context, const std::function<void()>& run) const
{
    // Connected to clicked rather than toggled, so only a user's click runs the work, once per
    // click; a setChecked call from code does not.
    for (QRadioButton* rb : {rb1, rb2, rb3})
        QObject::connect(rb, &QRadioButton::clicked, context, Messages::guarded(run));
}

FeeQueryStore::Charged ChargedChoice::value() const
{
    if (rb2->isChecked())
        return FeeQueryStore::Charged::Yes;
    if (rb3->isChecked())
        return FeeQueryStore::Charged::No;
    // Any state other than 已收费 or 未收费 being ticked, including none ticked, reads as All.
    return FeeQueryStore::Charged::All;
}

void addCommands(QWidget* window, QWidget* parent, QBoxLayout* row, const QList<Command>& commands)
{
    ListWindow::Buttons buttons(parent, row);
    for (const Command& c : commands) {
        QPushButton* b = buttons.add(c.name, c.caption);
        if (c.run)
            QObject::connect(b, &QPushButton::clicked, window, Messages::guarded(c.run));
        else
            QObject::connect(b, &QPushButton::clicked, window, [window] { ListWindow::closeWithFrame(window); });
    }
}

void fill(QComboBox* combo, const QStringList& values, bool withAll)
{
    // Blocked so that clearing and refilling send no index-change signal to a connected handler.
    const QSignalBlocker block(combo);
    combo->clear();
    if (withAll)
        combo->addItem(kAll);
    combo->addItems(values);
    // An empty list gets index -1, meaning no current entry.
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

void fillOperators(QComboBox* cbczy)
{
    fill(cbczy, OperatorStore::nameOfEach());
    const bool free = GlobalSettings->operatorChoiceOpen();
    const QSignalBlocker block(cbczy);
    // Set after fill has already chosen entry 0; when the choice is fixed, the edit text shows the
    // logged-in operator's name instead.
    cbczy->setEditText(free ? kAll : session().CurrentOperatorName);
    cbczy->setEnabled(free);
}

std::optional<QString> condition(const QComboBox* combo)
{
    const QString text = combo->currentText();
    // Compared as typed, so 所有 typed by hand also means no condition.
    if (text == kAll)
        return std::nullopt;
    return text;
}

std::optional<QString> condition(const QLineEdit* edit)
{
    if (edit->text().isEmpty())
        return std::nullopt;
    return edit->text();
}

QDateTime dateBound(const QLineEdit* edit, const QString& caption)
{
    if (edit->text().isEmpty())
        return {};
    return requiredDate(edit, caption);
}

QDateTime requiredDate(const QLineEdit* edit, const QString& caption) { return requiredDate(edit->text(), caption); }

// As the charge dialog names a refused figure: the caption, the text, what it is not.
static AppError refusal(const QString& caption, const QString& text, const QString& what)
{
    // Example: the caption 开始日期 and the text abc give 开始日期：'abc' 不是有效的日期.
    return AppError(QStringLiteral("%1：'%2' %3").arg(caption, text, what));
}

QDateTime requiredDate(const QString& text, const QString& caption)
{
    const QDateTime date = DateText::toDateTime(text);
    if (!date.isValid())
        throw refusal(caption, text, QStringLiteral("不是有效的日期"));
    return date;
}

void Period::addTo(QBoxLayout* row, QWidget* caption, const char* pickFrom, const char* pickTo,
                   const QString& between) const
{
    row->addWidget(caption);
    row->addWidget(from);
    row->addWidget(addDatePickButton(from, pickFrom, to));
    row->addWidget(new QLabel(between, caption->parentWidget()));
    row->addWidget(to);
    row->addWidget(addDatePickButton(to, pickTo));
}

void Period::preset(int daysBefore, int daysAfter) const
{
    const QDate today = Clock::today();
    from->setText(today.addDays(-daysBefore).toString(DateText::displayFormat()));
    to->setText(today.addDays(daysAfter).toString(DateText::displayFormat()));
}

bool Period::incomplete() const { return from->text().isEmpty() || to->text().isEmpty(); }

std::pair<QDateTime, QDateTime> Period::required() const
{
    // Unlike bounds, an empty text is not skipped but handed to requiredDate. The braced list
    // evaluates from before to, so a bad start is reported first.
    return {requiredDate(from, kFromCaption), requiredDate(to, kToCaption)};
}

std::pair<QDateTime, QDateTime> Period::bounds() const
{
    return {dateBound(from, kFromCaption), dateBound(to, kToCaption)};
}

qint64 wholeNumber(const QString& text, const QString& caption)
{
    try {
        // Any AppError from the parser is replaced by a refusal that names this filter's caption
        // and the text, so the message shows which field was wrong.
        return NumberText::toInteger(text);
    } catch (const AppError&) {
        throw refusal(caption, text, QStringLiteral("不是有效的整数"));
    }
}

QList<QLabel*> addStatusPanels(QWidget* window, QBoxLayout* layout, const QString& name, const QStringList& texts)
{
    auto* bar = new QStatusBar(window);
    bar->setObjectName(name);
    bar->setSizeGripEnabled(false);
    QList<QLabel*> panels;
    for (const QString& text : texts) {
        auto* panel = new QLabel(text, bar);
        // Example: the name sb2 and three texts give sb2_panel0, sb2_panel1 and sb2_panel2.
        // panels.size() is read before the append, so the numbering starts at 0.
        panel->setObjectName(QStringLiteral("%1_panel%2").arg(name).arg(panels.size()));
        panel->setFixedWidth(150);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        bar->addWidget(panel);
        panels << panel;
    }
    layout->addWidget(bar);
    return panels;
}

}
