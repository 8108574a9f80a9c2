/*
 * Reads and writes the two JSON files of the report module: templates, which are bands of objects
 * over named sources, and prepared pages, which are objects with their final text, one list per
 * page. Each reader walks the JSON with small helpers that take a dotted path such as
 * bands[2].objects[0].font and throw a FieldError naming that path and what is wrong. parse
 * catches that error and turns it into the error text, so a caller gets either a whole value or a
 * message. The writers emit the keys the readers accept, round lengths to hundredths and leave out
 * frames and formats equal to their defaults.
 */
#include "report/ReportTemplate.h"

#include "report/ReportSources.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace Report {

namespace {

// checkHeader compares the file's "format" member with these names exactly, which is how a
// template and a pages file tell each other apart.
const char* const kFormatName = "estatefee-report";
const char* const kPagesFormatName = "estatefee-pages";
inline constexpr int kPagesFormatVersion = 1;

struct BandKey {
    BandType type;
    const char* key;
    const char* name;
};
// bandTypeName and bandTypeKey index this table by int(type), so its rows must stay in BandType
// order.
const BandKey kBandKeys[] = {
    {BandType::PageHeader, "pageHeader", "页眉"},
    {BandType::Master, "master", "主数据"},
    {BandType::DetailHeader, "detailHeader", "明细表头"},
    {BandType::Detail, "detail", "明细"},
    {BandType::DetailFooter, "detailFooter", "明细表尾"},
    {BandType::PageFooter, "pageFooter", "页脚"},
};

struct PaperName {
    const char* name;
    double width, height;
};
// Sizes are in millimetres, portrait. pageSizeNames lists these and adds "custom".
const PaperName kPapers[] = {
    {"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210}, {"B5", 176, 250}, {"Letter", 215.9, 279.4},
};

// A field of the file that is missing, of the wrong type or out of range; path says where.
struct FieldError {
    QString path;
    QString what;
};

// Only parse catches FieldError, so these helpers may be called only from inside a read passed to
// it.
[[noreturn]] void fail(const QString& path, const QString& what) { throw FieldError{path, what}; }

// join("page", "margins") gives "page.margins", and join("", "title") gives "title".
QString join(const QString& path, const QString& key) { return path.isEmpty() ? key : path + '.' + key; }

QJsonObject objectAt(const QJsonValue& v, const QString& path)
{
    if (!v.isObject())
        fail(path, QStringLiteral("应为对象"));
    return v.toObject();
}

// The value under key; nothing when it is absent and may be, so that the caller's default applies.
std::optional<QJsonValue> present(const QJsonObject& o, const QString& path, const char* key, bool required)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isUndefined())
        return v;
    if (required)
        fail(join(path, QLatin1String(key)), QStringLiteral("缺少此项"));
    return std::nullopt;
}

// The value is required exactly when there is no fallback. Non-numbers and non-finite values fail,
// and the range is inclusive: with min 0 and max 5, 5 passes and 5.01 fails.
double number(const QJsonObject& o, const QString& path, const char* key, double min, double max,
              std::optional<double> fallback)
{
    const QString p = join(path, QLatin1String(key));
    const std::optional<QJsonValue> value = present(o, path, key, !fallback);
    if (!value)
        return *fallback;
    const QJsonValue& v = *value;
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        fail(p, QStringLiteral("应为数字"));
    const double d = v.toDouble();
    if (d < min || d > max)
        fail(p, QStringLiteral("应在 %1 至 %2 之间").arg(min).arg(max));
    return d;
}

bool boolean(const QJsonObject& o, const QString& path, const char* key, bool fallback)
{
    const std::optional<QJsonValue> v = present(o, path, key, false);
    if (!v)
        return fallback;
    if (!v->isBool())
        fail(join(path, QLatin1String(key)), QStringLiteral("应为 true 或 false"));
    return v->toBool();
}

// maxLength counts QString characters (UTF-16 units). A present but non-string value fails even
// when there is a fallback.
QString text(const QJsonObject& o, const QString& path, const char* key, std::optional<QString> fallback,
             int maxLength)
{
    const QString p = join(path, QLatin1String(key));
    const std::optional<QJsonValue> value = present(o, path, key, !fallback);
    if (!value)
        return *fallback;
    const QJsonValue& v = *value;
    if (!v.isString())
        fail(p, QStringLiteral("应为文字"));
    const QString s = v.toString();
    if (s.size() > maxLength)
        fail(p, QStringLiteral("文字过长（最多 %1 个字符）").arg(maxLength));
    return s;
}

