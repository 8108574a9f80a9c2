/*
 * Prints a table view's grid through a print preview. The view's visible columns, in the order it
 * shows them, are scaled together so their width fills the page. Each page repeats the title, an
 * optional single or double rule under it and the header row, then as many rows as fit.
 * PrintGridEh first fetches every row of a lazily filled model and picks the orientation. The
 * preview's paintRequested then calls paintGridPages, once for each rendering of the pages.
 */
#include "ui/GridPrint.h"

#include "data/TQuery.h"
#include "ui/Fonts.h"
#include "ui/Messages.h"

#include <QAbstractItemModel>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <cmath>

namespace {

// A visible column: its logical index in the model and its width after scaling to the page.
struct Column {
    int logical;
    double width; // device pixels
};

// The text a cell shows on screen: through the grid's delegate when it is a styled one.
QString cellText(const QTableView* grid, const QModelIndex& index)
{
    const QVariant value = index.data(Qt::DisplayRole);
    // A NULL cell prints empty without going through the delegate.
    if (value.isNull())
        return {};
    // A styled delegate's displayText keeps the printed text formatted as on screen, in the grid's
    // locale.
    if (auto* d = qobject_cast<QStyledItemDelegate*>(grid->itemDelegateForIndex(index)))
        return d->displayText(value, grid->locale());
    return valueText(value);
}

// The model's own alignment wins; without one, numbers go right and everything else left, both
// centred vertically.
Qt::Alignment cellAlignment(const QModelIndex& index)
{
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

// Lays out every row of the model from the view's current state: column order, hidden columns,
// widths and row height.
void paintGridPages(QPrinter* printer, const QTableView* grid, const QString& title, PageHeaderLine line)
{
    installFontSubstitutes();
    const QAbstractItemModel* model = grid->model();
    if (!model)
        return;
    // Page size in device pixels, with the origin at the printable area's corner.
    const QRectF page(QPointF(0, 0), printer->pageRect(QPrinter::DevicePixel).size());

    // Visible columns in the order the grid shows them, scaled together to the page width.
    QList<Column> columns;
    double gridWidth = 0;
    const QHeaderView* header = grid->horizontalHeader();
    for (int visual = 0; visual < model->columnCount(); ++visual) {
        // Walking visual positions through logicalIndex follows the columns as the user has moved
        // them.
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || grid->isColumnHidden(logical))
            continue;
        columns.append({logical, double(grid->columnWidth(logical))});
        gridWidth += grid->columnWidth(logical);
    }
    // With no visible column or no total width there is nothing to scale, and nothing is drawn.
    if (columns.isEmpty() || gridWidth <= 0)
        return;
    // For example, columns of 100 and 200 pixels on a page 4800 device pixels wide give a scale of
    // 16, so the widths become 1600 and 3200.
    const double scale = page.width() / gridWidth;
    for (Column& c : columns)
        c.width *= scale;
    // Every row has the view's default row height, scaled like the widths.
    const double rowHeight = grid->verticalHeader()->defaultSectionSize() * scale;
    const double padding = 3 * scale;

    QFont cellFont = grid->font();
    // The screen pixel size times the scale gives device pixels, and times 72 over the resolution
    // gives points. A 12-pixel font at scale 16 is 192 device pixels, which at 1200 dpi is 11.52
    // points.
    cellFont.setPointSizeF(QFontInfo(grid->font()).pixelSize() * scale * 72.0 / printer->resolution());

    // The title keeps a fixed family and size; it is not scaled with the grid.
    QFont titleFont(QStringLiteral("宋体"), 12, QFont::Bold);
    const QFontMetricsF titleMetrics(titleFont, printer);
    const int titleFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    const double titleHeight = titleMetrics.boundingRect(page, titleFlags, title).height();
    const double ruleGap = titleMetrics.height() / 4;
    // One gap without a rule; three with one, which leaves room for a double rule's second line
    // half a gap below the first.
    const double gridTop = titleHeight + ruleGap * (line == PageHeaderLine::None ? 1 : 3);

    const int rowCount = model->rowCount();
    // The header row takes one row height from each page. For example, (6000 − 400 − 300) / 300
    // floors to 17 rows. At least one row is printed per page, so the loop always moves on.
    const int rowsPerPage = std::max(1, int(std::floor((page.height() - gridTop - rowHeight) / rowHeight)));

    QPainter painter(printer);
    QPen pen(Qt::black);
    // At least one device pixel wide; at 1200 dpi the pen is 8 pixels wide.
    pen.setWidthF(std::max(1.0, printer->resolution() / 150.0));
    painter.setPen(pen);

    // Draws one row of boxed cells across the page. The row's text and alignment come from the two
    // callables, with padding on both sides and one line per cell.
    auto drawRow = [&](double top, auto textOf, auto alignmentOf) {
        double left = 0;
        for (const Column& c : columns) {
            const QRectF cell(left, top, c.width, rowHeight);
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(padding, 0, -padding, 0), alignmentOf(c) | Qt::TextSingleLine, textOf(c));
            left += c.width;
        }
    };

    // The first page is already open; each later page starts with newPage.
    for (int first = 0; first < rowCount; first += rowsPerPage) {
        if (first > 0)
            printer->newPage();
        painter.setFont(titleFont);
        painter.drawText(QRectF(0, 0, page.width(), titleHeight), titleFlags, title);
        const double ruleY = titleHeight + ruleGap;
        if (line != PageHeaderLine::None)
            painter.drawLine(QPointF(0, ruleY), QPointF(page.width(), ruleY));
        if (line == PageHeaderLine::Double)
            painter.drawLine(QPointF(0, ruleY + ruleGap / 2), QPointF(page.width(), ruleY + ruleGap / 2));

        painter.setFont(cellFont);
        double top = gridTop;
        drawRow(
            top, [&](const Column& c) { return model->headerData(c.logical, Qt::Horizontal).toString(); },
            [](const Column&) { return Qt::Alignment(Qt::AlignCenter); });
        for (int row = first; row < std::min(rowCount, first + rowsPerPage); ++row) {
            top += rowHeight;
            drawRow(
                top, [&](const Column& c) { return cellText(grid, model->index(row, c.logical)); },
                [&](const Column& c) { return cellAlignment(model->index(row, c.logical)); });
        }
    }
}

// Without a grid or a model nothing happens, and the same holds for an empty model.
void PrintGridEh(QTableView* grid, QWidget* owner, const QString& title, PageHeaderLine line, const QString& mode)
{
    QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (!model)
        return;
    // The print covers all rows, not only those a lazily filled model has fetched so far.
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    if (model->rowCount() == 0)
        return;

    QPrinter printer(QPrinter::HighResolution);
    // Mode "s" prints portrait; any other mode prints landscape.
    printer.setPageOrientation(mode == QStringLiteral("s") ? QPageLayout::Portrait : QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, owner);
    preview.setObjectName(QStringLiteral("PrintGridEhPreview"));
    // The lambda captures by reference, which is valid because the preview runs modally inside
    // this function.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                     [&](QPrinter* p) { paintGridPages(p, grid, title, line); });
    Messages::runModal(&preview);
}
