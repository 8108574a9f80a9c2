#include "data/ProductStore.h"

#include "common/AppError.h"
#include "common/Pinyin.h"
#include "data/Tdbhouse.h"

namespace {

const QString kDeleteProduct = QStringLiteral("delete from jf_spmcb where spbh= :spbh and spmc= :spmc");
const QString kDeleteStock = QStringLiteral("delete from jf_kcb where spbh= :spbh and spmc= :spmc");
const QString kInsertProduct = QStringLiteral("insert into jf_spmcb(spbh,spmc,pyzjh,dw,jhdj,dj,jf,ckmc) "
                                              "values(:spbh,:spmc,:pyzjh,:dw,:jhdj,:dj,:jf,:ckmc)");
const QString kInsertStock = QStringLiteral("insert into jf_kcb(spbh,spmc,dw,kcsl,kcje,ckmc) "
                                            "values(:spbh,:spmc,:dw,:kcsl,:kcje,:ckmc)");

}

ProductStore::ProductStore() : m_write(QStringLiteral("products.write"), Tdbhouse::connectionName()) {}

void ProductStore::replaceImported(const Product& p)
{
    for (const QString& sql : {kDeleteProduct, kDeleteStock}) {
        m_write.prepare(sql);
        m_write.setParam(QStringLiteral("spbh"), p.number);
        m_write.setParam(QStringLiteral("spmc"), p.name);
        m_write.execSql();
    }

    // an empty warehouse is empty text, not NULL
    const QString noWarehouse = QStringLiteral("");
    m_write.prepare(kInsertProduct);
    m_write.setParam(QStringLiteral("spbh"), p.number);
    m_write.setParam(QStringLiteral("spmc"), p.name);
    m_write.setParam(QStringLiteral("pyzjh"), PinyinInitials(p.name));
    m_write.setParam(QStringLiteral("dw"), p.unit);
    m_write.setParam(QStringLiteral("jhdj"), p.purchasePrice);
    m_write.setParam(QStringLiteral("dj"), p.price);
    m_write.setParam(QStringLiteral("jf"), 0);
    m_write.setParam(QStringLiteral("ckmc"), noWarehouse);
    m_write.execSql();

    m_write.prepare(kInsertStock);
    m_write.setParam(QStringLiteral("spbh"), p.number);
    m_write.setParam(QStringLiteral("spmc"), p.name);
    m_write.setParam(QStringLiteral("dw"), p.unit);
    m_write.setParam(QStringLiteral("kcsl"), 0);
    m_write.setParam(QStringLiteral("kcje"), 0);
    m_write.setParam(QStringLiteral("ckmc"), noWarehouse);
    try {
        m_write.execSql();
    } catch (const DbError&) {
        // the stock row is a convenience; the product stands without it
    }
}
