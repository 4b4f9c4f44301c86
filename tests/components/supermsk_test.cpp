/*
 * Tests the supermsk mask language. EscapeMask turns backslash escapes into hex codes, CompileMask
 * turns the escaped mask into a list of nodes, and MatchesSuperMask matches a UTF-8 text against a
 * mask from a character position. Local helpers convert between UTF-8 and UTF-32 through Qt and
 * render a compiled node list as a short string, so a mask's parse is compared as text. Further
 * tests cover splitting lists, counting consumed characters, masks with very many possible
 * placements, very deep or long masks, and similarity scores.
 */
#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include "SysUtils.h"
#include "supermsk.h"

namespace {

// Qt's UCS-4 conversion, so each char32_t becomes one code point in the UTF-8 result.
std::string Utf8(std::u32string_view s)
{
    return QString::fromUcs4(s.data(), qsizetype(s.size())).toStdString();
}

std::u32string U32(const std::string& utf8)
{
    // Each code point becomes one char32_t, so positions in the result count characters, not
    // bytes.
    const QList<uint> ucs4 = QString::fromStdString(utf8).toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

// Each pair renders as one character or as first..last, joined by commas: {a..b, x} gives a..b,x.
std::string Ranges(const TCharRanges& set)
{
    std::string out;
    for (const auto& [first, last] : set) {
        if (!out.empty())
            out += ',';
        out += Utf8(std::u32string(1, first));
        if (last != first)
            out += ".." + Utf8(std::u32string(1, last));
    }
    return out;
}

// A compact rendering of a node list, to compare compiled masks at a glance.
std::string Describe(const aWildcard& nodes)
{
    // ? and % are the required one-character and run nodes, and _ and * their optional forms; the
    // other kinds show their fields. Along the way it checks Required against each kind. It must
    // be set for literals, alternatives, negations, numbers and fuzzy parts, must not be set for
    // repeats and no-case parts, and for sets must match whether Min is above 0.
    std::string out;
    for (const auto& p : nodes) {
        const WildcardRec& n = *p;
        if (!out.empty())
            out += ' ';
        auto requiredIs = [&](bool expected) {
            EXPECT_EQ(n.Required, expected) << "kind " << int(n.Kind);
        };
        auto subs = [&](const char* separator) {
            std::string s;
            for (size_t i = 0; i < n.Sub.size(); ++i)
                s += (i ? separator : "") + Describe(n.Sub[i]);
            return s;
        };
        switch (n.Kind) {
        case wkLiteral:
            requiredIs(true);
            // A literal's Max holds its length in characters.
            EXPECT_EQ(size_t(n.Max), n.Text.size());
            out += "lit'" + Utf8(n.Text) + "'";
            break;
        case wkAnyChar:
            out += n.Required ? "?" : "_";
            break;
        case wkAnyRun:
            out += n.Required ? "%" : "*";
            break;
        case wkCharSet:
            requiredIs(n.Min > 0);
            // A Max of 2147483647 shows an open upper bound, as in [2-:ab].
            out += Format("set[%s%d..%d%s", n.Required ? "req " : "", n.Min, n.Max, n.Greedy ? " greedy" : "");
            if (!n.Allowed.empty())
                out += " +" + Ranges(n.Allowed);
            if (!n.Excluded.empty())
                out += " -" + Ranges(n.Excluded);
            if (!n.MustOccur.empty())
                out += " !" + Ranges(n.MustOccur);
            out += "]";
            break;
        case wkAlternatives:
            requiredIs(true);
            out += "alt{" + subs(" | ") + "}";
            break;
        case wkNegation:
            requiredIs(true);
            out += "neg<" + subs("") + ">";
            break;
        case wkNumber:
            requiredIs(true);
            out += Format("num(%g;%g;", n.MinValue, n.MaxValue) + Utf8(std::u32string(1, n.DecimalSep)) + ";" +
                   Utf8(n.Text) + ")";
            break;
        case wkRepeat:
            requiredIs(false);
            out += Format("rep(%d..%d%s: ", n.Min, n.Max, n.Greedy ? " greedy" : "") + subs("") + ")";
            break;
        case wkNoCase:
            requiredIs(false);
            out += "nocase(" + subs("") + ")";
            break;
        case wkFuzzy:
            requiredIs(true);
            EXPECT_EQ(size_t(n.Max), n.Text.size());
            out += "fuzzy(" + Utf8(n.Text) + Format(";%d%s)", n.Min, n.Greedy ? " greedy" : "");
            break;
        }
    }
    return out;
}

std::string Compiled(const std::string& mask)
{
    // Escaping comes first, so CompileMask sees escaped characters as hex codes.
    aWildcard nodes;
    CompileMask(nodes, EscapeMask(U32(mask)));
    return Describe(nodes);
}

} // namespace

TEST(supermsk, CompilesMasksIntoNodes)
{
    // [09] is the range 0..9, but [0-9] holds 0, - and 9, since a hyphen makes no range. [яа]
    // stays two single characters because that range would run backwards. $10 is hex for a count
    // of 16. In (R;x;2.9;1e1) the bounds become 2 and 10. An unclosed group drops the rest of the
    // mask, so a[b keeps only lit'a'.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"a\\*b", "lit'a*b'"},
        {"a\\\\b", "lit'a\\b'"},
        {"x\\sy", "lit'x y'"},
        {"abc*", "lit'abc' *"},
        {"?_%*", "? _ % *"},
        {"#", "set[req 1..1 +0..9]"},
        {"[09]", "set[req 1..1 +0..9]"},
        {"[0-9]", "set[req 1..1 +0,-,9]"},
        {"[a;;b]", "set[req 1..1 +a]"},
        {"[!a]", "set[req 1..1 -a]"},
        {"[:]", "set[0..1]"},
        {"[3:x]", "set[req 3..3 +x]"},
        {"[2-:ab]", "set[req 2..2147483647 +a..b]"},
        {"[E:abc]", "set[req 1..1 +a,b,c]"},
        {"[I%:?xy;!z]", "set[req 1..2147483647 greedy +x..y -z !x..y]"},
        {"[_:a]", "set[0..1 +a]"},
        {"[*:a]", "set[0..2147483647 +a]"},
        {"[?:a]", "set[req 1..1 +a]"},
        {"[0:a]", "set[0..0 +a]"},
        {"[x-3:a]", "set[req 1..3 +a]"},
        {"[$10:a]", "set[req 16..16 +a]"},
        {"[\\!;a]", "set[req 1..1 +!,a]"},
        {"[]x", "lit'x'"},
        {"[ая]", "set[req 1..1 +а..я]"},
        {"[яа]", "set[req 1..1 +я,а]"},
        {"{dog;cat}", "alt{lit'dog' | lit'cat'}"},
        {"{a;;b}", "alt{lit'a'}"},
        {"{a;(R;{b;c};1;2)}", "alt{lit'a' | rep(1..2 greedy: alt{lit'b' | lit'c'})}"},
        {"<ab>z", "neg<lit'ab'> lit'z'"},
        {"(abc)x", "lit'x'"},
        {"(X;1)y", "lit'y'"},
        {"(F;hello)", ""},
        {"(F;hello;80)", "fuzzy(hello;80 greedy)"},
        {"(fe;hello;80;extra)", "fuzzy(hello;80)"},
        {"(N;1;x)", ""},
        {"(N;1;5;..)", ""},
        {"(N;1;100;.;)", "num(1;100;.;)"},
        {"(N; -1.5;2e3;,; )", "num(-1.5;2000;,; )"},
        {"(N;1;5)", "num(1;5;.;)"},
        {"(R;ab;2;3)", "rep(2..3 greedy: lit'ab')"},
        {"(RE;x)", "rep(0..2147483647: lit'x')"},
        {"(R;x;2.9;1e1)", "rep(2..10 greedy: lit'x')"},
        {"(R;;1;2)", ""},
        {"(C;abc)", "nocase(lit'abc')"},
        {"(C;Über[ab])", "nocase(lit'Über' set[req 1..1 +a..b])"},
        {"(C;)", ""},
        {"a(C;b", "lit'a'"},
        {"a[b", "lit'a'"},
        {"a{b;<c}", "lit'a'"},
        {"a;b", "lit'a;b'"},
        {"a)b", "lit'a)b'"},
        {"a]b", "lit'a]b'"},
        {"*@Paris@*", "* lit'Paris' *"},
        {"*Paris*", "* lit'Paris' *"},
        {"Par@is", "lit'Par' lit'is'"},
        {"\\Жx\\", "lit'Жx'"},
        {"{a\\;b;c}", "alt{lit'a;b' | lit'c'}"},
    };
    for (const auto& [mask, expected] : cases)
        EXPECT_EQ(Compiled(mask), expected) << "mask " << mask;
}

