#pragma once
#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
struct WorksheetText;

// The import dialog: loads households into the register from a workbook made after the shipped sample,
// and deletes every household at once. Also holds a product import and sample links that are never shown.
class TFormdyzl : public QDialog {
    Q_OBJECT
public:
    explicit TFormdyzl(QWidget* parent = nullptr);
    ~TFormdyzl() override;

    void Label2Click();        // opens the sample folder
    void spSkinButton6Click(); // "导入住户信息"
    void spSkinButton7Click(); // "删除所有住户记录"
    void spSkinButton5Click(); // "返回"
    void spSkinButton1Click(); // hidden "导入商品信息"
    void Label1Click();        // hidden sample links
    void Label3Click();
    void Label4Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Imports one row; false when the row was skipped.
    using RowImport = std::function<bool(const WorksheetText& sheet, int row)>;
    void runImport(const QString& question, int columns, const RowImport& importRow);
    QString chooseWorkbook();
    void setProgress(int value);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QProgressBar* pg1;
};
