#pragma once
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// One operator of `userk` as the operator window shows it. The password is never part of it: the table
// holds only its hash, set and checked here.
struct OperatorRow {
    qint64 id = 0;       // row id; 0 for an operator not stored yet
    QString code;        // dm: the login name
    QString name;        // loginuser: what bills record as operator and collector
    QString userId;      // userid: three characters, part of every bill number
    double scope = 1;    // yfjejx: 1 = every record, 0 = own records (nothing reads it)
    QString warehouse;   // ckmc
};

// What the login reads of the operator a code names; the password only as its stored hash.
struct OperatorLogin {
    QString code;          // dm
    QString name;          // loginuser
    QString userId;        // userid
    QString passwordHash;  // pd
};

// The operators `userk`. All SQL on the table lives here, as named constants at the top of
// OperatorStore.cpp. Codes compare as the login compares them (without regard to ASCII letter case);
// the database refuses a second operator with a code or an ID in use. Every change runs in one
// transaction; a database error (DbError) goes to the caller.
namespace OperatorStore {

// The administrator's code: the one operator who holds every command and owns his own row.
const QString& administratorCode();
// Codes compare as the database compares them: ASCII letters without regard to case, every other
// character exactly (Unicode case rules would make "admın" the administrator).
bool sameCode(const QString& a, const QString& b);
bool isAdministrator(const QString& code);
// The code with its ASCII letters in upper case, nothing else changed.
QString codeKey(const QString& code);
// Whether the logged-in operator may change the operator row of this stored code: the
// administrator's row is his alone.
bool mayChange(const QString& storedCode);

// Every distinct operator name, sorted (the charge entry's choice).
QStringList names();
// Every operator's name in name order, one entry per operator (the fee queries' filters).
QStringList nameOfEach();
// Every operator code in table order.
QStringList codes();
// The operators in table order.
QVector<OperatorRow> list();
int count();
bool exists(const QString& code);
// The name of the operator with this code (compared whole, not as a prefix); empty when none.
QString nameOf(const QString& code);
// The first operator with this code, as the login reads it; none when no operator has it.
std::optional<OperatorLogin> login(const QString& code);
// True when an operator other than `exceptId` holds the ID.
bool userIdTaken(const QString& userId, qint64 exceptId);

enum class SaveResult { Saved, DuplicateCode, DuplicateId, AdministratorOnly };
// Stores the operator with the password's hash: a new row when its id is 0 (the id is then set),
// else the row of that id. A changed code carries the operator's grants with it. Throws AppError when
// the row was gone. The administrator's row is changed only by the administrator, and its code never.
SaveResult save(OperatorRow& row, const QString& password);

// Deletes an operator; its grants stay. Throws AppError when it is the last operator, the administrator,
// or was gone.
void remove(qint64 id);

enum class PasswordChange { Changed, WrongOldPassword, AdministratorOnly };
// Checks the old password against the stored hash, as the login does, then stores the new one.
// Throws AppError when the operator was gone. Only the administrator changes his own password.
PasswordChange changePassword(qint64 id, const QString& oldPassword, const QString& newPassword);
// Whether the password matches the stored hash of the first operator with this code; false when none.
bool passwordMatches(const QString& code, const QString& password);

// Throws AppError unless exactly the one row changed, or when someone else renames the administrator.
void rename(qint64 id, const QString& name);

// Drops blanks around the code of the table's first operator; its grants go with it. Does nothing
// when another operator holds the trimmed code.
void trimFirstCode();

// The warehouse names (`jf_ckb`) for the operator's hidden warehouse choice.
QStringList warehouseNames();

}
