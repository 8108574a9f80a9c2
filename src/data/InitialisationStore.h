#pragma once
#include <QString>

// The initialisation of the business data: bills, fee lines, households and charge items are emptied
// together. Operators, grants, the company title, the print buffers and the settings stay.
namespace InitialisationStore {
// Empties the four tables in one transaction: either all are empty afterwards or none changed. Before
// the first table is emptied, a copy of the database as the transaction found it is kept in
// `keepFolder` under a name of its own, the way back; its path is returned. Throws AppError or DbError,
// and then no copy is left.
QString clearBusinessData(const QString& keepFolder);
}
