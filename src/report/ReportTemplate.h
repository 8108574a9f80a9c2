#pragma once
#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <optional>

// A print template: page setup, bands and their objects, all measured in millimetres.
// Stored as versioned JSON; it names one of the fixed print-buffer sources and holds no SQL or script:
// {"format": "estatefee-report", "version": 1,
//  "page": {"size": "A3|A4|A5|B5|Letter|custom", "width", "height" (custom only),
//           "orientation": "portrait|landscape", "margins": {"left", "top", "right", "bottom"}},
//  "bands": [{"type": "pageHeader|master|detailHeader|detail|detailFooter|pageFooter", "height",
//             "source": "qkdst_s|qkhdb_s|qdddb_s|qkdcb_s" (master, detail), "pageBreak": bool (master),
//             "objects": [{"type": "text|line|rect", "x", "y", "width", "height",
//                          "text": "户名：[qkdst_s.hm]  第[page]页 共[pages]页",
//                          "font": {"family", "size" (pt), "bold"}, "align": "left|center|right",
//                          "valign": "top|middle|bottom", "wrap": bool,
//                          "frame": {"left", "top", "right", "bottom": bool, "width"},
//                          "format": {"kind": "none|number|date", "decimals", "amountDecimals": bool,
//                                     "blankZero", "pattern"},
//                          "lineWidth" (line, rect)}]}]}
// The master band repeats for each row of its source; for each master row the detail header, one detail
// band per linked row of the detail source, and the detail footer follow.
namespace Report {

inline constexpr int kFormatVersion = 1;

enum class BandType { PageHeader, Master, DetailHeader, Detail, DetailFooter, PageFooter };
enum class ObjectType { Text, Line, Rect };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };
enum class FormatKind { None, Number, Date };

struct FontStyle {
    QString family = QStringLiteral("宋体");
    double size = 10; // points
    bool bold = false;
    bool operator==(const FontStyle&) const = default;
};

struct Frame {
    bool left = false, top = false, right = false, bottom = false;
    double width = 0.2; // mm
    bool any() const { return left || top || right || bottom; }
    bool operator==(const Frame&) const = default;
};

// How the fields of a text object are written; literals are left alone.
struct ValueFormat {
    FormatKind kind = FormatKind::None;
    int decimals = 2;        // Number
    bool amountDecimals = false; // Number: the decimal places of amounts (s_xsd) in place of `decimals`
    bool blankZero = false;  // Number: a zero prints as nothing
    QString datePattern = QStringLiteral("yyyy-MM-dd"); // Date
    bool operator==(const ValueFormat&) const = default;
};

struct Object {
    ObjectType type = ObjectType::Text;
    double x = 0, y = 0, w = 30, h = 6; // within the band; a line runs from (x, y) to (x + w, y + h)
    QString text;                        // literals mixed with [source.column], [page], [pages]
    FontStyle font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Middle;
    bool wrap = false;                   // false: one line, clipped to the box
    Frame frame;
    ValueFormat format;
    double lineWidth = 0.2;              // line and rectangle, mm
    bool operator==(const Object&) const = default;
};

struct Band {
    BandType type = BandType::Master;
    QString source;       // master and detail bands: the source whose rows repeat the band
    double height = 10;
    bool pageBreak = false; // master band: every row starts a new page
    QVector<Object> objects;
    bool operator==(const Band&) const = default;
};

struct PageSetup {
    QString size = QStringLiteral("A4"); // A3, A4, A5, B5, Letter or custom
    double width = 210, height = 297;    // portrait size; landscape swaps them
    bool landscape = false;
    double left = 10, top = 10, right = 10, bottom = 10;
    QSizeF paperSize() const { return landscape ? QSizeF(height, width) : QSizeF(width, height); }
    QSizeF contentSize() const;
    bool operator==(const PageSetup&) const = default;
};

struct Template {
    PageSetup page;
    QVector<Band> bands; // at most one of each type, kept in BandType order

    Band* band(BandType type);
    const Band* band(BandType type) const;
    QString masterSource() const;
    QString detailSource() const;
    // Adds a band of the type in its place; returns it (the existing one when there is one).
    Band& addBand(BandType type);
    void removeBand(BandType type);
    bool operator==(const Template&) const = default;
};

// A run of an object's text: a literal or a reference.
struct Segment {
    enum Kind { Literal, Field, PageNumber, PageCount } kind = Literal;
    QString text;   // Literal
    QString source; // Field: the source's canonical name
    QString column; // Field: lower case
};
// Splits a text into literals and references; "[name.column]" whose name is no source is kept as a Field
// with that name, for the caller to refuse.
QVector<Segment> parseText(const QString& text);

// The sources a band's fields may read: the master's row, and in the detail band also the detail row.
QStringList sourcesForBand(const Template& t, BandType type);

// Reads a template file's content; on failure returns nothing and sets *error to what is wrong and where.
std::optional<Template> fromJson(const QByteArray& json, QString* error);
QByteArray toJson(const Template& t);

// A print laid out: each page's objects as printed, their texts final (no references), placed from the
// top-left of the printable area of the page setup. The preview saves and loads them as versioned JSON of
// the same objects, so that a print can be reopened and printed again without the print buffers:
// {"format": "estatefee-pages", "version": 1, "title": "...", "page": {...as above...},
//  "pages": [{"objects": [...as above...]}]}
struct Pages {
    QString title;
    PageSetup page;
    QVector<QVector<Object>> pages;
    bool operator==(const Pages&) const = default;
};
// Reads a pages file's content; on failure returns nothing and sets *error to what is wrong and where.
std::optional<Pages> pagesFromJson(const QByteArray& json, QString* error);
// Empty when the pages exceed what the reader takes back (kMaxPages, kMaxPageObjects, kMaxPagesObjects,
// kMaxPagesFileSize).
QByteArray pagesToJson(const Pages& p);

// Names as the designer shows them.
QString bandTypeName(BandType type);
QString bandTypeKey(BandType type);
QStringList pageSizeNames();
QSizeF standardPageSize(const QString& name); // portrait, mm; invalid for custom

// Upper limits that the reader enforces and the designer's inputs respect.
inline constexpr double kMaxLength = 2000;   // mm, any coordinate or size
inline constexpr double kMinPaper = 20;      // mm
inline constexpr double kMaxFontSize = 200;  // points
inline constexpr double kMaxLineWidth = 10;  // mm
inline constexpr int kMaxDecimals = 10;
inline constexpr int kMaxObjects = 2000;     // per band
inline constexpr int kMaxTextLength = 4000;
inline constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;
// and for pages files
inline constexpr int kMaxPages = 10000;
inline constexpr int kMaxPageObjects = 20000;
inline constexpr int kMaxPagesObjects = 500000; // over all pages
inline constexpr qint64 kMaxPagesFileSize = 64 * 1024 * 1024;

}