TEST(supermsk, MatchesTexts)
{
    struct Case {
        std::string text, mask;
        bool expected;
    };
    const Case cases[] = {
        // Plain wildcards and the picture search's form of a term.
        {"Summer in Paris", "*@Paris@*", true},
        {"Summer in paris", "*@Paris@*", false},
        {"Paris", "*@Paris@*", true},
        {"Paris", "*@P?ris@*", true},
        {"Pxris", "*@P[ae]ris@*", false},
        {"abc", "a?c", true},
        {"ac", "a_c", true},
        {"ac", "a%c", false},
        {"abbc", "a%c", true},
        {"abcd", "abc", false},
        {"abcd", "abc*", true},
        {"Paris", "Par@is", true},
        // The end of the text.
        {"", "", true},
        {"", "*", true},
        {"", "_", true},
        {"", "[:a]", true},
        {"", "a", false},
        {"x", "", false},
        {"abc", "abc(R;x;2;3)", true},
        {"abc", "abc[3:x]", false},
        {"abc", "abc{x;y}", false},
        {"anything", "*@(C;x)@*", true},
        {"", "*@(C;x)@*", true},
        // Classes.
        {"x1234y", "x[%:09]y", true},
        {"x1234y", "x[%:0-9]y", false},
        {"5", "[09]", true},
        {"a", "[09]", false},
        {"-", "[0-9]", true},
        {"5", "[0-9]", false},
        {"a", "[a;;b]", true},
        {"b", "[a;;b]", false},
        {"b", "[!a]", true},
        {"a", "[!a]", false},
        {"z", "[:]", true},
        {"zz", "[:]", false},
        {"xxx", "[3:x]", true},
        {"xx", "[3:x]", false},
        {"xxxx", "[3:x]", false},
        {"abba", "[2-:ab]", true},
        {"a", "[2-:ab]", false},
        {"b", "[E:abc]", true},
        {"bb", "[E:abc]", false},
        {"aaab", "[%:a]ab", true},
        {"aaab", "[E%:a]ab", true},
        {"aaab", "[I%:a]ab", false},
        {"aaab", "[I*:a]aaab", true},
        {"abc", "[%:?a;?c;b]", true},
        {"abb", "[%:?a;?c;b]", false},
        {"bcax", "[%:?a;b;c]x", true},
        {"]", "[\\];a]", true},
        {"x", "[\\];a]", false},
        // One digit.
        {"a7b", "a#b", true},
        {"a77b", "a#b", false},
        {"ab", "a#b", false},
        {"2024", "####", true},
        // Alternatives.
        {"aab", "{a;aa}b", true},
        {"axb", "{a*}b", false},
        {"axb", "{a%}b", true},
        {"b", "{a;;b}", false},
        {"a;b", "{a\\;b;c}", true},
        {"a", "{a\\;b;c}", false},
        {"c", "{a\\;b;c}", true},
        // Negation; its count never reaches past the end of the text.
        {"xbc", "<a>bc", true},
        {"abc", "<a>bc", false},
        {"xyz", "<ab>z", true},
        {"x", "<[abc]>x", true},
        {"x", "<[abc]>", false},
        {"xy", "<abc>", true},
        {"xy", "<abc>?", false},
        {"xy", "<abc>z", false},
        {"xy", "{<abc>}", true},
        // Case-insensitive parts; classes stay exact inside them.
        {"ABCdef", "(C;abc)def", true},
        {"ABCDEF", "(C;abc)def", false},
        {"hello", "(C;H[:e]LLO)", true},
        {"hello", "(C;H[:E]LLO)", false},
        // Numbers.
        {"price 42 EUR", "price (N;1;100;.;) EUR", true},
        {"price 420 EUR", "price (N;1;100;.;) EUR", false},
        {"3,5", "(N;0;10;,;)", true},
        {"1 000", "(N;0;5000;.; )", true},
        {"12", "(N;1;5)", false},
        {"1K000", "(N;0;5000;.;k)", true},
        {"-2.5", "(N;-3;0)", true},
        {"2-1", "(N;0;5)", false},
        // Repetitions.
        {"ababx", "(R;ab;2;3)x", true},
        {"abx", "(R;ab;2;3)x", false},
        {"xyxyxyz", "(R;xy;1;3)z", true},
        {"xyz", "(R;xy;1;3)z", true},
        {"xyxyxyxyz", "(R;xy;1;3)z", false},
        {"z", "(R;xy;1;3)z", false},
        {"z", "(R;xy;0;3)z", true},
        {"z", "(RE;xy;0;3)z", false},
        {"abc", "(R;x;0;3)abc", true},
        {"abc", "(RE;x;0;3)abc", false},
        {"xyxyz", "(RE;xy;1;3)z", true},
        // A repetition at the end of the mask repeats up to the end of the text.
        {"xyxy", "(R;xy;1;3)", true},
        {"xyx", "(R;xy;1;3)", false},
        {"xyxyxyxy", "(R;xy;1;3)", false},
        {"abbb", "a(R;b;1;3)", true},
        // A repetition that consumes nothing ends the loop and counts as often as needed.
        {"ab", "(R;[*:x])ab", true},
        {"ab", "(RE;[*:x];1)ab", true},
        {"y", "(R;[*:x];3;5)y", true},
        {"xxy", "(R;[*:x];3;5)y", true},
        // Fuzzy parts.
        {"Helo world", "(F;Hello;80) world", true},
        {"Help world", "(F;Hello;80) world", false},
        {"Helo", "(F;Hello;80)", true},
        {"Paris!", "(FE;Paris;100)!", true},
        {"Pari!", "(FE;Paris;90)!", false},
        {"HeloZ!x", "(C;(FE;Hello;80)!)x", true},  // the parent goes on where the rest matched
        // Parts that take nothing report nothing to their parent.
        {"abc", "(C;a_b)c", true},
        {"bc", "(C;[*:a]b)c", true},
        {"aaabc", "(C;[I*:a]aaab)c", true},
        // Picture search terms with unclosed groups or a final backslash.
        {"xya", "*@a[b@*", true},
        {"xyab", "*@a[b@*", false},
        {"xa@b", "*@a\\@*", true},
        {"xab", "*@a\\@*", false},
        {"\r\n \t", "\\c\\l\\s\\t", true},
        {"a", "a\\", true},
        // Characters beyond ASCII are single characters and fold their case.
        {"Über", "(C;über)", true},
        {"ÜBER", "(C;über)", true},
        {"Über", "über", false},
        {"Straße", "Stra?e", true},
        {"Straße", "Stra??e", false},
        {"Straße", "Stra_e", true},
        {"日本語", "???", true},
        {"日本語", "??", false},
        {"б", "[ав]", true},
        {"г", "[ав]", false},
        {"ж", "[ая]", true},
        {"ё", "[ая]", false},
        {"Ж", "[ая]", false},
        {"Ж", "(C;[ая])", false},
        {"Ж", "[\\А\\Я]", true},
        {"я", "[\\я]", true},
        {"ёж", "[!ё]ж", false},
        {"Ёж", "(C;ёЖ)", true},
        {"Привет мир", "*@(C;МИР)@*", true},
        {"Москва 2024", "Москва (N;2000;2100)", true},
        {"3ю5", "(N;0;10;Ю;)", true},
        {"ПРИВЕТ", "(F;привет;100)", false},
        {"ПРИВЕТ", "(C;(F;привет;100))", true},
        {"Привт", "(F;Привет;90)", true},
        {"(ж)", "\\(ж\\)", true},
        {"\xff", "?", true},  // a byte that is no UTF-8 is one character
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesSuperMask(c.text, c.mask, 1), c.expected) << "'" << c.text << "' with '" << c.mask << "'";
}

