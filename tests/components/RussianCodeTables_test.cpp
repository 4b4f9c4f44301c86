/*
 * Checks WinToKoi, which maps CP1251 bytes to KOI8-R, against a full table for bytes 0x80 to 0xFF
 * and against round trips through the system's iconv. ExpectedTable builds that table from three
 * disjoint lists: bytes whose character exists in both code pages, taken from iconv; bytes that
 * become '?' (0x3F); and fixed pairs. The remaining cases cover empty input, ASCII passthrough,
 * length preservation and zero bytes.
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include <map>
#include <stdexcept>

#include "RussianCodeTables.h"

namespace {

// The system's converter names the character of a byte in each code page;
// it stands as the independent oracle for the rows that keep the character.
std::string Iconv(const std::string& from, const std::string& to, std::string in)
{
    // iconv_open takes the target encoding first and the source second.
    const iconv_t cd = ::iconv_open(to.c_str(), from.c_str());
    if (cd == iconv_t(-1))
        throw std::runtime_error("no converter from " + from + " to " + to);
    // Four bytes per input byte is enough for these single-byte to UTF-8 conversions, and output
    // into CP1251 only shrinks.
    std::string out(in.size() * 4, '\0');
    // in is taken by value so that its buffer can be passed as the non-const char* that iconv
    // needs.
    char* inp = in.data();
    size_t inLeft = in.size();
    char* outp = out.data();
    size_t outLeft = out.size();
    // iconv advances both pointers and lowers both counts. The descriptor is closed before rc is
    // checked, so it is closed on both paths.
    const size_t rc = ::iconv(cd, &inp, &inLeft, &outp, &outLeft);
    ::iconv_close(cd);
    if (rc == size_t(-1))
        throw std::runtime_error("conversion failed");
    // The outLeft bytes at the end were never written and are cut off.
    out.resize(out.size() - outLeft);
    return out;
}

// The table the conversion must hold, built from its three lists.
std::map<int, int> ExpectedTable()
{
    std::map<int, int> table;
    // Five single bytes plus the 64 bytes from 0xC0 to 0xFF make 69.
    std::vector<int> same = {0xA0, 0xA8, 0xB0, 0xB7, 0xB8};
    for (int b = 0xC0; b <= 0xFF; ++b)
        same.push_back(b);
    EXPECT_EQ(same.size(), 69u);
    for (int b : same) {
        const std::string koi = Iconv("CP1251", "KOI8-R", std::string(1, char(b)));
        EXPECT_EQ(koi.size(), 1u) << std::hex << b;
        table[b] = static_cast<unsigned char>(koi[0]);
    }
    const int question[] = {0x80, 0x81, 0x83, 0x88, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x98,
                            0x9A, 0x9C, 0x9D, 0x9E, 0x9F, 0xA3, 0xA5, 0xB4, 0xBC, 0xBD, 0xBE};
    EXPECT_EQ(std::size(question), 22u);
    // emplace reports false for a byte already in the table, so any overlap between the lists
    // fails here.
    for (int b : question)
        EXPECT_TRUE(table.emplace(b, 0x3F).second) << std::hex << b;
    const std::pair<int, int> others[] = {
        {0x82, 0x27}, {0x84, 0x22}, {0x85, 0x3A}, {0x86, 0x8A}, {0x87, 0xBC}, {0x89, 0x25}, {0x8B, 0x3C},
        {0x91, 0x27}, {0x92, 0x27}, {0x93, 0x22}, {0x94, 0x22}, {0x95, 0x07}, {0x96, 0x2D}, {0x97, 0x2D},
        {0x99, 0x54}, {0x9B, 0x3E}, {0xA1, 0x9F}, {0xA2, 0x97}, {0xA4, 0x9D}, {0xA6, 0x81}, {0xA7, 0x15},
        {0xA9, 0x63}, {0xAA, 0x99}, {0xAB, 0x3C}, {0xAC, 0x83}, {0xAD, 0x2D}, {0xAE, 0x52}, {0xAF, 0x93},
        {0xB1, 0x2B}, {0xB2, 0x49}, {0xB3, 0x69}, {0xB5, 0xDE}, {0xB6, 0x14}, {0xB9, 0xBF}, {0xBA, 0x98},
        {0xBB, 0x3E}, {0xBF, 0x9B},
    };
    EXPECT_EQ(std::size(others), 37u);
    for (const auto& [in, out] : others)
        EXPECT_TRUE(table.emplace(in, out).second) << std::hex << in;
    return table;
}

} // namespace

TEST(RussianCodeTables, EveryHighByteFollowsTheTable)
{
    const std::map<int, int> table = ExpectedTable();
    // 69 + 22 + 37 = 128, which covers every byte from 0x80 to 0xFF exactly once.
    ASSERT_EQ(table.size(), 128u);
    for (const auto& [in, out] : table) {
        // Each byte is converted alone, so a failure names its exact input.
        const std::string got = WinToKoi(std::string(1, char(in)));
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(static_cast<unsigned char>(got[0]), out) << std::hex << "input 0x" << in;
    }
}

TEST(RussianCodeTables, RussianTextReadsTheSameInKoi8)
{
    const std::string utf8 = "Съешь же ещё этих мягких французских булок, да выпей чаю. ЁЖ, ЪЫ";
    // The text goes UTF-8 to CP1251 via iconv, then through WinToKoi, then back to UTF-8, and must
    // come out unchanged.
    const std::string cp1251 = Iconv("UTF-8", "CP1251", utf8);
    EXPECT_EQ(Iconv("KOI8-R", "UTF-8", WinToKoi(cp1251)), utf8);
    // The alphabet's ends, spelled out.
    EXPECT_EQ(WinToKoi("\xC0\xE0\xDF\xFF\xA8\xB8"), "\xE1\xC1\xF1\xD1\xB3\xA3");
}

TEST(RussianCodeTables, StandInsAndUnchangedBytes)
{
    EXPECT_EQ(WinToKoi(""), "");
    std::string ascii;
    for (int b = 0; b < 0x80; ++b)
        ascii += char(b);
    // All 128 bytes below 0x80 pass through unchanged.
    EXPECT_EQ(WinToKoi(ascii), ascii);
    // Each expected character matches its pair in ExpectedTable; for example 0x85 goes to ':' and
    // 0x88 goes to '?'.
    EXPECT_EQ(WinToKoi("a\x85z\x97\x88"), "a:z-?");
    EXPECT_EQ(WinToKoi("\x95"), "\x07");
    EXPECT_EQ(WinToKoi("\xA9 \xB9"), "c \xBF");

    std::string all;
    for (int b = 0; b < 0x100; ++b)
        all += char(b);
    const std::string converted = WinToKoi(all);
    // Converting all 256 bytes keeps the length, so each input byte gives exactly one output byte.
    ASSERT_EQ(converted.size(), all.size());
    // Only the zero byte itself may map to zero.
    for (size_t i = 1; i < converted.size(); ++i)
        EXPECT_NE(converted[i], '\0') << std::hex << i;
    EXPECT_EQ(converted[0], '\0');
}
