#include "data/PrintBufferStore.h"

#include "common/AppError.h"
#include "data/SqliteStatement.h"

#include <QHash>
#include <QSqlRecord>

namespace {

const QString kReadBills = QStringLiteral("select * from d_djbdy order by xh, rowid");
const QString kReadHeaders = QStringLiteral("select * from tb_khb2 order by rowid");
const QString kReadMeterLines = QStringLiteral("select * from tb_mxb2 order by djh, rowid");
const QString kReadMeterSheet = QStringLiteral("select * from x_cbmxb order by iid, rowid");

}

namespace PrintBufferStore {

Table read(const QString& buffer)
{
    static const QHash<QString, QString> statements = {
        {QStringLiteral("d_djbdy"), kReadBills},
        {QStringLiteral("tb_khb2"), kReadHeaders},
        {QStringLiteral("tb_mxb2"), kReadMeterLines},
        {QStringLiteral("x_cbmxb"), kReadMeterSheet},
    };
    const auto sql = statements.constFind(buffer.toLower());
    if (sql == statements.cend())
        throw AppError(QStringLiteral("没有这个打印缓冲表：%1").arg(buffer));
    SqliteStatement q(*sql);
    Table t;
    const int n = q.columnCount();
    for (int i = 0; i < n; ++i)
        t.columns << q.columnName(i).toLower();
    while (q.next()) {
        const QSqlRecord r = q.record();
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = r.value(i);
        t.rows.append(std::move(row));
    }
    return t;
}

}