TEST(supermsk, StartPositionAndEndOfText)
{
    // The start counts from 1: 2 skips the x, while 1 does not.
    EXPECT_TRUE(MatchesSuperMask("xabc", "abc", 2));
    EXPECT_FALSE(MatchesSuperMask("xabc", "abc", 1));
    EXPECT_TRUE(MatchesSuperMask("жabc", "abc", 2));  // positions count characters
    // Position 4 on a three-character text is the end, where only an empty mask fits. 5 is past
    // the end and 0 is before the text, and both fail even for *.
    EXPECT_TRUE(MatchesSuperMask("abc", "", 4));
    EXPECT_FALSE(MatchesSuperMask("abc", "", 5));
    EXPECT_FALSE(MatchesSuperMask("abc", "*", 0));
    // The text is expected to stop at its NUL, since "ab" alone matches ab, NUL, cd.
    EXPECT_TRUE(MatchesSuperMask(std::string("ab\0cd", 5), "ab", 1));
}

TEST(supermsk, LimitsAreHandledWithoutHarm)
{
    // Wraps x in depth braces on each side: depth 2 gives {{x}}.
    const auto nested = [](int depth) {
        return std::string(size_t(depth), '{') + "x" + std::string(size_t(depth), '}');
    };
    // 100 nested groups are still kept and matched.
    EXPECT_TRUE(MatchesSuperMask("x", nested(100), 1));
    // One level more is dropped like an unclosed group, with the rest of the mask.
    EXPECT_EQ(Compiled("a" + nested(101) + "b"), "lit'a'");
    EXPECT_TRUE(MatchesSuperMask("a", "a" + nested(101) + "b", 1));
    // Ten thousand unclosed parentheses are expected to give a result, the unclosed group being
    // dropped with the rest.
    EXPECT_TRUE(MatchesSuperMask("a", "a" + std::string(10000, '(') + "b", 1));

    // A class item far longer than two characters, expected still to allow z.
    const std::string longItem = "[" + std::string(300, 'a') + "z]";
    EXPECT_TRUE(MatchesSuperMask("z", longItem, 1));
    // A must-occur range wider than the text can never be satisfied.
    EXPECT_FALSE(MatchesSuperMask("ab", "[%:?\x01\U0010FFFF]", 1));
    // Without the ?, the same range only allows characters, so both letters fit.
    EXPECT_TRUE(MatchesSuperMask("ab", "[%:\x01\U0010FFFF]", 1));
}

