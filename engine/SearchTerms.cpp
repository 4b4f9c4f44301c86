/*
 * Decides whether a picture's search information matches the search pane's terms. Each term with
 * text becomes a wildcard mask, and the three fields are alternatives.
 */
#include "SearchTerms.h"

#include "SysUtils.h"
#include "supermsk.h"

namespace {

bool FieldMatches(const std::string& value, const std::string& term)
{
    if (Trim(term).empty() || Trim(value).empty())
        return false;
    // A blank term or value never matches, so an empty field cannot match everything.
    return MatchesSuperMask(value, SearchMask(term), 1);
}

} // namespace

std::string SearchMask(const std::string& term)
{
    // For example, " sea " gives "*@sea@*".
    return "*@" + Trim(term) + "@*";
}

bool SearchTermsBlank(const TSearchTerms& terms)
{
    return (Trim(terms.Name) + Trim(terms.Keywords) + Trim(terms.Category)).empty();
}

bool SearchInfoMatches(const TSearchInfo& info, const TSearchTerms& terms)
{
    return FieldMatches(info.Name, terms.Name) || FieldMatches(info.Keywords, terms.Keywords)
           || FieldMatches(info.Category, terms.Category);
}
