/*
 * Loads a report template from its file, hands it to a Renderer that reads the print data and lays
 * out the pages, and serves those pages to the preview, to a paged device or as an image. The
 * template, its path and the renderer are shared state: load and setTemplate drop the renderer,
 * prepare builds a new one, and render, pageImage and preview build it on first use. Before
 * drawing, they lay out again when the template's content size differs from the one the renderer
 * last used. Failures go to the error box and come back as false or an empty image.
 */
#include "report/ReportEngine.h"

#include "common/AppError.h"
#include "common/AppPaths.h"
#include "report/ReportPreview.h"
#include "report/ReportRenderer.h"
#include "ui/Messages.h"
#include "ui/WaitCursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

using namespace Report;

ReportEngine::ReportEngine() = default;
ReportEngine::~ReportEngine() = default;

QString ReportEngine::templatePath(const QString& name)
{
    // A relative name is joined to reportDir with no separator added between them.
    QString path = QDir::isAbsolutePath(name) ? name : AppPaths::reportDir() + name;
    // Only a name whose last part has no dot gets the extension: "sdg" becomes "sdg.rmf", while
    // "sdg.old" stays as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".rmf");
    return QDir::cleanPath(path);
}

bool ReportEngine::load(const QString& name)
{
    m_path = templatePath(name);
    // Everything is reset first, so a failed load leaves an empty, unloaded template and no
    // renderer from the previous one.
    m_template = Template();
    m_loaded = false;
    m_missing = false;
    m_renderer.reset();
    const QFileInfo info(m_path);
    // Only a path that does not exist counts as missing; a folder or an unreadable file is an
    // error but not missing.
    if (!info.exists()) {
        m_missing = true;
        Messages::error(QStringLiteral("找不到报表模板文件：\n%1").arg(QDir::toNativeSeparators(m_path)));
        return false;
    }
    QString problem;
    QFile file(m_path);
    // For a path that is not a file, open is never tried, because the check short-circuits.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        problem = info.isFile() ? file.errorString() : QStringLiteral("不是文件");
    } else if (file.size() > kMaxFileSize) {
        problem = QStringLiteral("文件过大");
    } else {
        const std::optional<Template> t = fromJson(file.readAll(), &problem);
        if (t) {
            m_template = *t;
            m_loaded = true;
            return true;
        }
    }
    Messages::error(QStringLiteral("报表模板文件无法使用：\n%1\n%2").arg(QDir::toNativeSeparators(m_path), problem));
    return false;
}

void ReportEngine::setTemplate(const Template& t, const QString& path)
{
    m_template = t;
    m_path = path;
    m_loaded = true;
    m_missing = false;
    m_renderer.reset();
}

bool ReportEngine::prepare()
{
    // The old renderer is dropped first: after a failure pageCount is 0, and render or preview
    // will try prepare again.
    m_renderer.reset();
    if (!m_loaded)
        return false;
    // a batch of thousands of receipts is laid out before the preview shows
    WaitCursor wait;
    try {
        // The renderer becomes m_renderer only after both readData and layout succeed, so a throw
        // leaves no half-built renderer behind.
        auto renderer = std::make_unique<Renderer>(m_template);
        renderer->readData();
        renderer->layout(m_template.page.contentSize());
        m_renderer = std::move(renderer);
        return true;
    } catch (const AppError& e) {
        // The cursor goes back before the error box, so the message is not shown under the wait
        // cursor.
        wait.restore();
        Messages::error(QStringLiteral("报表模板 %1 无法生成报表：\n%2").arg(QDir::toNativeSeparators(m_path), e.text()));
        return false;
    }
}

int ReportEngine::pageCount() const { return m_renderer ? m_renderer->pageCount() : 0; }

QPageLayout ReportEngine::pageLayout(const PageSetup& page)
{
    // A listed size may be snapped to Qt's own size of that name; a custom size is kept exactly as
    // given.
    const bool standard = standardPageSize(page.size).isValid();
    const QPageSize size(QSizeF(page.width, page.height), QPageSize::Millimeter, QString(),
                         standard ? QPageSize::FuzzyMatch : QPageSize::ExactMatch);
    return QPageLayout(size, page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(page.left, page.top, page.right, page.bottom), QPageLayout::Millimeter);
}