TEST(supermsk, EscapesRoundTrip)
{
    // Code points up to FF become $ and two lowercase hex digits, larger ones $u and six. \c, \l,
    // \s and \t stand for carriage return, line feed, space and tab. A lone final backslash is
    // kept.
    const std::pair<std::u32string, std::u32string> escapes[] = {
        {U"abc", U"abc"},
        {U"a\\*b", U"a\\$2ab"},
        {U"\\c\\l\\s\\t", U"\\$0D\\$0A\\$20\\$09"},
        {U"\\C\\L", U"\\$43\\$4c"},
        {U"\\\\", U"\\$5c"},
        {U"\\\\\\", U"\\$5c\\"},
        {U"a\\", U"a\\"},
        {U"\\é", U"\\$e9"},
        {U"\\я", U"\\$u00044f"},
        {U"\\😀", U"\\$u01f600"},
    };
    for (const auto& [mask, escaped] : escapes)
        EXPECT_EQ(EscapeMask(mask), escaped) << Utf8(mask);

    // A malformed code loses only its backslash: too few digits, non-hex letters or a value past
    // 10FFFF stay as typed. A final lone backslash is dropped.
    const std::pair<std::u32string, std::u32string> unescapes[] = {
        {U"\\$41", U"A"},
        {U"\\$4a\\$4A", U"JJ"},
        {U"$41", U"$41"},
        {U"\\$zz", U"$zz"},
        {U"\\$4", U"$4"},
        {U"\\$u00044", U"$u00044"},
        {U"\\$u110000", U"$u110000"},
        {U"\\x\\", U"x"},
        {U"\\\\", U"\\"},
    };
    for (const auto& [text, plain] : unescapes)
        EXPECT_EQ(UnescapeMaskText(text), plain) << Utf8(text);

    // Characters from NUL to the last code point, including the mask's own special ones, survive
    // escape then unescape unchanged.
    for (const char32_t c : {U'\0', U'$', U'\\', U'u', U']', U';', char32_t(0xFF), char32_t(0x100), U'я',
                             char32_t(0xFFFF), char32_t(0x10FFFF)}) {
        const std::u32string once(1, c);
        EXPECT_EQ(UnescapeMaskText(EscapeMask(U"\\" + once)), once) << std::hex << uint32_t(c);
    }
}

