#pragma once
#include "report/ReportTemplate.h"

#include <QImage>
#include <QString>
#include <memory>

class QPageLayout;
class QPagedPaintDevice;
class QWidget;

namespace Report {
class Renderer;
}

// The print operations as a print command uses them:
//   ReportEngine r;
//   if (r.load(QStringLiteral("sdg"))) { r.prepare(); r.preview(); }
// and for the designer, which the caller opens: r.load(name); ReportDesigner::design(r);
// Every failure is reported in the error box with the template's path; nothing is then printed.
class ReportEngine {
public:
    ReportEngine();
    ~ReportEngine();
    ReportEngine(const ReportEngine&) = delete;
    ReportEngine& operator=(const ReportEngine&) = delete;

    // The file of a template name: relative names live in the program's report folder; ".rmf" is added
    // to a name without an extension.
    static QString templatePath(const QString& name);

    // Reads the template; false (after the error box) when the file is missing or cannot be used.
    bool load(const QString& name);
    bool isLoaded() const { return m_loaded; }
    // The last load found no file: a designer may start an empty template under that name.
    bool isMissing() const { return m_missing; }
    const QString& filePath() const { return m_path; }
    const Report::Template& reportTemplate() const { return m_template; }
    // Takes a template held in memory (the designer's preview of unsaved work).
    void setTemplate(const Report::Template& t, const QString& path);

    // Reads the print buffers as they stand and lays the pages out; false after the error box.
    bool prepare();
    int pageCount() const;

    // The prepared pages as printed, titled with the template's name; empty before prepare().
    Report::Pages pages() const;

    // The modal preview (ReportPreview), from which the user zooms, turns pages, finds, sets up the
    // page, prints, exports, saves the pages and loads saved ones. Prepares first when prepare() has
    // not run since the last load.
    void preview(QWidget* parent = nullptr);
    // Sets the template's paper on the device and draws every page; false after the error box.
    bool render(QPagedPaintDevice* device);
    // One prepared page at the given resolution, paper white.
    QImage pageImage(int page, double dpi);

    static QPageLayout pageLayout(const Report::PageSetup& page);
    // The page setup of a layout: a size of the template's list by its name, any other as custom.
    static Report::PageSetup pageSetup(const QPageLayout& layout);

private:
    // Lays the pages out again when the template's paper changed since; false after the error box.
    bool relayout();

    Report::Template m_template;
    QString m_path;
    bool m_loaded = false;
    bool m_missing = false;
    std::unique_ptr<Report::Renderer> m_renderer;
};
