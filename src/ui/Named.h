#pragma once
#include <QString>
#include <QWidget>
#include <utility>

// A control made with the objectName its window gives it, by which the permission gate and the tests
// find it: named<QLabel>(this, "Label1", QStringLiteral("用户代号:")). The parent goes last, as Qt's
// constructors take it.
template <class T, class... Args>
T* named(QWidget* parent, const char* name, Args&&... args)
{
    auto* control = new T(std::forward<Args>(args)..., parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}
