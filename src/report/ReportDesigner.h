#pragma once
#include "report/ReportTemplate.h"

#include <QDialog>

class ReportEngine;

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGraphicsScene;
class QGraphicsView;
class QLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace Report {
class BandItem;
class ObjectItem;
}

// The template designer: page setup, bands, and the objects in them; saves to the template's file.
class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    ReportDesigner(const Report::Template& t, const QString& path, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    // The modal designer on the engine's loaded template, or on an empty one when the file was
    // missing; it saves to the same file and the engine then holds what was saved. A file that
    // exists but cannot be read is not opened, so it is never overwritten from here.
    static void design(ReportEngine& engine, QWidget* parent = nullptr);

    const Report::Template& currentTemplate() const { return m_template; }
    bool hasSaved() const { return m_saved; }
    const Report::Template& savedTemplate() const { return m_savedTemplate; }
    bool isModified() const { return m_modified; }

    // Selects a band (and one of its objects, or none with -1) as a click on the canvas does.
    void select(Report::BandType band, int object = -1);
    bool save();

    // The canvas reports a move or resize done with the mouse.
    void objectGeometryChanged(Report::BandType band, int index, const QRectF& mm);

    void done(int result) override;

private:
    void buildUi();
    QLayout* buildToolbar();
    QWidget* buildCanvas();
    QWidget* buildPagePanel();
    QWidget* buildBandPanel();
    QWidget* buildObjectPanel();
    void rebuildScene();
    void refreshPanels();
    void loadPage();
    void applyPage();
    void loadBand();
    void applyBand();
    void loadObject();
    void applyObject();
    void addObject(Report::ObjectType type);
    void deleteObject();
    void addBand();
    void removeBand();
    void insertField();
    void previewTemplate();
    void setModified(bool modified);
    void onSceneSelection();
    Report::Band* selectedBand();
    Report::Object* selectedObject();
    Report::ObjectItem* itemFor(Report::BandType band, int index) const;

    Report::Template m_template;
    Report::Template m_savedTemplate;
    QString m_path;
    bool m_saved = false;
    bool m_modified = false;
    bool m_loading = false;
    int m_band = -1;   // BandType of the selection, -1 none
    int m_object = -1; // object index in that band, -1 none
    double m_dotsPerMm = 96 / 25.4;

    QGraphicsScene* m_scene = nullptr;
    QGraphicsView* m_view = nullptr;
    QTabWidget* m_tabs = nullptr;
    QComboBox* m_zoom = nullptr;

    QComboBox* m_pageSize = nullptr;
    QDoubleSpinBox* m_pageWidth = nullptr;
    QDoubleSpinBox* m_pageHeight = nullptr;
    QComboBox* m_orientation = nullptr;
    QDoubleSpinBox* m_margins[4] = {};

    QListWidget* m_bandList = nullptr;
    QComboBox* m_newBandType = nullptr;
    QPushButton* m_addBand = nullptr;
    QPushButton* m_removeBand = nullptr;
    QComboBox* m_bandSource = nullptr;
    QDoubleSpinBox* m_bandHeight = nullptr;
    QCheckBox* m_pageBreak = nullptr;

    QWidget* m_objectPanel = nullptr;
    QDoubleSpinBox* m_geometry[4] = {};
    QLineEdit* m_text = nullptr;
    QComboBox* m_field = nullptr;
    QComboBox* m_fontFamily = nullptr;
    QDoubleSpinBox* m_fontSize = nullptr;
    QCheckBox* m_bold = nullptr;
    QComboBox* m_align = nullptr;
    QComboBox* m_valign = nullptr;
    QCheckBox* m_wrap = nullptr;
    QCheckBox* m_frame[4] = {};
    QDoubleSpinBox* m_frameWidth = nullptr;
    QComboBox* m_formatKind = nullptr;
    QSpinBox* m_decimals = nullptr;
    QCheckBox* m_blankZero = nullptr;
    QLineEdit* m_datePattern = nullptr;
    QDoubleSpinBox* m_lineWidth = nullptr;
};
