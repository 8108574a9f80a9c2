#pragma once
#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QtGlobal>
#include <memory>

// A worksheet file in the Excel 2.1 binary format (BIFF2): a sequence of records, each a 16-bit type, a
// 16-bit body length and the body, little-endian. Text is GBK with a one-byte length.
//
// Writes are buffered and checked: every operation that reaches the disk throws AppError with the reason,
// and the file appears under its name only when XlsClose succeeds, so a failed export never leaves a
// half-written file or destroys the one it would have replaced.

// The open file handle.
struct XlsFile {
    explicit XlsFile(const QString& fileName) : file(fileName) {}
    QSaveFile file;
    QByteArray buffer;
    // The three attribute bytes of every cell written next.
    quint8 protection = 0;
    quint8 fontFormat = 0;
    quint8 style = 0;
    // Labels whose text the format could not hold as it was: cells changed, and by what.
    struct LabelChanges {
        int cells = 0;
        int cut = 0;       // longer than 255 bytes
        int replaced = 0;  // characters GBK has not became "?"
        int nul = 0;       // a NUL, where readers end the text
    } labelChanges;
};

// Creates the file (replacing one of that name when closed); writes BOF, the code page, the format count
// and the 21 built-in formats; sets all cell attributes off. Throws AppError when it cannot be created.
std::unique_ptr<XlsFile> XlsCreate(const QString& fileName);

void XlsWriteRecordHeader(XlsFile& f, quint16 type, quint16 length);
void XlsWriteBOF(XlsFile& f, quint16 version, quint16 type);
void XlsWriteEOF(XlsFile& f);
void XlsWriteCodePage(XlsFile& f, quint16 codePage);
void XlsWriteFormatCount(XlsFile& f, quint16 count);
void XlsWriteFormat(XlsFile& f, const QString& format);
// An INTEGER record holds 0 to 65535; any other value is written as a NUMBER so that nothing is cut.
void XlsWriteInteger(XlsFile& f, quint16 row, quint16 column, qint64 value);
void XlsWriteNumber(XlsFile& f, quint16 row, quint16 column, double value);
// Text beyond 255 GBK bytes is cut at a character boundary. Every change is counted in labelChanges.
void XlsWriteLabel(XlsFile& f, quint16 row, quint16 column, const QString& text);
// Writes EOF and puts the file in place. Throws AppError when that fails.
void XlsClose(XlsFile& f);

void XlsSetCellProtection(XlsFile& f, bool hidden, bool locked);
void XlsSetCellFontFormat(XlsFile& f, quint8 fontIndex, quint8 formatIndex);
// alignment: 0 general, 1 left, 2 centre, 3 right, 4 fill.
void XlsSetCellStyle(XlsFile& f, quint8 alignment, bool shaded, bool bottomBorder, bool topBorder,
                     bool rightBorder, bool leftBorder);
