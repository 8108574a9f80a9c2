#pragma once
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QRadioButton;

// "数据备份与恢复": copies the live database into a folder of the user's choice, restores a copy over it
// (the administrator only), and sets the folder of the backup made at every exit.
class TFormxtbf : public QWidget {
    Q_OBJECT
public:
    explicit TFormxtbf(QWidget* parent = nullptr);
    ~TFormxtbf() override;

    void BitBtn1Click(); // 备份
    void BitBtn2Click(); // 恢复
    void BitBtn4Click(); // the manual backup's folder chooser
    void BitBtn5Click(); // the restore source
    void BitBtn151Click(); // the automatic backup's folder chooser

    // The program folder's "backup".
    static QString defaultBackupFolder();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void RadioButton1Click();
    void RadioButton2Click();
    void rb3Click();

    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* rb3;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit213;
    QPushButton* BitBtn4;
    QPushButton* BitBtn5;
    QPushButton* spb2;
    bool m_shown = false;
};

extern QPointer<TFormxtbf> Formxtbf;
