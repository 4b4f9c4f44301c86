#include "PageEncoding.h"

#include "RussianCodeTables.h"
#include "SysUtils.h"

#include <cerrno>
#include <functional>
#include <iconv.h>
#include <memory>

namespace {

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

// A converter from UTF-8 to the charset, or none. Codes the system accepts
// but no page could declare (blanks, suffixes such as "//TRANSLIT", lists
// with ",", the empty code that means the locale's charset) get none.
IconvHandle openConverter(const std::string& code)
{
    if (code.empty())
        return nullptr;
    for (const char c : code)
        if (static_cast<unsigned char>(c) <= 32 || c == '/' || c == ',')
            return nullptr;
    const iconv_t cd = iconv_open(code.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    return IconvHandle(cd);
}

// Length of the well-formed UTF-8 sequence at s[i] and its code point; 0 when
// the bytes there are not one.
size_t decodeUtf8(const std::string& s, size_t i, uint32_t& cp)
{
    const auto byte = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    size_t len;
    uint32_t min;
    if (b < 0x80) {
        cp = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        len = 2, cp = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3, cp = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4, cp = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// One character (its UTF-8 bytes) in the page charset, or false when the
// charset lacks it.
using CharEncoder = std::function<bool(const std::string& character, std::string& bytes)>;

// The whole of text through the converter from its initial state and back to
// it, so that the result stands alone; false when the converter refuses any
// of it.
bool convertWhole(iconv_t cd, const std::string& text, std::string& out)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.clear();
    char buf[256];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    for (bool flushing = false;;) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        const size_t r = flushing ? iconv(cd, nullptr, nullptr, &o, &oLeft) : iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf, size_t(o - buf));
        if (r == size_t(-1) && errno == E2BIG)
            continue;
        if (r == size_t(-1))
            return false;
        if (flushing)
            return true;
        flushing = true;
    }
}

bool isMarkupByte(unsigned char b) { return b == '<' || b == '>' || b == '"' || b == '\'' || b == '&'; }

// Whether bytes stand for character and nothing else in a page: a browser
// reads ASCII bytes as ASCII, so a character outside ASCII written as one
// ASCII byte (a best-fit stand-in such as "<" for a guillemet or "\" for the
// yen sign) or with a byte of markup in it is not written exactly; nor is
// one the charset reads back as another character.
bool standsFor(const std::string& bytes, const std::string& character, iconv_t decoder)
{
    if (bytes.empty() || (bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) < 0x80))
        return false;
    for (const char b : bytes)
        if (isMarkupByte(static_cast<unsigned char>(b)))
            return false;
    std::string back;
    return convertWhole(decoder, bytes, back) && back == character;
}

// ASCII is written as it is; every other character is written in the charset
// only where it reads back exactly, and as its numeric character reference
// (&#NNNN;) otherwise, so no conversion can make markup or change a text.
// Characters are converted one at a time from the initial shift state, so a
// reference stands outside any shift sequence of a stateful charset.
std::string encodeExactly(const std::string& text, const CharEncoder& encode, iconv_t decoder)
{
    std::string out;
    out.reserve(text.size());
    std::string bytes;
    size_t i = 0;
    while (i < text.size()) {
        uint32_t cp = 0;
        const size_t len = decodeUtf8(text, i, cp);
        if (len == 0 || cp < 0x80) {
            out += text[i];
            ++i;
            continue;
        }
        const std::string character = text.substr(i, len);
        if (decoder && encode(character, bytes) && standsFor(bytes, character, decoder))
            out += bytes;
        else
            out += "&#" + std::to_string(cp) + ";";
        i += len;
    }
    return out;
}

IconvHandle openDecoder(const std::string& code)
{
    const iconv_t cd = iconv_open("UTF-8", code.c_str());
    return cd == reinterpret_cast<iconv_t>(-1) ? nullptr : IconvHandle(cd);
}

// Pages mix template bytes (ASCII markup) with converted texts, so only a
// charset that writes ASCII unchanged can be used; UTF-16 and the like would
// put zero bytes into the page.
bool keepsAscii(iconv_t cd)
{
    static const std::string probe = "<#NAVIGATION> &amp; 09 AZ az ~\r\n";
    std::string converted;
    return convertWhole(cd, probe, converted) && converted == probe;
}

} // namespace

std::string EncodeForCharset(const std::string& text, const std::string& code)
{
    const std::string upper = UpperCaseAscii(code);
    if (upper == "UTF-8" || upper == "UTF8")
        return text;
    if (upper == "KOI8-R") {
        // Through Windows-1251 and its KOI8-R table, which gives ASCII
        // stand-ins for what KOI8-R lacks; the check against KOI8-R itself
        // keeps only the exact ones.
        const IconvHandle cp1251 = openConverter("WINDOWS-1251");
        if (!cp1251)
            return text;
        const auto cd = static_cast<iconv_t>(cp1251.get());
        const IconvHandle decoder = openDecoder("KOI8-R");
        return encodeExactly(
            text,
            [cd](const std::string& character, std::string& bytes) {
                if (!convertWhole(cd, character, bytes))
                    return false;
                bytes = WinToKoi(bytes);
                return true;
            },
            static_cast<iconv_t>(decoder.get()));
    }
    const IconvHandle converter = openConverter(upper);
    if (!converter || !keepsAscii(static_cast<iconv_t>(converter.get())))
        return text;
    const auto cd = static_cast<iconv_t>(converter.get());
    const IconvHandle decoder = openDecoder(upper);
    return encodeExactly(
        text, [cd](const std::string& character, std::string& bytes) { return convertWhole(cd, character, bytes); },
        static_cast<iconv_t>(decoder.get()));
}

std::string EscapeHtml(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}
