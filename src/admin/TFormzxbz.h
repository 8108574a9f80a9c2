#pragma once
#include <QPointer>
#include <QWidget>

class QProgressBar;

// "在线技术支持": support information, the update display, and the administrator's repair of his own
// grants of the operator menu (right-click anywhere in the window).
class TFormzxbz : public QWidget {
    Q_OBJECT
public:
    explicit TFormzxbz(QWidget* parent = nullptr);

    void BitBtn6Click(); // 自动升级
    void N1Click();      // 解决全部没有权限功能

protected:
    void showEvent(QShowEvent* event) override;

private:
    QProgressBar* pg1;
};

extern QPointer<TFormzxbz> Formzxbz;
