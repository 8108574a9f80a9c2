#pragma once
#include <QByteArray>
#include <QString>

// GBK, the code page of the office's Chinese texts. Qt 6 has no GBK codec; glibc's iconv does.
namespace Gbk {

// Characters that GBK cannot hold are left out.
QByteArray fromUnicode(const QString& text);

}
