/*
 * Shows prepared report pages in a modal dialog where the user zooms, turns pages, finds text,
 * changes the paper, prints, exports to PDF, and saves or reopens the pages as a file.
 * ReportPreview owns the pages and a QPrinter whose page layout is the paper everything is drawn
 * on. PreviewPages, its scroll area, reads both through m_owner and stacks the pages one stride
 * apart. Scrolling sets the current page, which the view reports back through updateNavigator; the
 * buttons, the page box and find all move through goToPage, scrollToPage or reveal. When the
 * printer's paper changes, an optional relayout callback rebuilds the pages for it; pages opened
 * from a file drop that callback.
 */
#include "report/ReportPreview.h"

#include "common/AppTitle.h"
#include "report/ReportEngine.h"
#include "report/ReportRenderer.h"
#include "ui/Messages.h"
#include "ui/WaitCursor.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QSaveFile>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>

using namespace Report;

namespace {

constexpr int kGap = 12; // pixels around each page
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8;
// The fit modes are negative so that setZoom can tell them from a real factor, which is always
// positive.
constexpr double kFitPage = -1;
constexpr double kFitWidth = -2;

const QString kPagesFilter = QStringLiteral("打印页文件 (*.rpf)");
const QString kPdfFilter = QStringLiteral("PDF 文件 (*.pdf)");

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

}

// The pages one under the other on grey, as they come out of the printer's present paper.
class PreviewPages : public QAbstractScrollArea {
public:
    // The owner supplies the page count, the pages, the printer and the find mark, so this view
    // reads its state rather than copying it.
    explicit PreviewPages(ReportPreview* owner) : QAbstractScrollArea(owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("pages"));
        // paintEvent fills the whole viewport grey itself.
        viewport()->setAutoFillBackground(false);
        setFocusPolicy(Qt::StrongFocus);
        verticalScrollBar()->setSingleStep(20);
        horizontalScrollBar()->setSingleStep(20);
    }

    // mode: a factor of the real size, or kFitPage / kFitWidth
    void setZoom(double mode)
    {
        // The page is saved before refit changes the stride, then scrolled back to, so a zoom
        // change keeps the same page in view.
        const int page = m_page;
        m_mode = mode;
        refit();
        scrollToPage(page);
    }
    double pixelsPerMm() const { return m_factor * screenDotsPerMm(); }

    // The page over the upper third of the view, as the view last stood.
    int currentPage() const { return m_page; }

    void scrollToPage(int page)
    {
        // The offset is computed in 64 bits and capped at INT_MAX, because the scroll bar holds an
        // int. setValue can call scrollContentsBy, which picks a page from the upper third; the
        // assignment after it makes the requested page current even where the bar cannot scroll
        // that far, as with the last page.
        verticalScrollBar()->setValue(int(std::min<qint64>(INT_MAX, qint64(page) * pageStride())));
        m_page = std::clamp(page, 0, std::max(0, m_owner->pageCount() - 1));
    }

    // Brings the object into view unless it is in view; its page becomes the current one.
    void reveal(int page, int object)
    {
        // Both rectangles are in the coordinates of the whole column, because the scroll values
        // are offsets into it.
        const QRect r = objectRect(page, object).toAlignedRect();
        const QRect view(horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(),
                         viewport()->height());
        if (!view.contains(r)) {
            // The object lands a third down the view, which is the point scrollContentsBy uses to
            // choose the current page. The view moves sideways only when the object is cut off at
            // a side.
            verticalScrollBar()->setValue(r.top() - viewport()->height() / 3);
            if (r.left() < view.left() || r.right() > view.right())
                horizontalScrollBar()->setValue(r.left() - kGap);
        }
        // the navigator names the page of the match
        m_page = page;
    }

    // After the pages or the paper changed.
    void refit()
    {
        const QSizeF paper = paperMm();
        if (m_mode > 0) {
            m_factor = m_mode;
        } else {
            const double dots = screenDotsPerMm();
            // a pixel to spare: a page rounded up to the last pixel must not call up the horizontal bar
            const double width = (viewport()->width() - 2 * kGap - 1) / (paper.width() * dots);
            // Example: a viewport 800 pixels high at 96 dpi (3.78 dots per mm) with paper 297 mm
            // tall gives 776 / 1122.5, a factor of 0.69.
            const double height = (viewport()->height() - 2 * kGap) / (paper.height() * dots);
            // Fit page takes the smaller factor so the whole sheet shows; fit width uses the width
            // alone and the height scrolls.
            m_factor = m_mode == kFitPage ? std::min(width, height) : width;
        }
        // The clamp also covers the fit modes, where a viewport narrower than 2 × kGap + 1 would
        // give a factor of zero or below.
        m_factor = std::clamp(m_factor, kMinZoom, kMaxZoom);
        updateScrollBars();
        viewport()->update();
    }

