#pragma once
#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

// A captioned side panel that rolls up sideways to a narrow strip and out again.
class ExPanel : public QWidget {
    Q_OBJECT
public:
    ExPanel(const QString& caption, int width, QWidget* parent = nullptr);

    QWidget* body() const { return m_body; }
    bool isRolled() const { return m_rolled; }
    void setRolled(bool rolled);

private:
    QLabel* m_caption;
    QToolButton* m_roll;
    QWidget* m_body;
    int m_width;
    bool m_rolled = false;
};
