#pragma once
#include "report/ReportTemplate.h"

#include <QDialog>
#include <QPrinter>
#include <functional>

class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;
class PreviewPages;

// The preview of a print, from which the user prints. Its buttons (object names in brackets): zoom
// [zoom], open saved pages [openPages], save the pages [savePages], print [print], find [find], page setup
// [pageSetup], export to PDF [exportPdf], exit [exit], and the page navigator [firstPage, previousPage,
// pageNumber, nextPage, lastPage]. Printing goes through the print dialog and leaves the preview open for
// another copy. Saved pages are a file of our own (Report::Pages), so a print can be reopened and printed
// again without the print buffers. Every dialog it opens runs through Messages::runModal.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // Lays the print out again for other paper (the grid print). Without it the pages keep their layout
    // on any paper and are shrunk to fit smaller paper.
    using Relayout = std::function<Report::Pages(const QPageLayout&)>;

    explicit ReportPreview(Report::Pages pages, QWidget* parent = nullptr, Relayout relayout = {});
    ~ReportPreview() override;

    QPrinter* printer() { return &m_printer; }
    const Report::Pages& pages() const { return m_pages; }
    int pageCount() const { return int(m_pages.pages.size()); }
    int currentPage() const; // from 0
    void goToPage(int page);
    // The page and the object of the last match of find; -1 when there is none.
    int foundPage() const { return m_foundPage; }
    int foundObject() const { return m_foundObject; }
    // Pixels a millimetre of paper takes on the screen at the present zoom.
    double pixelsPerMm() const;

    // The commands of the buttons.
    void openPages();
    void savePages();
    void print();
    void find();
    void pageSetup();
    void exportPdf();

    // What the commands do once a file or a text is chosen; false after the message that says why.
    bool loadFile(const QString& path);
    bool saveFile(const QString& path);
    bool exportPdfFile(const QString& path);
    // Prints on the printer as it is set up (the print dialog's work done): its page range, its copies.
    bool printToPrinter();
    // Marks the next match of the text after the last one (without regard to case), going round to the
    // first page once, and moves to it.
    bool findText(const QString& text);

private:
    void showPages();
    void usePaperOfPages();
    void applyPrinterLayout();
    void updateNavigator();
    void zoomChosen();
    QString chooseFile(const QString& name, bool save, const QString& filter, const QString& suffix);

    Report::Pages m_pages;
    Relayout m_relayout;
    QPrinter m_printer;
    QString m_findText;
    int m_foundPage = -1;
    int m_foundObject = -1;

    PreviewPages* m_view;
    QComboBox* zoom;
    QSpinBox* pageNumber;
    QLabel* pageTotal;
    QToolButton* firstPage;
    QToolButton* previousPage;
    QToolButton* nextPage;
    QToolButton* lastPage;

    friend class PreviewPages;
};
