/*
 * Edits a copy of a report template in a modal dialog, with a to-scale canvas on the left and
 * page, band and object tabs on the right. m_template is the one model: edits from the panels or
 * from dragging on the canvas are written into it and mark the dialog modified, and structural
 * changes call rebuildScene. rebuildScene recreates every scene item and restores the selection
 * from m_band and m_object. The load functions fill the panels while m_loading is set, so the
 * widget signals they fire do not run the apply functions back into the model. Saving serializes
 * to JSON, rereads it as a check, writes it through QSaveFile and adopts the reread template;
 * design hands that saved template back to the engine.
 */
#include "report/ReportDesigner.h"

#include "report/ReportEngine.h"
#include "report/ReportRenderer.h"
#include "report/ReportSources.h"
#include "ui/Messages.h"
#include "ui/TextFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QShortcut>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QStyleOptionGraphicsItem>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

using namespace Report;

namespace Report {

namespace {
constexpr double kGrid = 0.5;      // mm: mouse moves and resizes snap to it
constexpr double kLabelStrip = 6;  // mm above each band for its name
constexpr double kBandGap = 2;     // mm
constexpr double kHandle = 2;      // mm, the resize handle

// Rounds to the nearest multiple of kGrid, e.g. 3.26 mm gives 3.26 / 0.5 = 6.52, which rounds to 7
// and so to 3.5 mm; an exact half such as 3.25 (6.5) rounds away from zero, to 3.5.
double snap(double mm) { return std::round(mm / kGrid) * kGrid; }
}

// A band on the canvas: a white strip as wide as the printable area; clicking it selects the band.
class BandItem : public QGraphicsRectItem {
public:
    // rect is in scene units (dots), from the origin of the band; rebuildScene places the item
    // with setPos.
    BandItem(BandType type, const QRectF& rect) : QGraphicsRectItem(rect), type(type)
    {
        setFlag(ItemIsSelectable);
        setBrush(Qt::white);
        // A zero-width pen is cosmetic: one device pixel wide at any zoom.
        setPen(QPen(QColor(150, 150, 150), 0, Qt::DashLine));
    }
    // Replaces the default painting, so a selected band shows a pale blue fill and no default
    // selection outline is drawn.
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        p->setBrush(isSelected() ? QColor(235, 242, 255) : QColor(Qt::white));
        p->setPen(pen());
        p->drawRect(rect());
    }
    // Which band this item stands for; select and onSceneSelection match bands by it.
    const BandType type;
};

// An object on the canvas: moved by dragging, resized by the handle at its end corner.
class ObjectItem : public QGraphicsItem {
public:
    // parent is the BandItem, so the position set from the object's x and y is relative to the
    // band's top-left corner; dotsPerMm turns millimetres into scene units.
    ObjectItem(ReportDesigner* designer, BandType band, int index, const Object& ob, double dotsPerMm,
               QGraphicsItem* parent)
        : QGraphicsItem(parent), band(band), index(index), m_designer(designer), m_dpm(dotsPerMm)
    {
        // ItemSendsGeometryChanges is what makes itemChange receive ItemPositionChange, where
        // drags are snapped.
        setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
        setAcceptHoverEvents(true);
        setObject(ob);
    }

    // Replaces the shown copy of the object and moves the item to it; prepareGeometryChange comes
    // first because boundingRect and shape depend on the old width and height.
    void setObject(const Object& ob)
    {
        prepareGeometryChange();
        m_ob = ob;
        m_font = objectFont(ob.font);
        // Millimetres to dots within the band; this setPos passes through itemChange unsnapped,
        // since m_dragging is false outside a drag.
        setPos(ob.x * m_dpm, ob.y * m_dpm);
        update();
    }

    // A line may have a negative width or height, hence normalized; the handle is centred on the
    // end corner and reaches half its size past the box, so growing by a full handle size on each
    // side covers it.
    QRectF boundingRect() const override
    {
        const double grow = kHandle * m_dpm;
        return localRect().normalized().adjusted(-grow, -grow, grow, grow);
    }

