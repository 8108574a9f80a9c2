/*
 * A read-only table view over GridModel with three helpers: an indicator column that marks the
 * current row and can number rows, a title header whose clicks build multi-key sorts, and a footer
 * bar painted under the columns with fixed texts or column sums. Rows come either from a query the
 * caller has opened (showQuery) or from one the grid reads itself through SplitRead (openQuery,
 * openSql). Every model reset passes through afterReset, which reapplies the column layout and
 * picks the first row. updateGeometries carves the footer's room out of the viewport.
 */
#include "ui/DataGrid.h"

#include "common/AppError.h"
#include "common/NumberText.h"
#include "data/SplitRead.h"
#include "data/SqliteStatement.h"
#include "data/Tdbhouse.h"
#include "ui/GridFindDialog.h"
#include "ui/Messages.h"
#include "ui/WaitCursor.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace {

// The width the indicator column keeps for its current-row marker.
constexpr int kIndicator = 11;
// One wheel notch reports 120 in angleDelta. wheelEvent turns the accumulated delta into rows in
// these units.
constexpr int kWheelNotch = 120;

// Fills a small triangle centred in box with the pen's colour: 8 px wide and 4 px tall pointing
// down or up, or 4 px wide and 8 px tall when pointsRight, which overrides pointsDown.
// Antialiasing is only on between save and restore.
void drawTriangle(QPainter* p, const QRect& box, bool pointsDown, bool pointsRight = false)
{
    const QPointF c = QRectF(box).center();
    QPainterPath path;
    if (pointsRight) {
        path.moveTo(c.x() - 2, c.y() - 4);
        path.lineTo(c.x() + 2, c.y());
        path.lineTo(c.x() - 2, c.y() + 4);
    } else if (pointsDown) {
        path.moveTo(c.x() - 4, c.y() - 2);
        path.lineTo(c.x() + 4, c.y() - 2);
        path.lineTo(c.x(), c.y() + 2);
    } else {
        path.moveTo(c.x() - 4, c.y() + 2);
        path.lineTo(c.x() + 4, c.y() + 2);
        path.lineTo(c.x(), c.y() - 2);
    }
    path.closeSubpath();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillPath(path, p->pen().color());
    p->restore();
}

// Shows the grid's text of a value (numbers in their shortest form) instead of Qt's default.
class TextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The locale is ignored. Cells, Locate and find all go through valueText, so what is searched
    // is what is shown.
    QString displayText(const QVariant& value, const QLocale&) const override { return valueText(value); }
};

}

// The indicator column: the current row's marker at its right, row numbers with ShowSerialNo.
class IndicatorHeader : public QHeaderView {
public:
    // Fixed, unclickable sections: rows cannot be resized or selected from this header, and its
    // width comes only from updateIndicatorWidth.
    explicit IndicatorHeader(DataGrid* grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
        setHighlightSections(false);
    }

protected:
    // Draws the plain section, then the marker in the rightmost kIndicator pixels of the current
    // row, then the row number near the section's bottom. An empty rowNumberText, when numbering
    // is off, skips the number.
    void paintSection(QPainter* p, const QRect& rect, int row) const override
    {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = row;
        style()->drawControl(QStyle::CE_HeaderSection, &opt, p, this);
        p->save();
        p->setPen(palette().color(QPalette::ButtonText));
        if (row == m_grid->currentRow())
            drawTriangle(p, QRect(rect.right() - kIndicator + 1, rect.top(), kIndicator, rect.height()), false, true);
        const QString number = m_grid->rowNumberText(row);
        if (!number.isEmpty()) {
            const QFontMetrics fm = m_grid->fontMetrics();
            // The number is centred in the width left of the marker: with width 31, kIndicator 11
            // and a number 14 px wide, x = (31 - 14 - 11) / 2 = 3.
            const int x = (width() - fm.horizontalAdvance(number) - kIndicator) / 2;
            const int top = rect.bottom() - fm.height() - 2;
            p->setFont(m_grid->font());
            p->drawText(QPoint(x, top + fm.ascent()), number);
        }
        p->restore();
    }

private:
    DataGrid* m_grid;
};

