#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Excel 97-2003 workbooks written record by record, as an office suite saves them: formulas with the
// results saved beside them, empty shared strings, texts that run on into CONTINUE records.
namespace Biff8Book {

QByteArray u16(quint16 v);
QByteArray u32(quint32 v);
QByteArray f64(double v);
// One record: type, body length, body.
QByteArray record(quint16 type, const QByteArray& body);
// An Excel 97 text: 16-bit length, option flags, characters (one byte each when all are Latin-1).
QByteArray text(const QString& s);

// The shared string table with these strings, in one record.
QByteArray sharedStrings(const QStringList& strings);

// Cells, rows and columns from 0, in cell format 0.
QByteArray labelSst(quint16 row, quint16 column, quint32 index);
QByteArray number(quint16 row, quint16 column, double value);
// A formula with its saved result: the 8 result bytes as the record holds them (see the *Result helpers).
QByteArray formula(quint16 row, quint16 column, const QByteArray& result, const QByteArray& tokens);
QByteArray numberResult(double value);
QByteArray textResult(); // the text follows in a STRING record
QByteArray booleanResult(bool value);
QByteArray errorResult(quint8 code);
QByteArray emptyResult();
QByteArray stringRecord(const QString& s);

// A compound file whose Workbook stream holds the global records given (after BOF and code page) and one
// worksheet of the cell records given.
QByteArray workbook(const QByteArray& globals, const QByteArray& cells);

}
