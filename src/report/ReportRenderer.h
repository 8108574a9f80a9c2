#pragma once
#include "report/ReportTemplate.h"

#include <QFont>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QTransform>
#include <QVariant>
#include <QVector>

class QPageLayout;
class QPagedPaintDevice;
class QPainter;

namespace Report {

inline constexpr double kTextPadding = 0.6; // mm between a frame and its text

// Columns of a source's buffer table in table order (lower case); empty while the database is closed.
QStringList sourceColumns(const QString& source);

QFont objectFont(const FontStyle& style);
// A field's value as printed: NULL is empty; numbers and dates by the object's format.
QString formatValue(const QVariant& value, const ValueFormat& format);
// Draws one object in rect (device units); text is what a text object shows.
void drawObject(QPainter& p, const Object& ob, const QFont& font, const QRectF& rect, double dotsPerMm,
                const QString& text);

// Draws objects placed from origin (mm); text objects show their own text. The highlighted one (an index
// into objects) is marked as the preview's find marks a match.
void paintObjects(QPainter& p, const QVector<Object>& objects, const QPointF& origin, double dotsPerMm,
                  int highlight = -1);
// Where the printable area of prepared pages lands on paper of the layout: millimetres of the page to
// millimetres of the paper, shrunk to fit when the paper's printable area is smaller.
QTransform pageOnPaper(const Pages& pages, const QPageLayout& paper);
// Draws one prepared page on paper of the given layout whose top-left is at paperOrigin (mm): the page's
// printable area goes to the paper's, shrunk to fit when that is smaller, never cut at its edge.
void paintOnPaper(QPainter& p, const Pages& pages, int page, const QPageLayout& paper, const QPointF& paperOrigin,
                  double dotsPerMm, int highlight = -1);
// Prints pages from first to last (from 0) on the device in its present page layout, the whole run
// copies times. False when the device cannot be painted on.
bool printPages(QPagedPaintDevice* device, const Pages& pages, int first, int last, int copies = 1);

// Lays a template out over the rows of its sources and paints the pages.
class Renderer {
public:
    explicit Renderer(Template t);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Reads the rows of the template's sources and checks its fields against their columns. Throws AppError.
    void readData();
    // Lays the rows out on pages whose printable area is content (mm); done again when the paper changes.
    void layout(const QSizeF& content);
    const QSizeF& laidOutFor() const { return m_content; }
    int pageCount() const { return int(m_pages.size()); }
    // Paints one page; origin is the printable area's top-left in mm from the device's origin.
    void paintPage(QPainter& p, int page, const QPointF& origin, double dotsPerMm) const;
    // One page's objects with their texts as printed, placed from the printable area's top-left.
    QVector<Object> pageObjects(int page) const;

private:
    struct Chunk {
        Segment::Kind kind;
        QString literal;
        int slot = 0;   // 0 master row, 1 detail row
        int column = -1;
    };
    struct Compiled {
        const Object* object;
        QVector<Chunk> chunks;
    };
    struct Rows {
        QHash<QString, int> columns;
        QVector<QVector<QVariant>> rows;
    };
    struct Placed {
        int band;
        int master;
        int detail;
        double y;
    };
    struct Page {
        QVector<Placed> items;
        int firstMaster = -1;
        int lastMaster = -1;
    };

    void compile();
    QString evaluate(const Compiled& c, int master, int detail, int page) const;
    void placeBand(QVector<Object>& out, int band, int master, int detail, int page, const QPointF& topLeft) const;
    int bandIndex(BandType type) const;
    double bandHeight(BandType type) const;

    const Template m_template; // never detached: the compiled objects point into it
    Rows m_master;
    Rows m_detail;
    QVector<QVector<int>> m_detailOf; // per master row: its linked detail rows
    QVector<QVector<Compiled>> m_compiled; // per band
    QVector<Page> m_pages;
    QSizeF m_content;
};

}