// Column titles: clicks sort (with the keyboard modifiers of the click), markers show the sort.
class TitleHeader : public QHeaderView {
public:
    explicit TitleHeader(DataGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
    {
        setSectionsClickable(true);
        setSectionsMovable(false);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignCenter);
    }

    Qt::KeyboardModifiers lastModifiers() const { return m_modifiers; }

protected:
    // Stored before the base class runs, because the base class emits sectionClicked and the
    // grid's slot reads lastModifiers during that emit.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // sectionClicked is emitted from here and does not carry the modifiers
        m_modifiers = e->modifiers();
        QHeaderView::mouseReleaseEvent(e);
    }

    // Each sort key whose field matches this column, compared without case, gets a triangle at the
    // right edge, pointing down for descending. With more than one key, its 1-based rank is drawn
    // just left of the triangle. Example: keys (name ascending, date descending) show an up
    // triangle with "1" on name and a down triangle with "2" on date.
    void paintSection(QPainter* p, const QRect& rect, int column) const override
    {
        QHeaderView::paintSection(p, rect, column);
        const auto& keys = m_grid->sortKeys();
        const QString field = m_grid->fieldName(column);
        for (int k = 0; k < keys.size(); ++k) {
            if (keys[k].field.compare(field, Qt::CaseInsensitive) != 0)
                continue;
            p->save();
            // the base class leaves an empty clip region behind when there was none
            p->setClipRect(rect);
            p->setPen(palette().color(QPalette::ButtonText));
            QRect box(rect.right() - 12, rect.top(), 10, rect.height());
            drawTriangle(p, box, keys[k].order == Qt::DescendingOrder);
            if (keys.size() > 1) {
                QFont f = p->font();
                // 70 % of the current size, but never below 5 points.
                f.setPointSizeF(qMax(5.0, f.pointSizeF() * 0.7));
                p->setFont(f);
                p->drawText(QRect(rect.right() - 22, rect.top(), 10, rect.height()), Qt::AlignCenter,
                            QString::number(k + 1));
            }
            p->restore();
        }
    }

private:
    DataGrid* m_grid;
    Qt::KeyboardModifiers m_modifiers;
};

// The footer row between the rows and the horizontal scroll bar, cell for cell under the columns.
class FooterBar : public QWidget {
public:
    explicit FooterBar(DataGrid* grid) : QWidget(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("GridFooter"));
        setAutoFillBackground(true);
    }

protected:
    // Paints the background, a top line and the indicator's right edge. It then clips to the data
    // area and, for each visible column at its scrolled position, draws a separator and that
    // field's footer text.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        const int left = m_grid->verticalHeader()->width();
        const QColor line = palette().color(QPalette::Mid);
        p.setPen(line);
        p.drawLine(0, 0, width(), 0);
        p.drawLine(left - 1, 0, left - 1, height());
        // Without this clip, columns scrolled off to the left would paint over the indicator part
        // of the footer.
        p.setClipRect(left, 0, width() - left, height());
        const QHeaderView* h = m_grid->horizontalHeader();
        for (int column = 0; column < h->count(); ++column) {
            if (h->isSectionHidden(column))
                continue;
            // sectionViewportPosition follows horizontal scrolling, which is why a scroll-bar
            // change repaints the footer.
            const QRect cell(left + h->sectionViewportPosition(column), 0, h->sectionSize(column), height());
            p.setPen(line);
            p.drawLine(cell.topRight(), cell.bottomRight());
            const QString field = m_grid->fieldName(column);
            const QString text = m_grid->footerText(field);
            if (text.isEmpty())
                continue;
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(cell.adjusted(3, 0, -3, 0), m_grid->footerAlignment(field), text);
        }
    }

