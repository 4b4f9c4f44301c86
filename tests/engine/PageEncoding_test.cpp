#include "PageEncoding.h"

#include "TestSupport.h"

#include <cctype>
#include <gtest/gtest.h>
#include <iconv.h>

using namespace testsupport;

namespace {

const std::string kPrivet = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";  // "Привет" in UTF-8

struct EncodeCase {
    const char* name;
    std::string text;
    std::string code;
    std::string expected;
    friend void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }
};

class EncodeForCharsetCases : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeForCharsetCases, Converts)
{
    EXPECT_EQ(EncodeForCharset(GetParam().text, GetParam().code), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeForCharsetCases,
    ::testing::Values(
        // KOI8-R in any letter case: through Windows-1251 and WinToKoi.
        EncodeCase{"Koi8rLowerCase", kPrivet + " & <b>", "koi8-r", "\xF0\xD2\xC9\xD7\xC5\xD4 & <b>"},
        EncodeCase{"Koi8rUpperCase", kPrivet, "KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4"},
        // The euro sign exists in Windows-1251 but not in KOI8-R, a character
        // missing from Windows-1251 neither: references.
        EncodeCase{"Koi8rWithoutCounterparts", "\xE2\x82\xAC \xE6\x97\xA5", "koi8-r", "&#8364; &#26085;"},
        EncodeCase{"Koi8rWithBlanksIsUnknown", kPrivet, " koi8-r ", kPrivet},
        EncodeCase{"Windows1251", kPrivet, "windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2"},
        EncodeCase{"Utf8Unchanged", kPrivet, "utf-8", kPrivet},
        EncodeCase{"Utf8WithoutHyphen", kPrivet, "UTF8", kPrivet},
        EncodeCase{"Latin1WithReferences", "caf\xC3\xA9 " + kPrivet, "iso-8859-1",
                   "caf\xE9 &#1055;&#1088;&#1080;&#1074;&#1077;&#1090;"},
        EncodeCase{"ShiftJis", "\xE6\x97\xA5\xE6\x9C\xAC \xE2\x82\xAC", "Shift_JIS", "\x93\xFA\x96\x7B &#8364;"},
        // The reference stands outside the shift sequences of a stateful
        // charset, which ends in its initial state.
        EncodeCase{"StatefulCharset", "\xE6\x97\xA5\xE2\x82\xAC\xE6\x97\xA5", "ISO-2022-JP",
                   "\x1B$BF|\x1B(B&#8364;\x1B$BF|\x1B(B"},
        EncodeCase{"BytesThatAreNotUtf8PassAsTheyAre", "a\xFF" "b\xC3", "iso-8859-1", "a\xFF" "b\xC3"},
        EncodeCase{"UnknownCode", kPrivet, "x-no-such-charset", kPrivet},
        EncodeCase{"EmptyCode", kPrivet, "", kPrivet},
        EncodeCase{"CodeWithBlanks", kPrivet, "windows-1251 ", kPrivet},
        EncodeCase{"ConverterSuffix", kPrivet, "latin1//TRANSLIT", kPrivet},
        // A charset that does not keep ASCII would break the page around it.
        EncodeCase{"Utf16IsRefused", "abc", "utf-16", "abc"},
        EncodeCase{"EmptyText", "", "iso-8859-1", ""}),
    [](const ::testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

// Characters a charset holds only as a stand-in, often an ASCII one that is
// markup in a page: the Windows-1251 to KOI8-R table gives "<" for a
// guillemet and '"' for a curly quote, EUC-JP and Shift_JIS give "\\" for
// the yen sign. They must reach the page as references.
INSTANTIATE_TEST_SUITE_P(
    LookAlikes, EncodeForCharsetCases,
    ::testing::Values(
        EncodeCase{"Koi8rGuillemets", "\xC2\xABscript\xC2\xBB", "koi8-r", "&#171;script&#187;"},
        EncodeCase{"Koi8rSingleGuillemets", "\xE2\x80\xB9i\xE2\x80\xBA", "koi8-r", "&#8249;i&#8250;"},
        EncodeCase{"Koi8rCurlyQuotes", "\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\x9E\xE2\x80\x98\xE2\x80\x99",
                   "KOI8-R", "&#8220;&#8221;&#8222;&#8216;&#8217;"},
        EncodeCase{"Koi8rDashesAndSigns", "\xE2\x80\x94\xE2\x80\xA6\xE2\x84\x96\xC2\xA9\xE2\x80\xB0", "koi8-r",
                   "&#8212;&#8230;&#8470;&#169;&#8240;"},
        // What KOI8-R holds exactly stays a KOI8-R byte.
        EncodeCase{"Koi8rExact", "\xD0\x81\xD1\x91\xC2\xB0\xC2\xA0", "koi8-r", "\xB3\xA3\x9C\x9A"},
        EncodeCase{"Windows1251Guillemets", "\xC2\xAB\xE2\x80\x9C\xC2\xBB", "windows-1251", "\xAB\x93\xBB"},
        EncodeCase{"Latin1Guillemets", "\xC2\xAB\xC2\xBB \xE2\x80\x9C", "iso-8859-1", "\xAB\xBB &#8220;"},
        EncodeCase{"EucJpYenAndOverline", "\xC2\xA5\xE2\x80\xBE", "euc-jp", "&#165;&#8254;"},
        EncodeCase{"ShiftJisYen", "\xC2\xA5", "shift_jis", "&#165;"},
        EncodeCase{"EucKrWon", "\xE2\x82\xA9", "euc-kr", "&#8361;"},
        EncodeCase{"Windows1258Decomposed", "\xE1\xBF\xAE", "windows-1258", "&#8174;"},
        EncodeCase{"FullwidthLessThan", "\xEF\xBC\x9C", "koi8-r", "&#65308;"}),
    [](const ::testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

std::string utf8Of(uint32_t cp)
{
    std::string s;
    if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
    } else {
        s += char(0xF0 | (cp >> 18));
        s += char(0x80 | ((cp >> 12) & 0x3F));
        s += char(0x80 | ((cp >> 6) & 0x3F));
    }
    s += char(0x80 | (cp & 0x3F));
    return s;
}

// The bytes in the charset read back as UTF-8 by the system's converter, or
// "(not readable)".
std::string decode(const std::string& bytes, const std::string& code)
{
    const iconv_t cd = iconv_open("UTF-8", code.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return "(no converter)";
    std::string out(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* o = out.data();
    size_t oLeft = out.size();
    const bool ok = iconv(cd, &in, &inLeft, &o, &oLeft) != size_t(-1) &&
                    iconv(cd, nullptr, nullptr, &o, &oLeft) != size_t(-1);
    iconv_close(cd);
    if (!ok)
        return "(not readable)";
    out.resize(out.size() - oLeft);
    return out;
}

// Every character outside ASCII, converted for every encoding the wizard
// offers: no byte of markup appears but in a reference, and the page reads
// back as the text, with its references resolved.
TEST(EncodingList, EveryCharacterReadsBackAndNoneBecomesMarkup)
{
    std::string text;
    for (uint32_t cp = 0x80; cp < 0x10000; ++cp)
        if (cp < 0xD800 || cp > 0xDFFF)
            text += utf8Of(cp);
    for (const uint32_t cp : {0x1F600u, 0x20000u, 0x10FFFFu})
        text += utf8Of(cp);

    const std::string ini = readFile(std::string(VA_PROGRAM_FOLDER) + "/encoding.ini");
    size_t lineStart = ini.find('\n') + 1;
    while (lineStart < ini.size()) {
        const size_t lineEnd = ini.find('\n', lineStart);
        const std::string line = ini.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd == std::string::npos ? ini.size() : lineEnd + 1;
        const std::string code = line.substr(line.find('=') + 1);
        SCOPED_TRACE(code);
        const std::string page = EncodeForCharset(text, code);
        // Markup bytes outside references: a reference is "&#" digits ";".
        std::string withoutReferences;
        for (size_t i = 0; i < page.size(); ++i) {
            if (page[i] == '&') {
                size_t e = i + 2;
                while (e < page.size() && std::isdigit(static_cast<unsigned char>(page[e])))
                    ++e;
                ASSERT_TRUE(page.compare(i, 2, "&#") == 0 && e > i + 2 && e < page.size() && page[e] == ';')
                    << "a bare \"&\" at " << i;
                i = e;
                continue;
            }
            ASSERT_EQ(std::string("<>\"'").find(page[i]), std::string::npos) << "markup byte at " << i;
        }
        // Read back piece by piece, references resolved.
        std::string read;
        size_t from = 0;
        while (from < page.size()) {
            const size_t amp = page.find("&#", from);
            read += decode(page.substr(from, amp - from), code);
            if (amp == std::string::npos)
                break;
            const size_t semicolon = page.find(';', amp);
            read += utf8Of(uint32_t(std::stoul(page.substr(amp + 2, semicolon - amp - 2))));
            from = semicolon + 1;
        }
        EXPECT_TRUE(read == text) << "the page does not read back as the text";
    }
}

// The encodings the wizard offers: the new-project default comes first,
// and every code converts through the system's converter.
TEST(EncodingList, EveryCodeIsKnownToTheConverter)
{
    const std::string ini = readFile(std::string(VA_PROGRAM_FOLDER) + "/encoding.ini");
    ASSERT_EQ(ini.rfind("[encoding]\nUnicode (UTF-8)=utf-8\nWestern (Latin1)=iso-8859-1\n", 0), 0u);
    size_t lineStart = ini.find('\n') + 1;
    while (lineStart < ini.size()) {
        const size_t lineEnd = ini.find('\n', lineStart);
        const std::string line = ini.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd == std::string::npos ? ini.size() : lineEnd + 1;
        const size_t eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << line;
        const std::string code = line.substr(eq + 1);
        const iconv_t cd = iconv_open(code.c_str(), "UTF-8");
        EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << code;
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
        EXPECT_EQ(EncodeForCharset("<a href=\"x\">&amp;</a>", code), "<a href=\"x\">&amp;</a>") << code;
    }
}

} // namespace
