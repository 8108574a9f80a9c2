#pragma once
#include <QByteArray>
#include <QString>

// Pinyin initials of a text, e.g. for a mnemonic code: 中国 gives "zg", "A-1" stays "A-1".
// Characters without a reading and most ASCII punctuation give nothing.
QString PinyinInitials(const QString& text);
// The same on GBK bytes as stored by the office's files.
QString PinyinInitials(const QByteArray& gbk);

// The reading of one GBK unit (one byte, or a lead and a trail byte): a pinyin syllable, a number
// for a numbered symbol, a Latin letter for a Greek one, or the ASCII character itself.
QString PinyinOfChar(const char* unit, int length);