TEST(supermsk, SplitsLists)
{
    struct Case {
        std::u32string text;
        int item;
        bool nested;
        std::u32string expected;
    };
    // Items count from 1, and an item past the last gives empty. With nested set, the four bracket
    // kinds hide their semicolons. A closer with no opener is plain text, a closer of a different
    // kind does not close, and an unclosed bracket takes the rest.
    const Case cases[] = {
        {U"a;b;c", 1, false, U"a"},
        {U"a;b;c", 3, false, U"c"},
        {U"a;b;c", 4, false, U""},
        {U"", 1, false, U""},
        {U";a", 1, false, U""},
        {U";a", 2, false, U"a"},
        {U"(a;b);c", 1, false, U"(a"},
        {U"(a;b);c", 1, true, U"(a;b)"},
        {U"(a;b);c", 2, true, U"c"},
        {U"[a;b];{c;<d;e>}", 2, true, U"{c;<d;e>}"},
        {U"a);b", 1, true, U"a)"},
        {U"(a>;b);c", 1, true, U"(a>;b)"},
        {U"(a;b", 1, true, U"(a;b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetListItem(c.text, c.item, c.nested), c.expected) << Utf8(c.text) << " item " << c.item;
}

TEST(supermsk, MatchNodesCountsConsumedCharacters)
{
    aWildcard nodes;
    CompileMask(nodes, EscapeMask(U"a?"));
    int64_t consumed = 0;
    // Only the first flag differs between these two calls. When it is set, the two characters that
    // a? takes are enough; when it is cleared, the match fails on abc and consumed stays 0.
    EXPECT_TRUE(MatchNodes(nodes, 0, U"abc", 0, consumed, true, false, true));
    EXPECT_EQ(consumed, 2);
    consumed = 0;
    EXPECT_FALSE(MatchNodes(nodes, 0, U"abc", 0, consumed, false, false, true));
    EXPECT_EQ(consumed, 0);
    // Inside a negation the failed ways count.
    CompileMask(nodes, EscapeMask(U"ab"));
    consumed = 0;
    EXPECT_FALSE(MatchNodes(nodes, 0, U"xyz", 0, consumed, true, true, true));
    EXPECT_EQ(consumed, 2);
    // Every length a run or a class tried, and every failed rest after it.
    CompileMask(nodes, EscapeMask(U"*[*:a]b"));
    consumed = 0;
    EXPECT_FALSE(MatchNodes(nodes, 0, U"aaaa", 0, consumed, false, true, true));
    EXPECT_EQ(consumed, 28);
}

TEST(supermsk, TermsWithCountlessPlacementsGiveTheirResult)
{
    // A keyword text of 100 characters without an "x".
    const std::string text =
        "beach, sea, sky, summer 2019, holiday, family, sunset, dunes, boats, harbour, lighthouse, waves, san";
    // Letters a to z, digits, space and comma, any number of times; four in a row before a term
    // give a vast number of ways to split the text.
    const std::string classRun = "[*:az;09; ;,]";
    const std::string stars(20, '*');
    // The text has no x, so every term ending in x fails and the ones ending in n or san find a
    // place; each must still give its answer.
    const std::pair<std::string, bool> cases[] = {
        {"*@%%%%%x@*", false},
        {"*@**********x@*", false},
        {"*@" + classRun + classRun + classRun + classRun + "x@*", false},
        {"*@%%%%%n@*", true},
        {"*@" + classRun + classRun + classRun + classRun + "san@*", true},
        // The failed ways of the negated term add up to far more than the
        // text holds: it takes the whole text, and nothing is left for "s".
        {"<" + stars + "x>", true},
        {"<" + stars + "x>s", false},
    };
    for (const auto& [mask, expected] : cases)
        EXPECT_EQ(MatchesSuperMask(text, mask, 1), expected) << mask;
}

TEST(supermsk, Similarity)
{
    // The score is twice the common characters over both lengths together, as a percent. Hello and
    // Helo share 4, and 8 / 9 gives 89. Helo w gives 8 / 11, or 72.7, so 73. Two empty texts give
    // 0, not 100.
    const std::tuple<std::u32string, std::u32string, int> cases[] = {
        {U"Hello", U"Helo", 89},
        {U"colour", U"color", 91},
        {U"summer", U"sunset", 50},
        {U"night", U"nacht", 60},
        {U"abcd", U"dcba", 25},
        {U"same", U"same", 100},
        {U"ab", U"cd", 0},
        {U"", U"x", 0},
        {U"x", U"", 0},
        {U"", U"", 0},
        {U"Hello", U"H", 33},
        {U"Hello", U"He", 57},
        {U"Hello", U"Hel", 75},
        {U"Hello", U"Helo ", 80},
        {U"Hello", U"Helo w", 73},
        {U"a", U"axxxxxxxxxxxxxx", 12},  // 12.5: an exact half goes to the even neighbour
        {U"abc", U"abcxxxxxxxxxx", 38},  // 37.5
        {U"Привет", U"привет", 83},
    };
    for (const auto& [a, b, percent] : cases)
        EXPECT_EQ(SimilarityPercent(a, b), percent) << Utf8(a) << " / " << Utf8(b);

    // lenA and lenB cut both texts to prefixes. StartA, StartB and Length give the longest run
    // both share, such as abcz found at 5 in xabcyabcz.
    const std::tuple<std::u32string, std::u32string, size_t, size_t, TCommonSubstring> common[] = {
        {U"xabcyabcz", U"abcz", 9, 4, {5, 0, 4}},
        {U"abab", U"ab", 4, 2, {0, 0, 2}},
        {U"abc", U"xyz", 3, 3, {0, 0, 0}},
        {U"abcz", U"abcz", 3, 4, {0, 0, 3}},  // only the prefixes count
        {U"xaya", U"ab", 4, 2, {1, 0, 1}},    // ties go to the first start
    };
    for (const auto& [a, b, lenA, lenB, expected] : common) {
        const TCommonSubstring got = LongestCommonSubstring(a, b, lenA, lenB);
        EXPECT_EQ(got.Length, expected.Length) << Utf8(a) << " / " << Utf8(b);
        if (expected.Length > 0) {
            EXPECT_EQ(got.StartA, expected.StartA) << Utf8(a) << " / " << Utf8(b);
            EXPECT_EQ(got.StartB, expected.StartB) << Utf8(a) << " / " << Utf8(b);
        }
    }

    // CountCommonChars adds twice the common characters to sum: Hello against Helo shares 4, so 1
    // becomes 9. With lenA 2 only He is compared, which adds 4.
    double sum = 1;  // adds to what is there
    CountCommonChars(U"Hello", U"Helo", 5, 4, sum);
    EXPECT_EQ(sum, 9);
    sum = 0;
    CountCommonChars(U"Hello", U"Helo", 2, 4, sum);
    EXPECT_EQ(sum, 4);
}