    // what a click hits: the box (a line with some room either side) and, once selected, the handle
    QPainterPath shape() const override
    {
        QPainterPath path;
        if (m_ob.type == ObjectType::Line) {
            QPainterPath line;
            line.moveTo(0, 0);
            line.lineTo(m_ob.w * m_dpm, m_ob.h * m_dpm);
            QPainterPathStroker stroker;
            // The stroke is 1.5 mm wide in all, so a click up to 0.75 mm either side of the line
            // still hits it.
            stroker.setWidth(1.5 * m_dpm);
            path = stroker.createStroke(line);
        } else {
            path.addRect(localRect().normalized());
        }
        // The handle can only be grabbed once the object is selected, matching where it is drawn.
        if (isSelected())
            path.addRect(handleRect());
        return path;
    }

    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const QRectF r = localRect();
        // An unframed text object would have no visible edge, so a dotted guide box shows its
        // extent on the canvas only.
        if (m_ob.type == ObjectType::Text && !m_ob.frame.any()) {
            p->setPen(QPen(QColor(190, 190, 190), 0, Qt::DotLine));
            p->drawRect(r);
        }
        // The object's own text is drawn as stored, so field placeholders appear in their
        // bracketed form.
        drawObject(*p, m_ob, m_font, r, m_dpm, m_ob.text);
        if (isSelected()) {
            p->setPen(QPen(QColor(0, 90, 220), 0, Qt::DashLine));
            p->setBrush(Qt::NoBrush);
            // Normalized so a line dragged up or to the left still gets an outline around it.
            p->drawRect(r.normalized());
            p->fillRect(handleRect(), QColor(0, 90, 220));
        }
    }

    // band and index identify the object in m_template as a position in that band's objects list;
    // positions shift when an object is deleted, which is why deleteObject rebuilds the scene.
    const BandType band;
    const int index;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override
    {
        if (change == ItemSelectedHasChanged) {
            // the selected object's handle stays above its neighbours
            prepareGeometryChange();
            setZValue(value.toBool() ? 1 : 0);
        }
        // Snaps only drags made with the mouse; the proposed position is in dots, turned into mm,
        // snapped, kept at or above 0 and turned back, e.g. with 3.78 dots per mm 40 dots is 10.58
        // mm, snapped to 10.5 mm, about 39.7 dots. Negative positions stop at the band's left or
        // top edge; there is no limit to the right or below.
        if (change == ItemPositionChange && m_dragging) {
            const QPointF p = value.toPointF();
            return QPointF(std::max(0.0, snap(p.x() / m_dpm)) * m_dpm, std::max(0.0, snap(p.y() / m_dpm)) * m_dpm);
        }
        return QGraphicsItem::itemChange(change, value);
    }

    // A press on the handle of a selected object starts a resize and is accepted here; any other
    // press goes to the base class, which selects and starts a move. m_startPos lets the release
    // tell whether anything moved.
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override
    {
        m_resizing = isSelected() && handleRect().contains(e->pos());
        m_dragging = !m_resizing;
        m_startPos = pos();
        if (m_resizing) {
            e->accept();
            return;
        }
        QGraphicsItem::mousePressEvent(e);
    }

    // Only resizes are handled here; a move is left to the base class.
    void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override
    {
        if (!m_resizing) {
            QGraphicsItem::mouseMoveEvent(e);
            return;
        }
        // e->pos() is in item coordinates with the origin at the object's start corner, so the
        // pointer's offset is the new width and height, e.g. (75.6, 19) dots at 3.78 dots per mm
        // gives 20 mm by 5.03 mm, snapped to 5.0.
        prepareGeometryChange();
        // Lines may end left of or above their start, so negative sizes are allowed for them;
        // boxes keep at least 1 mm.
        const double minimum = m_ob.type == ObjectType::Line ? -kMaxLength : 1.0;
        m_ob.w = std::clamp(snap(e->pos().x() / m_dpm), minimum, kMaxLength);
        m_ob.h = std::clamp(snap(e->pos().y() / m_dpm), m_ob.type == ObjectType::Line ? -kMaxLength : 1.0, kMaxLength);
        update();
    }

    // Only the item's copy changed during the gesture; the template learns the new place and size
    // here, in millimetres, and only if something moved, so a plain click does not mark the dialog
    // modified.
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override
    {
        QGraphicsItem::mouseReleaseEvent(e);
        const bool changed = m_resizing || pos() != m_startPos;
        m_resizing = false;
        m_dragging = false;
        if (changed)
            m_designer->objectGeometryChanged(band, index,
                                              QRectF(pos().x() / m_dpm, pos().y() / m_dpm, m_ob.w, m_ob.h));
    }

    // The diagonal cursor appears over the handle of a selected object, the move cursor everywhere
    // else on it.
    void hoverMoveEvent(QGraphicsSceneHoverEvent* e) override
    {
        setCursor(isSelected() && handleRect().contains(e->pos()) ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
    }

private:
    // In dots, from the item's origin; width and height can be negative for a line.
    QRectF localRect() const { return QRectF(0, 0, m_ob.w * m_dpm, m_ob.h * m_dpm); }
    // A square kHandle millimetres wide, centred on the end corner (w, h).
    QRectF handleRect() const
    {
        const double s = kHandle * m_dpm;
        return QRectF(m_ob.w * m_dpm - s / 2, m_ob.h * m_dpm - s / 2, s, s);
    }

    // Receives each finished move or resize through objectGeometryChanged.
    ReportDesigner* m_designer;
    double m_dpm;
    // A copy of the template's object, resized live while the handle is dragged and kept in step
    // by setObject.
    Object m_ob;
    QFont m_font;
    // At most one of these is true, set on press and cleared on release.
    bool m_resizing = false;
    bool m_dragging = false;
    QPointF m_startPos;
};

}

namespace {

// Keyboard tracking is off, so valueChanged fires on Enter or focus loss, not per keystroke:
// typing 12 applies 12 once instead of 1 and then 12, and each apply may rebuild the whole scene.
QDoubleSpinBox* mmSpin(const QString& name, double min = 0, double max = kMaxLength)
{
    auto* s = new QDoubleSpinBox;
    s->setObjectName(name);
    s->setRange(min, max);
    s->setDecimals(2);
    s->setSingleStep(0.5);
    s->setSuffix(QStringLiteral(" mm"));
    s->setKeyboardTracking(false);
    return s;
}

QCheckBox* check(const QString& name, const QString& text)
{
    auto* c = new QCheckBox(text);
    c->setObjectName(name);
    return c;
}

QComboBox* combo(const QString& name, const QStringList& items)
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->addItems(items);
    return c;
}

QPushButton* button(const QString& name, const QString& text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    // Not auto-default, so pressing Enter in a field of the dialog does not click this button.
    b->setAutoDefault(false);
    return b;
}

}

// Panels are built before the scale is read: buildUi creates m_view, whose logical DPI gives dots
// per millimetre, e.g. 96 / 25.4 ≈ 3.78, and rebuildScene needs that scale.
ReportDesigner::ReportDesigner(const Template& t, const QString& path, QWidget* parent)
    : QDialog(parent), m_template(t), m_path(path)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setModal(true);
    resize(1280, 820);
    buildUi();
    m_dotsPerMm = m_view->logicalDpiX() / 25.4;
    rebuildScene();
    // The first band starts selected so the band panel has something to show.
    if (!m_template.bands.isEmpty())
        select(m_template.bands.first().type);
    refreshPanels();
    // Loading the panels does not change the model; this only sets the window title to the
    // unmodified form.
    setModified(false);
}

void ReportDesigner::design(ReportEngine& engine, QWidget* parent)
{
    // Opens only when the engine reports its template loaded or missing; otherwise nothing is
    // shown.
    if (!engine.isLoaded() && !engine.isMissing())
        return;
    ReportDesigner designer(engine.reportTemplate(), engine.filePath(), parent);
    Messages::runModal(&designer);
    // The engine gets the last saved template only if a save succeeded; edits that were never
    // saved are not passed back.
    if (designer.hasSaved())
        engine.setTemplate(designer.savedTemplate(), engine.filePath());
}

