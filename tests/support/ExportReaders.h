#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// Independent readers of the export files, for tests: each gives the table as rows of cell texts.
// A file that breaks its format's rules fails the reading with a message in `error`.
using Table = QList<QStringList>;

// Text and CSV: UTF-8 with a byte-order mark, CRLF lines, fields quoted as RFC 4180 says.
Table readDelimited(const QString& path, QChar separator, QString* error);
// HTML: the text of every th/td of the one table, read as XML; <br/> reads as a line break.
Table readHtmlTable(const QString& path, QString* error);
// RTF: a plain-ASCII file; \uN? escapes, \tab, \line and the escaped \ { } decoded; \cell ends a cell,
// \row a row. Any other text outside a control word that is not ASCII fails.
Table readRtfTable(const QString& path, QString* error);
// BIFF2: the label, integer and number cells by row and column (numbers in shortest form).
Table readXlsCells(const QString& path, QString* error);
