#include <gtest/gtest.h>

#include "IPTCList.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TIPTCList Parse(const std::vector<uint8_t>& bytes) { return ParseIIMDatasets(bytes.data(), bytes.size()); }

TIPTCList Parse(const std::string& bytes) { return Parse(Bytes(bytes)); }

// One dataset as stored: 0x1C, record, dataset, length, bytes.
std::string DataSet(uint8_t record, uint8_t dataSet, const std::string& bytes)
{
    return std::string{'\x1C', char(record), char(dataSet), char(bytes.size() >> 8), char(bytes.size() & 0xFF)} + bytes;
}

const std::string kUTF8 = "\x1B%G";
const std::string kCyrillic = "\x1B-L";  // ISO 8859-5
// "Иван Иванов" in ISO 8859-5 and in Windows-1251.
const std::string kIvan88595 = "\xB8\xD2\xD0\xDD \xB8\xD2\xD0\xDD\xDE\xD2";
const std::string kIvan1251 = "\xC8\xE2\xE0\xED \xC8\xE2\xE0\xED\xEE\xE2";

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
    edited.Add(2, 15, "Reise \xC3\xBC");
    const TIPTCList back = Parse(BuildIIMDatasets(edited));
    ASSERT_EQ(back.Count(), 4);
    EXPECT_EQ(back.Item(0).Data, "\x1B%G");
    EXPECT_EQ(back.Item(1).Data, "Caf\xC3\xA9 \xE2\x82\xAC" "5");
    EXPECT_EQ(back.StringAt(1), "Caf\xC3\xA9 \xE2\x82\xAC" "5");
}

// Each ISO 8859 part by its designation; the bytes 0x80 and up of other
// sets than Latin-1 mean something else in each.
TEST(IPTCList, TextsAreReadInTheSetTheListNames)
{
    const struct {
        char final;
        std::string bytes;
        std::string text;
    } cases[] = {
        {'A', "Caf\xE9 \x80" "5", "Café €5"},  // read as Windows-1252, as writers mean it
        {'B', "\xA3\xF3" "d\xBC", "Łódź"},
        {'C', "\xA1" "amrun \xA5", "Ħamrun \xEF\xBF\xBD"},  // 0xA5 is no character of the set
        {'D', "R\xEFga", "Rīga"},
        {'L', kIvan88595, "Иван Иванов"},
        {'G', "\xD3\xE4\xC7\xE5", "سلام"},
        {'F', "\xC1\xE8\xDE\xED\xE1", "Αθήνα"},
        {'H', "\xF9\xEC\xE5\xED", "שלום"},
        {'M', "\xDDzmir", "İzmir"},
        {'V', "\xDE\xF3rsh\xF6" "fn", "Þórshöfn"},
        {'T', "\xE4\xB7\xC2", "ไทย"},
        {'Y', "Klaip\xEB" "da", "Klaipėda"},
        {'_', "\xD0", "Ŵ"},
        {'b', "\xBCuvre \xA4", "Œuvre €"},
        {'f', "\xAA", "Ș"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("ESC - ") + c.final);
        const std::string stored = DataSet(1, 90, std::string("\x1B-") + c.final) + DataSet(2, 80, c.bytes);
        const TIPTCList list = Parse(stored);
        EXPECT_EQ(list.StringAt(1), c.text);
        // A list read builds to the bytes it was read from.
        EXPECT_EQ(BuildIIMDatasets(list), Bytes(stored));
    }
}