ReportDesigner::~ReportDesigner()
{
    // the scene outlives the panels and tells of its cleared selection while it goes
    m_scene->disconnect(this);
}

void ReportDesigner::buildUi()
{
    auto* root = new QVBoxLayout(this);
    // The toolbar comes first: it creates m_zoom, which buildCanvas connects to.
    root->addLayout(buildToolbar());
    auto* body = new QHBoxLayout;
    body->addWidget(buildCanvas(), 1);
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("properties"));
    // Tab order is page, band, object; refreshPanels switches to the object tab when an object is
    // selected.
    m_tabs->setFixedWidth(340);
    m_tabs->addTab(buildPagePanel(), QStringLiteral("页面"));
    m_tabs->addTab(buildBandPanel(), QStringLiteral("带区"));
    m_tabs->addTab(buildObjectPanel(), QStringLiteral("对象"));
    body->addWidget(m_tabs);
    root->addLayout(body, 1);
}

// The commands over the canvas: new objects, delete, zoom, preview, save, close.
QLayout* ReportDesigner::buildToolbar()
{
    auto* tools = new QHBoxLayout;
    QPushButton* addText = button(QStringLiteral("addText"), QStringLiteral("添加文本"));
    QPushButton* addLine = button(QStringLiteral("addLine"), QStringLiteral("添加线条"));
    QPushButton* addRect = button(QStringLiteral("addRect"), QStringLiteral("添加矩形"));
    QPushButton* remove = button(QStringLiteral("deleteObject"), QStringLiteral("删除对象"));
    QPushButton* preview = button(QStringLiteral("preview"), QStringLiteral("预览"));
    QPushButton* saveButton = button(QStringLiteral("save"), QStringLiteral("保存"));
    QPushButton* close = button(QStringLiteral("close"), QStringLiteral("关闭"));
    m_zoom = combo(QStringLiteral("zoom"), {QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                                            QStringLiteral("150%"), QStringLiteral("200%")});
    // Index 2 is 100%; it is set before buildCanvas connects the combo, so no transform is applied
    // for it.
    m_zoom->setCurrentIndex(2);
    for (QWidget* w : {static_cast<QWidget*>(addText), static_cast<QWidget*>(addLine),
                       static_cast<QWidget*>(addRect), static_cast<QWidget*>(remove)})
        tools->addWidget(w);
    tools->addSpacing(20);
    tools->addWidget(new QLabel(QStringLiteral("显示比例")));
    tools->addWidget(m_zoom);
    tools->addStretch();
    tools->addWidget(preview);
    tools->addWidget(saveButton);
    tools->addWidget(close);

    connect(addText, &QPushButton::clicked, this, [this] { addObject(ObjectType::Text); });
    connect(addLine, &QPushButton::clicked, this, [this] { addObject(ObjectType::Line); });
    connect(addRect, &QPushButton::clicked, this, [this] { addObject(ObjectType::Rect); });
    connect(remove, &QPushButton::clicked, this, &ReportDesigner::deleteObject);
    connect(preview, &QPushButton::clicked, this, &ReportDesigner::previewTemplate);
    // A lambda because save returns a bool the button has no use for.
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    // Closing goes through reject and so through done, which offers to save unsaved changes.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    return tools;
}

// The page drawn to scale, its bands and objects as items to drag.
QWidget* ReportDesigner::buildCanvas()
{
    m_scene = new QGraphicsScene(this);
    m_view = new QGraphicsView(m_scene);
    m_view->setObjectName(QStringLiteral("canvas"));
    m_view->setBackgroundBrush(QColor(200, 200, 200));
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setRenderHint(QPainter::Antialiasing);
    // The text of the zoom entry gives the factor, e.g. "150%" loses its last character to "150"
    // and becomes 1.5; only the view's transform changes and the scene stays in dots.
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this] {
        const double factor = m_zoom->currentText().chopped(1).toDouble() / 100.0;
        m_view->setTransform(QTransform::fromScale(factor, factor));
    });
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &ReportDesigner::onSceneSelection);
    // only on the canvas: in the text field Delete deletes characters
    auto* del = new QShortcut(QKeySequence::Delete, m_view, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(del, &QShortcut::activated, this, &ReportDesigner::deleteObject);
    return m_view;
}

// Paper, size, orientation and margins.
QWidget* ReportDesigner::buildPagePanel()
{
    auto* page = new QWidget;
    auto* pf = new QFormLayout(page);
    QStringList sizes = pageSizeNames();
    // The last entry of pageSizeNames is shown with this label; loadPage maps unknown size names
    // to the last index and applyPage reads the name back by index, so that entry stands for a
    // custom size.
    sizes.last() = QStringLiteral("自定义");
    m_pageSize = combo(QStringLiteral("pageSize"), sizes);
    m_pageWidth = mmSpin(QStringLiteral("pageWidth"), kMinPaper);
    m_pageHeight = mmSpin(QStringLiteral("pageHeight"), kMinPaper);
    m_orientation = combo(QStringLiteral("orientation"), {QStringLiteral("纵向"), QStringLiteral("横向")});
    pf->addRow(QStringLiteral("纸张"), m_pageSize);
    pf->addRow(QStringLiteral("宽度"), m_pageWidth);
    pf->addRow(QStringLiteral("高度"), m_pageHeight);
    pf->addRow(QStringLiteral("方向"), m_orientation);
    // Both arrays follow the left, top, right, bottom order of m_margins, the same order loadPage
    // and applyPage use.
    const char* marginNames[] = {"marginLeft", "marginTop", "marginRight", "marginBottom"};
    const char* marginLabels[] = {"左边距", "上边距", "右边距", "下边距"};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = mmSpin(QLatin1String(marginNames[i]));
        pf->addRow(QString::fromUtf8(marginLabels[i]), m_margins[i]);
    }

    connect(m_pageSize, &QComboBox::currentIndexChanged, this, &ReportDesigner::applyPage);
    connect(m_orientation, &QComboBox::currentIndexChanged, this, &ReportDesigner::applyPage);
    // Every page control applies the whole page and rebuilds the scene, since band widths follow
    // the printable width.
    for (QDoubleSpinBox* s : {m_pageWidth, m_pageHeight, m_margins[0], m_margins[1], m_margins[2], m_margins[3]})
        connect(s, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::applyPage);
    return page;
}

