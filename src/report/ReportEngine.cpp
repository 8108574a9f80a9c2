#include "report/ReportEngine.h"

#include "common/AppError.h"
#include "common/AppPaths.h"
#include "report/ReportRenderer.h"
#include "ui/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <algorithm>
#include <QPrinter>

using namespace Report;

ReportEngine::ReportEngine() = default;
ReportEngine::~ReportEngine() = default;

QString ReportEngine::templatePath(const QString& name)
{
    QString path = QDir::isAbsolutePath(name) ? name : AppPaths::reportDir() + name;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".rmf");
    return QDir::cleanPath(path);
}

bool ReportEngine::load(const QString& name)
{
    m_path = templatePath(name);
    m_template = Template();
    m_loaded = false;
    m_missing = false;
    m_renderer.reset();
    const QFileInfo info(m_path);
    if (!info.exists()) {
        m_missing = true;
        Messages::error(QStringLiteral("找不到报表模板文件：\n%1").arg(QDir::toNativeSeparators(m_path)));
        return false;
    }
    QString problem;
    QFile file(m_path);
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
    m_renderer.reset();
    if (!m_loaded)
        return false;
    try {
        auto renderer = std::make_unique<Renderer>(m_template);
        renderer->readData();
        renderer->layout(m_template.page.contentSize());
        m_renderer = std::move(renderer);
        return true;
    } catch (const AppError& e) {
        Messages::error(QStringLiteral("报表模板 %1 无法生成报表：\n%2").arg(QDir::toNativeSeparators(m_path), e.text()));
        return false;
    }
}

int ReportEngine::pageCount() const { return m_renderer ? m_renderer->pageCount() : 0; }

QPageLayout ReportEngine::pageLayout(const PageSetup& page)
{
    const bool standard = standardPageSize(page.size).isValid();
    const QPageSize size(QSizeF(page.width, page.height), QPageSize::Millimeter, QString(),
                         standard ? QPageSize::FuzzyMatch : QPageSize::ExactMatch);
    return QPageLayout(size, page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(page.left, page.top, page.right, page.bottom), QPageLayout::Millimeter);
}

bool ReportEngine::draw(QPagedPaintDevice* device)
{
    if (!m_renderer)
        return false;
    // The print dialog may hand over other paper than the template's (a printer's default): the form keeps
    // the template's layout, and on smaller paper it is shrunk to fit instead of being cut off at the edge.
    const QPageLayout layout = device->pageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    const QSizeF content(full.width() - margins.left() - margins.right(),
                         full.height() - margins.top() - margins.bottom());
    const QPointF origin = layout.mode() == QPageLayout::FullPageMode ? QPointF(margins.left(), margins.top())
                                                                      : QPointF();
    const QSizeF designed = m_template.page.contentSize();
    double scale = 1;
    if (designed.width() > 0 && designed.height() > 0)
        scale = std::min({1.0, content.width() / designed.width(), content.height() / designed.height()});
    try {
        if (designed != m_renderer->laidOutFor())
            m_renderer->layout(designed);
    } catch (const AppError& e) {
        Messages::error(e.text());
        return false;
    }
    QPainter painter;
    if (!painter.begin(device)) {
        Messages::error(QStringLiteral("无法开始打印"));
        return false;
    }
    const double dotsPerMm = device->logicalDpiX() / 25.4;
    painter.scale(scale, scale);
    for (int i = 0; i < m_renderer->pageCount(); ++i) {
        if (i > 0)
            device->newPage();
        m_renderer->paintPage(painter, i, origin / scale, dotsPerMm);
    }
    painter.end();
    return true;
}

bool ReportEngine::render(QPagedPaintDevice* device)
{
    if (!m_renderer && !prepare())
        return false;
    const QPageLayout layout = pageLayout(m_template.page);
    if (!device->setPageLayout(layout)) {
        device->setPageSize(layout.pageSize());
        device->setPageOrientation(layout.orientation());
    }
    return draw(device);
}

QImage ReportEngine::pageImage(int page, double dpi)
{
    if (!m_renderer && !prepare())
        return {};
    const PageSetup& setup = m_template.page;
    try {
        if (m_renderer->laidOutFor() != setup.contentSize())
            m_renderer->layout(setup.contentSize());
    } catch (const AppError& e) {
        Messages::error(e.text());
        return {};
    }
    const double dotsPerMm = dpi / 25.4;
    const QSizeF paper = setup.paperSize();
    QImage image(qRound(paper.width() * dotsPerMm), qRound(paper.height() * dotsPerMm), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    m_renderer->paintPage(painter, page, QPointF(setup.left, setup.top), dotsPerMm);
    return image;
}

void ReportEngine::preview(QWidget* parent)
{
    if (!m_loaded || (!m_renderer && !prepare()))
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayout(m_template.page));
    printer.setDocName(QFileInfo(m_path).completeBaseName());
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    dialog.resize(1000, 760);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this](QPrinter* p) { Messages::guard([&] { draw(p); }); });
    Messages::runModal(&dialog);
}
