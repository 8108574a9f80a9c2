#include "app/Startup.h"

#include "common/AppPaths.h"
#include "data/DatabaseBackup.h"
#include "settings/IniFile.h"
#include "ui/Fonts.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Qt 6 asks for the file dialog's type names ("Folder", "Drive", ...) under a context that its shipped
// Chinese translation does not have yet; the same texts stand translated there under the file
// dialog's own context.
class FileTypeNames : public QTranslator {
public:
    FileTypeNames(const QTranslator* qtbase, QObject* parent) : QTranslator(parent), m_qtbase(qtbase) {}
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        return m_qtbase->translate("QFileDialog", sourceText, disambiguation, n);
    }

private:
    const QTranslator* m_qtbase;
};

}

void prepareApplication(QApplication& app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    // 是/否/确定/取消 on the standard buttons, and the file dialog
    auto* qtbase = new QTranslator(&app);
    if (qtbase->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(qtbase);
        QApplication::installTranslator(new FileTypeNames(qtbase, &app));
    }
    installFontSubstitutes();
    QApplication::setFont(formFont(QStringLiteral("宋体"), 9));
    QApplication::setApplicationName(QStringLiteral("estatefee"));
}

void removeInterruptedWrites()
{
    // the temporary copies of a backup or restore that was killed half-way; another counter's in progress stays
    for (const QString& folder : {QFileInfo(AppPaths::databasePath()).absolutePath(), AppPaths::backupDir()})
        DatabaseBackup::removeLeftovers(folder);
    IniFile::removeInterruptedWrites(AppPaths::iniPath());
}
