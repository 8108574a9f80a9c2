#pragma once
#include "ui/Messages.h"

#include <QDialog>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <deque>
#include <functional>

// A fresh program folder for one test: a database made from the shipped schema and seed, the settings
// object, the database module, and hooks that record every message and answer questions and modal
// dialogs from a script.
class TestEnv {
public:
    explicit TestEnv(bool openDatabase = true, const QString& adminPassword = QStringLiteral("1234567"));
    ~TestEnv();
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    QString dir() const;               // the program folder, with a trailing '/'
    QString path(const QString& relative) const { return dir() + relative; }

    // Every message box shown so far, in order.
    QList<Messages::Request> messages;
    QStringList messageTexts() const;
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last().text; }
    void clearMessages() { messages.clear(); }
    // The texts of the messages shown under the wait cursor (a box the clerk must answer shows the arrow).
    QStringList waitingMessages;

    // Answers for Yes/No and OK/Cancel boxes, taken in order; Yes when the queue is empty.
    std::deque<bool> answers;

    // Scripts for modal dialogs, taken in order. A script drives the dialog (it may call done()) and
    // returns the result; with no script left a dialog is rejected.
    using DialogScript = std::function<int(QDialog*)>;
    std::deque<DialogScript> dialogs;
    QStringList dialogsShown; // objectName of every modal dialog run
    // Queues an answer for a file dialog: it chooses this file; `then` runs before it returns.
    void answerFileDialog(const QString& fileName, std::function<void()> then = {});

    // Folders the program asked the file manager to show.
    QStringList openedFolders;

    // Direct database access for arranging and checking rows.
    void exec(const QString& sql, const QVariantList& values = {}) const;
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;
    QList<QSqlRecord> rows(const QString& sql, const QVariantList& values = {}) const;
    // The same on the program's connection, for what only this counter sees: its print buffers, which
    // are temporary tables of that connection (the harness's connection sees the shared tables).
    void counterExec(const QString& sql, const QVariantList& values = {}) const;
    QVariant counterScalar(const QString& sql, const QVariantList& values = {}) const;
    QList<QSqlRecord> counterRows(const QString& sql, const QVariantList& values = {}) const;
    // Runs the work's exec() calls in one transaction of the harness's connection: one commit for a
    // whole fixture, not one a row.
    void inOneTransaction(const std::function<void()>& work) const;

    // Adds an operator with a hashed password.
    void addOperator(const QString& code, const QString& name, const QString& password, const QString& userId) const;

    // The settings file as text.
    QString iniText() const;

private:
    QTemporaryDir m_dir;
};
