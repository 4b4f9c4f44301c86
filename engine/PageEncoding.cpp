#include "PageEncoding.h"

#include "RussianCodeTables.h"
#include "SysUtils.h"

#include <cerrno>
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

// Converts as much as iconv takes; at a character the charset lacks, its
// reference is written after the converter's shift state is reset, so the
// reference is plain ASCII in stateful charsets too.
std::string convert(iconv_t cd, const std::string& text)
{
    std::string out;
    char buf[4096];
    const auto flush = [&](char** in, size_t* inLeft) {
        for (;;) {
            char* o = buf;
            size_t oLeft = sizeof buf;
            const size_t r = iconv(cd, in, inLeft, &o, &oLeft);
            out.append(buf, size_t(o - buf));
            if (r != size_t(-1) || errno != E2BIG)
                return r;
        }
    };
    size_t i = 0;
    while (i < text.size()) {
        char* in = const_cast<char*>(text.data()) + i;
        size_t inLeft = text.size() - i;
        const size_t r = flush(&in, &inLeft);
        i = text.size() - inLeft;
        if (r != size_t(-1))
            break;
        flush(nullptr, nullptr);
        uint32_t cp = 0;
        const size_t len = decodeUtf8(text, i, cp);
        if (len == 0) {
            out += text[i];
            ++i;
        } else {
            out += "&#" + std::to_string(cp) + ";";
            i += len;
        }
    }
    flush(nullptr, nullptr);
    return out;
}

// Pages mix template bytes (ASCII markup) with converted texts, so only a
// charset that writes ASCII unchanged can be used; UTF-16 and the like would
// put zero bytes into the page.
bool keepsAscii(iconv_t cd)
{
    static const std::string probe = "<#NAVIGATION> &amp; 09 AZ az ~\r\n";
    const bool same = convert(cd, probe) == probe;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return same;
}

} // namespace

std::string EncodeForCharset(const std::string& text, const std::string& code)
{
    const std::string upper = UpperCaseAscii(code);
    if (upper == "UTF-8" || upper == "UTF8")
        return text;
    if (upper == "KOI8-R") {
        const IconvHandle cp1251 = openConverter("WINDOWS-1251");
        return cp1251 ? WinToKoi(convert(static_cast<iconv_t>(cp1251.get()), text)) : text;
    }
    const IconvHandle cd = openConverter(upper);
    if (!cd || !keepsAscii(static_cast<iconv_t>(cd.get())))
        return text;
    return convert(static_cast<iconv_t>(cd.get()), text);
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
