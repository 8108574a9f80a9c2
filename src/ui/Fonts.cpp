/*
 * Maps Windows Chinese font names to installed CJK fonts and builds form fonts at fractional point
 * sizes.
 */
#include "ui/Fonts.h"

#include <QFont>
#include <QStringList>

void installFontSubstitutes()
{
    const QStringList cjk = {QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("WenQuanYi Zen Hei Sharp"),
                             QStringLiteral("Noto Sans CJK SC")};
    // Chinese and Latin spellings both map, so either name in a form resolves.
    for (const char* name : {"宋体", "新宋体", "黑体", "楷体_GB2312", "仿宋_GB2312", "SimSun", "NSimSun", "SimHei"})
        QFont::insertSubstitutions(QString::fromUtf8(name), cjk);
}

QFont formFont(const QString& family, double points)
{
    QFont font(family);
    font.setPointSizeF(points);
    return font;
}
