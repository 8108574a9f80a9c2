/*
 * Turns a report template and the rows of its print buffers into prepared pages and paints them.
 * Renderer::readData loads the master and detail tables, links detail rows to master rows by the
 * source's link field and compiles the bands' text objects into literal, page and field chunks.
 * layout then assigns bands to pages, and pageObjects evaluates one page into plain objects
 * carrying their final text, which paintObjects, paintOnPaper and printPages draw. readData must
 * run before layout, and layout before pageObjects or paintPage, because each works on state the
 * previous step leaves in the Renderer. The free functions format values and draw objects on any
 * painter, in millimetres multiplied by dots per millimetre.
 */
#include "report/ReportRenderer.h"

#include "common/AppError.h"
#include "common/DateText.h"
#include "common/NumberText.h"
#include "data/PrintBufferStore.h"
#include "data/SqliteStatement.h"
#include "ui/Fonts.h"
#include "data/Tdbhouse.h"
#include "report/ReportSources.h"
#include "settings/TGlobal.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <algorithm>

namespace Report {

namespace {

// A value already held as a number is used as it is. Any other value is read from its trimmed
// text, so a number stored as text such as " 12.50 " still counts as a number; text that does not
// parse gives nothing.
std::optional<double> numberOf(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toDouble();
    default:
        return NumberText::parse(v.toString().trimmed());
    }
}

}

// Passing false to database() leaves a closed connection closed instead of opening it. Names are
// lowercased to match the lowercased columns that parseText produces.
QStringList sourceColumns(const QString& source)
{
    const Report::Source* s = Report::source(source);
    QSqlDatabase db = QSqlDatabase::database(Tdbhouse::connectionName(), false);
    if (!s || !db.isOpen())
        return {};
    const QSqlRecord r = db.record(s->table);
    QStringList out;
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i).toLower();
    return out;
}

QFont objectFont(const FontStyle& style)
{
    QFont f = formFont(style.family, style.size);
    f.setBold(style.bold);
    return f;
}

// A Number or Date format that cannot use the value falls through to valueText at the end, so a
// non-numeric text prints as it is.
QString formatValue(const QVariant& value, const ValueFormat& format)
{
    if (value.isNull())
        return {};
    switch (format.kind) {
    case FormatKind::None:
        break;
    case FormatKind::Number:
        if (const std::optional<double> d = numberOf(value)) {
            // an amount prints as the bill holds it: to the places amounts are rounded to, and no fewer
            // than the figure has (a bill stored before the setting changed, a hidden meter's amount)
            int decimals = format.amountDecimals && GlobalSettings ? GlobalSettings->amountDecimals() : format.decimals;
            // Example with the setting at 2: 12.345 gives "12.35", which does not read back as
            // 12.345, so decimals becomes 3 and "12.345" is kept. The cap of 9 stops the loop for
            // values that no decimal text reproduces exactly.
            while (format.amountDecimals && decimals < 9 && QString::number(*d, 'f', decimals).toDouble() != *d)
                ++decimals;
            QString s = QString::number(*d, 'f', decimals);
            // The test is on the rounded text, so -0.001 at 2 places counts as zero. Its "-0.00"
            // either becomes blank or loses the sign and prints "0.00".
            const bool zero = s.toDouble() == 0.0;
            if (zero && format.blankZero)
                return {};
            if (zero && s.startsWith('-'))
                s.remove(0, 1);
            return s;
        }
        break;
    case FormatKind::Date:
        if (const QDateTime dt = DateText::toDateTime(value); dt.isValid())
            return dt.toString(format.datePattern);
        break;
    }
    return valueText(value);
}

