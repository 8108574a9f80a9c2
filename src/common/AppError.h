#pragma once
#include <QString>
#include <stdexcept>

// An error a handler shows to the user in the error box with its text.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

class QSqlError;

// A statement the database refused; carries the driver's text.
class DbError : public AppError {
public:
    using AppError::AppError;
    // The text the error box shows for it: for the causes a clerk can act on, a Chinese sentence
    // before the database's own text (data/DbErrorText.h).
    explicit DbError(const QSqlError& error);
    // The same for an error read from SQLite's own handle.
    DbError(int sqliteCode, const QString& databaseText);
    // Another program holds the database: the same work may succeed a moment later.
    bool locked() const;

private:
    int m_code = -1;
};
