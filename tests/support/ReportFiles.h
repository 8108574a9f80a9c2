#pragma once
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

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

// Queues an answer for the print dialog: it prints to the PDF file; `choose` may set more, as a user
// would in the dialog (pages, paper).
inline void answerPrintDialog(TestEnv& env, const QString& pdf, std::function<void(QPrinter*)> choose = {})
{
    env.dialogs.push_back([pdf, choose](QDialog* d) {
        auto* dialog = qobject_cast<QPrintDialog*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        if (choose)
            choose(dialog->printer());
        return int(QDialog::Accepted);
    });
}
