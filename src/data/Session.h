#pragma once
#include <QString>

// Program-wide values of one run: the logged-in operator, the login flags, the row a list returns to,
// the operator chosen in the operator list and the child-window position. Nothing of it is stored.
// Dialogs hand their results to their callers, never through here.
struct SessionState {
    QString CurrentOperatorCode = QStringLiteral("admin");
    QString CurrentOperatorID = QStringLiteral("001");
    QString CurrentOperatorName;
    // The stored password hash of the operator found by the last login attempt (never the typed text).
    QString CurrentOperatorPassword;
    bool CurrentOperatorIsAdmin = false;
    bool LoginSucceeded = false;
    bool LoginSubmitted = false;
    QString CurrentRowKey;
    int ChildFormTop = 0;
    int ChildFormLeft = 0;
    QString SelectedOperatorCode;
};

// The one session of the run.
SessionState& session();
// Back to the values of a fresh start (tests start each case from here).
void resetSession();