protected:
    // In the fit modes the factor depends on the viewport size, so the page is restored after
    // refit; a fixed factor keeps the scroll position.
    void resizeEvent(QResizeEvent* event) override
    {
        const int page = m_page;
        QAbstractScrollArea::resizeEvent(event);
        refit();
        if (m_mode <= 0)
            scrollToPage(page);
    }

    // The page is the one whose stride holds the point a third down the view, less the top gap.
    // Example: stride 1135, scroll value 1000 and viewport 600 give 1000 + 200 − 12 = 1188, which
    // is page 1. dx and dy are unused because painting works from the scroll bar values.
    void scrollContentsBy(int, int) override
    {
        const qint64 y = qint64(verticalScrollBar()->value()) + viewport()->height() / 3 - kGap;
        m_page = int(std::clamp<qint64>(y / pageStride(), 0, std::max(0, m_owner->pageCount() - 1)));
        viewport()->update();
        m_owner->updateNavigator();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), QColor(128, 128, 128));
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const int count = m_owner->pageCount();
        const qint64 stride = pageStride();
        const qint64 top = verticalScrollBar()->value();
        const QPageLayout paper = m_owner->m_printer.pageLayout();
        // Drawing starts at the first page that can reach the view, at 0 when top < kGap, and
        // stops at the first page below it.
        for (qint64 i = std::max<qint64>(0, (top - kGap) / stride); i < count; ++i) {
            const QRectF r = pageRect(int(i)).translated(-horizontalScrollBar()->value(), -top);
            if (r.top() > viewport()->height())
                break;
            p.fillRect(r.translated(3, 3), QColor(64, 64, 64));
            p.fillRect(r, Qt::white);
            p.save();
            p.setClipRect(r);
            p.translate(r.topLeft());
            // The scale carries the zoom and screenDotsPerMm carries the screen's resolution;
            // their product is pixelsPerMm, the size pagePixels gives each page.
            p.scale(m_factor, m_factor);
            // Only the page of the last find match passes its object to be marked; every other
            // page passes −1.
            const int mark = i == m_owner->m_foundPage ? m_owner->m_foundObject : -1;
            paintOnPaper(p, m_owner->m_pages, int(i), paper, QPointF(), screenDotsPerMm(), mark);
            p.restore();
        }
    }

private:
    double screenDotsPerMm() const { return logicalDpiX() / 25.4; }
    // The paper is the printer's full sheet, margins included, so the preview follows the
    // printer's paper rather than the template's.
    QSizeF paperMm() const { return m_owner->m_printer.pageLayout().fullRect(QPageLayout::Millimeter).size(); }
    QSizeF pagePixels() const { return paperMm() * pixelsPerMm(); }
    // Example: a page 1122.5 pixels tall gives 1123 + 12 = 1135. The minimum of 1 keeps the
    // divisions in paintEvent and scrollContentsBy off zero.
    qint64 pageStride() const { return std::max<qint64>(1, qint64(std::ceil(pagePixels().height())) + kGap); }

    // A page in the coordinates of the whole column of pages.
    QRectF pageRect(int page) const
    {
        const QSizeF size = pagePixels();
        // A page narrower than the view is centred; a wider one starts kGap from the left edge.
        const double left = std::max<double>(kGap, (viewport()->width() - size.width()) / 2);
        return {left, double(kGap + qint64(page) * pageStride()), size.width(), size.height()};
    }

    QRectF objectRect(int page, int object) const
    {
        // value() returns an empty vector for a page out of range, so any bad page or object index
        // falls back to the whole page's rectangle.
        const QVector<Object>& objects = m_owner->m_pages.pages.value(page);
        if (object < 0 || object >= objects.size())
            return pageRect(page);
        const Object& ob = objects[object];
        const QTransform onPaper = pageOnPaper(m_owner->m_pages, m_owner->m_printer.pageLayout());
        // normalized() turns a negative width or height into a positive one before the object is
        // mapped from its place on the page to the sheet.
        const QRectF mm = onPaper.mapRect(QRectF(ob.x, ob.y, ob.w, ob.h).normalized());
        const double px = pixelsPerMm();
        // Millimetres become pixels and are then offset by the page's corner in the column.
        return QRectF(mm.topLeft() * px, mm.size() * px).translated(pageRect(page).topLeft());
    }

    void updateScrollBars()
    {
        const QSizeF size = pagePixels();
        // The column is count × stride plus one more gap below the last page. Each range is the
        // content size less the viewport, clamped to 0…INT_MAX for the int scroll bars.
        const qint64 height = qint64(m_owner->pageCount()) * pageStride() + kGap;
        const qint64 width = qint64(std::ceil(size.width())) + 2 * kGap;
        verticalScrollBar()->setRange(0, int(std::clamp<qint64>(height - viewport()->height(), 0, INT_MAX)));
        verticalScrollBar()->setPageStep(viewport()->height());
        horizontalScrollBar()->setRange(0, int(std::clamp<qint64>(width - viewport()->width(), 0, INT_MAX)));
        horizontalScrollBar()->setPageStep(viewport()->width());
    }

    ReportPreview* m_owner;
    int m_page = 0;
    // Page width by default, matching the zoom box's initial index 1.
    double m_mode = kFitWidth;
    double m_factor = 1;
};

