/*
 * Runs the workbook import dialog. 导入住户信息 asks for confirmation, picks an .xls or .xlsx file,
 * reads its first worksheet and replaces households row by row inside one ImportBatch, with the
 * progress bar along the bottom edge. 删除所有住户记录 removes every household after a question. Row 1 of
 * the sheet is skipped as a heading, and householdOf or productOf turn each remaining row's cell
 * texts into a record, storing numbers that cannot be read as zero. Label clicks arrive through
 * eventFilter. The product import and three sample links exist but stay hidden.
 */
#include "basicdata/TFormdyzl.h"

#include "common/AppError.h"
#include "common/AppPaths.h"
#include "common/NumberText.h"
#include "data/ColumnLengths.h"
#include "data/HouseholdStore.h"
#include "data/ImportBatch.h"
#include "data/ProductStore.h"
#include "ui/Fonts.h"
#include "ui/Messages.h"
#include "ui/Shell.h"
#include "ui/WaitCursor.h"
#include "workbook/WorkbookReader.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <limits>

namespace {

// The number of columns readFirstWorksheet reads for each kind of row.
constexpr int kHouseholdColumns = 10;
constexpr int kProductColumns = 5;

// The serial is a long integer; a text that is not one, or one out of its range, stores 0.
qint64 integerOrZero(const QString& text)
{
    const auto v = NumberText::parseInteger(text);
    if (!v || *v < std::numeric_limits<qint32>::min() || *v > std::numeric_limits<qint32>::max())
        return 0;
    return *v;
}

double numberOrZero(const QString& text) { return NumberText::parse(text).value_or(0.0); }

// The sheet's columns are, in order: serial, household number, name, area, building, unit, phone,
// floor area, fee price and charged-by-area. The water and electricity prices have no column and
// keep the Household defaults.
Household householdOf(const WorksheetText& sheet, int row)
{
    // a cell stores what the column's edit field would take
    const auto text = [&](int column, const char* name) {
        return ColumnLengths::cut(sheet.cell(row, column), "d_khmcb", name);
    };
    Household h;
    h.serial = integerOrZero(sheet.cell(row, 1));
    h.number = text(2, "hh");
    h.name = text(3, "hm");
    h.area = text(4, "xqmc");
    h.building = text(5, "dmc");
    h.unit = text(6, "dymc");
    h.phone = text(7, "lxdh");
    h.floorArea = numberOrZero(sheet.cell(row, 8));
    h.feePrice = numberOrZero(sheet.cell(row, 9));
    h.chargedByArea = text(10, "sfmj");
    return h;
}

// Columns: product number, name, unit, purchase price, price.
Product productOf(const WorksheetText& sheet, int row)
{
    Product p;
    p.number = sheet.cell(row, 1);
    p.name = sheet.cell(row, 2);
    p.unit = sheet.cell(row, 3);
    p.purchasePrice = numberOrZero(sheet.cell(row, 4));
    p.price = numberOrZero(sheet.cell(row, 5));
    return p;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

}

TFormdyzl::TFormdyzl(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Formdyzl"));
    setWindowTitle(QStringLiteral("导入资料信息"));
    setFont(formFont(QStringLiteral("宋体"), 9));

    Label2 = makeLabel(this, "Label2", QStringLiteral("住户信息导入格式"));
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    // With the event filter installed, a left-button release on the label runs Label2Click; a
    // plain QLabel has no click signal.
    Label2->installEventFilter(this);

    auto* importButton = makeButton(this, "spSkinButton6", QStringLiteral("导入住户信息"));
    auto* deleteButton = makeButton(this, "spSkinButton7", QStringLiteral("删除所有住户记录"));
    auto* backButton = makeButton(this, "spSkinButton5", QStringLiteral("返回"));
    connect(importButton, &QPushButton::clicked, this, [this] { spSkinButton6Click(); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { spSkinButton7Click(); });
    connect(backButton, &QPushButton::clicked, this, [this] { spSkinButton5Click(); });

    auto* hint1 = makeLabel(this, "Label5",
                            QStringLiteral("提示：基础资料导入的主要功能是：将事先以Excel编辑好的固定格式导入到软件相应的资料档案中，请严格参照"));
    auto* hint2 = makeLabel(this, "Label6",
                            QStringLiteral("上方的样例格式进行编辑后再导入,如格式不同，则会发生数据导入错误！"));
    for (QLabel* hint : {hint1, hint2})
        hint->setStyleSheet(QStringLiteral("color: red;"));

    pg1 = new QProgressBar(this);
    pg1->setObjectName(QStringLiteral("pg1"));
    pg1->setRange(0, 100);
    pg1->setValue(0);

    // Controls for other kinds of data, never shown.
    auto* productButton = makeButton(this, "spSkinButton1", QStringLiteral("导入商品信息"));
    auto* householdButton = makeButton(this, "spSkinButton2", QStringLiteral("导入住户信息"));
    auto* spare3 = makeButton(this, "spSkinButton3", QString());
    auto* spare4 = makeButton(this, "spSkinButton4", QString());
    connect(productButton, &QPushButton::clicked, this, [this] { spSkinButton1Click(); });
    // The hidden household button runs the same import as the visible one.
    connect(householdButton, &QPushButton::clicked, this, [this] { spSkinButton6Click(); });
    Label1 = makeLabel(this, "Label1", QStringLiteral("配件信息"));
    Label3 = makeLabel(this, "Label3", QStringLiteral("学习车型"));
    Label4 = makeLabel(this, "Label4", QStringLiteral("车辆信息"));
    for (QWidget* w : std::initializer_list<QWidget*>{productButton, householdButton, spare3, spare4, Label1, Label3, Label4})
        w->hide();
    // The hidden labels are filtered too, but they receive no clicks while they stay hidden.
    for (QLabel* l : {Label1, Label3, Label4})
        l->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(importButton);
    buttons->addWidget(deleteButton);
    buttons->addWidget(backButton);
    buttons->addStretch(1);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(12);
    body->addWidget(Label2, 0, Qt::AlignHCenter);
    body->addLayout(buttons);
    body->addSpacing(8);
    body->addWidget(hint1);
    body->addWidget(hint2);
    body->addStretch(1);
    // the bar runs along the bottom edge
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(body, 1);
    layout->addWidget(pg1);
    setMinimumSize(680, 260);
}

TFormdyzl::~TFormdyzl() = default;

void TFormdyzl::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The dialog is centred on its screen's available area at every showing. Example: a 1920×1040
    // area centre of (960,520) minus a rect centre of (340,130) moves it to (620,390).
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void TFormdyzl::keyPressEvent(QKeyEvent* event)
{
    // the dialog closes by "返回" only
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFormdyzl::eventFilter(QObject* watched, QEvent* event)
{
    // A left-button release counts as a click. The event still goes on to the base filter, so the
    // label handles it as usual.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Label2)
            Label2Click();
        else if (watched == Label1)
            Label1Click();
        else if (watched == Label3)
            Label3Click();
        else if (watched == Label4)
            Label4Click();
    }
    return QDialog::eventFilter(watched, event);
}

void TFormdyzl::Label2Click() { Shell::openFolder(AppPaths::importSampleDir()); }

void TFormdyzl::Label1Click() { Shell::openDocument(AppPaths::programDir() + QStringLiteral("配件信息.xls")); }

void TFormdyzl::Label3Click()
{
    Shell::openDocument(AppPaths::programDir() + QStringLiteral("excel/dygs/学习车型.xls"));
}

void TFormdyzl::Label4Click()
{
    Shell::openDocument(AppPaths::programDir() + QStringLiteral("excel/dygs/车辆信息.xls"));
}

void TFormdyzl::spSkinButton5Click() { close(); }

// Returns an empty string when the user cancels, and otherwise the first selected file; runImport
// stops on empty.
QString TFormdyzl::chooseWorkbook()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("op1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(AppPaths::programDir());
    dialog.setNameFilter(QStringLiteral("excel (*.xls *.xlsx)"));
    if (Messages::runModal(&dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

void TFormdyzl::setProgress(int value)
{
    // setValue repaints the bar at once whenever its look changes: the import holds the event loop
    pg1->setValue(value);
}

// Runs in this order: confirm, choose a file, read it, then import. A no to the question or a
// cancelled file choice changes nothing.
void TFormdyzl::runImport(const QString& question, int columns, const RowImport& importRow)
{
    if (!Messages::ask(question))
        return;
    const QString file = chooseWorkbook();
    if (file.isEmpty())
        return;
    Messages::guard([&] {
        WaitCursor wait;
        // a workbook that cannot be read changes nothing
        const WorksheetText sheet = readFirstWorksheet(file, columns);
        const int n = sheet.rowCount();
        // The bar's maximum is never 0, because a 0..0 range turns QProgressBar into a busy
        // indicator. Example: a sheet with only its heading row gives n = 1, a range of 0..1, and
        // no imported rows.
        pg1->setRange(0, std::max(n, 1));
        setProgress(0);

        ImportBatch batch;
        for (int row = 2; row <= n; ++row) {
            setProgress(row);
            // each row's delete and insert stand or fall together
            if (!batch.row([&] { return importRow(sheet, row); }))
                setProgress(n);
        }
        // The batch is committed only after every row has been tried; an exception inside guard
        // skips the commit and the success message.
        batch.commit();
        // The wait cursor is restored before the message box so the box is not shown under a busy
        // cursor.
        wait.restore();
        Messages::plain(QStringLiteral("导入成功！"));
        setProgress(0);
    });
}

void TFormdyzl::spSkinButton6Click()
{
    // For households, the row result is whatever replaceImported reports.
    runImport(QStringLiteral("您确定要重新导入住户信息吗，如果是，则原有的客户信息数据会被更新"), kHouseholdColumns,
              [](const WorksheetText& sheet, int row) { return HouseholdStore::replaceImported(householdOf(sheet, row)); });
}

void TFormdyzl::spSkinButton1Click()
{
    runImport(QStringLiteral("您确定要重新导入配件信息吗，如果是，则原有的配件信息数据会被清除"), kProductColumns,
              [](const WorksheetText& sheet, int row) {
                  const Product product = productOf(sheet, row);
                  if (product.number.isEmpty() || product.name.isEmpty())
                      return false;
                  ProductStore::replaceImported(product);
                  return true;
              });
}

void TFormdyzl::spSkinButton7Click()
{
    if (!Messages::ask(QStringLiteral("您确定要删除所有住户记录吗？")))
        return;
    // If removeAll throws, guard handles it before the message and close, so the dialog stays
    // open.
    Messages::guard([this] {
        HouseholdStore::removeAll();
        Messages::plain(QStringLiteral("删除成功！"));
        close();
    });
}
