#pragma once
#include "data/PermissionStore.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "用户授权管理": which menu commands each operator may use. The catalogue's top-level items, the
// commands of the current one and the chosen operator's grants stand side by side; the list that last
// had the focus (its label red) is the one a grant acts on. Grants take effect at the next login.
class Tyhsqglfm : public QWidget {
    Q_OBJECT
public:
    explicit Tyhsqglfm(QWidget* parent = nullptr);
    ~Tyhsqglfm() override;

    void ComboBox1Change();
    void SB1Click();         // grant
    void sb2Click();         // grant all
    void SB3Click();         // revoke
    void SB4Click();         // revoke all
    void Look1DblClick();
    void look3DblClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Marked { None, Main, Sub, Current };

    void FormShow();
    void ComboBox1Exit();
    void Look1Enter();
    void look3Enter();
    void Look2Enter();
    void mark(Marked list);
    void showSubItems();
    void openGrants(const QString& code);
    QString code() const;
    // The grant of the marked list; `fromList` reports what a double-click reports.
    void grant(Marked list, bool fromList);
    void revoke();
    // No operator chosen, or the super-user: says so.
    bool refusesChange() const;

    QComboBox* ComboBox1;
    QLineEdit* Edit1;
    QListWidget* Look1;
    QListWidget* look3;
    QListWidget* Look2;
    QLabel* Label1;
    QLabel* Label5;
    QLabel* Label2;
    QPushButton* SB1;
    QPushButton* sb2;
    QPushButton* SB3;
    QPushButton* SB4;
    Marked m_marked = Marked::None;
    bool m_grantsOpen = false;
    bool m_shown = false;
};

extern QPointer<Tyhsqglfm> yhsqglfm;
