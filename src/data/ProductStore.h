#pragma once
#include <QString>

// One product of the products `jf_spmcb` as the hidden product import reads it.
struct Product {
    QString number;         // spbh
    QString name;           // spmc
    QString unit;           // dw
    double purchasePrice = 0; // jhdj
    double price = 0;       // dj
};

// The products `jf_spmcb` with their stock rows `jf_kcb`, written only by the import's hidden product
// command. All SQL on the two tables lives here; every call lets a database error (DbError) go to the
// caller.
namespace ProductStore {

// One row of an import: the product's rows of that number and name go from both tables, then the
// product is inserted (its pinyin initials as its short code, no points, no warehouse) and, where
// the database allows, a stock row of nothing; a failing stock row is left out silently.
void replaceImported(const Product& product);

}