// One of the given words, compared exactly.
int choice(const QJsonObject& o, const QString& path, const char* key, const QStringList& words, int fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return fallback;
    const int i = v.isString() ? int(words.indexOf(v.toString())) : -1;
    if (i < 0)
        fail(join(path, QLatin1String(key)), QStringLiteral("应为 %1 之一").arg(words.join(QStringLiteral("、"))));
    return i;
}

// writeObject and writePage index these same lists by enum value, so reading and writing agree on
// every word.
const QStringList kObjectTypes = {QStringLiteral("text"), QStringLiteral("line"), QStringLiteral("rect")};
const QStringList kAligns = {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")};
const QStringList kVAligns = {QStringLiteral("top"), QStringLiteral("middle"), QStringLiteral("bottom")};
const QStringList kFormatKinds = {QStringLiteral("none"), QStringLiteral("number"), QStringLiteral("date")};
const QStringList kOrientations = {QStringLiteral("portrait"), QStringLiteral("landscape")};

// A named size takes its width and height from kPapers and ignores any in the file; only "custom"
// requires both. Missing margins count as 0. The final check wants at least 10 mm of printable
// area in each direction, so A4 with 110 mm left and right margins fails.
PageSetup readPage(const QJsonObject& o, const QString& path)
{
    PageSetup p;
    p.size = text(o, path, "size", QStringLiteral("A4"), 20);
    const QSizeF standard = standardPageSize(p.size);
    if (p.size != QLatin1String("custom") && !standard.isValid())
        fail(join(path, QStringLiteral("size")),
             QStringLiteral("应为 %1 之一").arg(pageSizeNames().join(QStringLiteral("、"))));
    if (standard.isValid()) {
        p.width = standard.width();
        p.height = standard.height();
    } else {
        p.width = number(o, path, "width", kMinPaper, kMaxLength, std::nullopt);
        p.height = number(o, path, "height", kMinPaper, kMaxLength, std::nullopt);
    }
    p.landscape = choice(o, path, "orientation", kOrientations, 0) == 1;
    if (o.contains(QStringLiteral("margins"))) {
        const QString mp = join(path, QStringLiteral("margins"));
        const QJsonObject m = objectAt(o.value(QStringLiteral("margins")), mp);
        p.left = number(m, mp, "left", 0, kMaxLength, 0);
        p.top = number(m, mp, "top", 0, kMaxLength, 0);
        p.right = number(m, mp, "right", 0, kMaxLength, 0);
        p.bottom = number(m, mp, "bottom", 0, kMaxLength, 0);
    }
    const QSizeF content = p.contentSize();
    if (content.width() < 10 || content.height() < 10)
        fail(join(path, QStringLiteral("margins")), QStringLiteral("页边距过大，页面上没有留下打印区域"));
    return p;
}

// type is checked by hand because choice would quietly default a missing type to text. Lines and
// rectangles read only their geometry and lineWidth, which defaults to 0.2, and ignore any text
// keys. Text objects take defaults from Object's own members, with vertical middle (index 1) as
// the valign default.
Object readObject(const QJsonObject& o, const QString& path)
{
    Object ob;
    if (!o.contains(QStringLiteral("type")))
        fail(join(path, QStringLiteral("type")), QStringLiteral("缺少此项"));
    ob.type = ObjectType(choice(o, path, "type", kObjectTypes, 0));
    const bool line = ob.type == ObjectType::Line;
    ob.x = number(o, path, "x", 0, kMaxLength, std::nullopt);
    ob.y = number(o, path, "y", 0, kMaxLength, std::nullopt);
    // a line may run up or to the left of its start
    ob.w = number(o, path, "width", line ? -kMaxLength : 0, kMaxLength, std::nullopt);
    ob.h = number(o, path, "height", line ? -kMaxLength : 0, kMaxLength, std::nullopt);
    if (ob.type != ObjectType::Text) {
        ob.lineWidth = number(o, path, "lineWidth", 0, kMaxLineWidth, 0.2);
        return ob;
    }
    ob.text = text(o, path, "text", QString(), kMaxTextLength);
    if (o.contains(QStringLiteral("font"))) {
        const QString fp = join(path, QStringLiteral("font"));
        const QJsonObject f = objectAt(o.value(QStringLiteral("font")), fp);
        // The family is trimmed before the empty check, so a family of spaces is refused.
        ob.font.family = text(f, fp, "family", ob.font.family, 100).trimmed();
        if (ob.font.family.isEmpty())
            fail(join(fp, QStringLiteral("family")), QStringLiteral("不能为空"));
        ob.font.size = number(f, fp, "size", 1, kMaxFontSize, ob.font.size);
        ob.font.bold = boolean(f, fp, "bold", false);
    }
    ob.align = HAlign(choice(o, path, "align", kAligns, 0));
    ob.valign = VAlign(choice(o, path, "valign", kVAligns, 1));
    ob.wrap = boolean(o, path, "wrap", false);
    if (o.contains(QStringLiteral("frame"))) {
        const QString fp = join(path, QStringLiteral("frame"));
        const QJsonObject f = objectAt(o.value(QStringLiteral("frame")), fp);
        ob.frame.left = boolean(f, fp, "left", false);
        ob.frame.top = boolean(f, fp, "top", false);
        ob.frame.right = boolean(f, fp, "right", false);
        ob.frame.bottom = boolean(f, fp, "bottom", false);
        ob.frame.width = number(f, fp, "width", 0, kMaxLineWidth, ob.frame.width);
    }
    if (o.contains(QStringLiteral("format"))) {
        const QString fp = join(path, QStringLiteral("format"));
        const QJsonObject f = objectAt(o.value(QStringLiteral("format")), fp);
        ob.format.kind = FormatKind(choice(f, fp, "kind", kFormatKinds, 0));
        const double decimals = number(f, fp, "decimals", 0, kMaxDecimals, ob.format.decimals);
        // Decimals arrive as a JSON double, so a value such as 2.5 is refused here rather than
        // truncated.
        if (decimals != std::floor(decimals))
            fail(join(fp, QStringLiteral("decimals")), QStringLiteral("应为整数"));
        ob.format.decimals = int(decimals);
        ob.format.amountDecimals = boolean(f, fp, "amountDecimals", false);
        ob.format.blankZero = boolean(f, fp, "blankZero", false);
        ob.format.datePattern = text(f, fp, "pattern", ob.format.datePattern, 100);
        if (ob.format.kind == FormatKind::Date && ob.format.datePattern.isEmpty())
            fail(join(fp, QStringLiteral("pattern")), QStringLiteral("不能为空"));
    }
    return ob;
}

// type, height and, for master and detail bands, source are required. The source is stored under
// its canonical name from the source list, so "QKHDB_S" and "qkhdb_s" give the same band. objects
// may be absent, and at most kMaxObjects are read.
Band readBand(const QJsonObject& o, const QString& path)
{
    Band b;
    const QString key = text(o, path, "type", std::nullopt, 40);
    auto it = std::find_if(std::begin(kBandKeys), std::end(kBandKeys),
                           [&](const BandKey& k) { return key == QLatin1String(k.key); });
    if (it == std::end(kBandKeys)) {
        QStringList keys;
        for (const BandKey& k : kBandKeys)
            keys << QLatin1String(k.key);
        fail(join(path, QStringLiteral("type")), QStringLiteral("应为 %1 之一").arg(keys.join(QStringLiteral("、"))));
    }
    b.type = it->type;
    b.height = number(o, path, "height", 0, kMaxLength, std::nullopt);
    if (b.type == BandType::Master || b.type == BandType::Detail) {
        const QString name = text(o, path, "source", std::nullopt, 40);
        const Report::Source* s = Report::source(name);
        if (!s)
            fail(join(path, QStringLiteral("source")), QStringLiteral("未知的数据源“%1”").arg(name));
        b.source = s->name;
    }
    if (b.type == BandType::Master)
        b.pageBreak = boolean(o, path, "pageBreak", false);
    const QJsonValue objects = o.value(QStringLiteral("objects"));
    if (!objects.isUndefined()) {
        const QString op = join(path, QStringLiteral("objects"));
        if (!objects.isArray())
            fail(op, QStringLiteral("应为数组"));
        const QJsonArray a = objects.toArray();
        if (a.size() > kMaxObjects)
            fail(op, QStringLiteral("对象过多（最多 %1 个）").arg(kMaxObjects));
        for (qsizetype i = 0; i < a.size(); ++i) {
            const QString p = op + QStringLiteral("[%1]").arg(i);
            b.objects << readObject(objectAt(a.at(i), p), p);
        }
    }
    return b;
}

// Bands fit together and every field reads a source its band may read.
void checkSources(const Template& t)
{
    const Band* master = t.band(BandType::Master);
    for (qsizetype i = 0; i < t.bands.size(); ++i) {
        const Band& b = t.bands[i];
        const QString path = QStringLiteral("bands[%1]").arg(i);
        if (!master && (b.type == BandType::DetailHeader || b.type == BandType::Detail ||
                        b.type == BandType::DetailFooter))
            fail(path, QStringLiteral("“%1”带区需要一个主数据带区").arg(bandTypeName(b.type)));
        if (b.type == BandType::Detail) {
            const Report::Source* s = Report::source(b.source);
            if (s->master.compare(master->source, Qt::CaseInsensitive) != 0)
                fail(join(path, QStringLiteral("source")),
                     QStringLiteral("数据源 %1 不是 %2 的明细").arg(b.source, master->source));
        }
        const QStringList allowed = sourcesForBand(t, b.type);
        for (qsizetype j = 0; j < b.objects.size(); ++j) {
            for (const Segment& s : parseText(b.objects[j].text)) {
                if (s.kind != Segment::Field || allowed.contains(s.source))
                    continue;
                const QString p = path + QStringLiteral(".objects[%1].text").arg(j);
                if (!Report::source(s.source))
                    fail(p, QStringLiteral("未知的数据源“%1”").arg(s.source));
                fail(p, allowed.isEmpty()
                            ? QStringLiteral("字段 [%1.%2] 需要一个主数据带区").arg(s.source, s.column)
                            : QStringLiteral("此带区只能引用 %1 的字段，不能引用 [%2.%3]")
                                  .arg(allowed.join(QStringLiteral("、")), s.source, s.column));
            }
        }
    }
}

// Keeps two decimals, so 12.3456 mm is written as 12.35.
double rounded(double v) { return std::round(v * 100.0) / 100.0; }

// A frame or format equal to its default is left out, and readObject's defaults recreate it.
// amountDecimals is written only when true, because reading treats absence as false.
QJsonObject writeObject(const Object& ob)
{
    QJsonObject o;
    o.insert(QStringLiteral("type"), kObjectTypes.at(int(ob.type)));
    o.insert(QStringLiteral("x"), rounded(ob.x));
    o.insert(QStringLiteral("y"), rounded(ob.y));
    o.insert(QStringLiteral("width"), rounded(ob.w));
    o.insert(QStringLiteral("height"), rounded(ob.h));
    if (ob.type != ObjectType::Text) {
        o.insert(QStringLiteral("lineWidth"), rounded(ob.lineWidth));
        return o;
    }
    o.insert(QStringLiteral("text"), ob.text);
    o.insert(QStringLiteral("font"), QJsonObject{{QStringLiteral("family"), ob.font.family},
                                                 {QStringLiteral("size"), rounded(ob.font.size)},
                                                 {QStringLiteral("bold"), ob.font.bold}});
    o.insert(QStringLiteral("align"), kAligns.at(int(ob.align)));
    o.insert(QStringLiteral("valign"), kVAligns.at(int(ob.valign)));
    o.insert(QStringLiteral("wrap"), ob.wrap);
    if (ob.frame != Frame())
        o.insert(QStringLiteral("frame"), QJsonObject{{QStringLiteral("left"), ob.frame.left},
                                                      {QStringLiteral("top"), ob.frame.top},
                                                      {QStringLiteral("right"), ob.frame.right},
                                                      {QStringLiteral("bottom"), ob.frame.bottom},
                                                      {QStringLiteral("width"), rounded(ob.frame.width)}});
    if (ob.format != ValueFormat()) {
        QJsonObject f{{QStringLiteral("kind"), kFormatKinds.at(int(ob.format.kind))},
                      {QStringLiteral("decimals"), ob.format.decimals},
                      {QStringLiteral("blankZero"), ob.format.blankZero},
                      {QStringLiteral("pattern"), ob.format.datePattern}};
        if (ob.format.amountDecimals)
            f.insert(QStringLiteral("amountDecimals"), true);
        o.insert(QStringLiteral("format"), f);
    }
    return o;
}


// Margins are always written. Width and height go only with "custom", since readPage takes a named
// size's dimensions from kPapers.
QJsonObject writePage(const PageSetup& page)
{
    QJsonObject o{{QStringLiteral("size"), page.size},
                  {QStringLiteral("orientation"), kOrientations.at(page.landscape ? 1 : 0)},
                  {QStringLiteral("margins"), QJsonObject{{QStringLiteral("left"), rounded(page.left)},
                                                          {QStringLiteral("top"), rounded(page.top)},
                                                          {QStringLiteral("right"), rounded(page.right)},
                                                          {QStringLiteral("bottom"), rounded(page.bottom)}}}};
    if (page.size == QLatin1String("custom")) {
        o.insert(QStringLiteral("width"), rounded(page.width));
        o.insert(QStringLiteral("height"), rounded(page.height));
    }
    return o;
}

// The format name and a version this program reads.
void checkHeader(const QJsonObject& root, const char* format, const QString& notOurs, const QString& kind, int newest)
{
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(format))
        fail(QStringLiteral("format"), notOurs);
    const QJsonValue version = root.value(QStringLiteral("version"));
    if (!version.isDouble() || version.toDouble() != std::floor(version.toDouble()))
        fail(QStringLiteral("version"), QStringLiteral("应为整数"));
    if (version.toDouble() < 1 || version.toDouble() > newest)
        fail(QStringLiteral("version"),
             QStringLiteral("%1版本 %2 不受支持（本程序读取版本 %3）").arg(kind).arg(version.toDouble()).arg(newest));
}

