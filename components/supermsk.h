#pragma once
// Extended wildcard masks: wildcards, character classes, alternatives,
// negation and the function groups C (case-insensitive part), F (fuzzy
// part), N (number in a range) and R (repetition). A mask is escaped,
// compiled into a tree of nodes and matched against a text by recursive
// backtracking that remembers the steps it has worked out, so that no mask
// takes more than polynomial time; fuzzy parts score their windows with the
// Ratcliff/Obershelp similarity.
//
// Texts reach the unit as UTF-8; inside it they are sequences of Unicode
// code points, so every wildcard, class and range works on characters.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// True when mask matches text from the character position StartPos (from 1;
// outside 1 .. length + 1 nothing matches) to the end of the text. The text
// ends at its first NUL character. The mask is compiled anew on each call.
bool MatchesSuperMask(const std::string& text, const std::string& mask, int StartPos);

// ---- The compiled form, and the steps that make and run it. ----

enum TWildcardKind : uint8_t {
    wkLiteral,
    wkAnyChar,
    wkAnyRun,
    wkCharSet,
    wkAlternatives,
    wkNegation,
    wkNumber,
    wkRepeat,
    wkNoCase,
    wkFuzzy,
};

// A set of characters as inclusive ranges of code points: one class range
// can span far more characters than are worth listing one by one.
using TCharRanges = std::vector<std::pair<char32_t, char32_t>>;

struct WildcardRec;
// The nodes of one pattern, matched one after the other; the list owns them.
using aWildcard = std::vector<std::unique_ptr<WildcardRec>>;

struct WildcardRec {
    std::u32string Text;       // literal; fuzzy comparison text; number's extra characters
    std::vector<aWildcard> Sub;  // inner patterns of groups
    bool Required = false;     // at the end of the text: skipped when false, failing when true
    TWildcardKind Kind = wkLiteral;
    TCharRanges Allowed;       // class: accepted characters (empty: any)
    TCharRanges Excluded;      // class: refused characters
    TCharRanges MustOccur;     // class: each must be among the consumed characters
    double MinValue = 0;       // number: accepted range
    double MaxValue = 0;
    char32_t DecimalSep = U'.';
    int32_t Max = 0;
    int32_t Min = 0;
    bool Greedy = false;  // longest first instead of shortest first
};

// Turns every backslash-escaped character into backslash, "$" and its code
// in hexadecimal ("$0D", "$0A", "$20", "$09" for \c \l \s \t; two digits for
// codes up to 0xFF, "u" and six digits above), so that escaped brackets and
// separators never act as mask syntax.
std::u32string EscapeMask(std::u32string_view mask);
// Decodes the escapes of EscapeMask and drops the other backslashes.
std::u32string UnescapeMaskText(std::u32string_view text);
// Item number Item (from 1) of a ";"-separated list; nested, separators
// inside brackets do not count. A missing item is empty.
std::u32string GetListItem(std::u32string_view text, int Item, bool Nested);
// Appends an empty node to the list and returns it.
WildcardRec& AddMaskNode(aWildcard& nodes);
// Replaces the list's content with the nodes of an escaped mask.
void CompileMask(aWildcard& nodes, std::u32string_view escapedMask);
// Appends the node of a class (the text between the square brackets).
void ParseCharClass(aWildcard& nodes, std::u32string_view classText);
// Appends the node of a function group (the text between the parentheses),
// if it is a valid one.
void ParseFunctionGroup(aWildcard& nodes, std::u32string_view groupText);

// Matches node Index of the list and the nodes after it against text from
// Pos; what the nodes consume is added to Consumed. OpenEnd lets the list
// stop before the end of the text; Inverted is set inside a negation. A
// step met again at the same position with the same flags gives its first
// outcome without being matched anew.
bool MatchNodes(const aWildcard& nodes, size_t Index, std::u32string_view text, size_t Pos,
                int64_t& Consumed, bool OpenEnd, bool Inverted, bool CaseSensitive);

// ---- Ratcliff/Obershelp similarity. ----

struct TCommonSubstring {
    size_t StartA = 0;
    size_t StartB = 0;
    size_t Length = 0;
};

// The longest common substring of the first LenA characters of a and the
// first LenB of b; ties go to the smallest start in a, then in b.
TCommonSubstring LongestCommonSubstring(std::u32string_view a, std::u32string_view b, size_t LenA,
                                        size_t LenB);
// Adds twice the number of matching characters of the two prefixes to Sum.
void CountCommonChars(std::u32string_view a, std::u32string_view b, size_t LenA, size_t LenB, double& Sum);
// 0 to 100; 0 when either text is empty.
int SimilarityPercent(std::u32string_view a, std::u32string_view b);