// The bands in print order, a new band, the selected band's source, height and page break.
QWidget* ReportDesigner::buildBandPanel()
{
    auto* bands = new QWidget;
    auto* bl = new QVBoxLayout(bands);
    m_bandList = new QListWidget;
    m_bandList->setObjectName(QStringLiteral("bandList"));
    bl->addWidget(m_bandList);
    auto* addRow = new QHBoxLayout;
    // Left empty here; loadBand fills it with the band types the template lacks.
    m_newBandType = combo(QStringLiteral("newBandType"), {});
    m_addBand = button(QStringLiteral("addBand"), QStringLiteral("添加带区"));
    m_removeBand = button(QStringLiteral("removeBand"), QStringLiteral("删除带区"));
    addRow->addWidget(m_newBandType, 1);
    addRow->addWidget(m_addBand);
    bl->addLayout(addRow);
    bl->addWidget(m_removeBand);
    auto* bf = new QFormLayout;
    m_bandSource = combo(QStringLiteral("bandSource"), {});
    m_bandHeight = mmSpin(QStringLiteral("bandHeight"));
    m_pageBreak = check(QStringLiteral("pageBreak"), QStringLiteral("每条记录另起一页"));
    bf->addRow(QStringLiteral("数据源"), m_bandSource);
    bf->addRow(QStringLiteral("高度"), m_bandHeight);
    bf->addRow(QString(), m_pageBreak);
    bl->addLayout(bf);
    bl->addStretch();

    connect(m_addBand, &QPushButton::clicked, this, &ReportDesigner::addBand);
    connect(m_removeBand, &QPushButton::clicked, this, &ReportDesigner::removeBand);
    // Row changes caused by loadBand clearing and refilling the list are ignored through
    // m_loading, as is the row -1 reported when it empties.
    connect(m_bandList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_loading && row >= 0)
            select(BandType(m_bandList->item(row)->data(Qt::UserRole).toInt()));
    });
    // Each band control writes the whole selected band through applyBand.
    connect(m_bandSource, &QComboBox::currentIndexChanged, this, &ReportDesigner::applyBand);
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::applyBand);
    connect(m_pageBreak, &QCheckBox::toggled, this, &ReportDesigner::applyBand);
    return bands;
}

