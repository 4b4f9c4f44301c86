#include <gtest/gtest.h>

#include "IPTCList.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TIPTCList Parse(const std::vector<uint8_t>& bytes) { return ParseIIMDatasets(bytes.data(), bytes.size()); }

TIPTCList Parse(const std::string& bytes) { return Parse(Bytes(bytes)); }

} // namespace

TEST(IPTCList, FindTextAddReplaceDelete)
{
    TIPTCList list;
    EXPECT_EQ(list.IndexOf(2, 120), -1);
    EXPECT_EQ(list.StringAt(0), "");
    EXPECT_FALSE(list.Modified());
    list.Add(2, 25, "sea");
    list.Add(2, 120, "Beach");
    list.Add(2, 25, "sky");
    EXPECT_TRUE(list.Modified());
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.IndexOf(2, 25), 0);
    EXPECT_EQ(list.IndexOf(2, 120), 1);
    EXPECT_EQ(list.StringAt(2), "sky");
    EXPECT_EQ(list.StringAt(-1), "");
    EXPECT_EQ(list.StringAt(3), "");
    list.SetStringAt(1, "Dune");
    EXPECT_EQ(list.StringAt(1), "Dune");
    list.Delete(0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.IndexOf(2, 25), 1);
    list.Delete(7);  // outside the list: nothing happens
    EXPECT_EQ(list.Count(), 2);
}

TEST(IPTCList, ParseReadsDatasetsUntilTheDataEndsOrAnotherByteFollows)
{
    const TIPTCList list = Parse(std::string("\x1C\x02\x78\x00\x05" "Beach\x1C\x02\x19\x00\x03sea", 18) +
                                 std::string("\x00\x1C\x02\x19\x00\x03sky", 9));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(0).Record, 2);
    EXPECT_EQ(list.Item(0).DataSet, 120);
    EXPECT_EQ(list.Item(0).Data, "Beach");
    EXPECT_EQ(list.Item(1).DataSet, 25);
    EXPECT_EQ(list.Item(1).Data, "sea");
    EXPECT_FALSE(list.Modified());
}

TEST(IPTCList, ParseIsSafeOnDamagedData)
{
    struct Case {
        const char* what;
        std::string bytes;
        int count;
    };
    const Case cases[] = {
        {"length beyond the data", std::string("\x1C\x02\x78\x00\x05" "Bea", 8), 0},
        {"header cut short", std::string("\x1C\x02\x78\x00", 4), 0},
        {"extended length with no length bytes", std::string("\x1C\x02\x78\x80\x00", 5), 0},
        {"extended length bytes cut short", std::string("\x1C\x02\x78\x80\x04\x00\x00", 7), 0},
        {"extended length beyond the data", std::string("\x1C\x02\x78\x80\x02\xFF\xFFxy", 9), 0},
        {"extended length with too many length bytes", std::string("\x1C\x02\x78\xFF\xFF", 5), 0},
        {"good dataset, then a damaged one", std::string("\x1C\x02\x19\x00\x01" "a\x1C\x02\x19\x00\x09" "b", 12), 1},
        {"empty", std::string(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.bytes).Count(), c.count) << c.what;
}

TEST(IPTCList, BuildRoundTripsAndUsesTheExtendedLengthForLargeValues)
{
    TIPTCList list;
    list.Add(2, 120, std::string(32767, 'a'));
    list.Add(2, 25, std::string(32768, 'b'));
    list.Add(2, 25, std::string(70000, 'c'));
    const std::vector<uint8_t> bytes = BuildIIMDatasets(list);
    // 32767 fits the short form; 32768 takes 0x8004 and four length bytes.
    ASSERT_GE(bytes.size(), 5u + 32767u + 9u);
    EXPECT_EQ(bytes[3], 0x7F);
    EXPECT_EQ(bytes[4], 0xFF);
    const size_t second = 5 + 32767;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + second, bytes.begin() + second + 9),
              (std::vector<uint8_t>{0x1C, 0x02, 0x19, 0x80, 0x04, 0x00, 0x00, 0x80, 0x00}));
    const TIPTCList back = Parse(bytes);
    ASSERT_EQ(back.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back.Item(i).Data, list.Item(i).Data) << i;
}

TEST(IPTCList, BuildDropsEmptyItemsAndTheRecordTwoVersion)
{
    TIPTCList list;
    list.Add(2, 0, std::string("\x00\x04", 2));
    list.Add(2, 120, "");
    list.Add(2, 25, "sky");
    list.Add(1, 0, std::string("\x00\x04", 2));
    EXPECT_EQ(BuildIIMDatasets(list),
              Bytes(std::string("\x1C\x02\x19\x00\x03sky\x1C\x01\x00\x00\x02\x00\x04", 15)));
}

TEST(IPTCList, NonAsciiTextsAreMarkedAsUTF8BeforeRecordTwo)
{
    TIPTCList list;
    list.Add(1, 0, std::string("\x00\x04", 2));
    list.Add(1, 100, "x");
    list.Add(2, 120, "Caf\xC3\xA9");
    const TIPTCList back = Parse(BuildIIMDatasets(list));
    ASSERT_EQ(back.Count(), 4);
    EXPECT_EQ(back.Item(1).Record, 1);
    EXPECT_EQ(back.Item(1).DataSet, 90);
    EXPECT_EQ(back.Item(1).Data, "\x1B%G");
    EXPECT_EQ(back.Item(2).DataSet, 100);
    EXPECT_EQ(back.StringAt(3), "Caf\xC3\xA9");

    TIPTCList ascii;
    ascii.Add(2, 120, "Cafe");
    EXPECT_EQ(Parse(BuildIIMDatasets(ascii)).Count(), 1);
}

TEST(IPTCList, TextsWithoutTheMarkThatAreNotUTF8AreWindows1252)
{
    // "Café €5" in Windows-1252, and a text that is valid UTF-8.
    const TIPTCList list = Parse(std::string("\x1C\x02\x78\x00\x07" "Caf\xE9 \x80" "5", 12) +
                                 std::string("\x1C\x02\x19\x00\x02\xC3\xA9", 7));
    EXPECT_EQ(list.StringAt(0), "Caf\xC3\xA9 \xE2\x82\xAC" "5");
    EXPECT_EQ(list.StringAt(1), "\xC3\xA9");

    // Adding the mark converts the legacy text, so its meaning survives.
    TIPTCList edited = list;
    edited.Add(2, 15, "Trip");
    const TIPTCList back = Parse(BuildIIMDatasets(edited));
    ASSERT_EQ(back.Count(), 4);
    EXPECT_EQ(back.Item(0).Data, "\x1B%G");
    EXPECT_EQ(back.Item(1).Data, "Caf\xC3\xA9 \xE2\x82\xAC" "5");
    EXPECT_EQ(back.StringAt(1), "Caf\xC3\xA9 \xE2\x82\xAC" "5");
}
