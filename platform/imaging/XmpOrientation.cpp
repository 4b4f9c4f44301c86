/*
 * Finds each attribute or element named by a prefix bound to the TIFF namespace followed by
 * ":Orientation" and, when its value is one digit 2 to 8 with only blanks around it, overwrites
 * that digit with '1'. The scan works on the text, not on parsed XML: TiffPrefixes gathers the
 * prefixes from xmlns declarations, LoneDigit checks a value, and ResetXmpOrientation writes into
 * the packet through the pointer that its read-only view shares.
 */
#include "XmpOrientation.h"

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kTiffNamespace = "http://ns.adobe.com/tiff/1.0/";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNameChar(char c)
{
    // Bytes from 0x80 up count as name characters, so a UTF-8 name is not cut inside a character.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':'
           || static_cast<unsigned char>(c) >= 0x80;
}

// The prefixes the packet binds to the TIFF namespace: xmlns:NAME="URI".
std::vector<std::string> TiffPrefixes(std::string_view xmp)
{
    std::vector<std::string> prefixes;
    // Each declaration's prefix runs from after "xmlns:" to the first character that is not a name
    // character, or to a colon.
    for (size_t at = xmp.find("xmlns:"); at != std::string_view::npos; at = xmp.find("xmlns:", at + 1)) {
        size_t end = at + 6;
        while (end < xmp.size() && IsNameChar(xmp[end]) && xmp[end] != ':')
            ++end;
        size_t value = end;
        while (value < xmp.size() && IsSpace(xmp[value]))
            ++value;
        if (value >= xmp.size() || xmp[value] != '=')
            continue;
        ++value;
        while (value < xmp.size() && IsSpace(xmp[value]))
            ++value;
        if (value >= xmp.size() || (xmp[value] != '"' && xmp[value] != '\''))
            continue;
        if (xmp.substr(value + 1, kTiffNamespace.size()) == kTiffNamespace
            && value + 1 + kTiffNamespace.size() < xmp.size() && xmp[value + 1 + kTiffNamespace.size()] == xmp[value])
            prefixes.emplace_back(xmp.substr(at + 6, end - at - 6));
    }
    return prefixes;
}

// Where the digit of a value that is one digit 2 to 8, with nothing but
// blanks around it, stands in [from, to); npos when the value is other.
size_t LoneDigit(std::string_view xmp, size_t from, size_t to)
{
    while (from < to && IsSpace(xmp[from]))
        ++from;
    while (to > from && IsSpace(xmp[to - 1]))
        --to;
    // " 6 " gives the position of the 6; "1", "10", "06" and an empty value give npos, so they
    // stay as they are.
    if (to != from + 1 || xmp[from] < '2' || xmp[from] > '8')
        return std::string_view::npos;
    return from;
}

} // namespace

bool ResetXmpOrientation(uint8_t* packet, size_t size)
{
    const std::string_view xmp(reinterpret_cast<const char*>(packet), size);
    bool changed = false;
    for (const std::string& prefix : TiffPrefixes(xmp)) {
        const std::string name = prefix + ":Orientation";
        for (size_t at = xmp.find(name); at != std::string_view::npos; at = xmp.find(name, at + 1)) {
            const size_t after = at + name.size();
            // The whole name, not the end of a longer one.
            if (at == 0 || IsNameChar(xmp[at - 1]) || after >= xmp.size() || IsNameChar(xmp[after]))
                continue;
            size_t digit = std::string_view::npos;
            if (xmp[at - 1] == '<') {
                // <tiff:Orientation>6</tiff:Orientation>
                const size_t open = xmp.find('>', after);
                const size_t close = open == std::string_view::npos ? open : xmp.find('<', open);
                if (close != std::string_view::npos && xmp[open - 1] != '/')
                    digit = LoneDigit(xmp, open + 1, close);
            } else if (IsSpace(xmp[at - 1])) {
                // tiff:Orientation="6"
                size_t pos = after;
                while (pos < xmp.size() && IsSpace(xmp[pos]))
                    ++pos;
                if (pos >= xmp.size() || xmp[pos] != '=')
                    continue;
                ++pos;
                while (pos < xmp.size() && IsSpace(xmp[pos]))
                    ++pos;
                if (pos >= xmp.size() || (xmp[pos] != '"' && xmp[pos] != '\''))
                    continue;
                // The value ends at the next quote of the kind that opened it.
                const size_t close = xmp.find(xmp[pos], pos + 1);
                if (close != std::string_view::npos)
                    digit = LoneDigit(xmp, pos + 1, close);
            }
            if (digit != std::string_view::npos) {
                // One byte is replaced by another, so the packet keeps its size and every offset
                // into it.
                packet[digit] = '1';
                changed = true;
            }
        }
    }
    return changed;
}