// The selected object: place, text and field, font, alignment, frame, format, line width.
QWidget* ReportDesigner::buildObjectPanel()
{
    m_objectPanel = new QWidget;
    auto* of = new QFormLayout(m_objectPanel);
    // m_geometry holds x, y, width and height in that order, the order loadObject and applyObject
    // use.
    const char* geometryNames[] = {"objectX", "objectY", "objectWidth", "objectHeight"};
    const char* geometryLabels[] = {"左", "上", "宽", "高"};
    for (int i = 0; i < 4; ++i) {
        m_geometry[i] = mmSpin(QLatin1String(geometryNames[i]));
        of->addRow(QString::fromUtf8(geometryLabels[i]), m_geometry[i]);
    }
    m_text = new QLineEdit;
    m_text->setObjectName(QStringLiteral("objectText"));
    TextFields::singleLine(m_text);
    of->addRow(QStringLiteral("文字"), m_text);
    auto* fieldRow = new QHBoxLayout;
    m_field = combo(QStringLiteral("field"), {});
    QPushButton* insert = button(QStringLiteral("insertField"), QStringLiteral("插入"));
    fieldRow->addWidget(m_field, 1);
    fieldRow->addWidget(insert);
    of->addRow(QStringLiteral("字段"), fieldRow);
    m_fontFamily = combo(QStringLiteral("fontFamily"), {QStringLiteral("宋体"), QStringLiteral("黑体"),
                                                        QStringLiteral("楷体"), QStringLiteral("仿宋")});
    m_fontFamily->setEditable(true);
    TextFields::singleLine(m_fontFamily->lineEdit());
    m_fontSize = new QDoubleSpinBox;
    m_fontSize->setObjectName(QStringLiteral("fontSize"));
    m_fontSize->setRange(1, kMaxFontSize);
    m_fontSize->setDecimals(1);
    m_fontSize->setKeyboardTracking(false);
    m_bold = check(QStringLiteral("bold"), QStringLiteral("粗体"));
    of->addRow(QStringLiteral("字体"), m_fontFamily);
    of->addRow(QStringLiteral("字号"), m_fontSize);
    of->addRow(QString(), m_bold);
    m_align = combo(QStringLiteral("align"), {QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    m_valign = combo(QStringLiteral("valign"), {QStringLiteral("顶端"), QStringLiteral("居中"), QStringLiteral("底端")});
    m_wrap = check(QStringLiteral("wrap"), QStringLiteral("自动换行（否则超出部分截掉）"));
    of->addRow(QStringLiteral("水平"), m_align);
    of->addRow(QStringLiteral("垂直"), m_valign);
    of->addRow(QString(), m_wrap);
    auto* frameRow = new QHBoxLayout;
    const char* frameNames[] = {"frameLeft", "frameTop", "frameRight", "frameBottom"};
    const char* frameLabels[] = {"左", "上", "右", "下"};
    for (int i = 0; i < 4; ++i) {
        m_frame[i] = check(QLatin1String(frameNames[i]), QString::fromUtf8(frameLabels[i]));
        frameRow->addWidget(m_frame[i]);
    }
    of->addRow(QStringLiteral("边框"), frameRow);
    m_frameWidth = mmSpin(QStringLiteral("frameWidth"), 0, kMaxLineWidth);
    m_frameWidth->setSingleStep(0.1);
    of->addRow(QStringLiteral("边框线宽"), m_frameWidth);
    m_formatKind = combo(QStringLiteral("formatKind"), {QStringLiteral("原样"), QStringLiteral("数字"), QStringLiteral("日期")});
    m_decimals = new QSpinBox;
    m_decimals->setObjectName(QStringLiteral("decimals"));
    m_decimals->setRange(0, kMaxDecimals);
    m_blankZero = check(QStringLiteral("blankZero"), QStringLiteral("为零时不显示"));
    m_datePattern = new QLineEdit;
    m_datePattern->setObjectName(QStringLiteral("datePattern"));
    TextFields::singleLine(m_datePattern);
    of->addRow(QStringLiteral("格式"), m_formatKind);
    of->addRow(QStringLiteral("小数位"), m_decimals);
    of->addRow(QString(), m_blankZero);
    of->addRow(QStringLiteral("日期格式"), m_datePattern);
    m_lineWidth = mmSpin(QStringLiteral("lineWidth"), 0, kMaxLineWidth);
    m_lineWidth->setSingleStep(0.1);
    of->addRow(QStringLiteral("线宽"), m_lineWidth);

    connect(insert, &QPushButton::clicked, this, &ReportDesigner::insertField);

    // Every object control writes the whole object through applyObject, which updates just the
    // matching canvas item and does not rebuild the scene.
    for (QDoubleSpinBox* s : {m_geometry[0], m_geometry[1], m_geometry[2], m_geometry[3], m_fontSize, m_frameWidth,
                              m_lineWidth})
        connect(s, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::applyObject);
    for (QCheckBox* c : {m_bold, m_wrap, m_frame[0], m_frame[1], m_frame[2], m_frame[3], m_blankZero})
        connect(c, &QCheckBox::toggled, this, &ReportDesigner::applyObject);
    for (QComboBox* c : {m_align, m_valign, m_formatKind})
        connect(c, &QComboBox::currentIndexChanged, this, &ReportDesigner::applyObject);
    // On the editable family box, currentTextChanged also fires for names typed in, not only for
    // picks from the list.
    connect(m_fontFamily, &QComboBox::currentTextChanged, this, &ReportDesigner::applyObject);
    connect(m_decimals, &QSpinBox::valueChanged, this, &ReportDesigner::applyObject);
    connect(m_text, &QLineEdit::textChanged, this, &ReportDesigner::applyObject);
    connect(m_datePattern, &QLineEdit::textChanged, this, &ReportDesigner::applyObject);
    return m_objectPanel;
}

// Lays the bands out top to bottom, each as a 6 mm label strip, the band and a 2 mm gap, e.g.
// heights 15 and 0: label at 0, band at 6 to 21, next label at 23, band at 29 shown 2 mm high,
// ending at y = 33 mm.
void ReportDesigner::rebuildScene()
{
    // Clearing deletes selected items, which emits selectionChanged; onSceneSelection ignores it
    // while m_loading is set.
    m_loading = true;
    // Deletes every item, so any ObjectItem pointer taken earlier is invalid after this.
    m_scene->clear();
    const double width = m_template.page.contentSize().width();
    double y = 0;
    for (const Band& b : m_template.bands) {
        QString label = bandTypeName(b.type);
        if (!b.source.isEmpty())
            label += QStringLiteral("：") + b.source;
        QGraphicsSimpleTextItem* text = m_scene->addSimpleText(label);
        // Label positions are in dots; the label text uses the scene's default font size, not
        // millimetres.
        text->setPos(0, y * m_dotsPerMm);
        y += kLabelStrip;
        // a band of no height still shows a strip to click on
        const double shown = std::max(b.height, 2.0);
        auto* band = new BandItem(b.type, QRectF(0, 0, width * m_dotsPerMm, shown * m_dotsPerMm));
        band->setPos(0, y * m_dotsPerMm);
        m_scene->addItem(band);
        for (int i = 0; i < b.objects.size(); ++i)
            new ObjectItem(this, b.type, i, b.objects[i], m_dotsPerMm, band);
        y += shown + kBandGap;
    }
    // A margin of 10 dots above and left and 40 dots beyond the content gives room around the
    // page.
    m_scene->setSceneRect(QRectF(-10, -10, width * m_dotsPerMm + 40, y * m_dotsPerMm + 40));
    m_loading = false;
    // give the selection back to the rebuilt items
    if (m_band >= 0 && m_template.band(BandType(m_band))) {
        const int object = m_object;
        select(BandType(m_band), object);
    } else {
        m_band = -1;
        m_object = -1;
        refreshPanels();
    }
}

// Linear search over every scene item; returns null when no item has that band and index, e.g.
// after the object was removed.
ObjectItem* ReportDesigner::itemFor(BandType band, int index) const
{
    for (QGraphicsItem* item : m_scene->items())
        if (auto* o = dynamic_cast<ObjectItem*>(item); o && o->band == band && o->index == index)
            return o;
    return nullptr;
}

void ReportDesigner::select(BandType band, int object)
{
    // A band type missing from the template leaves the selection as it was.
    if (!m_template.band(band))
        return;
    m_loading = true;
    // Changing the selection from code must not reach onSceneSelection, hence m_loading around it.
    m_scene->clearSelection();
    QGraphicsItem* target = nullptr;
    if (object >= 0)
        target = itemFor(band, object);
    // No object index, or no item for it, falls back to the band's own strip.
    if (!target)
        for (QGraphicsItem* item : m_scene->items())
            if (auto* b = dynamic_cast<BandItem*>(item); b && b->type == band)
                target = b;
    if (target)
        target->setSelected(true);
    m_loading = false;
    m_band = int(band);
    // The object index is kept only when an object item was actually selected; a fallback to the
    // band strip clears it.
    m_object = target && dynamic_cast<ObjectItem*>(target) ? object : -1;
    refreshPanels();
    // Scrolls the canvas so the selected item is in view.
    if (target)
        m_view->ensureVisible(target);
}

void ReportDesigner::onSceneSelection()
{
    // Selection changes made by select or rebuildScene are already reflected in m_band and
    // m_object.
    if (m_loading)
        return;
    const QList<QGraphicsItem*> selected = m_scene->selectedItems();
    // With nothing selected the band stays remembered, so the band panel keeps showing it while
    // the object panel empties.
    if (selected.isEmpty()) {
        m_object = -1;
    } else if (auto* o = dynamic_cast<ObjectItem*>(selected.first())) {
        m_band = int(o->band);
        m_object = o->index;
    } else if (auto* b = dynamic_cast<BandItem*>(selected.first())) {
        m_band = int(b->type);
        m_object = -1;
    }
    refreshPanels();
}

Band* ReportDesigner::selectedBand() { return m_band >= 0 ? m_template.band(BandType(m_band)) : nullptr; }

Object* ReportDesigner::selectedObject()
{
    Band* b = selectedBand();
    // The index is checked against the band's list, so a stale m_object gives null instead of a
    // wrong object.
    return b && m_object >= 0 && m_object < b->objects.size() ? &b->objects[m_object] : nullptr;
}

void ReportDesigner::refreshPanels()
{
    // The loads set widget values and fire their change signals; m_loading keeps those from
    // writing back into the model.
    m_loading = true;
    loadPage();
    loadBand();
    loadObject();
    m_loading = false;
    // The object tab is brought forward only for an object; otherwise the current tab stays.
    if (selectedObject())
        m_tabs->setCurrentWidget(m_objectPanel);
}

void ReportDesigner::loadPage()
{
    const PageSetup& p = m_template.page;
    const int size = pageSizeNames().indexOf(p.size);
    // A size name not in the list shows as the last, custom entry.
    m_pageSize->setCurrentIndex(size < 0 ? m_pageSize->count() - 1 : size);
    // Width and height can be typed only for the custom size; for standard sizes they still show
    // the stored values.
    const bool custom = p.size == QLatin1String("custom");
    m_pageWidth->setEnabled(custom);
    m_pageHeight->setEnabled(custom);
    m_pageWidth->setValue(p.width);
    m_pageHeight->setValue(p.height);
    m_orientation->setCurrentIndex(p.landscape ? 1 : 0);
    const double margins[] = {p.left, p.top, p.right, p.bottom};
    for (int i = 0; i < 4; ++i)
        m_margins[i]->setValue(margins[i]);
}

void ReportDesigner::applyPage()
{
    if (m_loading)
        return;
    PageSetup& p = m_template.page;
    // The name is taken back by index; standardPageSize returns an invalid size for a name it does
    // not know, and then the typed width and height are used.
    p.size = pageSizeNames().value(m_pageSize->currentIndex());
    const QSizeF standard = standardPageSize(p.size);
    p.width = standard.isValid() ? standard.width() : m_pageWidth->value();
    p.height = standard.isValid() ? standard.height() : m_pageHeight->value();
    p.landscape = m_orientation->currentIndex() == 1;
    p.left = m_margins[0]->value();
    p.top = m_margins[1]->value();
    p.right = m_margins[2]->value();
    p.bottom = m_margins[3]->value();
    setModified(true);
    // Band widths follow the printable width, so the canvas is rebuilt.
    rebuildScene();
}

void ReportDesigner::loadBand()
{
    // The list is rebuilt on every refresh; the row change this causes is ignored because
    // refreshPanels has m_loading set.
    m_bandList->clear();
    for (const Band& b : m_template.bands) {
        auto* item = new QListWidgetItem(bandTypeName(b.type), m_bandList);
        item->setData(Qt::UserRole, int(b.type));
        if (int(b.type) == m_band)
            m_bandList->setCurrentItem(item);
    }
    m_newBandType->clear();
    // Offers each band type from PageHeader to PageFooter, in enum order, that the template does
    // not have yet, with the type as item data for addBand.
    for (int t = int(BandType::PageHeader); t <= int(BandType::PageFooter); ++t)
        if (!m_template.band(BandType(t)))
            m_newBandType->addItem(bandTypeName(BandType(t)), t);
    m_addBand->setEnabled(m_newBandType->count() > 0);

    const Band* b = selectedBand();
    m_removeBand->setEnabled(b);
    m_bandHeight->setEnabled(b);
    m_bandHeight->setValue(b ? b->height : 0);
    // Only the master band can start a new page per record.
    m_pageBreak->setEnabled(b && b->type == BandType::Master);
    m_pageBreak->setChecked(b && b->pageBreak);
    m_bandSource->clear();
    // A master band may use any source; a detail band is offered the sources whose master is the
    // template's master source, plus its current source so an existing choice stays listed.
    if (b && (b->type == BandType::Master || b->type == BandType::Detail)) {
        for (const Report::Source& s : Report::sources())
            if (b->type == BandType::Master || s.master == m_template.masterSource() || s.name == b->source)
                m_bandSource->addItem(s.name);
        m_bandSource->setCurrentText(b->source);
    }
    // Bands without a data source get an empty, disabled box.
    m_bandSource->setEnabled(m_bandSource->count() > 0);
}

void ReportDesigner::applyBand()
{
    Band* b = selectedBand();
    if (m_loading || !b)
        return;
    b->height = m_bandHeight->value();
    // Forced off for any band but the master band, whatever the check box shows.
    b->pageBreak = b->type == BandType::Master && m_pageBreak->isChecked();
    // An empty box means the band takes no source, so its stored source is left as it is.
    if (m_bandSource->count() > 0)
        b->source = m_bandSource->currentText();
    setModified(true);
    // Height and label changes move everything below, so the canvas is rebuilt.
    rebuildScene();
}

void ReportDesigner::loadObject()
{
    const Object* ob = selectedObject();
    m_objectPanel->setEnabled(ob);
    // With no object selected, a default Object fills the disabled panel so no earlier values
    // linger.
    const Object shown = ob ? *ob : Object();
    const bool text = shown.type == ObjectType::Text;
    // The minimum is set before the value so a line's negative width or height is not clamped to
    // 0, matching the resize on the canvas.
    const double minSize = shown.type == ObjectType::Line ? -kMaxLength : 0;
    m_geometry[2]->setMinimum(minSize);
    m_geometry[3]->setMinimum(minSize);
    const double geometry[] = {shown.x, shown.y, shown.w, shown.h};
    for (int i = 0; i < 4; ++i)
        m_geometry[i]->setValue(geometry[i]);
    m_text->setText(shown.text);
    m_fontFamily->setCurrentText(shown.font.family);
    m_fontSize->setValue(shown.font.size);
    m_bold->setChecked(shown.font.bold);
    m_align->setCurrentIndex(int(shown.align));
    m_valign->setCurrentIndex(int(shown.valign));
    m_wrap->setChecked(shown.wrap);
    const bool frame[] = {shown.frame.left, shown.frame.top, shown.frame.right, shown.frame.bottom};
    for (int i = 0; i < 4; ++i)
        m_frame[i]->setChecked(frame[i]);
    m_frameWidth->setValue(shown.frame.width);
    m_formatKind->setCurrentIndex(int(shown.format.kind));
    m_decimals->setValue(shown.format.decimals);
    m_blankZero->setChecked(shown.format.blankZero);
    m_datePattern->setText(shown.format.datePattern);
    m_lineWidth->setValue(shown.lineWidth);
    // Text settings are disabled for lines and rectangles; the three format-dependent controls are
    // then narrowed to their kind.
    for (QWidget* w : std::initializer_list<QWidget*>{m_text, m_field, m_fontFamily, m_fontSize, m_bold, m_align,
                                                      m_valign, m_wrap, m_frame[0], m_frame[1], m_frame[2],
                                                      m_frame[3], m_frameWidth, m_formatKind, m_decimals,
                                                      m_blankZero, m_datePattern})
        w->setEnabled(text);
    m_decimals->setEnabled(text && shown.format.kind == FormatKind::Number);
    m_blankZero->setEnabled(text && shown.format.kind == FormatKind::Number);
    m_datePattern->setEnabled(text && shown.format.kind == FormatKind::Date);
    // Line width applies to lines and rectangles only.
    m_lineWidth->setEnabled(!text);

    m_field->clear();
    // Each column of each source the band may use is offered as "[source.column]", followed by the
    // page number and page count placeholders; insertField puts the chosen entry into the text.
    if (ob && text && m_band >= 0) {
        for (const QString& source : sourcesForBand(m_template, BandType(m_band)))
            for (const QString& column : sourceColumns(source))
                m_field->addItem(QStringLiteral("[%1.%2]").arg(source, column));
        m_field->addItem(QStringLiteral("[page]"));
        m_field->addItem(QStringLiteral("[pages]"));
    }
}

void ReportDesigner::applyObject()
{
    Object* ob = selectedObject();
    if (m_loading || !ob)
        return;
    // Every field is read back from the widgets on each change, geometry in millimetres.
    ob->x = m_geometry[0]->value();
    ob->y = m_geometry[1]->value();
    ob->w = m_geometry[2]->value();
    ob->h = m_geometry[3]->value();
    ob->lineWidth = m_lineWidth->value();
    if (ob->type == ObjectType::Text) {
        ob->text = m_text->text();
        // An empty or blank family falls back to 宋体, the first family offered.
        ob->font.family = m_fontFamily->currentText().trimmed().isEmpty() ? QStringLiteral("宋体")
                                                                            : m_fontFamily->currentText().trimmed();
        ob->font.size = m_fontSize->value();
        ob->font.bold = m_bold->isChecked();
        ob->align = HAlign(m_align->currentIndex());
        ob->valign = VAlign(m_valign->currentIndex());
        ob->wrap = m_wrap->isChecked();
        ob->frame = {m_frame[0]->isChecked(), m_frame[1]->isChecked(), m_frame[2]->isChecked(),
                     m_frame[3]->isChecked(), m_frameWidth->value()};
        ob->format.kind = FormatKind(m_formatKind->currentIndex());
        // places chosen here are fixed: they no longer follow the decimal places of amounts
        if (ob->format.decimals != m_decimals->value())
            ob->format.amountDecimals = false;
        ob->format.decimals = m_decimals->value();
        ob->format.blankZero = m_blankZero->isChecked();
        ob->format.datePattern = m_datePattern->text();
        // The format kind may just have changed, so the dependent controls are re-enabled here
        // rather than through a full reload.
        m_decimals->setEnabled(ob->format.kind == FormatKind::Number);
        m_blankZero->setEnabled(ob->format.kind == FormatKind::Number);
        m_datePattern->setEnabled(ob->format.kind == FormatKind::Date);
    }
    // Only the one canvas item is updated, not the whole scene.
    if (ObjectItem* item = itemFor(BandType(m_band), m_object))
        item->setObject(*ob);
    setModified(true);
}

// Called by ObjectItem when a move or resize ends, with the object's new rectangle in millimetres.
void ReportDesigner::objectGeometryChanged(BandType band, int index, const QRectF& mm)
{
    Band* b = m_template.band(band);
    // An index outside the band's list is ignored.
    if (!b || index < 0 || index >= b->objects.size())
        return;
    Object& ob = b->objects[index];
    ob.x = mm.x();
    ob.y = mm.y();
    ob.w = mm.width();
    ob.h = mm.height();
    if (ObjectItem* item = itemFor(band, index))
        item->setObject(ob);
    setModified(true);
    // The panel is reloaded only if it shows this object, and under m_loading, so the spin boxes
    // it sets do not call applyObject back.
    if (int(band) == m_band && index == m_object) {
        m_loading = true;
        loadObject();
        m_loading = false;
    }
}

void ReportDesigner::addObject(ObjectType type)
{
    // The new object goes into the selected band, else the first band; with no bands at all there
    // is nowhere to put it.
    Band* b = selectedBand();
    if (!b && !m_template.bands.isEmpty())
        b = &m_template.bands.first();
    if (!b) {
        Messages::hint(QStringLiteral("请先在“带区”页添加一个带区。"));
        return;
    }
    Object ob;
    ob.type = type;
    if (type == ObjectType::Text) {
        ob.text = QStringLiteral("文本");
    } else if (type == ObjectType::Line) {
        // A 40 mm horizontal line.
        ob.w = 40;
        ob.h = 0;
    } else {
        ob.w = 40;
        // The rectangle is as tall as the band but between 2 and 10 mm, e.g. a 15 mm band gives 10
        // mm and a 0 mm band gives 2 mm.
        ob.h = std::max(2.0, std::min(10.0, b->height));
    }
    b->objects.append(ob);
    m_band = int(b->type);
    // The new object is last in its band, so rebuildScene selects it.
    m_object = int(b->objects.size()) - 1;
    setModified(true);
    rebuildScene();
}

void ReportDesigner::deleteObject()
{
    Band* b = selectedBand();
    if (!b || !selectedObject())
        return;
    // Later objects move down one index, so the scene is rebuilt to give their items the new
    // indices; the band stays selected.
    b->objects.removeAt(m_object);
    m_object = -1;
    setModified(true);
    rebuildScene();
}

void ReportDesigner::addBand()
{
    // -1 when the template already has every band type.
    if (m_newBandType->currentIndex() < 0)
        return;
    const BandType type = BandType(m_newBandType->currentData().toInt());
    QString source;
    if (type == BandType::Master) {
        // A master band starts with the first source.
        source = Report::sources().first().name;
    } else if (type == BandType::Detail || type == BandType::DetailHeader || type == BandType::DetailFooter) {
        // Detail bands and their header and footer require a master source to be set.
        if (m_template.masterSource().isEmpty()) {
            Messages::hint(QStringLiteral("请先添加主数据带区。"));
            return;
        }
        if (type == BandType::Detail) {
            // Without a break the last source whose master matches is chosen.
            for (const Report::Source& s : Report::sources())
                if (s.master == m_template.masterSource())
                    source = s.name;
            if (source.isEmpty()) {
                Messages::hint(QStringLiteral("数据源 %1 没有明细数据。").arg(m_template.masterSource()));
                return;
            }
        }
    }
    Band& b = m_template.addBand(type);
    b.source = source;
    // Default heights: 6 mm for the detail band, 15 mm for any other.
    b.height = type == BandType::Detail ? 6 : 15;
    m_band = int(type);
    m_object = -1;
    setModified(true);
    rebuildScene();
}

void ReportDesigner::removeBand()
{
    const Band* b = selectedBand();
    if (!b)
        return;
    // The master band cannot go while any detail band, header or footer still exists.
    if (b->type == BandType::Master && (m_template.band(BandType::Detail) || m_template.band(BandType::DetailHeader) ||
                                        m_template.band(BandType::DetailFooter))) {
        Messages::hint(QStringLiteral("请先删除明细表头、明细和明细表尾带区。"));
        return;
    }
    // Confirmation is asked only when the band holds objects.
    if (!b->objects.isEmpty() &&
        !Messages::ask(QStringLiteral("删除“%1”带区和其中的 %2 个对象？").arg(bandTypeName(b->type)).arg(b->objects.size())))
        return;
    m_template.removeBand(b->type);
    m_band = -1;
    m_object = -1;
    setModified(true);
    rebuildScene();
}

void ReportDesigner::insertField()
{
    if (!selectedObject() || m_field->currentText().isEmpty())
        return;
    // Inserted at the cursor of the text field; its textChanged then writes the text into the
    // object through applyObject.
    m_text->insert(m_field->currentText());
}

void ReportDesigner::previewTemplate()
{
    QString problem;
    // The same round trip through JSON as save, so preview refuses a template that could not be
    // saved.
    if (!fromJson(toJson(m_template), &problem)) {
        Messages::error(QStringLiteral("报表模板有误，无法预览：\n%1").arg(problem));
        return;
    }
    // A temporary engine previews the current, possibly unsaved template; nothing is shown if
    // prepare fails.
    ReportEngine engine;
    engine.setTemplate(m_template, m_path);
    if (engine.prepare())
        engine.preview(this);
}

bool ReportDesigner::save()
{
    const QByteArray json = toJson(m_template);
    QString problem;
    // The JSON is reread before writing, so a template that would not load again is never written.
    const std::optional<Template> reread = fromJson(json, &problem);
    if (!reread) {
        Messages::error(QStringLiteral("报表模板有误，没有保存：\n%1").arg(problem));
        return false;
    }
    // Creates the folder of the template file if it does not exist yet.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // written beside the old file and renamed over it: a failed save leaves the old template whole
    QSaveFile file(m_path);
    // A short write counts as a failure; without commit, QSaveFile discards what it wrote.
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit()) {
        Messages::error(QStringLiteral("无法保存报表模板：\n%1\n%2").arg(QDir::toNativeSeparators(m_path), file.errorString()));
        return false;
    }
    // what the file holds from now on, with its rounding
    m_template = *reread;
    m_savedTemplate = *reread;
    m_saved = true;
    setModified(false);
    // The canvas and panels are rebuilt to show the reread values.
    rebuildScene();
    return true;
}

void ReportDesigner::setModified(bool modified)
{
    m_modified = modified;
    // The title shows the file name, with " *" appended while there are unsaved changes.
    setWindowTitle(QStringLiteral("报表设计 - %1%2").arg(QFileInfo(m_path).fileName(), modified ? QStringLiteral(" *") : QString()));
}

void ReportDesigner::done(int result)
{
    // Every way of closing ends here; if there are changes and the user chooses to save but saving
    // fails, the dialog stays open, and declining closes it and drops the changes.
    if (m_modified && Messages::ask(QStringLiteral("报表模板已修改，是否保存？")) && !save())
        return;
    QDialog::done(result);
}