// Parses a file's JSON and reads its root object; on failure nothing, with *error set.
template <typename T, typename Read>
std::optional<T> parse(const QByteArray& json, QString* error, Read read)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("不是有效的 JSON 文件（第 %1 个字节处：%2）")
                     .arg(parseError.offset + 1)
                     .arg(parseError.errorString());
        return std::nullopt;
    }
    try {
        if (!doc.isObject())
            fail(QString(), QStringLiteral("文件内容应为一个 JSON 对象"));
        return read(doc.object());
    } catch (const FieldError& e) {
        *error = e.path.isEmpty() ? e.what : e.path + QStringLiteral("：") + e.what;
        return std::nullopt;
    }
}

}

// Paper minus margins: paper of 210 by 297 with 10 mm margins all round leaves 190 by 277.
QSizeF PageSetup::contentSize() const
{
    const QSizeF paper = paperSize();
    return {paper.width() - left - right, paper.height() - top - bottom};
}

// Returns the first band of the type. fromJson and addBand keep at most one band of each type.
Band* Template::band(BandType type)
{
    for (Band& b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

const Band* Template::band(BandType type) const
{
    for (const Band& b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

QString Template::masterSource() const
{
    const Band* b = band(BandType::Master);
    return b ? b->source : QString();
}

QString Template::detailSource() const
{
    const Band* b = band(BandType::Detail);
    return b ? b->source : QString();
}

// Returns the existing band of the type if there is one. Otherwise it inserts a new one before the
// first band of a higher type, keeping bands in BandType order: adding Master to [PageHeader,
// Detail] puts it between them. The reference is invalidated by any later insertion.
Band& Template::addBand(BandType type)
{
    if (Band* b = band(type))
        return *b;
    auto it = std::find_if(bands.begin(), bands.end(), [&](const Band& b) { return int(b.type) > int(type); });
    Band b;
    b.type = type;
    return *bands.insert(it, b);
}

void Template::removeBand(BandType type)
{
    bands.erase(std::remove_if(bands.begin(), bands.end(), [&](const Band& b) { return b.type == type; }),
                bands.end());
}

// Text in brackets becomes a page number, a page count or a field; anything else, brackets
// included, stays literal, and adjacent literals merge. Example: "No. [qkhdb_s.DJH] of [pages]"
// gives Literal "No. ", Field qkhdb_s/djh, Literal " of ", PageCount. A known source takes its
// canonical name and the column is lowercased.
QVector<Segment> parseText(const QString& text)
{
    static const QRegularExpression ref(QStringLiteral(R"(\[([^\[\]]*)\])"));
    static const QRegularExpression field(QStringLiteral(R"(^\s*([A-Za-z_]\w*)\.([A-Za-z_]\w*)\s*$)"));
    QVector<Segment> out;
    auto literal = [&](const QString& s) {
        if (s.isEmpty())
            return;
        if (!out.isEmpty() && out.last().kind == Segment::Literal)
            out.last().text += s;
        else
            out.append({Segment::Literal, s, {}, {}});
    };
    qsizetype pos = 0;
    for (auto it = ref.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        literal(text.mid(pos, m.capturedStart() - pos));
        pos = m.capturedEnd();
        const QString inner = m.captured(1).trimmed();
        if (inner.compare(QLatin1String("page"), Qt::CaseInsensitive) == 0) {
            out.append({Segment::PageNumber, {}, {}, {}});
        } else if (inner.compare(QLatin1String("pages"), Qt::CaseInsensitive) == 0) {
            out.append({Segment::PageCount, {}, {}, {}});
        } else if (const QRegularExpressionMatch f = field.match(inner); f.hasMatch()) {
            const Report::Source* s = Report::source(f.captured(1));
            out.append({Segment::Field, {}, s ? s->name : f.captured(1), f.captured(2).toLower()});
        } else {
            literal(m.captured(0));
        }
    }
    literal(text.mid(pos));
    return out;
}

// Every band may read the master source when a master band exists, and the detail band may also
// read the detail source. Page headers and footers therefore print master fields, with their rows
// chosen by the renderer.
QStringList sourcesForBand(const Template& t, BandType type)
{
    QStringList out;
    if (!t.masterSource().isEmpty())
        out << t.masterSource();
    if (type == BandType::Detail && !t.detailSource().isEmpty())
        out << t.detailSource();
    return out;
}

// page must be an object and bands an array. A second band of a type already read fails instead of
// replacing the first. addBand(b.type) returns the newly inserted default band, which the band
// just read then overwrites.
std::optional<Template> fromJson(const QByteArray& json, QString* error)
{
    return parse<Template>(json, error, [](const QJsonObject& root) {
        checkHeader(root, kFormatName, QStringLiteral("不是本系统的报表模板"), QStringLiteral("模板"), kFormatVersion);
        Template t;
        t.page = readPage(objectAt(root.value(QStringLiteral("page")), QStringLiteral("page")), QStringLiteral("page"));
        const QJsonValue bands = root.value(QStringLiteral("bands"));
        if (!bands.isArray())
            fail(QStringLiteral("bands"), QStringLiteral("应为数组"));
        const QJsonArray a = bands.toArray();
        for (qsizetype i = 0; i < a.size(); ++i) {
            const QString p = QStringLiteral("bands[%1]").arg(i);
            Band b = readBand(objectAt(a.at(i), p), p);
            if (t.band(b.type))
                fail(join(p, QStringLiteral("type")), QStringLiteral("“%1”带区重复").arg(bandTypeName(b.type)));
            t.addBand(b.type) = std::move(b);
        }
        checkSources(t);
        return t;
    });
}

// The title is optional, up to 200 characters. There must be between 1 and kMaxPages pages. Object
// counts are checked per page and as a running total, so the error points at the page that crosses
// the total limit.
std::optional<Pages> pagesFromJson(const QByteArray& json, QString* error)
{
    return parse<Pages>(json, error, [](const QJsonObject& root) {
        checkHeader(root, kPagesFormatName, QStringLiteral("不是本系统的打印页文件"), QStringLiteral("打印页文件"),
                    kPagesFormatVersion);
        Pages out;
        out.title = text(root, QString(), "title", QString(), 200);
        out.page = readPage(objectAt(root.value(QStringLiteral("page")), QStringLiteral("page")), QStringLiteral("page"));
        const QJsonValue pages = root.value(QStringLiteral("pages"));
        if (!pages.isArray())
            fail(QStringLiteral("pages"), QStringLiteral("应为数组"));
        const QJsonArray a = pages.toArray();
        if (a.isEmpty())
            fail(QStringLiteral("pages"), QStringLiteral("没有页面"));
        if (a.size() > kMaxPages)
            fail(QStringLiteral("pages"), QStringLiteral("页数过多（最多 %1 页）").arg(kMaxPages));
        qsizetype total = 0;
        for (qsizetype i = 0; i < a.size(); ++i) {
            const QString p = QStringLiteral("pages[%1]").arg(i);
            const QString op = join(p, QStringLiteral("objects"));
            const QJsonValue objects = objectAt(a.at(i), p).value(QStringLiteral("objects"));
            if (!objects.isArray())
                fail(op, QStringLiteral("应为数组"));
            const QJsonArray list = objects.toArray();
            total += list.size();
            if (list.size() > kMaxPageObjects)
                fail(op, QStringLiteral("对象过多（最多 %1 个）").arg(kMaxPageObjects));
            if (total > kMaxPagesObjects)
                fail(op, QStringLiteral("全部页面的对象过多（最多 %1 个）").arg(kMaxPagesObjects));
            QVector<Object> page;
            page.reserve(list.size());
            for (qsizetype j = 0; j < list.size(); ++j) {
                const QString obp = op + QStringLiteral("[%1]").arg(j);
                page << readObject(objectAt(list.at(j), obp), obp);
            }
            out.pages << std::move(page);
        }
        return out;
    });
}

// Indented output. objects is written even when empty.
QByteArray toJson(const Template& t)
{
    QJsonArray bands;
    for (const Band& b : t.bands) {
        QJsonObject o{{QStringLiteral("type"), bandTypeKey(b.type)}, {QStringLiteral("height"), rounded(b.height)}};
        if (b.type == BandType::Master || b.type == BandType::Detail)
            o.insert(QStringLiteral("source"), b.source);
        if (b.type == BandType::Master)
            o.insert(QStringLiteral("pageBreak"), b.pageBreak);
        QJsonArray objects;
        for (const Object& ob : b.objects)
            objects.append(writeObject(ob));
        o.insert(QStringLiteral("objects"), objects);
        bands.append(o);
    }
    const QJsonObject root{{QStringLiteral("format"), QLatin1String(kFormatName)},
                           {QStringLiteral("version"), kFormatVersion},
                           {QStringLiteral("page"), writePage(t.page)},
                           {QStringLiteral("bands"), bands}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Returns an empty array instead of a file when the page count, the per-page or total object
// counts, or the finished size exceed their limits. The counts are the ones pagesFromJson checks,
// and the title is cut to the 200 characters it accepts.
QByteArray pagesToJson(const Pages& p)
{
    if (p.pages.isEmpty() || p.pages.size() > kMaxPages)
        return {};
    qsizetype total = 0;
    QJsonArray pages;
    for (const QVector<Object>& page : p.pages) {
        total += page.size();
        if (page.size() > kMaxPageObjects || total > kMaxPagesObjects)
            return {};
        QJsonArray objects;
        for (const Object& ob : page)
            objects.append(writeObject(ob));
        pages.append(QJsonObject{{QStringLiteral("objects"), objects}});
    }
    const QJsonObject root{{QStringLiteral("format"), QLatin1String(kPagesFormatName)},
                           {QStringLiteral("version"), kPagesFormatVersion},
                           {QStringLiteral("title"), p.title.left(200)},
                           {QStringLiteral("page"), writePage(p.page)},
                           {QStringLiteral("pages"), pages}};
    // a month's batch runs to thousands of objects: no indentation
    const QByteArray out = QJsonDocument(root).toJson(QJsonDocument::Compact);
    return out.size() > kMaxPagesFileSize ? QByteArray() : out;
}

// Indexes kBandKeys by enum value, like bandTypeKey below.
QString bandTypeName(BandType type) { return QString::fromUtf8(kBandKeys[int(type)].name); }
QString bandTypeKey(BandType type) { return QLatin1String(kBandKeys[int(type)].key); }

QStringList pageSizeNames()
{
    QStringList out;
    for (const PaperName& p : kPapers)
        out << QLatin1String(p.name);
    out << QStringLiteral("custom");
    return out;
}

// Case-sensitive. "custom" and any unknown name give an invalid QSizeF, which readPage uses to
// tell custom sizes from named ones.
QSizeF standardPageSize(const QString& name)
{
    for (const PaperName& p : kPapers)
        if (name == QLatin1String(p.name))
            return {p.width, p.height};
    return {};
}

}
