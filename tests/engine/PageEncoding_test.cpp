#include "PageEncoding.h"

#include "TestSupport.h"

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
        // The euro sign exists in Windows-1251 but not in KOI8-R: "?".
        // A character missing from Windows-1251 becomes a reference.
        EncodeCase{"Koi8rWithoutCounterparts", "\xE2\x82\xAC \xE6\x97\xA5", "koi8-r", "? &#26085;"},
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
