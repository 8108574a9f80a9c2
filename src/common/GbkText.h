#pragma once
#include <QByteArray>
#include <QString>

// Text in files that other Chinese Windows programs read is GBK (code page 936). Qt 6 has no GBK codec,
// so this goes through the C library's iconv.
namespace GbkText {

// A character that GBK cannot hold becomes "?", as a Windows program writing code page 936 does;
// replaced, when given, tells whether that happened.
QByteArray fromUnicode(const QString& text, bool* replaced = nullptr);

// GBK bytes as text; a byte sequence GBK does not know becomes U+FFFD.
QString toUnicode(const QByteArray& gbk);

// The longest start of GBK bytes that fits maxBytes without splitting a double-byte character.
QByteArray truncated(const QByteArray& gbk, int maxBytes);

}