private:
    DataGrid* m_grid;
};

// The custom headers are installed before the model, so they are the ones that receive it.
// Selection is whole single rows, and cells are never edited in place.
DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new GridModel(this))
    , m_indicator(new IndicatorHeader(this))
    , m_titles(new TitleHeader(this))
    , m_footer(new FooterBar(this))
    , m_ownQuery(QStringLiteral("grid"), Tdbhouse::connectionName())
{
    setVerticalHeader(m_indicator);
    setHorizontalHeader(m_titles);
    setModel(m_model);
    setItemDelegate(new TextDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    m_footer->hide();
    updateIndicatorWidth();
    // Row height is the font height plus 6. updateGeometries reuses this height for the footer.
    m_indicator->setDefaultSectionSize(fontMetrics().height() + 6);

    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::afterReset);
    // lastModifiers is the value mouseReleaseEvent stored just before the base class emitted
    // sectionClicked.
    connect(m_titles, &QHeaderView::sectionClicked, this,
            [this](int column) { titleClicked(column, m_titles->lastModifiers()); });
    connect(m_titles, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // keep the user's widths for the next load; hiding a column resizes it to 0
        if (size > 0)
            m_model->setColumnWidth(column, size);
        m_footer->update();
    });
    // Keeps the footer's cells under the scrolled columns.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    // Remembers the column so a reload can return to it, and moves the indicator's marker.
    // currentRowChanged goes out only when the row changes, with -1 for no current index. While
    // afterReset picks the first row, m_loading suppresses it.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                if (now.isValid())
                    m_lastColumn = now.column();
                m_indicator->viewport()->update();
                if (!m_loading && now.row() != before.row())
                    emit currentRowChanged(now.isValid() ? now.row() : -1);
            });
}

DataGrid::~DataGrid() = default;

// --- Data

void DataGrid::showQuery(TQuery& query)
{
    // The caller has already opened the query, so its rows are taken as they stand. An inactive
    // query empties the grid. m_queryHoldsRows makes refresh reopen this query instead of reading
    // through load.
    m_query = &query;
    m_queryHoldsRows = true;
    if (query.isActive())
        m_model->setResult(query.fieldNames(), query.rows());
    else
        m_model->clear();
}

void DataGrid::openQuery(TQuery& query)
{
    // The grid reads the rows itself through load, so the query must be prepared and its
    // parameters set before this call.
    m_query = &query;
    m_queryHoldsRows = false;
    load();
}

void DataGrid::openSql(const QString& sql, const Params& params)
{
    // The grid's own query is prepared again on each call, its parameters are bound by name, and
    // it is loaded like any other query. m_query then points at m_ownQuery.
    m_ownQuery.prepare(sql);
    for (const auto& [name, value] : params)
        m_ownQuery.setParam(name, value);
    openQuery(m_ownQuery);
}

void DataGrid::load()
{
    // m_loadsTried counts every attempt, failed ones included, because it is raised before the
    // read is tried.
    const WaitCursor wait;
    ++m_loadsTried;
    // the read lock first: while another program holds the database the rows shown stay as they were
    std::unique_ptr<SplitRead> read;
    try {
        // If the database is locked, the rows already shown stay and the error is passed on. Any
        // other failure to start the read empties the grid first.
        read = std::make_unique<SplitRead>(*m_query, SplitRead::partsForThisMachine());
    } catch (const DbError& e) {
        if (!e.locked())
            empty();
        throw;
    } catch (...) {
        empty();
        throw;
    }
    // the old rows go, and are seen to go, before the new ones are read
    empty();
    // a failure while reading closes the model itself
    m_model->setResult(*read);
}

