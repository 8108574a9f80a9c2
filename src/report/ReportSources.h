#pragma once
#include <QString>
#include <QVector>

namespace Report {

// The print buffers as the templates name them: a template reads only these, by these names.
struct Source {
    QString name;        // the name a template uses: qkdst_s, qkhdb_s, qdddb_s, qkdcb_s
    QString table;       // the buffer it reads, in its fixed row order (PrintBufferStore)
    QString master;      // for a detail source: the master source's name
    QString linkField;   // the field that links detail rows to the master row
};

const QVector<Source>& sources();
// The source of a name (case-insensitive); null for an unknown name.
const Source* source(const QString& name);

}