// usePaperOfPages runs before the view is built, because PreviewPages takes its paper size from
// the printer's layout.
ReportPreview::ReportPreview(Pages pages, QWidget* parent, Relayout relayout)
    : QDialog(parent), m_pages(std::move(pages)), m_relayout(std::move(relayout)), m_printer(QPrinter::HighResolution)
{
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    usePaperOfPages();

    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
    auto toolButton = [this](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        return b;
    };
    auto button = [&](const char* name, const QString& text, QStyle::StandardPixmap icon, auto handler) {
        QToolButton* b = toolButton(name, text, icon);
        // Each handler is a member pointer, wrapped in Messages::guarded like the shortcuts below.
        connect(b, &QToolButton::clicked, this, Messages::guarded([this, handler] { (this->*handler)(); }));
        tools->addWidget(b);
    };

    zoom = new QComboBox(this);
    zoom->setObjectName(QStringLiteral("zoom"));
    zoom->setToolTip(QStringLiteral("缩放"));
    // Each item's data is what setZoom receives: a negative fit marker, or percent / 100, so 150%
    // gives 1.5.
    zoom->addItem(QStringLiteral("整页"), kFitPage);
    zoom->addItem(QStringLiteral("页宽"), kFitWidth);
    for (int percent : {50, 75, 100, 150, 200, 300})
        zoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    zoom->setCurrentIndex(1);
    tools->addWidget(new QLabel(QStringLiteral("缩放"), this));
    tools->addWidget(zoom);
    tools->addSpacing(8);
    button("openPages", QStringLiteral("打开"), QStyle::SP_DialogOpenButton, &ReportPreview::openPages);
    button("savePages", QStringLiteral("保存"), QStyle::SP_DialogSaveButton, &ReportPreview::savePages);
    button("print", QStringLiteral("打印"), QStyle::SP_FileIcon, &ReportPreview::print);
    button("find", QStringLiteral("查找"), QStyle::SP_FileDialogContentsView, &ReportPreview::find);
    button("pageSetup", QStringLiteral("页面设置"), QStyle::SP_FileDialogDetailedView, &ReportPreview::pageSetup);
    button("exportPdf", QStringLiteral("导出"), QStyle::SP_DriveFDIcon, &ReportPreview::exportPdf);
    tools->addSpacing(8);

    // The target is computed at click time from the current page, and goToPage clamps it to the
    // pages that exist.
    auto step = [&](const char* name, const QString& text, QStyle::StandardPixmap icon, std::function<int()> target) {
        QToolButton* b = toolButton(name, text, icon);
        connect(b, &QToolButton::clicked, this, [this, target] { goToPage(target()); });
        return b;
    };
    firstPage = step("firstPage", QStringLiteral("首页"), QStyle::SP_MediaSkipBackward, [] { return 0; });
    previousPage = step("previousPage", QStringLiteral("上一页"), QStyle::SP_MediaSeekBackward,
                        [this] { return currentPage() - 1; });
    nextPage = step("nextPage", QStringLiteral("下一页"), QStyle::SP_MediaSeekForward,
                    [this] { return currentPage() + 1; });
    lastPage = step("lastPage", QStringLiteral("末页"), QStyle::SP_MediaSkipForward,
                    [this] { return pageCount() - 1; });
    pageNumber = new QSpinBox(this);
    pageNumber->setObjectName(QStringLiteral("pageNumber"));
    pageNumber->setPrefix(QStringLiteral("第 "));
    pageNumber->setSuffix(QStringLiteral(" 页"));
    // The page is changed only when the number is confirmed, not on each digit typed.
    pageNumber->setKeyboardTracking(false);
    pageTotal = new QLabel(this);
    pageTotal->setObjectName(QStringLiteral("pageTotal"));
    tools->addWidget(firstPage);
    tools->addWidget(previousPage);
    tools->addWidget(pageNumber);
    tools->addWidget(pageTotal);
    tools->addWidget(nextPage);
    tools->addWidget(lastPage);
    tools->addStretch(1);
    button("exit", QStringLiteral("退出"), QStyle::SP_DialogCloseButton, &ReportPreview::reject);

    m_view = new PreviewPages(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(tools);
    layout->addWidget(m_view, 1);

    connect(zoom, &QComboBox::activated, this, &ReportPreview::zoomChosen);
    // The box counts from 1 and the pages from 0.
    connect(pageNumber, &QSpinBox::valueChanged, this, [this](int n) { goToPage(n - 1); });
    for (const auto& [keys, command] : std::initializer_list<std::pair<QKeySequence, void (ReportPreview::*)()>>{
             {QKeySequence::Open, &ReportPreview::openPages},
             {QKeySequence::Save, &ReportPreview::savePages},
             {QKeySequence::Print, &ReportPreview::print},
             {QKeySequence::Find, &ReportPreview::find}}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, Messages::guarded([this, command] { (this->*command)(); }));
    }

    resize(1000, 760);
    // Runs once the view exists: it sets the page range and total and fits the zoom.
    showPages();
    m_view->setFocus();
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::currentPage() const { return m_view->currentPage(); }

void ReportPreview::goToPage(int page)
{
    // With no pages, even page 0 does not exist, so there is nothing to scroll to.
    if (pageCount() == 0)
        return;
    m_view->scrollToPage(std::clamp(page, 0, pageCount() - 1));
    updateNavigator();
}

double ReportPreview::pixelsPerMm() const { return m_view->pixelsPerMm(); }

void ReportPreview::zoomChosen()
{
    m_view->setZoom(zoom->currentData().toDouble());
    updateNavigator();
}

void ReportPreview::showPages()
{
    // The page list may have changed, so an old find mark would point at the wrong object.
    m_foundPage = m_foundObject = -1;
    // setRange can clamp the value and emit valueChanged, which would call goToPage partway
    // through the update.
    pageNumber->blockSignals(true);
    pageNumber->setRange(1, std::max(1, pageCount()));
    pageNumber->blockSignals(false);
    pageTotal->setText(QStringLiteral("共 %1 页").arg(pageCount()));
    m_view->refit();
    updateNavigator();
}

void ReportPreview::updateNavigator()
{
    const int page = currentPage();
    // Signals are blocked so that showing the page does not loop back into goToPage.
    pageNumber->blockSignals(true);
    pageNumber->setValue(page + 1);
    pageNumber->blockSignals(false);
    firstPage->setEnabled(page > 0);
    previousPage->setEnabled(page > 0);
    nextPage->setEnabled(page + 1 < pageCount());
    lastPage->setEnabled(page + 1 < pageCount());
}

void ReportPreview::usePaperOfPages()
{
    const QPageLayout paper = ReportEngine::pageLayout(m_pages.page);
    // a printer refuses margins narrower than it can print: it keeps its own then
    if (!m_printer.setPageLayout(paper)) {
        m_printer.setPageSize(paper.pageSize());
        m_printer.setPageOrientation(paper.orientation());
    }
    // The document name comes from the pages' title, which is the template's file name for a
    // report.
    m_printer.setDocName(m_pages.title);
}

// The printer's paper may have changed (page setup, the print dialog): a grid print is laid out for it again.
void ReportPreview::applyPrinterLayout()
{
    const QPageLayout paper = m_printer.pageLayout();
    // A rebuild needs a relayout callback and paper that differs from what the pages were laid out
    // for; otherwise the same pages are only fitted to the new paper. showPages resets the view,
    // so the current page is saved and restored afterwards, clamped to the new count.
    if (m_relayout && !paper.isEquivalentTo(ReportEngine::pageLayout(m_pages.page))) {
        const int page = currentPage();
        m_pages = m_relayout(paper);
        showPages();
        goToPage(page);
        return;
    }
    m_view->refit();
    m_view->viewport()->update();
}

// An empty result means cancelled, and every caller then does nothing. Saving suggests the title
// with the suffix.
QString ReportPreview::chooseFile(const QString& name, bool save, const QString& filter, const QString& suffix)
{
    QFileDialog dialog(this);
    dialog.setObjectName(name);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix);
    if (save && !m_pages.title.isEmpty())
        dialog.selectFile(m_pages.title + '.' + suffix);
    if (Messages::runModal(&dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

void ReportPreview::openPages()
{
    const QString path = chooseFile(QStringLiteral("openPagesDialog"), false, kPagesFilter, QStringLiteral("rpf"));
    if (!path.isEmpty())
        loadFile(path);
}

void ReportPreview::savePages()
{
    const QString path = chooseFile(QStringLiteral("savePagesDialog"), true, kPagesFilter, QStringLiteral("rpf"));
    if (!path.isEmpty())
        saveFile(path);
}

void ReportPreview::exportPdf()
{
    const QString path = chooseFile(QStringLiteral("exportPdfDialog"), true, kPdfFilter, QStringLiteral("pdf"));
    if (!path.isEmpty())
        exportPdfFile(path);
}

bool ReportPreview::loadFile(const QString& path)
{
    QString problem;
    std::optional<Pages> loaded;
    QFile file(path);
    const QFileInfo info(path);
    // The checks run in order and stop at the first problem; loaded stays empty then, which leads
    // to the single error box below.
    if (!info.exists())
        problem = QStringLiteral("文件不存在");
    else if (!info.isFile())
        problem = QStringLiteral("不是文件");
    else if (info.size() > kMaxPagesFileSize)
        problem = QStringLiteral("文件过大（最大 %1 MB）").arg(kMaxPagesFileSize / (1024 * 1024));
    else if (!file.open(QIODevice::ReadOnly))
        problem = file.errorString();
    else {
        WaitCursor wait;
        // the size is checked again on what is read: the file may have grown since
        const QByteArray content = file.read(kMaxPagesFileSize + 1);
        if (content.size() > kMaxPagesFileSize)
            problem = QStringLiteral("文件过大（最大 %1 MB）").arg(kMaxPagesFileSize / (1024 * 1024));
        else
            loaded = pagesFromJson(content, &problem);
    }
    if (!loaded) {
        Messages::error(QStringLiteral("打印页文件无法打开：\n%1\n%2").arg(native(path), problem));
        return false;
    }
    m_pages = std::move(*loaded);
    // saved pages are laid out as saved; page setup then only fits them to the paper
    m_relayout = {};
    // The printer takes the paper stored in the file, and the view opens at its first page.
    usePaperOfPages();
    showPages();
    goToPage(0);
    return true;
}

bool ReportPreview::saveFile(const QString& path)
{
    // An empty result is treated as going over the file's limits for pages, objects or size.
    const QByteArray content = pagesToJson(m_pages);
    QSaveFile file(path);
    QString problem;
    if (content.isEmpty())
        problem = QStringLiteral("打印页过多：一个文件最多 %1 页、%2 个对象、%3 MB，请分批打印后保存")
                      .arg(kMaxPages)
                      .arg(kMaxPagesObjects)
                      .arg(kMaxPagesFileSize / (1024 * 1024));
    else if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        problem = file.errorString();
    if (problem.isEmpty())
        return true;
    Messages::error(QStringLiteral("无法保存打印页文件：\n%1\n%2").arg(native(path), problem));
    return false;
}

bool ReportPreview::exportPdfFile(const QString& path)
{
    QSaveFile file(path);
    bool written = false;
    if (file.open(QIODevice::WriteOnly)) {
        WaitCursor wait;
        QPdfWriter writer(&file);
        writer.setTitle(m_pages.title);
        writer.setCreator(appTitle());
        // The PDF uses the printer's present layout, so it matches the preview's paper.
        writer.setPageLayout(m_printer.pageLayout());
        written = printPages(&writer, m_pages, 0, pageCount() - 1);
    }
    if (written && file.commit())
        return true;
    // Any failure discards the partly written file, whether opening, printing or committing went
    // wrong.
    file.cancelWriting();
    Messages::error(QStringLiteral("无法导出 PDF 文件：\n%1\n%2").arg(native(path), file.errorString()));
    return false;
}

void ReportPreview::print()
{
    // With no pages, the print dialog is not opened.
    if (pageCount() == 0)
        return;
    QPrintDialog dialog(&m_printer, this);
    dialog.setObjectName(QStringLiteral("printDialog"));
    dialog.setMinMax(1, pageCount());
    dialog.setFromTo(1, pageCount());
    if (Messages::runModal(&dialog) == QDialog::Accepted)
        printToPrinter();
}

bool ReportPreview::printToPrinter()
{
    // The print dialog may have changed the paper, so the pages are laid out again before
    // printing.
    applyPrinterLayout();
    int first = 0;
    int last = pageCount() - 1;
    // The printer's page numbers start at 1. Example: pages 3 to 99 of 10 become indices 2 to 9.
    if (m_printer.printRange() == QPrinter::PageRange && m_printer.fromPage() > 0) {
        first = m_printer.fromPage() - 1;
        last = std::min(last, m_printer.toPage() - 1);
    }
    // a printer that cannot make copies itself gets the run as often as asked
    const int copies = m_printer.supportsMultipleCopies() ? 1 : m_printer.copyCount();
    bool printed = false;
    {
        WaitCursor wait;
        printed = printPages(&m_printer, m_pages, first, last, copies);
    }
    if (!printed)
        Messages::error(QStringLiteral("无法开始打印：%1").arg(m_printer.printerName().isEmpty()
                                                                ? native(m_printer.outputFileName())
                                                                : m_printer.printerName()));
    return printed;
}

void ReportPreview::pageSetup()
{
    QPageSetupDialog dialog(&m_printer, this);
    dialog.setObjectName(QStringLiteral("pageSetupDialog"));
    if (Messages::runModal(&dialog) == QDialog::Accepted)
        applyPrinterLayout();
}

void ReportPreview::find()
{
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("findDialog"));
    dialog.setWindowTitle(QStringLiteral("查找"));
    dialog.setLabelText(QStringLiteral("查找内容："));
    dialog.setTextValue(m_findText);
    dialog.setOkButtonText(QStringLiteral("查找"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    // A cancelled or empty search does nothing; the box opens with the last text searched.
    if (Messages::runModal(&dialog) == QDialog::Accepted && !dialog.textValue().isEmpty())
        findText(dialog.textValue());
}

bool ReportPreview::findText(const QString& text)
{
    if (text.isEmpty() || pageCount() == 0)
        return false;
    // again the same text: on after the last match; a new one: from the top of the page in view
    int page = currentPage();
    int object = -1;
    if (text == m_findText && m_foundPage >= 0) {
        page = m_foundPage;
        object = m_foundObject;
    }
    m_findText = text;
    const int count = pageCount();
    // There are count + 1 steps, so the first page is searched again from its top after wrapping.
    // Example: with 3 pages and the last match at page 1, object 4, the search runs page 1 from
    // object 5, then pages 2, 0, and page 1 from object 0.
    for (int step = 0; step <= count; ++step) {
        const int p = (page + step) % count;
        const QVector<Object>& objects = m_pages.pages[p];
        for (int i = step == 0 ? object + 1 : 0; i < objects.size(); ++i) {
            // Only text objects are searched, and case does not matter.
            if (objects[i].type == ObjectType::Text && objects[i].text.contains(text, Qt::CaseInsensitive)) {
                m_foundPage = p;
                m_foundObject = i;
                m_view->reveal(p, i);
                updateNavigator();
                m_view->viewport()->update();
                return true;
            }
        }
    }
    // With no match the mark is cleared, so the next search of the same text starts from the page
    // in view.
    m_foundPage = m_foundObject = -1;
    m_view->viewport()->update();
    Messages::plain(QStringLiteral("未找到“%1”").arg(text));
    return false;
}
