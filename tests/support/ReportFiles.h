#pragma once
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// Print templates and the PDFs printed from them, for tests.

// The shipped templates into the test's program folder, as the build puts them beside the program.
inline void installShippedTemplates(const TestEnv& env)
{
    QDir().mkpath(env.path(QStringLiteral("report")));
    const QDir shipped(QStringLiteral(SOURCE_DIR "/resources/report"));
    for (const QString& f : shipped.entryList({QStringLiteral("*.rmf")}, QDir::Files))
        QFile::copy(shipped.filePath(f), env.path(QStringLiteral("report/") + f));
}

// The output of a command line tool, or a text naming its failure.
inline QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text layer of a PDF, or of one page (from 1), without blanks: pdftotext spaces CJK text as it likes.
inline QString pdfText(const QString& pdf, int page = 0)
{
    QStringList args;
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    QString text = runTool(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
    text.remove(' ');
    return text;
}