// The QSignalBlocker blocks the grid's own signals, so the currentRowChanged from afterReset
// during the clear is swallowed. emptiedForLoad is sent outside it.
void DataGrid::empty()
{
    {
        // one row signal a load: the emptying is no move of its own
        const QSignalBlocker quiet(this);
        m_model->clear();
    }
    emit emptiedForLoad();
    // repaint, unlike update, paints at once, so the empty grid is seen before a long read begins.
    viewport()->repaint();
}

// Does nothing without a query, and reloads a query the grid reads itself. A caller-opened query
// is reopened and shown again; if reopening throws, the grid is cleared before the error goes on.
void DataGrid::refresh()
{
    if (!m_query)
        return;
    if (!m_queryHoldsRows) {
        load();
        return;
    }
    try {
        m_query->open();
    } catch (...) {
        m_model->clear();
        throw;
    }
    showQuery(*m_query);
}

// m_query is kept, so a later refresh can show the data again.
void DataGrid::closeData() { m_model->clear(); }

// Runs after every model reset. It reapplies widths and visibility, sizes the indicator for the
// new row count, and drops any half-turned wheel notch. With rows, it selects row 0 and sends
// exactly one currentRowChanged at the end, which is -1 when the model is empty.
void DataGrid::afterReset()
{
    applyColumnLayout();
    updateIndicatorWidth();
    m_wheelRest = 0;
    m_footer->update();
    updateGeometries();
    if (m_model->rowCount() > 0) {
        const QList<int> shown = visibleColumns();
        // The last used column if it is still shown, else the first shown column, or 0 when none
        // is shown.
        const int column = shown.contains(m_lastColumn) ? m_lastColumn : shown.value(0, 0);
        // one signal for the whole load, also when the row number stays the same
        m_loading = true;
        setCurrentIndex(m_model->index(0, column));
        m_loading = false;
        scrollToTop();
    }
    emit currentRowChanged(currentRow());
}

// --- Columns

void DataGrid::applyColumnLayout()
{
    // A column with a width above 0 keeps that width. Otherwise it gets its title's width plus 28
    // px for the sort marker and rank, and at least the default size: a 40 px title with a default
    // of 100 gets 100.
    const QList<GridColumn>& columns = m_model->columns();
    const QFontMetrics fm = m_titles->fontMetrics();
    // Blocks sectionResized, so these resizes are not written back into the model's widths.
    const QSignalBlocker block(m_titles);
    for (int c = 0; c < columns.size(); ++c) {
        const GridColumn& col = columns[c];
        // room for the title and its sort marker
        const int fit = qMax(m_titles->defaultSectionSize(), fm.horizontalAdvance(col.title) + 28);
        m_titles->resizeSection(c, col.width > 0 ? col.width : fit);
        setColumnHidden(c, !col.visible);
    }
}

void DataGrid::setColumns(const QList<GridColumn>& columns) { m_model->setColumns(columns); }

void DataGrid::setFieldTitle(const QString& field, const QString& title)
{
    m_model->setColumnTitle(columnOf(field), title);
}

// Stored in the model so the width survives the next reset, and applied to the view at once when
// the field has a column.
void DataGrid::setFieldWidth(const QString& field, int width)
{
    const int c = columnOf(field);
    m_model->setColumnWidth(c, width);
    if (c >= 0)
        setColumnWidth(c, width);
}

void DataGrid::setFieldVisible(const QString& field, bool visible)
{
    const int c = columnOf(field);
    m_model->setColumnVisible(c, visible);
    if (c >= 0)
        setColumnHidden(c, !visible);
    m_footer->update();
}

// Lists columns in displayed order: each visual position is mapped to its logical column, and
// hidden ones are skipped.
QList<int> DataGrid::visibleColumns() const
{
    QList<int> out;
    for (int v = 0; v < m_titles->count(); ++v) {
        const int c = m_titles->logicalIndex(v);
        if (!m_titles->isSectionHidden(c))
            out << c;
    }
    return out;
}

// --- Rows

