/*
 * Writes one imported product. replaceImported deletes the rows matching its number and name from
 * jf_spmcb and jf_kcb, inserts the product row, then tries a stock row of zero quantity and
 * amount. Every statement binds the same spbh and spmc values, so the deletes clear exactly the
 * pair the inserts write again.
 */
#include "data/ProductStore.h"

#include "common/AppError.h"
#include "common/Pinyin.h"
#include "data/StoreStatements.h"

namespace {

const QString kDeleteProduct = QStringLiteral("delete from jf_spmcb where spbh= :spbh and spmc= :spmc");
const QString kDeleteStock = QStringLiteral("delete from jf_kcb where spbh= :spbh and spmc= :spmc");
const QString kInsertProduct = QStringLiteral("insert into jf_spmcb(spbh,spmc,pyzjh,dw,jhdj,dj,jf,ckmc) "
                                              "values(:spbh,:spmc,:pyzjh,:dw,:jhdj,:dj,:jf,:ckmc)");
const QString kInsertStock = QStringLiteral("insert into jf_kcb(spbh,spmc,dw,kcsl,kcje,ckmc) "
                                            "values(:spbh,:spmc,:dw,:kcsl,:kcje,:ckmc)");

}

void ProductStore::replaceImported(const Product& p)
{
    // Both deletes need number and name to match, so a product sharing only its number with the
    // import is left standing.
    for (const QString& sql : {kDeleteProduct, kDeleteStock})
        StoreStatements::exec(sql, {{QStringLiteral("spbh"), p.number}, {QStringLiteral("spmc"), p.name}});

    // an empty warehouse is empty text, not NULL
    const QString noWarehouse = QStringLiteral("");
    StoreStatements::exec(kInsertProduct, {{QStringLiteral("spbh"), p.number},
                                           {QStringLiteral("spmc"), p.name},
                                           {QStringLiteral("pyzjh"), PinyinInitials(p.name)},
                                           {QStringLiteral("dw"), p.unit},
                                           {QStringLiteral("jhdj"), p.purchasePrice},
                                           {QStringLiteral("dj"), p.price},
                                           {QStringLiteral("jf"), 0},
                                           {QStringLiteral("ckmc"), noWarehouse}});
    // Only a DbError from the stock insert is swallowed, so the call returns normally with the
    // product row written; any other exception passes to the caller.
    try {
        StoreStatements::exec(kInsertStock, {{QStringLiteral("spbh"), p.number},
                                             {QStringLiteral("spmc"), p.name},
                                             {QStringLiteral("dw"), p.unit},
                                             {QStringLiteral("kcsl"), 0},
                                             {QStringLiteral("kcje"), 0},
                                             {QStringLiteral("ckmc"), noWarehouse}});
    } catch (const DbError&) {
        // the stock row is a convenience; the product stands without it
    }
}
