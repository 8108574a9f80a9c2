#include "app/Startup.h"

#include "ui/Fonts.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void prepareApplication(QApplication& app)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // 是/否/确定/取消 on the standard buttons
    auto* qtbase = new QTranslator(&app);
    if (qtbase->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtbase);
    installFontSubstitutes();
    QApplication::setFont(QFont(QStringLiteral("宋体"), 9));
    QApplication::setApplicationName(QStringLiteral("estatefee"));
}
