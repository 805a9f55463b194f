#pragma once
// The mnemonic code (助记码) of a name: its ASCII characters as they stand and
// the pinyin initial of each Chinese character, at most five characters.

#include <QString>

// "苹果汁" -> "PGZ", "A4纸" -> "A4Z". A character outside the GB2312 Chinese
// characters (punctuation, symbols, characters GB2312 lacks) gives "V".
QString PinyinInitials(const QString& text);