Report::PageSetup ReportEngine::pageSetup(const QPageLayout& layout)
{
    PageSetup page;
    const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    page.size = QStringLiteral("custom");
    // A size within 0.5 mm in both width and height takes the name, and the last match in list
    // order wins; for example, 210.3 × 296.8 mm matches a listed 210 × 297 mm.
    for (const QString& name : pageSizeNames()) {
        const QSizeF standard = standardPageSize(name);
        if (standard.isValid() && qAbs(standard.width() - size.width()) < 0.5 &&
            qAbs(standard.height() - size.height()) < 0.5)
            page.size = name;
    }
    // A matched name takes its exact listed size, so mm rounding in the layout does not reach the
    // template.
    const QSizeF named = standardPageSize(page.size);
    page.width = named.isValid() ? named.width() : size.width();
    page.height = named.isValid() ? named.height() : size.height();
    page.landscape = layout.orientation() == QPageLayout::Landscape;
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    page.left = m.left();
    page.top = m.top();
    page.right = m.right();
    page.bottom = m.bottom();
    return page;
}

Report::Pages ReportEngine::pages() const
{
    Pages out;
    // Example: "/x/sdg.rmf" gives the title "sdg".
    out.title = QFileInfo(m_path).completeBaseName();
    out.page = m_template.page;
    if (m_renderer)
        for (int i = 0; i < m_renderer->pageCount(); ++i)
            out.pages << m_renderer->pageObjects(i);
    return out;
}

bool ReportEngine::render(QPagedPaintDevice* device)
{
    // When prepare fails it has already shown the error box.
    if (!m_renderer && !prepare())
        return false;
    const QPageLayout layout = pageLayout(m_template.page);
    // A device that refuses the whole layout still gets the paper size and orientation, and keeps
    // its own margins.
    if (!device->setPageLayout(layout)) {
        device->setPageSize(layout.pageSize());
        device->setPageOrientation(layout.orientation());
    }
    if (!relayout())
        return false;
    const Pages prepared = pages();
    // The pages are indexed 0 to size − 1; with no pages the last index is −1.
    if (!printPages(device, prepared, 0, int(prepared.pages.size()) - 1)) {
        Messages::error(QStringLiteral("无法开始打印"));
        return false;
    }
    return true;
}

bool ReportEngine::relayout()
{
    try {
        // m_renderer is dereferenced without a check, so every caller must have prepared first. A
        // layout runs only when the content size differs; the same size keeps the pages already
        // laid out.
        if (m_renderer->laidOutFor() != m_template.page.contentSize())
            m_renderer->layout(m_template.page.contentSize());
        return true;
    } catch (const AppError& e) {
        Messages::error(e.text());
        return false;
    }
}

QImage ReportEngine::pageImage(int page, double dpi)
{
    if (!m_renderer && !prepare())
        return {};
    if (!relayout())
        return {};
    const PageSetup& setup = m_template.page;
    // At 300 dpi this gives 11.811 dots per mm, so paper 210 mm wide becomes qRound(2480.3) = 2480
    // pixels.
    const double dotsPerMm = dpi / 25.4;
    const QSizeF paper = setup.paperSize();
    QImage image(qRound(paper.width() * dotsPerMm), qRound(paper.height() * dotsPerMm), QImage::Format_RGB32);
    // Qt stores resolution per metre: 300 / 0.0254 rounds to 11811.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The content is offset by the left and top margins on the full sheet.
    m_renderer->paintPage(painter, page, QPointF(setup.left, setup.top), dotsPerMm);
    return image;
}

void ReportEngine::preview(QWidget* parent)
{
    // Every failure here has already shown its error box, or load has; the preview then silently
    // does not open.
    if (!m_loaded || (!m_renderer && !prepare()) || !relayout())
        return;
    // the pages handed over and the navigator set up; the preview itself under the normal cursor
    WaitCursor wait;
    ReportPreview dialog(pages(), parent);
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    wait.restore();
    Messages::runModal(&dialog);
}
