#pragma once
#include <QString>

// The product title: the main window's caption and the caption of plain message boxes.
inline QString appTitle() { return QStringLiteral("物业收费管理系统"); }