int DataGrid::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Out-of-range rows are ignored. The current column is kept, or the first shown column when
// nothing is current. The whole row is selected and scrolled into view.
void DataGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QList<int> shown = visibleColumns();
    const QModelIndex now = currentIndex();
    int column = now.isValid() ? now.column() : shown.value(0, 0);
    const QModelIndex target = m_model->index(row, column);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(target);
}

QString DataGrid::text(int row, const QString& field) const { return valueText(value(row, field)); }

// Selects the first row whose shown text starts with prefix, ignoring case; an empty prefix
// matches row 0. With no match it returns false and the current row stays.
bool DataGrid::Locate(const QString& field, const QString& prefix)
{
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (text(r, field).startsWith(prefix, Qt::CaseInsensitive)) {
            setCurrentRow(r);
            return true;
        }
    }
    return false;
}

// --- Options

void DataGrid::setShowSerialNo(bool on)
{
    m_showSerialNo = on;
    updateIndicatorWidth();
    m_indicator->viewport()->update();
}

int DataGrid::indicatorWidth() const { return m_indicator->width(); }

// The width is kIndicator, plus the width of the row count's digits when numbering is on: with
// 1234 rows, the width of "1234" plus 11.
void DataGrid::updateIndicatorWidth()
{
    int width = kIndicator;
    if (m_showSerialNo) {
        // a closed grid keeps the width it had
        if (!m_model->isOpen())
            return;
        width += fontMetrics().horizontalAdvance(QString::number(m_model->rowCount()));
    }
    m_indicator->setFixedWidth(width);
    updateGeometries();
}

// 1-based numbers; empty when numbering is off or the row is out of range.
QString DataGrid::rowNumberText(int row) const
{
    if (!m_showSerialNo || row < 0 || row >= m_model->rowCount())
        return {};
    return QString::asprintf("%d", row + 1);
}

void DataGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // Row height and indicator width follow the new font.
    if (event->type() == QEvent::FontChange) {
        m_indicator->setDefaultSectionSize(fontMetrics().height() + 6);
        updateIndicatorWidth();
    }
}

void DataGrid::mousePressEvent(QMouseEvent* event)
{
    // the tick box takes its press for itself and the view would leave the current row where it was:
    // a click anywhere in a row, the box included, makes that row current before the box changes
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && (index.flags() & Qt::ItemIsUserCheckable)
        && index.row() != currentRow())
        setCurrentIndex(index);
    QTableView::mousePressEvent(event);
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier. Stripping it makes both Enter keys act alike, with
    // Shift+Enter moving backwards.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && m_enterMovesLikeTab && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
        moveLikeTab(mods == Qt::NoModifier);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F && mods == Qt::ControlModifier) {
        event->accept();
        showFindDialog();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Typing does not jump between rows: a clerk's stray key must not move the list.
void DataGrid::keyboardSearch(const QString&) {}

// Walks the shown columns in displayed order, continuing on the next or previous row at either
// end. It stops at the last cell of the last row or the first cell of the first row.
void DataGrid::moveLikeTab(bool forward)
{
    const QList<int> shown = visibleColumns();
    const int row = currentRow();
    if (shown.isEmpty() || row < 0)
        return;
    int at = shown.indexOf(currentIndex().column());
    int newRow = row;
    if (forward) {
        if (++at >= shown.size()) {
            if (row + 1 >= m_model->rowCount())
                return;
            at = 0;
            newRow = row + 1;
        }
    } else {
        if (--at < 0) {
            if (row == 0)
                return;
            at = shown.size() - 1;
            newRow = row - 1;
        }
    }
    const QModelIndex target = m_model->index(newRow, shown[at]);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(target);
}

void DataGrid::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // Unless wheel-moves-row is on and the grid has focus, the wheel scrolls as usual.
    if (!m_wheelMovesRow || !hasFocus() || delta == 0) {
        QTableView::wheelEvent(event);
        return;
    }
    event->accept();
    // Reversing direction drops the unused remainder. Example: +60 then +60 reaches 120, one row
    // up. A following -40 first resets the remainder to 0 and moves nothing.
    if ((m_wheelRest > 0) != (delta > 0))
        m_wheelRest = 0;
    m_wheelRest += delta;
    // away from the user (positive) moves up
    const int notches = m_wheelRest / kWheelNotch;
    // Integer division truncates toward zero, so the remainder keeps its sign: -300 gives -2
    // notches, two rows down, and a remainder of -60.
    m_wheelRest %= kWheelNotch;
    if (notches == 0 || m_model->rowCount() == 0)
        return;
    // With no current row, the wheel goes to row 0. Otherwise the move is clamped to the first and
    // last rows.
    const int row = currentRow() < 0 ? 0 : qBound(0, currentRow() - notches, m_model->rowCount() - 1);
    setCurrentRow(row);
}