void drawObject(QPainter& p, const Object& ob, const QFont& font, const QRectF& rect, double dotsPerMm,
                const QString& text)
{
    // Lines and rectangles take a pen of lineWidth millimetres converted to device units, and are
    // never filled.
    if (ob.type != ObjectType::Text) {
        p.setPen(QPen(Qt::black, ob.lineWidth * dotsPerMm, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        if (ob.type == ObjectType::Line)
            p.drawLine(rect.topLeft(), rect.topLeft() + QPointF(rect.width(), rect.height()));
        else
            p.drawRect(rect);
        return;
    }
    if (ob.frame.any()) {
        p.setPen(QPen(Qt::black, ob.frame.width * dotsPerMm, Qt::SolidLine, Qt::SquareCap));
        if (ob.frame.left)
            p.drawLine(rect.topLeft(), rect.bottomLeft());
        if (ob.frame.top)
            p.drawLine(rect.topLeft(), rect.topRight());
        if (ob.frame.right)
            p.drawLine(rect.topRight(), rect.bottomRight());
        if (ob.frame.bottom)
            p.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    if (text.isEmpty())
        return;
    // These tables are indexed by the enum value, so their order must match HAlign and VAlign:
    // left, centre, right and top, middle, bottom.
    static const Qt::Alignment h[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment v[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    const int flags = int(h[int(ob.align)] | v[int(ob.valign)]) | (ob.wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
    // Padding is horizontal only, so text keeps the full height for vertical alignment.
    const double pad = kTextPadding * dotsPerMm;
    const QRectF inner = rect.adjusted(pad, 0, -pad, 0);
    p.setFont(font);
    p.setPen(Qt::black);
    // a clip costs a little in every page of a PDF; only text that does not fit gets one
    const QFontMetricsF fm = p.fontMetrics();
    // The 0.5 device-unit tolerance keeps rounding in font metrics from clipping text that just
    // fits.
    const bool overflows = ob.wrap ? fm.boundingRect(inner, flags, text).height() > inner.height() + 0.5
                                   : fm.horizontalAdvance(text) > inner.width() || fm.height() > rect.height() + 0.5;
    if (overflows) {
        // save and restore keep the clip from carrying over to the objects painted after this one.
        p.save();
        p.setClipRect(rect);
    }
    p.drawText(inner, flags, text);
    if (overflows)
        p.restore();
}

Renderer::Renderer(Template t) : m_template(std::move(t)) {}

// Throws AppError from compile when a field names a column the buffer lacks.
void Renderer::readData()
{
    auto read = [](const QString& name, Rows& into) {
        PrintBufferStore::Table t = PrintBufferStore::read(Report::source(name)->table);
        into = Rows();
        for (int i = 0; i < t.columns.size(); ++i)
            into.columns.insert(t.columns[i], i);
        into.rows = std::move(t.rows);
    };
    // Everything is reset first, so a second call never keeps rows or links from an earlier read.
    m_master = Rows();
    m_detail = Rows();
    m_detailOf.clear();
    if (!m_template.masterSource().isEmpty())
        read(m_template.masterSource(), m_master);
    if (!m_template.detailSource().isEmpty()) {
        read(m_template.detailSource(), m_detail);
        const QString link = Report::source(m_template.detailSource())->linkField.toLower();
        const int masterKey = m_master.columns.value(link, -1);
        const int detailKey = m_detail.columns.value(link, -1);
        // Detail rows are grouped by the text of their link value. For example, detail rows 0 and
        // 2 with key K1 give K1 → [0, 2], and every master row whose key text is K1 then gets [0,
        // 2] as its details.
        QHash<QString, QVector<int>> byKey;
        for (int i = 0; i < m_detail.rows.size(); ++i)
            if (detailKey >= 0 && !m_detail.rows[i][detailKey].isNull())
                byKey[valueText(m_detail.rows[i][detailKey])].append(i);
        // Master rows with a null key get an empty list, and so do all master rows when the link
        // field is missing from either table. Without a detail source the vector stays empty and
        // layout's value(m) yields no details.
        m_detailOf.resize(m_master.rows.size());
        for (int i = 0; i < m_master.rows.size(); ++i)
            if (masterKey >= 0 && !m_master.rows[i][masterKey].isNull())
                m_detailOf[i] = byKey.value(valueText(m_master.rows[i][masterKey]));
    }
    // compile looks columns up in the tables just read, so it has to follow them.
    compile();
}

// A field whose source is not the master source goes to the detail slot. checkSources only lets
// detail bands read the detail source, so that slot is the detail rows.
void Renderer::compile()
{
    m_compiled.clear();
    for (const Band& b : m_template.bands) {
        QVector<Compiled> objects;
        for (const Object& ob : b.objects) {
            // The pointer goes into m_template, which is const and so never reallocated while
            // m_compiled lives.
            Compiled c{&ob, {}};
            if (ob.type == ObjectType::Text) {
                for (const Segment& s : parseText(ob.text)) {
                    Chunk chunk{s.kind, s.text};
                    if (s.kind == Segment::Field) {
                        chunk.slot = s.source == m_template.masterSource() ? 0 : 1;
                        const Rows& rows = chunk.slot == 0 ? m_master : m_detail;
                        chunk.column = rows.columns.value(s.column, -1);
                        if (chunk.column < 0)
                            throw AppError(QStringLiteral("报表模板引用了不存在的字段 [%1.%2]").arg(s.source, s.column));
                    }
                    c.chunks.append(std::move(chunk));
                }
            }
            objects.append(std::move(c));
        }
        m_compiled.append(std::move(objects));
    }
}

int Renderer::bandIndex(BandType type) const
{
    for (int i = 0; i < m_template.bands.size(); ++i)
        if (m_template.bands[i].type == type)
            return i;
    return -1;
}

double Renderer::bandHeight(BandType type) const
{
    const Band* b = m_template.band(type);
    return b ? b->height : 0.0;
}

// Example: a printable height of 277 mm with a 20 mm page header and a 10 mm page footer leaves a
// body of 247 mm. Every y below is measured from the body's top.
void Renderer::layout(const QSizeF& content)
{
    m_content = content;
    m_pages.clear();
    m_pages.append(Page());
    const double body = content.height() - bandHeight(BandType::PageHeader) - bandHeight(BandType::PageFooter);
    // A body under 1 mm would leave no room for any band.
    if (body < 1.0)
        throw AppError(QStringLiteral("页眉和页脚的高度超出了纸张的打印区域"));
    double y = 0;
    auto newPage = [&] {
        m_pages.append(Page());
        y = 0;
    };
    // Absent or zero-height bands take no space. Each placement records the first and last master
    // row on the page, which the page header and footer later print.
    auto place = [&](BandType type, int master, int detail) {
        const int band = bandIndex(type);
        if (band < 0 || m_template.bands[band].height <= 0)
            return;
        const double h = m_template.bands[band].height;
        Page* page = &m_pages.last();
        // a band taller than the page still gets a page of its own, cut at its foot
        if (y + h > body + 1e-6 && !page->items.isEmpty()) {
            newPage();
            page = &m_pages.last();
        }
        page->items.append({band, master, detail, y});
        if (page->firstMaster < 0)
            page->firstMaster = master;
        page->lastMaster = master;
        y += h;
    };
    const Band* master = m_template.band(BandType::Master);
    // Without a master band only the single empty page remains, so page headers and footers print
    // once.
    if (!master)
        return;
    const double perDetail = bandHeight(BandType::Detail);
    const double groupFrame = master->height + bandHeight(BandType::DetailHeader) + bandHeight(BandType::DetailFooter);
    for (int m = 0; m < m_master.rows.size(); ++m) {
        const QVector<int> details = m_detailOf.value(m);
        // Example: a 30 mm master band, an 8 mm detail header, a 6 mm footer and ten 5 mm details
        // give 44 + 50 = 94 mm. At y = 200 with a 247 mm body, 294 > 247 and 94 ≤ 247, so the
        // group starts a new page. A group taller than the body stays where it is, and place
        // breaks it band by band.
        const double group = groupFrame + perDetail * details.size();
        const bool pageUsed = !m_pages.last().items.isEmpty();
        // one row's receipt stays on one page when it fits on one
        if (pageUsed && ((master->pageBreak && m > 0) || (y + group > body + 1e-6 && group <= body + 1e-6)))
            newPage();
        place(BandType::Master, m, -1);
        place(BandType::DetailHeader, m, -1);
        for (int d : details)
            place(BandType::Detail, m, d);
        place(BandType::DetailFooter, m, -1);
    }
}

// Literals pass through raw and only fields take the object's format. The page count is the full
// page list, because layout has finished before any page is evaluated. A field whose row is -1,
// such as a detail field in a master band or any field on a page without rows, adds nothing.
QString Renderer::evaluate(const Compiled& c, int master, int detail, int page) const
{
    QString out;
    const ValueFormat& format = c.object->format;
    for (const Chunk& chunk : c.chunks) {
        switch (chunk.kind) {
        case Segment::Literal:
            out += chunk.literal;
            break;
        case Segment::PageNumber:
            out += QString::number(page + 1);
            break;
        case Segment::PageCount:
            out += QString::number(m_pages.size());
            break;
        case Segment::Field: {
            const int row = chunk.slot == 0 ? master : detail;
            const Rows& rows = chunk.slot == 0 ? m_master : m_detail;
            if (row >= 0 && row < rows.rows.size())
                out += formatValue(rows.rows[row][chunk.column], format);
            break;
        }
        }
    }
    return out;
}

// The object is copied and moved to the band's place. Its text is evaluated and capped at
// kMaxTextLength, and its format is cleared because the text is already formatted. With the
// position filter below, this keeps every placed object within the ranges readObject accepts, so
// saved pages read back.
void Renderer::placeBand(QVector<Object>& out, int band, int master, int detail, int page,
                         const QPointF& topLeft) const
{
    for (const Compiled& c : m_compiled[band]) {
        Object ob = *c.object;
        ob.x += topLeft.x();
        ob.y += topLeft.y();
        // only a band taller than the page reaches so far, and there nothing shows
        if (ob.x > kMaxLength || ob.y < 0 || ob.y > kMaxLength)
            continue;
        if (ob.type == ObjectType::Text)
            ob.text = evaluate(c, master, detail, page).left(kMaxTextLength);
        ob.format = ValueFormat();
        out.append(std::move(ob));
    }
}

// The page header gets the page's first master row and sits at the top. Body bands are offset
// below the header, and the footer sits at the foot of the printable area with the page's last
// master row. A page out of range gives no objects.
QVector<Object> Renderer::pageObjects(int page) const
{
    QVector<Object> out;
    if (page < 0 || page >= m_pages.size())
        return out;
    const Page& pg = m_pages[page];
    const double header = bandHeight(BandType::PageHeader);
    if (const int b = bandIndex(BandType::PageHeader); b >= 0)
        placeBand(out, b, pg.firstMaster, -1, page, QPointF());
    for (const Placed& item : pg.items)
        placeBand(out, item.band, item.master, item.detail, page, QPointF(0, header + item.y));
    if (const int b = bandIndex(BandType::PageFooter); b >= 0) {
        // On a page without bands both indexes are -1, so the footer's fields print empty.
        const int last = pg.lastMaster >= 0 ? pg.lastMaster : pg.firstMaster;
        placeBand(out, b, last, -1, page, QPointF(0, m_content.height() - m_template.bands[b].height));
    }
    return out;
}

void Renderer::paintPage(QPainter& p, int page, const QPointF& origin, double dotsPerMm) const
{
    paintObjects(p, pageObjects(page), origin, dotsPerMm);
}

// Positions in millimetres become device units as (origin + object) × dotsPerMm. The highlight
// rect is normalized so a line drawn up or left still gets a proper fill.
void paintObjects(QPainter& p, const QVector<Object>& objects, const QPointF& origin, double dotsPerMm,
                  int highlight)
{
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const Object& ob = objects[i];
        const QRectF rect((origin.x() + ob.x) * dotsPerMm, (origin.y() + ob.y) * dotsPerMm, ob.w * dotsPerMm,
                          ob.h * dotsPerMm);
        if (i == highlight)
            p.fillRect(rect.normalized(), QColor(255, 225, 0));
        drawObject(p, ob, objectFont(ob.font), rect, dotsPerMm, ob.type == ObjectType::Text ? ob.text : QString());
    }
}

// Example: pages designed for 190 × 277 mm on paper whose printable area is 128 × 190 give scale =
// min(1, 0.674, 0.686) = 0.674. A larger area keeps scale 1, because pages are never enlarged.
QTransform pageOnPaper(const Pages& pages, const QPageLayout& paper)
{
    // the margins, also on a printer told to draw on the whole sheet
    const QRectF content = paper.fullRect(QPageLayout::Millimeter) - paper.margins(QPageLayout::Millimeter);
    const QSizeF designed = pages.page.contentSize();
    double scale = 1;
    if (designed.width() > 0 && designed.height() > 0)
        scale = std::min({1.0, content.width() / designed.width(), content.height() / designed.height()});
    QTransform t;
    t.translate(content.left(), content.top());
    t.scale(scale, scale);
    return t;
}

// The painter is scaled as a whole, so the origin is divided by the scale. It then lands at
// paperOrigin + translation in real millimetres while the page's contents shrink.
void paintOnPaper(QPainter& p, const Pages& pages, int page, const QPageLayout& paper, const QPointF& paperOrigin,
                  double dotsPerMm, int highlight)
{
    if (page < 0 || page >= pages.pages.size())
        return;
    const QTransform t = pageOnPaper(pages, paper);
    const double scale = t.m11();
    p.save();
    p.scale(scale, scale);
    paintObjects(p, pages.pages[page], (paperOrigin + QPointF(t.dx(), t.dy())) / scale, dotsPerMm, highlight);
    p.restore();
}

// Example: first -1 and last 99 on 5 pages clamp to 0..4. An empty range after clamping returns
// false without beginning the painter.
bool printPages(QPagedPaintDevice* device, const Pages& pages, int first, int last, int copies)
{
    first = std::max(first, 0);
    last = std::min(last, int(pages.pages.size()) - 1);
    QPainter painter;
    if (first > last || !painter.begin(device))
        return false;
    const QPageLayout layout = device->pageLayout();
    // a printer draws from the printable area's corner unless it is told to draw on the whole sheet
    const QPointF paperOrigin = layout.mode() == QPageLayout::FullPageMode
                                    ? QPointF()
                                    : -QPointF(layout.margins(QPageLayout::Millimeter).left(),
                                               layout.margins(QPageLayout::Millimeter).top());
    // For example, 600 dpi gives about 23.6 dots per millimetre.
    const double dotsPerMm = device->logicalDpiX() / 25.4;
    bool firstSheet = true;
    // Copies repeat the whole range in order, and a count below 1 prints once.
    for (int copy = 0; copy < std::max(copies, 1); ++copy) {
        for (int i = first; i <= last; ++i) {
            // A new sheet is started before every page but the first, so no blank sheet leads the
            // print.
            if (!firstSheet)
                device->newPage();
            firstSheet = false;
            paintOnPaper(painter, pages, i, layout, paperOrigin, dotsPerMm);
        }
    }
    painter.end();
    return true;
}

}
