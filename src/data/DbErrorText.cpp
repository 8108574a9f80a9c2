/*
 * Turns SQLite errors into the Chinese text of the error box: cause picks a sentence from the
 * result code, and describe appends the database's own text to it. openFailure gives the
 * start-up's prefix for a file that will not open. DbError keeps the primary code so that locked
 * can tell busy or locked errors from the rest.
 */
#include "data/DbErrorText.h"

#include "common/AppError.h"

#include <QSqlError>

namespace DbErrorText {

int sqliteCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // The low byte is the primary code: an extended 1032 (8 | 4 << 8) gives 8. A native code that
    // is not a number gives -1.
    return ok ? (code & 0xFF) : -1;
}

QString databaseText(const QSqlError& error)
{
    const QString text = error.databaseText();
    return text.isEmpty() ? error.text() : text;
}

QString cause(int sqliteCode, const QString& databaseText)
{
    // another counter's restore put a new file in its place: the program writes to nothing now
    if (sqliteCode == SqliteReadOnlyMoved)
        return QStringLiteral("数据库文件已被删除或替换，请重新启动本系统");
    switch (sqliteCode & 0xFF) {
    case SqliteReadOnly:
        return QStringLiteral("数据库是只读的，无法写入，本次操作没有保存。");
    case SqliteFull:
        return QStringLiteral("磁盘已满，数据库无法写入，本次操作没有保存。");
    case SqliteBusy:
    case SqliteLocked:
        return QStringLiteral("数据库正被其他程序使用（已锁定），本次操作没有保存，请稍后再试。");
    default:
        break;
    }
    // No result code marks this case, so it is recognised by the message text.
    if (databaseText.contains(QStringLiteral("pattern too complex"), Qt::CaseInsensitive))
        return QStringLiteral("查找的文字太长，数据库无法按它查找，数据没有任何改动。");
    // any other refusal still says in Chinese what happened; the database's own text follows
    return QStringLiteral("数据库操作失败，本次操作没有完成。");
}

QString openFailure(int sqliteCode, const QString& databaseText)
{
    switch (sqliteCode & 0xFF) {
    case SqliteNotADatabase:
        return QStringLiteral("不是有效的数据库文件：");
    case SqliteCorrupt:
        return QStringLiteral("数据库文件已损坏或不完整：");
    case SqliteBusy:
    case SqliteLocked:
        return QStringLiteral("数据库文件正被其他程序使用（已锁定）：");
    case SqliteError:
        // SQLITE_ERROR also covers other failures; only a missing table is taken as a foreign
        // file.
        if (databaseText.startsWith(QStringLiteral("no such table")))
            return QStringLiteral("不是本系统的数据库文件（缺少数据表）：");
        break;
    default:
        break;
    }
    return QStringLiteral("无法打开数据库文件：");
}

// the extended code where the connection gives one: it tells a replaced file from a read-only one
QString describe(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // The full extended code is passed on, unlike sqliteCode, which masks it, so that cause can
    // recognise SqliteReadOnlyMoved.
    return describe(ok ? code : -1, databaseText(error));
}

QString describe(int sqliteCode, const QString& databaseText)
{
    const QString sentence = cause(sqliteCode, databaseText);
    return sentence.isEmpty() ? databaseText : sentence + '\n' + databaseText;
}

}

DbError::DbError(const QSqlError& error)
    : AppError(DbErrorText::describe(error)), m_code(DbErrorText::sqliteCode(error))
{
}

DbError::DbError(int sqliteCode, const QString& databaseText)
    : AppError(DbErrorText::describe(sqliteCode, databaseText)), m_code(sqliteCode & 0xFF)
{
}

bool DbError::locked() const { return m_code == DbErrorText::SqliteBusy || m_code == DbErrorText::SqliteLocked; }
