#pragma once
#include <QtGlobal>

// A toneless Mandarin syllable: a length and up to six lower-case ASCII letters (ü written v).
struct PinyinSyllable {
    quint8 length;
    char letters[7];
};

// The syllables in alphabetical order; syllable number n (from 1) is PinyinSyllableTable[n - 1].
extern const int PinyinSyllableCount;
extern const PinyinSyllable PinyinSyllableTable[];

// One entry per GBK double-byte code: (lead - 0x81) * 191 + (trail - 0x40). The entry is the
// number of the character's syllable, 0 when the code has no reading.
constexpr int PinyinIndexRows = 0xFE - 0x81 + 1;
constexpr int PinyinIndexColumns = 0xFE - 0x40 + 1;
extern const quint16 PinyinIndexTable[];
