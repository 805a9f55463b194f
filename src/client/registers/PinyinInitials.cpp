#include "PinyinInitials.h"

#include <unicode/translit.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

namespace {

constexpr int kMaxLetters = 5;

// First GB2312 code of each initial among the level-1 characters, which
// GB2312 orders by pinyin.
struct Range {
    unsigned first;
    char letter;
};
constexpr Range kLevel1[] = {
    {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
    {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
    {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
    {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
};
constexpr unsigned kLevel1End = 0xD7F9;
constexpr unsigned kLevel2First = 0xD8A1, kLevel2Last = 0xF7FE;

// ICU objects are costly to make and not for two threads at once.
struct Icu {
    std::mutex lock;
    std::unique_ptr<icu::Transliterator> toLatin;
    UConverter* gbk = nullptr;
    Icu() {
        UErrorCode status = U_ZERO_ERROR;
        toLatin.reset(icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        if (U_FAILURE(status)) toLatin.reset();
        status = U_ZERO_ERROR;
        gbk = ucnv_open("GBK", &status);
        if (U_FAILURE(status)) gbk = nullptr;
        if (gbk) {
            // A character GBK lacks is an error here, not a substitute byte.
            status = U_ZERO_ERROR;
            ucnv_setFromUCallBack(gbk, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        }
    }
    ~Icu() {
        if (gbk) ucnv_close(gbk);
    }
};

Icu& icuObjects() {
    static Icu icu;
    return icu;
}

// The GBK code of one character: 1 or 2 bytes, 0 when GBK has no such character.
int gbkCode(Icu& icu, const QString& ch, unsigned& code) {
    if (!icu.gbk) return 0;
    char out[8];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetFromUnicode(icu.gbk);
    const int n = ucnv_fromUChars(icu.gbk, out, sizeof out, reinterpret_cast<const UChar*>(ch.utf16()),
                                  static_cast<int32_t>(ch.size()), &status);
    if (U_FAILURE(status) || n < 1 || n > 2) return 0;
    code = n == 1 ? static_cast<unsigned char>(out[0])
                  : static_cast<unsigned>(static_cast<unsigned char>(out[0])) << 8 | static_cast<unsigned char>(out[1]);
    return n;
}

char level1Letter(unsigned code) {
    char letter = 'V';
    for (const Range& r : kLevel1)
        if (code >= r.first) letter = r.letter;
    return letter;
}

// Level-2 characters are ordered by radical, so their reading comes from
// ICU's pinyin data.
char transliteratedLetter(Icu& icu, const QString& ch) {
    if (!icu.toLatin) return 'V';
    icu::UnicodeString u(reinterpret_cast<const UChar*>(ch.utf16()), static_cast<int32_t>(ch.size()));
    icu.toLatin->transliterate(u);
    if (u.length() == 0) return 'V';
    const UChar c = u.charAt(0);
    if (c >= u'a' && c <= u'z') return static_cast<char>(c - u'a' + 'A');
    if (c >= u'A' && c <= u'Z') return static_cast<char>(c);
    return 'V';
}

}  // namespace

QString PinyinInitials(const QString& text) {
    QString result;
    if (text.isEmpty()) return result;
    Icu& icu = icuObjects();
    std::lock_guard<std::mutex> guard(icu.lock);
    for (qsizetype i = 0; i < text.size() && result.size() < kMaxLetters;) {
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, len);
        i += len;
        if (len == 1 && ch.at(0).unicode() < 128) {
            result += ch;
            continue;
        }
        unsigned code = 0;
        // GB2312 codes have both bytes from 0xA1; the rest of GBK's codes are
        // characters GB2312 lacks.
        if (gbkCode(icu, ch, code) != 2 || (code & 0xFF) < 0xA1) {
            result += QLatin1Char('V');
        } else if (code >= kLevel1[0].first && code <= kLevel1End) {
            result += QLatin1Char(level1Letter(code));
        } else if (code >= kLevel2First && code <= kLevel2Last) {
            result += QLatin1Char(transliteratedLetter(icu, ch));
        } else {
            result += QLatin1Char('V');
        }
    }
    return result;
}
