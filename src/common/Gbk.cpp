#include "common/Gbk.h"

#include <QList>
#include <QSysInfo>
#include <algorithm>
#include <iconv.h>

namespace Gbk {

QByteArray fromUnicode(const QString& text)
{
    // UTF-32 so that a character outside the BMP is skipped as one unit.
    const QList<uint> ucs4 = text.toUcs4();
    const char* source = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-32LE" : "UTF-32BE";
    iconv_t cd = iconv_open("GBK", source);
    if (cd == iconv_t(-1))
        return {};
    QByteArray out(ucs4.size() * 2, Qt::Uninitialized);
    char* in = reinterpret_cast<char*>(const_cast<uint*>(ucs4.constData()));
    size_t inLeft = size_t(ucs4.size()) * 4;
    char* dst = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != size_t(-1))
            break;
        // A character GBK has not: drop it and go on (two bytes a character always fit).
        const size_t skip = std::min<size_t>(inLeft, 4);
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    out.truncate(int(dst - out.data()));
    return out;
}

}
