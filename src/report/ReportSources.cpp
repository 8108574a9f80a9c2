/*
 * Holds the fixed list of sources a template may name, each with its buffer table and, for a
 * detail source, its master source and link field, and looks a source up by name.
 */
#include "report/ReportSources.h"

namespace Report {

const QVector<Source>& sources()
{
    static const QVector<Source> list = {
        {QStringLiteral("qkdst_s"), QStringLiteral("d_djbdy"), {}, {}},
        {QStringLiteral("qkhdb_s"), QStringLiteral("tb_khb2"), {}, {}},
        {QStringLiteral("qdddb_s"), QStringLiteral("tb_mxb2"), QStringLiteral("qkhdb_s"), QStringLiteral("djh")},
        {QStringLiteral("qkdcb_s"), QStringLiteral("x_cbmxb"), {}, {}},
    };
    return list;
}

// A linear, case-insensitive search. The pointer is into the function-local static list, so it
// stays valid for the rest of the run.
const Source* source(const QString& name)
{
    for (const Source& s : sources())
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

}
