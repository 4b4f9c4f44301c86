#include "IPTCCharset.h"

#include <array>
#include <iconv.h>
#include <optional>
#include <vector>

namespace {

using TUpperHalf = std::array<uint16_t, 128>;

constexpr uint16_t kReplacement = 0xFFFD;

// Pictures from Windows programs store their texts in the system code page
// without naming it; Windows-1252 is the most common. The five codes it
// leaves undefined keep their C1 control values.
TUpperHalf Windows1252()
{
    static const uint16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    TUpperHalf upper{};
    for (size_t i = 0; i < upper.size(); ++i)
        upper[i] = i < 32 ? high[i] : uint16_t(0x80 + i);
    return upper;
}

// The code point of one UTF-8 character of at most three bytes (every
// character of a single-byte set lies in the first plane).
std::optional<uint16_t> SingleCodePoint(const unsigned char* s, size_t n)
{
    if (n == 1 && s[0] < 0x80)
        return s[0];
    if (n == 2 && (s[0] & 0xE0) == 0xC0)
        return uint16_t(((s[0] & 0x1F) << 6) | (s[1] & 0x3F));
    if (n == 3 && (s[0] & 0xF0) == 0xE0)
        return uint16_t(((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
    return std::nullopt;
}

// The upper half of a single-byte set as the system's converter reads it;
// the codes the set leaves undefined read as the replacement character.
// None when the system has no converter for the set.
std::optional<TUpperHalf> UpperHalfOf(const char* code)
{
    const iconv_t cd = iconv_open("UTF-8", code);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    TUpperHalf upper{};
    for (size_t i = 0; i < upper.size(); ++i) {
        char in = char(0x80 + i);
        unsigned char out[8];
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const bool converted = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0;
        const std::optional<uint16_t> cp =
            converted ? SingleCodePoint(out, sizeof out - outLeft) : std::nullopt;
        upper[i] = cp.value_or(kReplacement);
    }
    iconv_close(cd);
    return upper;
}

// The ISO 8859 parts by the final byte of their designation. Writers that
// name ISO 8859-1 store Windows-1252 texts (nobody means a C1 control in a
// caption), and other programs read that set so too.
struct TNamedSet {
    char Final;
    const char* Code;  // for the system's converter; none for Windows-1252
};

constexpr TNamedSet kNamedSets[] = {
    {'A', nullptr},       {'B', "ISO-8859-2"},  {'C', "ISO-8859-3"},  {'D', "ISO-8859-4"},
    {'L', "ISO-8859-5"},  {'G', "ISO-8859-6"},  {'F', "ISO-8859-7"},  {'H', "ISO-8859-8"},
    {'M', "ISO-8859-9"},  {'V', "ISO-8859-10"}, {'T', "ISO-8859-11"}, {'Y', "ISO-8859-13"},
    {'_', "ISO-8859-14"}, {'b', "ISO-8859-15"}, {'f', "ISO-8859-16"},
};

// Built once, on first use, for every thread.
const std::vector<std::optional<TUpperHalf>>& NamedUpperHalves()
{
    static const std::vector<std::optional<TUpperHalf>> halves = [] {
        std::vector<std::optional<TUpperHalf>> v;
        for (const TNamedSet& set : kNamedSets)
            v.push_back(set.Code ? UpperHalfOf(set.Code) : Windows1252());
        return v;
    }();
    return halves;
}

const TUpperHalf& Windows1252Half()
{
    static const TUpperHalf half = Windows1252();
    return half;
}

const uint16_t* UpperHalfNamed(char final)
{
    const auto& halves = NamedUpperHalves();
    for (size_t i = 0; i < std::size(kNamedSets); ++i)
        if (kNamedSets[i].Final == final)
            return halves[i] ? halves[i]->data() : nullptr;
    return nullptr;
}

bool IsValidUTF8(const std::string& s)
{
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static const uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

void AppendUTF8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::string UpperHalfToUTF8(const std::string& s, const uint16_t* upper)
{
    std::string out;
    out.reserve(s.size() * 2);
    for (char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        AppendUTF8(out, c < 0x80 ? c : upper[c - 0x80]);
    }
    return out;
}

} // namespace

TIPTCCharset TIPTCCharset::Named(const std::string& escapes)
{
    // Designations of the lower half to ASCII change nothing; a set of two
    // bytes a character, a return to ISO 2022, or two different upper
    // halves name nothing this program reads.
    bool utf8 = false;
    const uint16_t* upper = nullptr;
    TIPTCCharset unnamed;
    for (size_t i = 0; i < escapes.size(); i += 3) {
        if (escapes[i] != '\x1B' || i + 3 > escapes.size())
            return unnamed;
        const char intermediate = escapes[i + 1];
        const char final = escapes[i + 2];
        if (intermediate == '%' && final == 'G') {
            utf8 = true;
        } else if (intermediate == '(' && final == 'B') {
            continue;  // ASCII in the lower half, as without it
        } else if (intermediate >= ',' && intermediate <= '/') {
            const uint16_t* named = UpperHalfNamed(final);
            if (!named || (upper && upper != named))
                return unnamed;
            upper = named;
        } else {
            return unnamed;
        }
    }
    TIPTCCharset set;
    if (utf8 && !upper)
        set.kind_ = TKind::UTF8;
    else if (upper && !utf8) {
        set.kind_ = TKind::UpperHalf;
        set.upper_ = upper;
    }
    return set;
}

std::string TIPTCCharset::ToUTF8(const std::string& bytes) const
{
    switch (kind_) {
    case TKind::UTF8:
        return bytes;
    case TKind::UpperHalf:
        return UpperHalfToUTF8(bytes, upper_);
    case TKind::Unnamed:
        break;
    }
    return IsValidUTF8(bytes) ? bytes : UpperHalfToUTF8(bytes, Windows1252Half().data());
}
