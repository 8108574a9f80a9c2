#pragma once
#include "LockAtTheRead.h"
#include "TestEnv.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Another counter that prints just as this program reads a print buffer back: when the program's
// connection begins a select from `buffer`, the test's own connection runs `statements` (the other
// counter's emptying and filling of the buffers it sees) in one transaction, once.
class OtherCounterAtTheRead {
public:
    OtherCounterAtTheRead(const TestEnv& env, const QString& buffer, QStringList statements)
        : m_read(QRegularExpression(QStringLiteral("^\\s*select\\b.*\\bfrom\\s+%1\\b").arg(QRegularExpression::escape(buffer)),
                                    QRegularExpression::CaseInsensitiveOption
                                        | QRegularExpression::DotMatchesEverythingOption),
                 [&env, statements = std::move(statements)] {
                     env.inOneTransaction([&] {
                         for (const QString& s : statements)
                             env.exec(s);
                     });
                 })
    {
    }
    bool printed() const { return m_read.done(); }

private:
    AtTheRead m_read;
};
