#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtEndian>

// Reading back the BIFF2 files the program writes, record by record, for tests.

// GBK bytes as text; bytes that are not GBK read "<not GBK: hex>".
QString fromGbk(const QByteArray& bytes);

// One record of a BIFF2 file as read back.
struct Record {
    quint16 type = 0;
    QByteArray body;

    quint16 u16(int at) const { return qFromLittleEndian<quint16>(body.constData() + at); }
    // The record as it stands in the file.
    QByteArray bytes() const;
    // "L 1,2 text", "I 1,0 42", "N 1,3 12.5", "FORMAT 0.00"...; anything malformed reads "BAD".
    QString text() const;
};

// The file record by record; a trailing piece that is no whole record reads as "BAD TAIL".
QList<Record> readRecords(const QString& path);
QStringList recordTexts(const QString& path);

// What every export file starts with: BOF, code page, the format table and the export's own format.
QStringList exportHead();
