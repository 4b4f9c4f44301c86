#include "PageProducer.h"

#include "ImageIO.h"
#include "SysUtils.h"

namespace {

// A template is read through a window of this many bytes, which must hold
// a whole line: a longer line stops the expansion.
constexpr size_t kWindowSize = 4096;

bool isBlank(unsigned char c) { return c >= 1 && c <= 32; }
bool isIdentStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isIdentChar(unsigned char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
bool isHexDigit(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
int hexValue(unsigned char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// "+" is a space, "%%" a percent sign and "%" with two hexadecimal digits
// that byte. Positions in the messages count from 0 and name the byte after
// the "%".
std::string urlDecode(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '+') {
            out += ' ';
        } else if (c != '%') {
            out += c;
        } else if (i + 1 < s.size() && s[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            const size_t at = i + 1;
            if (at + 1 >= s.size())
                throw Exception(Format("Error decoding URL style (%%XX) encoded string at position %d", int(at)));
            const unsigned char hi = static_cast<unsigned char>(s[at]);
            const unsigned char lo = static_cast<unsigned char>(s[at + 1]);
            if (!isHexDigit(hi) || !isHexDigit(lo))
                throw Exception(Format("Invalid URL encoded character (%s) at position %d",
                                       ('%' + s.substr(at, 2)).c_str(), int(at)));
            out += char(hexValue(hi) * 16 + hexValue(lo));
            i = at + 1;
        }
    }
    return out;
}

// A parameter in quotes loses them; a quote of the other kind inside is
// written as its character reference so it cannot end an attribute.
std::string unquote(const std::string& s)
{
    if (s.size() < 2 || s.front() != s.back() || (s.front() != '"' && s.front() != '\''))
        return s;
    const bool doubleQuoted = s.front() == '"';
    std::string out;
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        if (doubleQuoted && s[i] == '\'')
            out += "&#39;";
        else if (!doubleQuoted && s[i] == '"')
            out += "&quot;";
        else
            out += s[i];
    }
    return out;
}

// Splits at spaces and line breaks, keeping a double-quoted part together.
TTagParams splitParams(const std::string& text)
{
    TTagParams params;
    std::string field;
    bool inQuotes = false;
    for (const char c : Trim(text)) {
        if (c == '"')
            inQuotes = !inQuotes;
        if (!inQuotes && (c == ' ' || c == '\r' || c == '\n')) {
            if (!field.empty())
                params.push_back(urlDecode(field));
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty())
        params.push_back(urlDecode(field));
    for (std::string& p : params)
        p = unquote(p);
    return params;
}

// One expansion. The scan never looks past the start of the first line that
// does not fit the read window, and fails when it gets there: what the
// handlers did for the tags before that line stays done.
class TExpansion {
public:
    TExpansion(const std::string& text, const THTMLTagEvent& handler, bool limitLines)
        : text_(text.substr(0, text.find('\0'))), handler_(handler)
    {
        if (limitLines)
            findTooLongLine();
    }

    std::string run()
    {
        while (has(pos_)) {
            const char c = text_[pos_];
            if (c != '<') {
                copyPlainText();
                continue;
            }
            const size_t afterBlanks = skipBlanks(pos_ + 1);
            if (has(afterBlanks) && text_[afterBlanks] == '#') {
                expandTag(afterBlanks + 1);
            } else {
                // A "<" that opens no tag: the blanks after it go, and the next
                // token is copied as it is, even another "<".
                out_ += '<';
                pos_ = afterBlanks;
                if (has(pos_)) {
                    const size_t end = tokenEnd(pos_);
                    out_.append(text_, pos_, end - pos_);
                    pos_ = end;
                }
            }
        }
        return std::move(out_);
    }

private:
    void findTooLongLine()
    {
        const size_t n = text_.size();
        size_t start = 0;
        int line = 1;
        while (start < n) {
            const size_t lf = text_.find('\n', start);
            const size_t end = lf == std::string::npos ? n : lf;
            if (n - start >= kWindowSize && end - start >= kWindowSize - 1) {
                stop_ = start;
                stopLine_ = line;
                return;
            }
            if (lf == std::string::npos)
                return;
            start = lf + 1;
            ++line;
        }
    }

    // Whether a byte stands at p; reaching the line that is too long fails.
    bool has(size_t p) const
    {
        if (p >= stop_)
            throw Exception(Format("%s on line %d", "Line too long", stopLine_));
        return p < text_.size();
    }

    void copyPlainText()
    {
        const size_t limit = std::min(stop_, text_.size());
        size_t lt = text_.find('<', pos_);
        if (lt == std::string::npos || lt > limit)
            lt = limit;
        out_.append(text_, pos_, lt - pos_);
        pos_ = lt;
    }

    size_t skipBlanks(size_t p) const
    {
        while (has(p) && isBlank(static_cast<unsigned char>(text_[p])))
            ++p;
        return p;
    }

    // End of the token at p: an identifier or a single byte.
    size_t tokenEnd(size_t p) const
    {
        if (!isIdentStart(static_cast<unsigned char>(text_[p])))
            return p + 1;
        ++p;
        while (has(p) && isIdentChar(static_cast<unsigned char>(text_[p])))
            ++p;
        return p;
    }

    // p is just after the "#" of a tag.
    void expandTag(size_t p)
    {
        const size_t nameStart = skipBlanks(p);
        const size_t nameEnd = has(nameStart) ? tokenEnd(nameStart) : nameStart;
        // The parameter text ends at the first ">" outside quotes.
        size_t q = nameEnd;
        char quote = 0;
        while (has(q)) {
            const char c = text_[q];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
            ++q;
        }
        const TTagParams params = splitParams(text_.substr(nameEnd, q - nameEnd));
        pos_ = q < text_.size() ? q + 1 : q;
        std::string replaceText;
        if (handler_)
            handler_(text_.substr(nameStart, nameEnd - nameStart), params, replaceText);
        out_ += replaceText;
    }

    const std::string text_;
    const THTMLTagEvent& handler_;
    size_t stop_ = std::string::npos;
    int stopLine_ = 0;
    size_t pos_ = 0;
    std::string out_;
};

std::string readTemplate(const std::string& fileName)
{
    try {
        const std::vector<uint8_t> bytes = ReadFileBytes(fileName);
        return std::string(bytes.begin(), bytes.end());
    } catch (const EFOpenError&) {
        throw EFOpenError(Format("Cannot open file %s", fileName.c_str()));
    }
}

} // namespace

std::string TPageProducer::Content() const { return ContentFromString(readTemplate(htmlFile_)); }

std::string TPageProducer::ContentFromString(const std::string& text) const
{
    return TExpansion(text, onHTMLTag_, true).run();
}

std::string TPageProducer::ContentFromPageText(const std::string& text) const
{
    return TExpansion(text, onHTMLTag_, false).run();
}
