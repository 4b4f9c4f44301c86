// Which search information the picture search's terms find.

#include <gtest/gtest.h>

#include "SearchTerms.h"

namespace {

// One row of the table below: a label printed when the row fails, the typed terms, the picture's
// information (both in the order name, keywords, category) and whether the picture should be
// found.
struct TCase {
    const char* what;
    TSearchTerms terms;
    TSearchInfo info;
    bool found;
};

} // namespace

// The mask is the term with blanks trimmed from both ends, placed between "*@" and "@*". For
// example, " \tsea sky \n" gives "*@sea sky@*", and an empty term still gives "*@@*".
TEST(SearchTerms, TheMaskOfATermIsTheTrimmedTermBetweenRuns)
{
    EXPECT_EQ(SearchMask("sea"), "*@sea@*");
    EXPECT_EQ(SearchMask(" \tsea sky \n"), "*@sea sky@*");
    EXPECT_EQ(SearchMask(""), "*@@*");
}

// Terms count as blank when each one is empty or only whitespace, so an empty list is blank, but a
// single "x" among empty terms is not.
TEST(SearchTerms, NothingIsLookedForWhenEveryTermIsBlank)
{
    EXPECT_TRUE(SearchTermsBlank({}));
    EXPECT_TRUE(SearchTermsBlank({"  ", "\t", "\n"}));
    EXPECT_FALSE(SearchTermsBlank({"", "", "x"}));
    // Nothing blank matches anything, whatever the picture holds.
    EXPECT_FALSE(SearchInfoMatches({"a", "b", "c"}, {" ", "", ""}));
}

// A term is trimmed but the value it is matched against is not. A picture is found when any field
// that has a term matches; in the category rows the name misses, and "trip" inside "Summer trip"
// is enough.
TEST(SearchTerms, FieldsMatchAnywhereInTheValueAndAreAlternatives)
{
    const TCase cases[] = {
        {"a name containing the term", {"sea", "", ""}, {"Blue sea at noon", "", ""}, true},
        {"letter case counts", {"sea", "", ""}, {"Sea view", "", ""}, false},
        {"a picture without a name, whatever its keywords", {"sea", "", ""}, {"", "sea", "sea"}, false},
        {"the term is trimmed", {"  sea ", "", ""}, {"Blue sea at noon", "", ""}, true},
        {"category alone matches when the name does not", {"sea", "", "trip"}, {"Mountains", "", "Summer trip"}, true},
        {"name alone matches when the category does not", {"sea", "", "trip"}, {"sea", "", "work"}, true},
        {"neither field matches", {"sea", "", "trip"}, {"Mountains", "sea", "work"}, false},
        {"keywords in the typed order", {"", "sky, sea", ""}, {"", "sky, sea", ""}, true},
        {"keywords in the other order", {"", "sky, sea", ""}, {"", "sea, sky", ""}, false},
        {"a term spans keywords", {"", "y, s", ""}, {"", "cloud, sky, sea", ""}, true},
        {"? is one character: sea", {"s?a", "", ""}, {"sea", "", ""}, true},
        {"? is one character: spa", {"s?a", "", ""}, {"a spa day", "", ""}, true},
        {"? is exactly one character", {"s?a", "", ""}, {"sa", "", ""}, false},
        {"a name of blanks is never found", {" ", "", ""}, {"   ", "", ""}, false},
        {"a name of blanks is never found by a wildcard", {"*", "", ""}, {"   ", "", ""}, false},
        {"the value is matched as read, blanks around it included", {"a b", "", ""}, {" a b ", "", ""}, true},
        {"an unclosed class drops the rest of the mask", {"a[b", "", ""}, {"cab", "", ""}, false},
        {"an unclosed class: values ending in the part before it", {"a[b", "", ""}, {"cba", "", ""}, true},
        {"other UTF-8 letters", {"", "", "Озеро"}, {"", "", "Большое Озеро"}, true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SearchInfoMatches(c.info, c.terms), c.found) << c.what;
}
