/*
 * Lays out a table view's visible cells as report objects on pages, then previews or prints them.
 * gridPages takes the columns in the order the header shows them and scales them to the content
 * width. It measures the title at a fine resolution, then fills each page with the title, optional
 * rules, the column titles and as many rows as fit, with the footer row last. PrintGridEh first
 * fetches every row, then hands gridPages to a preview that can lay the pages out again for other
 * paper. paintGridPages prints them in a printer's own layout.
 */
#include "report/GridPrint.h"

#include "data/SqliteStatement.h"
#include "report/ReportEngine.h"
#include "report/ReportPreview.h"
#include "report/ReportRenderer.h"
#include "ui/DataGrid.h"
#include "ui/Fonts.h"
#include "ui/Messages.h"
#include "ui/WaitCursor.h"

#include <QAbstractItemModel>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include <cmath>

namespace {

// A shown column: its model column and its width, turned from pixels into millimetres once all
// widths are summed.
struct Column {
    int logical;
    double width; // pixels on the screen, then mm on paper
};

constexpr double kPaperMargin = 10;    // mm
constexpr double kRuleWidth = 0.17;    // mm, the grid's lines and the rules under the title
constexpr double kProbeDpi = 1200;     // for measuring the title

// Only the horizontal part of the alignment counts: right wins over centre when both are set, and
// anything else prints left.
Report::HAlign horizontal(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return Report::HAlign::Right;
    if (a & Qt::AlignHCenter)
        return Report::HAlign::Center;
    return Report::HAlign::Left;
}

// The text a cell shows on screen: through the grid's delegate when it is a styled one.
QString cellText(const QTableView* grid, const QModelIndex& index)
{
    const QVariant value = index.data(Qt::DisplayRole);
    // A NULL cell prints blank without asking the delegate.
    if (value.isNull())
        return {};
    if (auto* d = qobject_cast<QStyledItemDelegate*>(grid->itemDelegateForIndex(index)))
        return d->displayText(value, grid->locale());
    return valueText(value);
}

Qt::Alignment cellAlignment(const QModelIndex& index)
{
    // An alignment the model gives wins; otherwise numeric values go right and everything else
    // left.
    const QVariant a = index.data(Qt::TextAlignmentRole);
    if (a.isValid())
        return Qt::Alignment(a.toInt());
    switch (index.data(Qt::DisplayRole).metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}

Report::Pages gridPages(const QTableView* grid, const QString& title, PageHeaderLine line, const QPageLayout& paper)
{
    using namespace Report;
    // a long list is laid out cell by cell before the preview shows: the clerk sees that it works
    WaitCursor wait;
    installFontSubstitutes();
    Pages out;
    out.title = title;
    out.page = ReportEngine::pageSetup(paper);
    const QSizeF content = out.page.contentSize();
    const QAbstractItemModel* model = grid->model();

    // Visible columns in the order the grid shows them, scaled together to the page width.
    QList<Column> columns;
    double gridWidth = 0;
    const QHeaderView* header = grid->horizontalHeader();
    // The header maps visual to model order, so moved columns print where they are shown; hidden
    // and zero-width columns add nothing to gridWidth.
    for (int visual = 0; model && visual < model->columnCount(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || grid->isColumnHidden(logical) || grid->columnWidth(logical) <= 0)
            continue;
        columns.append({logical, double(grid->columnWidth(logical))});
        gridWidth += grid->columnWidth(logical);
    }
    // With no visible column there is still one empty page, never an empty list.
    if (columns.isEmpty()) {
        out.pages.append(QVector<Object>());
        return out;
    }
    // One scale serves widths, row height and font: 190 mm of content over 950 pixels of columns
    // gives 0.2 mm per pixel, so a 100-pixel column is 20 mm wide.
    const double mmPerPixel = content.width() / gridWidth;
    for (Column& c : columns)
        c.width *= mmPerPixel;
    const double rowHeight = grid->verticalHeader()->defaultSectionSize() * mmPerPixel;
    // Pixel size times mm per pixel is the font height in mm, and /25.4*72 turns it into points:
    // 16 px at 0.2 mm/px is 3.2 mm, about 9.1 pt, clamped between 1 and kMaxFontSize.
    const FontStyle cellFont{grid->font().family(),
                             std::clamp(QFontInfo(grid->font()).pixelSize() * mmPerPixel / 25.4 * 72, 1.0, kMaxFontSize),
                             grid->font().bold()};

    const FontStyle titleFont{QStringLiteral("宋体"), 12, true};
    // A one-pixel image at 1200 dpi is the paint device, so the title is measured in fine dots and
    // divided back to mm with little rounding.
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(qRound(kProbeDpi / 0.0254));
    probe.setDotsPerMeterY(qRound(kProbeDpi / 0.0254));
    const QFontMetricsF titleMetrics(objectFont(titleFont), &probe);
    const double dotsPerMm = kProbeDpi / 25.4;
    // The title's wrapped height within the content width less padding on both sides, converted
    // from dots to mm, plus half a millimetre.
    const double titleHeight =
        titleMetrics.boundingRect(QRectF(0, 0, (content.width() - 2 * kTextPadding) * dotsPerMm, 1e7),
                                  Qt::AlignHCenter | Qt::TextWordWrap, title).height() / dotsPerMm + 0.5;
    // The gap is a quarter of the title font's line height; the grid starts one gap below the
    // title, or three gaps below when rules are drawn, leaving room for a second rule half a gap
    // under the first.
    const double ruleGap = titleMetrics.height() / dotsPerMm / 4;
    const double gridTop = titleHeight + ruleGap * (line == PageHeaderLine::None ? 1 : 3);

    // The footer row, as the grid shows it, after the last row.
    const auto* dataGrid = qobject_cast<const DataGrid*>(grid);
    // One footer text per printed column, empty when the grid is not a DataGrid or has no footer;
    // the footer row is added only if some text is non-empty.
    QStringList footer;
    bool footerShown = false;
    for (const Column& c : columns) {
        const QString field = dataGrid ? dataGrid->fieldName(c.logical) : QString();
        footer << (dataGrid && dataGrid->hasFooter() ? dataGrid->footerText(field) : QString());
        footerShown = footerShown || !footer.last().isEmpty();
    }
    const int rowCount = model->rowCount();
    const int lines = rowCount + (footerShown ? 1 : 0);
    // Row slots below the column-title row: 277 mm of content, a 20 mm grid top and 5 mm rows give
    // floor(252/5) = 50; never fewer than one, so the loop always advances.
    const int rowsPerPage = std::max(1, int(std::floor((content.height() - gridTop - rowHeight) / rowHeight)));

    // A row is cells side by side from the left edge, each boxed on all four sides at the rule
    // width, with its text cut to kMaxTextLength.
    auto addRow = [&](QVector<Object>& page, double top, auto textOf, auto alignmentOf) {
        double left = 0;
        for (int i = 0; i < columns.size(); ++i) {
            Object cell;
            cell.x = left;
            cell.y = top;
            cell.w = columns[i].width;
            cell.h = rowHeight;
            cell.text = textOf(i).left(kMaxTextLength);
            cell.font = cellFont;
            cell.align = horizontal(alignmentOf(i));
            cell.frame = Frame{true, true, true, true, kRuleWidth};
            page.append(cell);
            left += columns[i].width;
        }
    };
    // A horizontal line of zero height across the whole content width at y.
    auto rule = [&](QVector<Object>& page, double y) {
        Object ob;
        ob.type = ObjectType::Line;
        ob.x = 0;
        ob.y = y;
        ob.w = content.width();
        ob.h = 0;
        ob.lineWidth = kRuleWidth;
        page.append(ob);
    };

    // max(lines, 1) still yields one page, with only the title and column titles, when there are
    // no lines at all.
    for (int first = 0; first < std::max(lines, 1); first += rowsPerPage) {
        QVector<Object> page;
        Object heading;
        heading.w = content.width();
        heading.h = titleHeight;
        heading.text = title.left(kMaxTextLength);
        heading.font = titleFont;
        heading.align = HAlign::Center;
        heading.valign = VAlign::Top;
        heading.wrap = true;
        page.append(heading);
        const double ruleY = titleHeight + ruleGap;
        if (line != PageHeaderLine::None)
            rule(page, ruleY);
        if (line == PageHeaderLine::Double)
            rule(page, ruleY + ruleGap / 2);

        double top = gridTop;
        // The column titles repeat at the top of every page, centred.
        addRow(
            page, top, [&](int i) { return model->headerData(columns[i].logical, Qt::Horizontal).toString(); },
            [](int) { return Qt::Alignment(Qt::AlignCenter); });
        for (int row = first; row < std::min(lines, first + rowsPerPage); ++row) {
            top += rowHeight;
            // The index just past the last model row is the footer row, reached only when
            // footerShown added a line, so dataGrid is non-null here; it takes the grid's own
            // footer alignment.
            if (row == rowCount) {
                addRow(
                    page, top, [&](int i) { return footer[i]; },
                    [&](int i) { return dataGrid->footerAlignment(dataGrid->fieldName(columns[i].logical)); });
                continue;
            }
            addRow(
                page, top, [&](int i) { return cellText(grid, model->index(row, columns[i].logical)); },
                [&](int i) { return cellAlignment(model->index(row, columns[i].logical)); });
        }
        out.pages.append(std::move(page));
    }
    return out;
}

void paintGridPages(QPrinter* printer, const QTableView* grid, const QString& title, PageHeaderLine line)
{
    // Laid out for the printer's present page layout, then printed from the first page index to
    // the last.
    const Report::Pages pages = gridPages(grid, title, line, printer->pageLayout());
    Report::printPages(printer, pages, 0, int(pages.pages.size()) - 1);
}

void PrintGridEh(QTableView* grid, QWidget* owner, const QString& title, PageHeaderLine line, const QString& mode)
{
    // A missing grid or a grid without a model prints nothing.
    QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (!model)
        return;
    // Rows a lazily loading model has not fetched yet are loaded, so the print holds every row and
    // not only those already fetched.
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    // Checked after fetching, since a lazy model may report no rows before its first fetch.
    if (model->rowCount() == 0)
        return;

    // A4 with 10 mm margins on every side.
    const QPageLayout paper(QPageSize(QPageSize::A4),
                            mode == QStringLiteral("s") ? QPageLayout::Portrait : QPageLayout::Landscape,
                            QMarginsF(kPaperMargin, kPaperMargin, kPaperMargin, kPaperMargin), QPageLayout::Millimeter);
    // The preview starts with pages for this paper and gets a function, capturing the grid
    // pointer, title and line by value, that lays them out again when the user picks another
    // layout.
    ReportPreview preview(gridPages(grid, title, line, paper), owner,
                          [=](const QPageLayout& other) { return gridPages(grid, title, line, other); });
    preview.setObjectName(QStringLiteral("PrintGridEhPreview"));
    Messages::runModal(&preview);
}
