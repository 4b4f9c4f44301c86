#pragma once
// Which pictures the picture search finds. The search pane's three fields
// are extended masks (supermsk.h) that may stand anywhere in a picture's
// value; the fields are alternatives: one that matches is enough.

#include <string>

#include "SearchInfo.h"

struct TSearchTerms {
    std::string Name;      // as typed in the search pane
    std::string Keywords;  // compared with the keywords joined with ", "
    std::string Category;
};

// The mask of one term: "*@" + the trimmed term + "@*".
std::string SearchMask(const std::string& term);

// True when the three terms, trimmed, are all empty: nothing is looked for.
bool SearchTermsBlank(const TSearchTerms& terms);

// A field matches when its trimmed term is not empty, the picture's value
// is not blank and the value, as read (not trimmed), matches the term's
// mask, letter case counting.
bool SearchInfoMatches(const TSearchInfo& info, const TSearchTerms& terms);
