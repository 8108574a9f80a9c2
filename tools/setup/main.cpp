// Makes the program's database, dat/vederuv.db, when it does not exist. Never touches an existing file.
#include "common/AppError.h"
#include "common/AppPaths.h"
#include "data/DatabaseSetup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Creates dat/vederuv.db in the program folder."));
    parser.addHelpOption();
    QCommandLineOption password(QStringLiteral("admin-password"),
                                QStringLiteral("First password of the operator admin (digits, at most 7)."),
                                QStringLiteral("digits"), DatabaseSetup::kDefaultAdminPassword);
    parser.addOption(password);
    parser.addPositionalArgument(QStringLiteral("folder"),
                                 QStringLiteral("Program folder (default: the folder of this tool)."));
    parser.process(app);

    // Only the first positional argument is used. It must be set before databasePath() is read,
    // because it changes the folder that path is built from.
    if (!parser.positionalArguments().isEmpty())
        AppPaths::setProgramDir(parser.positionalArguments().first());
    const QString pw = parser.value(password);
    // The pattern is anchored, so "12345678" or "12a" exit with code 2 before any file is touched.
    if (!QRegularExpression(QStringLiteral("^[0-9]{1,7}$")).match(pw).hasMatch()) {
        std::fprintf(stderr, "密码必须是 1 到 7 位数字。\n");
        return 2;
    }
    const QString path = AppPaths::databasePath();
    // An existing file is left alone and counts as success, so running the tool twice is harmless.
    if (QFileInfo::exists(path)) {
        std::printf("数据库文件已存在，没有做任何改动：%s\n", qPrintable(path));
        return 0;
    }
    // A failed creation prints the AppError text on stderr and exits with code 1.
    try {
        DatabaseSetup::create(path, pw);
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    // On success the chosen password is printed along with the path.
    std::printf("已建立数据库文件：%s\n操作员代号：admin，密码：%s\n", qPrintable(path), qPrintable(pw));
    return 0;
}