// Writers designate the set with any intermediate, after ASCII or alone;
// a value that names no set known here, or two, reads as texts that name
// none: UTF-8 when valid, Windows-1252 otherwise.
TEST(IPTCList, TheFormsOfTheDesignation)
{
    const struct {
        std::string escapes;
        std::string text;
    } cases[] = {
        {"\x1B-L", "Иван Иванов"},
        {"\x1B.L", "Иван Иванов"},
        {"\x1B,L", "Иван Иванов"},
        {"\x1B/L", "Иван Иванов"},
        {"\x1B(B\x1B-L", "Иван Иванов"},
        {"\x1B-L\x1B.L", "Иван Иванов"},
        {"", "¸ÒÐÝ ¸ÒÐÝÞÒ"},
        {"\x1B-Z", "¸ÒÐÝ ¸ÒÐÝÞÒ"},
        {"\x1B$B", "¸ÒÐÝ ¸ÒÐÝÞÒ"},
        {"\x1B-L\x1B-A", "¸ÒÐÝ ¸ÒÐÝÞÒ"},
        {"\x1B-", "¸ÒÐÝ ¸ÒÐÝÞÒ"},
        {"L", "¸ÒÐÝ ¸ÒÐÝÞÒ"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (char e : c.escapes)
            shown += e == '\x1B' ? std::string(" ESC ") : std::string(1, e);
        SCOPED_TRACE("1:90 =" + shown);
        const std::string stored = (c.escapes.empty() ? "" : DataSet(1, 90, c.escapes)) + DataSet(2, 80, kIvan88595);
        const TIPTCList list = Parse(stored);
        EXPECT_EQ(list.StringAt(list.IndexOf(2, 80)), c.text);
        EXPECT_EQ(BuildIIMDatasets(list), Bytes(stored));
    }
}

// Texts of ours in ASCII need no mark: the datasets read keep their bytes,
// whatever set the list names, or none; and so does an item set to the
// text it reads as.
TEST(IPTCList, AsciiTextsLeaveTheDatasetsReadByteForByte)
{
    const struct {
        const char* what;
        std::string stored;
    } cases[] = {
        {"ISO 8859-5 named", DataSet(1, 90, kCyrillic) + DataSet(2, 80, kIvan88595) + DataSet(2, 120, kIvan88595)},
        {"Windows-1251 unnamed", DataSet(1, 0, std::string("\x00\x04", 2)) + DataSet(2, 80, kIvan1251) +
                                     DataSet(2, 120, kIvan1251)},
        {"UTF-8 unnamed", DataSet(2, 80, "Иван Иванов") + DataSet(2, 120, "Иван")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TIPTCList list = Parse(c.stored);
        const std::string caption = list.StringAt(list.IndexOf(2, 120));
        list.SetStringAt(list.IndexOf(2, 120), caption);
        list.Add(2, 25, "sea");
        EXPECT_TRUE(list.Modified());
        EXPECT_EQ(BuildIIMDatasets(list), Bytes(c.stored + DataSet(2, 25, "sea")));
        EXPECT_EQ(list.StringAt(list.IndexOf(2, 120)), caption);

        list.SetStringAt(list.IndexOf(2, 120), "Beach");
        EXPECT_EQ(Parse(BuildIIMDatasets(list)).Item(list.IndexOf(2, 120)).Data, "Beach");
    }
}

// A text of ours that is not ASCII marks the list as UTF-8: every 1:90
// names UTF-8 (or one is added before record 2), and the texts read are
// converted from the set the list named; binary datasets stay.
TEST(IPTCList, ANonAsciiTextConvertsTheTextsReadToUTF8)
{
    const std::string preview = "\xB8\xD2\x00\xFF";
    const struct {
        const char* what;
        std::string stored;
        std::string marked;  // the stored datasets as they are after the save
    } cases[] = {
        {"ISO 8859-5 named", DataSet(1, 90, kCyrillic) + DataSet(2, 80, kIvan88595) + DataSet(2, 125, preview),
         DataSet(1, 90, kUTF8) + DataSet(2, 80, "Иван Иванов") + DataSet(2, 125, preview)},
        {"ISO 8859-5 named twice", DataSet(1, 90, "\x1B(B\x1B-L") + DataSet(2, 80, kIvan88595) +
                                       DataSet(1, 90, kCyrillic),
         DataSet(1, 90, kUTF8) + DataSet(2, 80, "Иван Иванов") + DataSet(1, 90, kUTF8)},
        {"Windows-1252 unnamed", DataSet(1, 0, std::string("\x00\x04", 2)) + DataSet(2, 80, "Caf\xE9"),
         DataSet(1, 0, std::string("\x00\x04", 2)) + DataSet(1, 90, kUTF8) + DataSet(2, 80, "Café")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TIPTCList list = Parse(c.stored);
        const std::string byLine = list.StringAt(list.IndexOf(2, 80));
        list.Add(2, 25, "море");
        EXPECT_EQ(BuildIIMDatasets(list), Bytes(c.marked + DataSet(2, 25, "море")));
        const TIPTCList back = Parse(BuildIIMDatasets(list));
        EXPECT_EQ(back.StringAt(back.IndexOf(2, 80)), byLine);
    }
}
