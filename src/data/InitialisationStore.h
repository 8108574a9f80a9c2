#pragma once

// The initialisation of the business data: bills, fee lines, households and charge items are emptied
// together. Operators, grants, the company title, the print buffers and the settings stay.
namespace InitialisationStore {
// Empties the four tables in one transaction: either all are empty afterwards or none changed.
// Throws DbError.
void clearBusinessData();
}