// --- Footer

void DataGrid::setFooterText(const QString& field, const QString& text)
{
    // The field stops being a sum. An existing text, matched without case, is replaced with only a
    // repaint. A new entry may make the footer appear, so the layout is recomputed.
    m_footerSums.removeAll(field);
    for (auto& [f, t] : m_footerTexts) {
        if (f.compare(field, Qt::CaseInsensitive) == 0) {
            t = text;
            m_footer->update();
            return;
        }
    }
    m_footerTexts.append({field, text});
    updateGeometries();
    m_footer->update();
}

void DataGrid::setFooterSum(const QString& field)
{
    // A fixed text for the field is dropped, and the field is added to the sums only once.
    m_footerTexts.removeIf([&](const auto& ft) { return ft.first.compare(field, Qt::CaseInsensitive) == 0; });
    if (!m_footerSums.contains(field, Qt::CaseInsensitive))
        m_footerSums << field;
    updateGeometries();
    m_footer->update();
}

void DataGrid::clearFooter()
{
    m_footerTexts.clear();
    m_footerSums.clear();
    updateGeometries();
}

QString DataGrid::footerText(const QString& field) const
{
    // Nothing is shown while the model is closed. A sum wins over a fixed text and is formatted by
    // NumberText.
    if (!m_model->isOpen())
        return {};
    if (m_footerSums.contains(field, Qt::CaseInsensitive))
        return NumberText::format(m_model->sum(field));
    for (const auto& [f, t] : m_footerTexts)
        if (f.compare(field, Qt::CaseInsensitive) == 0)
            return t;
    return {};
}

Qt::Alignment DataGrid::footerAlignment(const QString& field) const
{
    return Qt::AlignVCenter | (m_footerSums.contains(field, Qt::CaseInsensitive) ? Qt::AlignRight : Qt::AlignLeft);
}

// The guard stops re-entry while the margins and geometries below are changed. The footer is as
// tall as a row; its height is reserved as a bottom margin, the indicator is fitted to the
// shortened viewport, and the footer spans the indicator and viewport just under the rows.
void DataGrid::updateGeometries()
{
    if (m_inGeometry)
        return;
    m_inGeometry = true;
    QTableView::updateGeometries();
    if (hasFooter()) {
        // the base class has just laid the view out without the footer: take its height off the rows
        const int height = m_indicator->defaultSectionSize();
        const QMargins m = viewportMargins();
        setViewportMargins(m.left(), m.top(), m.right(), height);
        const QRect vg = viewport()->geometry();
        m_indicator->setGeometry(vg.left() - m.left(), vg.top(), m.left(), vg.height());
        m_footer->setGeometry(vg.left() - m.left(), vg.bottom() + 1, vg.width() + m.left(), height);
        m_footer->show();
        m_footer->update();
    } else {
        m_footer->hide();
    }
    m_inGeometry = false;
}

// --- Sorting

