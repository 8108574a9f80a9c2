#pragma once
#include <QPointer>
#include <QWidget>

// "系统初始化": empties the bills, fee lines, households and charge items for a new start. Its menu
// grant is its only guard.
class TFormxtcsh : public QWidget {
    Q_OBJECT
public:
    explicit TFormxtcsh(QWidget* parent = nullptr);

    void spSkinButton1Click(); // 初始化

protected:
    void showEvent(QShowEvent* event) override;
};

extern QPointer<TFormxtcsh> Formxtcsh;
