#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

// The grants `yhqxb` (one row per operator code and menu item) and the read-only catalogue of the menu
// `fcd` (top-level items) and `scd` (their commands). All SQL on these tables lives here. Every command
// runs in one transaction: a grant is never half written.
namespace PermissionStore {

struct TopItem {
    QString ownerename;  // the menu item's name
    QString ownercname;  // its caption
};
struct SubItem {
    QString ownerename;  // the parent's name
    QString funcename;   // the command's name
    QString funccname;   // its caption
};
struct Grant {
    qint64 id = 0;       // row id
    QString loginuser;   // the operator's code
    QString funcename;
    QString funccname;
};

// Whether the logged-in operator may grant to or revoke from this code: the administrator's grants are
// his alone, as his operator row is. Every grant and revoke below throws AppError "超级用户不能修改!"
// where this is false.
bool mayChangeGrantsOf(const QString& code);

// The catalogue in menu order.
QVector<TopItem> topItems();
QVector<SubItem> subItems(const QString& ownerename);

// The grants of an operator code, in the order they were made.
QVector<Grant> grants(const QString& code);

// Grants a top-level item with every command under it. An item granted already keeps one row.
// Throws AppError when no operator has the code (deleted meanwhile) or the item is not in the catalogue.
void grantTop(const QString& code, const QString& ownerename);
// Grants one command and its top-level item, as above.
void grantSub(const QString& code, const QString& ownerename, const QString& funcename);
// Grants the whole catalogue, top-level items first; the operator's other grants go.
void grantAll(const QString& code);
// Removes one grant row; returns false when it was gone already.
bool revoke(qint64 grantId);
void revokeAll(const QString& code);

// Adds to an operator's grants the catalogue items named (top-level items or commands) that it does
// not hold yet, in catalogue order; names outside the catalogue are passed over. Returns the rows added.
int addMissingGrants(const QString& code, const QStringList& items);
// The same for every item of the catalogue.
int addAllMissingGrants(const QString& code);

// Moves the grants of an operator whose code changes to the new code; grants left under the new code
// by an operator deleted earlier go first. Runs inside the caller's transaction.
void carryGrants(const QString& oldCode, const QString& newCode);

}