void DataGrid::setSortKeys(const QList<GridModel::SortKey>& keys)
{
    // The model re-sorts. Both headers repaint, the titles for the markers and the indicator
    // because rows moved, and the current cell is kept in view.
    m_model->setSortKeys(keys);
    m_titles->viewport()->update();
    m_indicator->viewport()->update();
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

void DataGrid::titleClicked(int column, Qt::KeyboardModifiers modifiers)
{
    const QString field = fieldName(column);
    // Ignored for a column without a field name or while the model is closed.
    if (field.isEmpty() || !m_model->isOpen())
        return;
    QList<GridModel::SortKey> keys = sortKeys();
    int at = -1;
    for (int k = 0; k < keys.size(); ++k)
        if (keys[k].field.compare(field, Qt::CaseInsensitive) == 0)
            at = k;
    auto flip = [](Qt::SortOrder o) { return o == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder; };
    // Ctrl+click flips a field that is already a key, or adds it as the last ascending key. A
    // plain click on the only key flips it. Any other plain click makes the field the only
    // ascending key. Example: from (a ascending), Ctrl+click on b gives (a, b), then a plain click
    // on b gives (b ascending).
    if (modifiers & Qt::ControlModifier) {
        if (at >= 0)
            keys[at].order = flip(keys[at].order);
        else
            keys.append({field, Qt::AscendingOrder});
    } else if (at == 0 && keys.size() == 1) {
        keys[0].order = flip(keys[0].order);
    } else {
        keys = {{field, Qt::AscendingOrder}};
    }
    setSortKeys(keys);
}

// --- Find

bool DataGrid::cellMatches(int row, int column, const FindOptions& o) const
{
    // Matches the shown text. AnyPart leaves the switch and falls to contains.
    const QString cell = valueText(m_model->value(row, column));
    const Qt::CaseSensitivity cs = o.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    switch (o.match) {
    case Match::WholeField:
        return cell.compare(o.text, cs) == 0;
    case Match::FromStart:
        return cell.startsWith(o.text, cs);
    case Match::AnyPart:
        break;
    }
    return cell.contains(o.text, cs);
}

bool DataGrid::findNext(const FindOptions& options)
{
    // Kept in m_lastFind. When a field is named, only that column is searched, and an unknown
    // field searches nothing. Empty text, no rows or no columns return false.
    m_lastFind = options;
    QList<int> columns = visibleColumns();
    if (!options.field.isEmpty()) {
        const int c = columnOf(options.field);
        columns = c >= 0 ? QList<int>{c} : QList<int>{};
    }
    const int rows = m_model->rowCount();
    const int width = int(columns.size());
    if (options.text.isEmpty() || rows == 0 || width == 0)
        return false;

    // cells numbered row by row in the order shown; the search starts beside the current cell
    const int total = rows * width;
    const bool up = options.direction == Direction::Up;
    const bool wrap = options.direction == Direction::All;
    int start = -1;
    if (currentRow() >= 0) {
        const int at = columns.indexOf(currentIndex().column());
        // from a column not searched: the current row's searched cells come first
        start = currentRow() * width + (at >= 0 ? at : up ? width : -1);
    }
    for (int step = 1; step <= total; ++step) {
        int cell = up ? start - step : start + step;
        if (cell < 0 || cell >= total) {
            if (!wrap)
                return false;
            // Only Direction::All wraps: with 12 cells, 12 becomes 0 and -1 becomes 11. At most 12
            // steps are taken, so each cell is tried once, with the starting cell last.
            cell = ((cell % total) + total) % total;
        }
        const int row = cell / width, column = columns[cell % width];
        if (cellMatches(row, column, options)) {
            const QModelIndex target = m_model->index(row, column);
            selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            scrollTo(target);
            return true;
        }
    }
    return false;
}

void DataGrid::showFindDialog()
{
    GridFindDialog dialog(this);
    // The dialog is modal, with the grid as its parent.
    Messages::runModal(&dialog);
}
