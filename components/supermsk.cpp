#include "supermsk.h"

#include <QChar>
#include <QList>
#include <QString>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <vector>

namespace {

constexpr int32_t kMaxCount = std::numeric_limits<int32_t>::max();
// Deeper groups are dropped like unclosed ones; this also bounds the
// compiler's recursion.
constexpr size_t kMaxNesting = 100;

bool IsMetaChar(char32_t c)
{
    switch (c) {
    case U'#': case U'%': case U'(': case U'*': case U'<':
    case U'?': case U'@': case U'[': case U'_': case U'{':
        return true;
    default:
        return false;
    }
}

// The closer a bracket opens; square brackets count only for the list
// splitter, the compiler reads classes on their own.
char32_t CloserOf(char32_t c, bool withSquare)
{
    switch (c) {
    case U'(': return U')';
    case U'<': return U'>';
    case U'{': return U'}';
    case U'[': return withSquare ? U']' : 0;
    default: return 0;
    }
}

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

int HexValue(char32_t c)
{
    if (IsDigit(c))
        return int(c - U'0');
    if (c >= U'a' && c <= U'f')
        return int(c - U'a' + 10);
    if (c >= U'A' && c <= U'F')
        return int(c - U'A' + 10);
    return -1;
}

// Reads count hexadecimal digits; -1 when they are not all there.
int64_t ReadHex(std::u32string_view s, size_t count)
{
    if (s.size() < count)
        return -1;
    int64_t v = 0;
    for (size_t i = 0; i < count; ++i) {
        const int d = HexValue(s[i]);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

std::u32string HexCode(char32_t c)
{
    static const char32_t digits[] = U"0123456789abcdef";
    std::u32string out = c <= 0xFF ? U"" : U"u";
    for (int shift = c <= 0xFF ? 4 : 20; shift >= 0; shift -= 4)
        out += digits[(c >> shift) & 0xF];
    return out;
}

size_t SkipBlanks(std::u32string_view s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == U' ')
        ++i;
    return i;
}

// An integer: leading blanks, a sign, then decimal digits or "$" and
// hexadecimal digits, within 32 bits.
bool ReadInteger(std::u32string_view s, int32_t& value)
{
    size_t i = SkipBlanks(s);
    bool negative = false;
    if (i < s.size() && (s[i] == U'+' || s[i] == U'-'))
        negative = s[i++] == U'-';
    int base = 10;
    if (i < s.size() && s[i] == U'$') {
        base = 16;
        ++i;
    }
    if (i == s.size())
        return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        const int d = HexValue(s[i]);
        if (d < 0 || d >= base)
            return false;
        v = v * base + d;
        if (v > int64_t(kMaxCount) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > kMaxCount)
        return false;
    value = int32_t(v);
    return true;
}

// A real: leading blanks, a sign, digits with an optional "." and fraction
// digits, an optional exponent.
bool ReadReal(std::u32string_view s, double& value)
{
    size_t i = SkipBlanks(s);
    std::string ascii;
    if (i < s.size() && (s[i] == U'+' || s[i] == U'-')) {
        if (s[i] == U'-')
            ascii += '-';
        ++i;
    }
    size_t digits = 0;
    auto takeDigits = [&] {
        size_t n = 0;
        for (; i < s.size() && IsDigit(s[i]); ++i, ++n)
            ascii += char(s[i]);
        return n;
    };
    digits += takeDigits();
    if (i < s.size() && s[i] == U'.') {
        ascii += '.';
        ++i;
        digits += takeDigits();
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == U'E' || s[i] == U'e')) {
        ascii += 'e';
        ++i;
        if (i < s.size() && (s[i] == U'+' || s[i] == U'-'))
            ascii += char(s[i++]);
        if (takeDigits() == 0)
            return false;
    }
    if (i != s.size())
        return false;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    return ec == std::errc() && end == ascii.data() + ascii.size();
}

int32_t TruncatedCount(double v)
{
    if (v >= double(kMaxCount))
        return kMaxCount;
    if (v <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

char32_t FoldCase(char32_t c) { return QChar::toCaseFolded(c); }

std::u32string FoldCase(std::u32string_view s)
{
    std::u32string out(s);
    for (char32_t& c : out)
        c = FoldCase(c);
    return out;
}

std::u32string ToCodePoints(const std::string& utf8)
{
    const QList<uint> ucs4 = QString::fromStdString(utf8).toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

void AddChars(TCharRanges& set, char32_t first, char32_t last) { set.emplace_back(first, last); }

bool InSet(const TCharRanges& set, char32_t c)
{
    return std::any_of(set.begin(), set.end(), [c](const auto& r) { return c >= r.first && c <= r.second; });
}

// The must-occur characters one by one, when there are at most limit of
// them; more could never all be found among limit characters.
bool ListMustOccur(const TCharRanges& set, int64_t limit, std::set<char32_t>& out)
{
    for (const auto& [first, last] : set)
        for (char32_t c = first; c <= last; ++c) {
            out.insert(c);
            if (int64_t(out.size()) > limit)
                return false;
        }
    return true;
}

// Counts grow past any text length only inside negations, where every
// failed way adds its characters; they are cut off long before they could
// overflow, and only compared with text lengths.
constexpr int64_t kCountLimit = std::numeric_limits<int64_t>::max() / 4;

void AddCount(int64_t& total, int64_t n)
{
    total = n > 0 && total > kCountLimit - n ? kCountLimit : total + n;
}

unsigned StepFlags(bool openEnd, bool inverted, bool caseSensitive)
{
    return unsigned(openEnd) | unsigned(inverted) << 1 | unsigned(caseSensitive) << 2;
}

bool Acceptable(const WildcardRec& node, char32_t c)
{
    return (node.Allowed.empty() || InSet(node.Allowed, c)) && !InSet(node.Excluded, c);
}

// What a step gave: a step's result and what it added to its accumulator
// depend only on the node, the position and the three flags (the text is
// the same throughout one match, and no step reads an accumulator), so each
// is worked out once. Without this the shortest-first lengths of runs and
// classes re-match the same rest again and again, exponentially often.
// The nodes are numbered so that the outcomes lie in flat tables, one per
// combination of flags in use, indexed by node and position.
class MatchMemory {
public:
    MatchMemory(const aWildcard& root, size_t textLength) : positions_(textLength + 1)
    {
        Number(root);
        ranges_.resize(subBases_.size() * 8);
        runs_.resize(subBases_.size());
    }

    // The number of the first node of a group's inner list.
    uint32_t SubBase(uint32_t node, size_t sub) const { return subBases_[node][sub]; }

    // Unknown, or the outcome: what the step added, doubled, plus its result.
    int64_t& Outcome(uint32_t node, size_t pos, unsigned flags)
    {
        std::vector<int64_t>& plane = planes_[flags];
        if (plane.empty())
            plane.assign(subBases_.size() * positions_, kUnknown);
        return plane[node * positions_ + pos];
    }

    static constexpr int64_t kUnknown = std::numeric_limits<int64_t>::min();

    // The outcomes of the steps of one node with one set of flags, gathered
    // for every position from Low to the end of the text: runs and classes
    // that try their lengths shortest first ask for the first position where
    // the rest of their list matches, and for what the tries up to it added.
    struct TRestRange {
        size_t Low;
        std::vector<size_t> FirstSuccess;  // from a position on; past the end when none
        std::vector<__int128> Added;       // summed from a position to the end
    };
    TRestRange& Range(uint32_t node, unsigned flags)
    {
        std::unique_ptr<TRestRange>& range = ranges_[node * 8 + flags];
        if (!range)
            range.reset(new TRestRange{positions_, std::vector<size_t>(positions_ + 1, positions_),
                                       std::vector<__int128>(positions_ + 1, 0)});
        return *range;
    }

    // For each position, how many characters a class accepts from there on.
    const std::vector<size_t>& AcceptedRuns(uint32_t node, const WildcardRec& rec, std::u32string_view text)
    {
        std::vector<size_t>& runs = runs_[node];
        if (runs.empty()) {
            runs.assign(text.size() + 1, 0);
            for (size_t q = text.size(); q-- > 0;)
                runs[q] = Acceptable(rec, text[q]) ? runs[q + 1] + 1 : 0;
        }
        return runs;
    }

private:
    // The nodes of a list get consecutive numbers; returns the first. Groups
    // nest at most kMaxNesting deep.
    uint32_t Number(const aWildcard& list)
    {
        const uint32_t base = uint32_t(subBases_.size());
        subBases_.resize(subBases_.size() + list.size());
        for (size_t i = 0; i < list.size(); ++i)
            for (const aWildcard& sub : list[i]->Sub) {
                const uint32_t subBase = Number(sub);
                subBases_[base + i].push_back(subBase);
            }
        return base;
    }

    size_t positions_;
    std::vector<std::vector<uint32_t>> subBases_;
    // The tables below never grow while a match runs, so references into
    // them stay valid.
    std::array<std::vector<int64_t>, 8> planes_;
    std::vector<std::unique_ptr<TRestRange>> ranges_;
    std::vector<std::vector<size_t>> runs_;
};

// Works out a step not met before and keeps its outcome.
[[gnu::noinline]] int64_t WorkOut(const aWildcard& nodes, uint32_t base, size_t index, std::u32string_view text,
                                  size_t pos, bool openEnd, bool inverted, bool caseSensitive, MatchMemory& memory,
                                  int64_t& known);

// A step: the rest of the list from node index on, its additions going to
// consumed. A step met before costs a look into the memory.
inline bool Match(const aWildcard& nodes, uint32_t base, size_t index, std::u32string_view text, size_t pos,
                  int64_t& consumed, bool openEnd, bool inverted, bool caseSensitive, MatchMemory& memory)
{
    if (index >= nodes.size())
        return openEnd || pos >= text.size();
    int64_t& known = memory.Outcome(base + uint32_t(index), pos, StepFlags(openEnd, inverted, caseSensitive));
    const int64_t outcome = known != MatchMemory::kUnknown
                                ? known
                                : WorkOut(nodes, base, index, text, pos, openEnd, inverted, caseSensitive, memory,
                                          known);
    AddCount(consumed, outcome / 2);
    return outcome % 2 != 0;
}

// One matcher step: the node at index and what it needs of the text.
struct Step {
    const aWildcard& nodes;
    uint32_t base;  // the number of the list's first node
    size_t index;
    std::u32string_view text;
    size_t pos;
    int64_t& consumed;
    bool openEnd;
    bool inverted;
    bool caseSensitive;
    MatchMemory& memory;

    const WildcardRec& node() const { return *nodes[index]; }
    size_t left() const { return text.size() - pos; }
    bool isLast() const { return index + 1 == nodes.size(); }
    // Inner patterns may stop short unless their group has to reach the end.
    bool innerOpenEnd() const { return openEnd || !isLast(); }
    // A count never moves past the end of the text, whatever a negation's
    // failed ways added up to.
    int64_t clamp(int64_t count) const { return std::clamp<int64_t>(count, 0, int64_t(left())); }
    bool rest(int64_t count) const
    {
        return Match(nodes, base, index + 1, text, pos + size_t(clamp(count)), consumed, openEnd, inverted,
                     caseSensitive, memory);
    }
    // The first position from `from` to `to` where the rest of the list
    // matches, as trying them one after the other finds it; what those tries
    // add goes to consumed.
    std::optional<size_t> firstRest(size_t from, size_t to) const;
    // list is one of the node's inner lists.
    bool inner(const aWildcard& list, size_t at, int64_t& local, bool open, bool inv, bool cs) const
    {
        const uint32_t subBase = memory.SubBase(base + uint32_t(index), size_t(&list - node().Sub.data()));
        return Match(list, subBase, 0, text, at, local, open, inv, cs, memory);
    }
};

// How many positions a search for the first success tries one by one
// before it gathers the outcomes of every position.
constexpr size_t kNearPositions = 32;

std::optional<size_t> Step::firstRest(size_t from, size_t to) const
{
    const size_t next = index + 1;
    if (next >= nodes.size()) {
        // Past the last node: nothing is added.
        if (openEnd)
            return from;
        return to >= text.size() ? std::optional<size_t>(text.size()) : std::nullopt;
    }
    MatchMemory::TRestRange& range = memory.Range(base + uint32_t(next), StepFlags(openEnd, inverted, caseSensitive));
    if (range.Low > from) {
        // A success near the start is usually found by trying a few positions.
        int64_t tried = 0;
        const size_t near = std::min({to, range.Low - 1, from + kNearPositions});
        for (size_t q = from; q <= near; ++q)
            if (Match(nodes, base, next, text, q, tried, openEnd, inverted, caseSensitive, memory)) {
                AddCount(consumed, tried);
                return q;
            }
    }
    // Otherwise the outcomes are gathered from the end backwards, so that
    // one pass serves every start.
    for (size_t q = range.Low; q-- > from; range.Low = q) {
        int64_t added = 0;
        const bool matched = Match(nodes, base, next, text, q, added, openEnd, inverted, caseSensitive, memory);
        range.FirstSuccess[q] = matched ? q : range.FirstSuccess[q + 1];
        range.Added[q] = range.Added[q + 1] + added;
    }
    const size_t found = range.FirstSuccess[from];
    const size_t last = std::min(found, to);
    const __int128 added = range.Added[from] - range.Added[last + 1];
    AddCount(consumed, int64_t(std::min<__int128>(added, kCountLimit)));
    return found <= to ? std::optional<size_t>(found) : std::nullopt;
}

bool MatchLiteral(const Step& s, int64_t& n)
{
    const std::u32string& t = s.node().Text;
    n = int64_t(t.size());
    if (t.size() > s.left())
        return false;
    const std::u32string_view window = s.text.substr(s.pos, t.size());
    const bool equal = s.caseSensitive ? window == t : FoldCase(window) == FoldCase(t);
    return equal && s.rest(n);
}

bool MatchAnyChar(const Step& s, int64_t& n)
{
    n = 1;
    if (s.rest(1))
        return true;
    if (!s.node().Required && s.rest(0)) {
        n = 0;  // "_" took nothing: a parent must not count a character
        return true;
    }
    return false;
}

bool MatchAnyRun(const Step& s, int64_t& n)
{
    const int64_t left = int64_t(s.left());
    n = left;
    if (!s.node().Required && s.isLast())
        return true;
    // Lengths from 1 ("%") or 0 ("*") up to everything left, shortest first.
    const std::optional<size_t> end = s.firstRest(s.pos + (s.node().Required ? 1 : 0), s.text.size());
    if (end)
        n = int64_t(*end - s.pos);
    return end.has_value();
}

bool MatchCharSet(const Step& s, int64_t& n)
{
    const WildcardRec& node = s.node();
    const int64_t limit = std::clamp<int64_t>(node.Max, 0, int64_t(s.left()));
    // Without must-occur characters a run is what the class accepts in a
    // row, up to the limit.
    const auto acceptedRun = [&] {
        const uint32_t id = s.base + uint32_t(s.index);
        return std::min(limit, int64_t(s.memory.AcceptedRuns(id, node, s.text)[s.pos]));
    };
    bool result = false;
    std::set<char32_t> missing;
    if (node.Greedy || s.isLast()) {
        // The character that ends the run is examined too.
        const bool possible = ListMustOccur(node.MustOccur, limit + 1, missing);
        int64_t run = 0;
        if (missing.empty()) {
            run = acceptedRun();
        } else {
            for (; run < limit; ++run) {
                const char32_t c = s.text[s.pos + size_t(run)];
                missing.erase(c);
                if (!Acceptable(node, c))
                    break;
            }
        }
        n = run;
        result = possible && run >= node.Min && missing.empty() && s.rest(run);
    } else if (node.MustOccur.empty()) {
        // Lengths from the least count up to the run, shortest first.
        n = limit + 1;
        const int64_t shortest = std::max<int64_t>(node.Min, 1);
        const int64_t longest = acceptedRun();
        if (shortest <= longest) {
            const std::optional<size_t> end = s.firstRest(s.pos + size_t(shortest), s.pos + size_t(longest));
            if (end) {
                n = int64_t(*end - s.pos);
                result = true;
            }
        }
    } else {
        const bool possible = ListMustOccur(node.MustOccur, limit, missing);
        n = limit + 1;
        for (int64_t m = 1; possible && m <= limit; ++m) {
            const char32_t c = s.text[s.pos + size_t(m - 1)];
            if (!Acceptable(node, c))
                break;  // no longer length can succeed either
            missing.erase(c);
            if (m >= node.Min && missing.empty() && s.rest(m)) {
                n = m;
                result = true;
                break;
            }
        }
    }
    if (!result && !node.Required && s.rest(0)) {
        n = 0;  // took nothing: a parent must not count characters
        result = true;
    }
    return result;
}

bool MatchAlternatives(const Step& s, int64_t& n)
{
    int64_t local = 0;
    bool result = false;
    for (const aWildcard& alternative : s.node().Sub) {
        local = 0;
        if (s.inner(alternative, s.pos, local, s.innerOpenEnd(), s.inverted, s.caseSensitive) && s.rest(local)) {
            result = true;
            break;
        }
    }
    n = s.clamp(local);
    return result;
}

bool MatchNegation(const Step& s, int64_t& n)
{
    int64_t local = 0;
    const bool innerMatched =
        s.inner(s.node().Sub.front(), s.pos, local, s.innerOpenEnd(), !s.inverted, s.caseSensitive);
    n = s.clamp(local);
    return !innerMatched && s.rest(n);
}

bool MatchNumber(const Step& s, int64_t& n)
{
    const WildcardRec& node = s.node();
    const char32_t separator = FoldCase(node.DecimalSep);
    const std::u32string extra = FoldCase(node.Text);
    std::u32string number;
    size_t run = 0;
    for (; run < s.left(); ++run) {
        const char32_t c = s.text[s.pos + run];
        const char32_t folded = FoldCase(c);
        if (c == U'-' || IsDigit(c))
            number += c;
        else if (folded == separator)
            number += U'.';
        else if (extra.find(folded) == std::u32string::npos)
            break;
    }
    n = int64_t(run);
    double value;
    return run > 0 && ReadReal(number, value) && node.MinValue <= value && value <= node.MaxValue && s.rest(n);
}

bool MatchRepeat(const Step& s, int64_t& n)
{
    const WildcardRec& node = s.node();
    const aWildcard& pattern = node.Sub.front();
    const int64_t left = int64_t(s.left());
    int64_t c = 0;  // consumed so far; each repetition adds to it
    int64_t k = 0;  // repetitions so far
    // One more repetition; false when it fails. A repetition that consumes
    // nothing could be repeated any number of times, so it satisfies the
    // least count and ends the loop through done.
    bool done = false;
    auto once = [&] {
        const int64_t before = c;
        // Repetitions may stop short even at the end of a list: the rest
        // matched after them still demands the end of the text.
        if (!s.inner(pattern, s.pos + size_t(c), c, true, s.inverted, s.caseSensitive))
            return false;
        ++k;
        if (c == before) {
            if (node.Min <= node.Max)
                k = std::max<int64_t>(k, node.Min);
            done = true;
        }
        return true;
    };
    bool result = false;
    if (node.Greedy || s.isLast()) {
        while (!done && c < left && k < node.Max && once()) {
        }
        result = k >= node.Min && s.rest(c);
    } else {
        while (!result && !done && c < left && k < node.Max && once())
            result = k >= node.Min && s.rest(c);
    }
    n = s.clamp(c);
    return result;
}

bool MatchNoCase(const Step& s, int64_t& n)
{
    int64_t local = 0;
    const bool matched = s.inner(s.node().Sub.front(), s.pos, local, s.innerOpenEnd(), s.inverted, false);
    n = s.clamp(local);
    return matched && s.rest(n);
}

bool MatchFuzzy(const Step& s, int64_t& n)
{
    const WildcardRec& node = s.node();
    const std::u32string_view rest = s.text.substr(s.pos);
    const std::u32string text = s.caseSensitive ? std::u32string(rest) : FoldCase(rest);
    const std::u32string wanted = s.caseSensitive ? node.Text : FoldCase(node.Text);
    int64_t best = 0;
    int bestScore = -1;
    // Both scans accept a window that reaches the threshold: a threshold of
    // 100 must still accept the text itself.
    const auto consider = [&](size_t l) {
        const int score = SimilarityPercent(wanted, std::u32string_view(text).substr(0, l));
        if (score >= node.Min && score > bestScore) {
            best = int64_t(l);
            bestScore = score;
        }
        return score;
    };
    if (node.Greedy || s.isLast()) {
        for (size_t l = 1; l <= text.size(); ++l)
            if (consider(l) < node.Min && l > wanted.size())
                break;
        n = best;
        return best > 0 && s.rest(best);
    }
    for (size_t l = 1; l <= text.size(); ++l) {
        consider(l);
        // The nodes after this one matched from l on, so l is what this
        // part consumed, even when its best window is shorter.
        if (best > 0 && s.rest(int64_t(l))) {
            n = int64_t(l);
            return true;
        }
    }
    n = best;
    return false;
}

} // namespace

std::u32string EscapeMask(std::u32string_view mask)
{
    std::u32string out;
    bool escaped = false;
    for (const char32_t c : mask) {
        if (!escaped) {
            out += c;
            escaped = c == U'\\';
            continue;
        }
        out += U'$';
        switch (c) {
        case U'c': out += U"0D"; break;
        case U'l': out += U"0A"; break;
        case U's': out += U"20"; break;
        case U't': out += U"09"; break;
        default: out += HexCode(c); break;
        }
        escaped = false;
    }
    return out;
}

std::u32string UnescapeMaskText(std::u32string_view text)
{
    std::u32string out;
    bool escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (!escaped && c == U'\\') {
            escaped = true;
            continue;
        }
        if (escaped && c == U'$') {
            const std::u32string_view code = text.substr(i + 1);
            if (const int64_t v = ReadHex(code, 2); v >= 0) {
                out += char32_t(v);
                i += 2;
                escaped = false;
                continue;
            }
            if (const int64_t v = code.empty() || code[0] != U'u' ? -1 : ReadHex(code.substr(1), 6);
                v >= 0 && v <= 0x10FFFF) {
                out += char32_t(v);
                i += 7;
                escaped = false;
                continue;
            }
        }
        out += c;
        escaped = false;
    }
    return out;
}

std::u32string GetListItem(std::u32string_view text, int Item, bool Nested)
{
    std::u32string item, closers;
    int index = 1;
    for (const char32_t c : text) {
        if (Nested) {
            if (!closers.empty() && c == closers.back())
                closers.pop_back();
            else if (const char32_t closer = CloserOf(c, true))
                closers += closer;
        }
        if (c == U';' && closers.empty()) {
            if (index == Item)
                return item;
            ++index;
            item.clear();
        } else {
            item += c;
        }
    }
    return index == Item ? item : std::u32string();
}

WildcardRec& AddMaskNode(aWildcard& nodes) { return *nodes.emplace_back(std::make_unique<WildcardRec>()); }

namespace {

WildcardRec& AddNode(aWildcard& nodes, TWildcardKind kind, bool required)
{
    WildcardRec& node = AddMaskNode(nodes);
    node.Kind = kind;
    node.Required = required;
    return node;
}

// A group complete with its closer: the text between the brackets is buffer.
void CompileGroup(aWildcard& nodes, char32_t closer, std::u32string_view buffer)
{
    if (closer == U')') {
        ParseFunctionGroup(nodes, buffer);
    } else if (closer == U'>') {
        WildcardRec& node = AddNode(nodes, wkNegation, true);
        CompileMask(node.Sub.emplace_back(), buffer);
    } else {
        WildcardRec& node = AddNode(nodes, wkAlternatives, true);
        for (int i = 1;; ++i) {
            const std::u32string alternative = GetListItem(buffer, i, true);
            if (alternative.empty())
                break;
            CompileMask(node.Sub.emplace_back(), alternative);
        }
    }
}

} // namespace

void CompileMask(aWildcard& nodes, std::u32string_view escapedMask)
{
    nodes.clear();
    std::u32string buffer, closers;
    bool inClass = false;
    for (size_t pos = 0; pos <= escapedMask.size(); ++pos) {
        const bool atEnd = pos == escapedMask.size();
        if (inClass || !closers.empty()) {
            if (atEnd)
                return;  // an unclosed class or group is dropped
            const char32_t c = escapedMask[pos];
            if (inClass) {
                if (c == U']') {
                    ParseCharClass(nodes, buffer);
                    buffer.clear();
                    inClass = false;
                } else {
                    buffer += c;
                }
                continue;
            }
            if (c == closers.back()) {
                closers.pop_back();
            } else if (const char32_t closer = CloserOf(c, false)) {
                if (closers.size() == kMaxNesting)
                    return;
                closers += closer;
            }
            if (!closers.empty()) {
                buffer += c;
            } else {
                CompileGroup(nodes, c, buffer);
                buffer.clear();
            }
            continue;
        }
        const char32_t c = atEnd ? 0 : escapedMask[pos];
        if (!atEnd && !IsMetaChar(c)) {
            buffer += c;
            continue;
        }
        if (!buffer.empty()) {
            WildcardRec& node = AddNode(nodes, wkLiteral, true);
            node.Text = UnescapeMaskText(buffer);
            node.Max = int32_t(node.Text.size());
            buffer.clear();
        }
        switch (c) {
        case U'?': AddNode(nodes, wkAnyChar, true); break;
        case U'_': AddNode(nodes, wkAnyChar, false); break;
        case U'%': AddNode(nodes, wkAnyRun, true); break;
        case U'*': AddNode(nodes, wkAnyRun, false); break;
        case U'#': {
            // One digit, as "?" is one character.
            WildcardRec& node = AddNode(nodes, wkCharSet, true);
            AddChars(node.Allowed, U'0', U'9');
            node.Min = node.Max = 1;
            break;
        }
        case U'[': inClass = true; break;
        case U'(': case U'<': case U'{': closers += CloserOf(c, false); break;
        default: break;  // "@" and the end of the mask only end the literal
        }
    }
}

void ParseCharClass(aWildcard& nodes, std::u32string_view classText)
{
    if (classText.empty())
        return;
    WildcardRec& node = AddNode(nodes, wkCharSet, true);
    node.Min = node.Max = 1;
    std::u32string_view items = classText;
    if (const size_t colon = classText.find(U':'); colon != std::u32string_view::npos) {
        std::u32string_view count = classText.substr(0, colon);
        items = classText.substr(colon + 1);
        if (count.empty()) {
            node.Min = 0;
            node.Max = 1;
            node.Required = false;
        } else {
            if (count[0] == U'E' || count[0] == U'e' || count[0] == U'I' || count[0] == U'i') {
                node.Greedy = count[0] == U'I' || count[0] == U'i';
                count.remove_prefix(1);
            }
            if (!count.empty()) {
                switch (count[0]) {
                case U'%': node.Min = 1; node.Max = kMaxCount; break;
                case U'*': node.Min = 0; node.Max = kMaxCount; break;
                case U'?': node.Min = 1; node.Max = 1; break;
                case U'_': node.Min = 0; node.Max = 1; break;
                default:
                    if (const size_t dash = count.find(U'-'); dash != std::u32string_view::npos) {
                        if (!ReadInteger(count.substr(0, dash), node.Min))
                            node.Min = 1;
                        if (!ReadInteger(count.substr(dash + 1), node.Max))
                            node.Max = kMaxCount;
                    } else {
                        if (!ReadInteger(count, node.Min))
                            node.Min = 1;
                        node.Max = node.Min;
                    }
                    break;
                }
                node.Required = node.Min > 0;
            }
        }
    }
    for (int i = 1;; ++i) {
        std::u32string item = GetListItem(items, i, false);
        const char32_t prefix = item.empty() ? 0 : item[0];
        if (prefix == U'!' || prefix == U'?')
            item.erase(0, 1);
        item = UnescapeMaskText(item);
        if (item.empty())
            break;
        TCharRanges& target = prefix == U'!' ? node.Excluded : node.Allowed;
        const bool range = item.size() == 2 && item[0] < item[1];
        for (size_t j = 0; j < item.size(); j += range ? 2 : 1) {
            const char32_t last = range ? item[1] : item[j];
            AddChars(target, item[j], last);
            if (prefix == U'?')
                AddChars(node.MustOccur, item[j], last);
        }
    }
}

void ParseFunctionGroup(aWildcard& nodes, std::u32string_view groupText)
{
    const std::u32string name = UnescapeMaskText(GetListItem(groupText, 1, false));
    if (name.empty())
        return;
    const bool lazy = name.size() == 2 && (name[1] == U'E' || name[1] == U'e');
    const auto plainItem = [&](int i) { return UnescapeMaskText(GetListItem(groupText, i, false)); };
    switch (name[0]) {
    case U'C': case U'c': {
        const std::u32string inner = GetListItem(groupText, 2, true);
        if (inner.empty())
            return;
        CompileMask(AddNode(nodes, wkNoCase, false).Sub.emplace_back(), inner);
        return;
    }
    case U'F': case U'f': {
        const std::u32string text = plainItem(2);
        int32_t percent;
        if (text.empty() || !ReadInteger(plainItem(3), percent))
            return;
        WildcardRec& node = AddNode(nodes, wkFuzzy, true);
        node.Text = text;
        node.Max = int32_t(text.size());
        node.Min = percent;
        node.Greedy = !lazy;
        return;
    }
    case U'N': case U'n': {
        double low, high;
        const std::u32string separator = plainItem(4);
        if (!ReadReal(plainItem(2), low) || !ReadReal(plainItem(3), high) || separator.size() > 1)
            return;
        WildcardRec& node = AddNode(nodes, wkNumber, true);
        node.MinValue = low;
        node.MaxValue = high;
        node.DecimalSep = separator.empty() ? U'.' : separator[0];
        node.Text = plainItem(5);
        return;
    }
    case U'R': case U'r': {
        const std::u32string inner = GetListItem(groupText, 2, true);
        if (inner.empty())
            return;
        double count;
        WildcardRec& node = AddNode(nodes, wkRepeat, false);
        node.Min = ReadReal(GetListItem(groupText, 3, true), count) ? TruncatedCount(count) : 0;
        node.Max = ReadReal(GetListItem(groupText, 4, true), count) ? TruncatedCount(count) : kMaxCount;
        node.Greedy = !lazy;
        CompileMask(node.Sub.emplace_back(), inner);
        return;
    }
    default:
        return;
    }
}

namespace {

// The step itself, its additions going to consumed.
bool MatchStep(const Step& s)
{
    const WildcardRec& node = s.node();
    if (s.pos >= s.text.size())
        return !node.Required && s.rest(0);
    if (node.Kind == wkCharSet && node.Required && node.Min > int64_t(s.left()))
        return false;

    int64_t n = 0;
    bool result = false;
    switch (node.Kind) {
    case wkLiteral: result = MatchLiteral(s, n); break;
    case wkAnyChar: result = MatchAnyChar(s, n); break;
    case wkAnyRun: result = MatchAnyRun(s, n); break;
    case wkCharSet: result = MatchCharSet(s, n); break;
    case wkAlternatives: result = MatchAlternatives(s, n); break;
    case wkNegation: result = MatchNegation(s, n); break;
    case wkNumber: result = MatchNumber(s, n); break;
    case wkRepeat: result = MatchRepeat(s, n); break;
    case wkNoCase: result = MatchNoCase(s, n); break;
    case wkFuzzy: result = MatchFuzzy(s, n); break;
    }
    // Without a negation this counts the nodes of the successful way; inside
    // one, the nodes of the ways that failed.
    if (result != s.inverted)
        AddCount(s.consumed, n);
    return result;
}

int64_t WorkOut(const aWildcard& nodes, uint32_t base, size_t index, std::u32string_view text, size_t pos,
                bool openEnd, bool inverted, bool caseSensitive, MatchMemory& memory, int64_t& known)
{
    int64_t added = 0;
    const Step step{nodes, base, index, text, pos, added, openEnd, inverted, caseSensitive, memory};
    const bool result = MatchStep(step);
    // The reference stays valid: the tables never grow while a match runs.
    known = added * 2 + int64_t(result);
    return known;
}

} // namespace

bool MatchNodes(const aWildcard& nodes, size_t Index, std::u32string_view text, size_t Pos, int64_t& Consumed,
                bool OpenEnd, bool Inverted, bool CaseSensitive)
{
    // Every position past the end stands for the end.
    Pos = std::min(Pos, text.size());
    MatchMemory memory(nodes, text.size());
    return Match(nodes, 0, Index, text, Pos, Consumed, OpenEnd, Inverted, CaseSensitive, memory);
}

bool MatchesSuperMask(const std::string& text, const std::string& mask, int StartPos)
{
    std::u32string chars = ToCodePoints(text);
    if (const size_t nul = chars.find(U'\0'); nul != std::u32string::npos)
        chars.resize(nul);
    if (StartPos < 1 || size_t(StartPos) > chars.size() + 1)
        return false;
    aWildcard nodes;
    CompileMask(nodes, EscapeMask(ToCodePoints(mask)));
    int64_t consumed = 0;
    return MatchNodes(nodes, 0, std::u32string_view(chars).substr(size_t(StartPos) - 1), 0, consumed, false,
                      false, true);
}

TCommonSubstring LongestCommonSubstring(std::u32string_view a, std::u32string_view b, size_t LenA, size_t LenB)
{
    TCommonSubstring best;
    for (size_t i = 0; i < LenA; ++i)
        for (size_t j = 0; j < LenB; ++j) {
            size_t len = 0;
            while (i + len < LenA && j + len < LenB && a[i + len] == b[j + len])
                ++len;
            if (len > best.Length)
                best = {i, j, len};
        }
    return best;
}

void CountCommonChars(std::u32string_view a, std::u32string_view b, size_t LenA, size_t LenB, double& Sum)
{
    if (LenA == 0 || LenB == 0)
        return;
    const TCommonSubstring common = LongestCommonSubstring(a, b, LenA, LenB);
    if (common.Length == 0)
        return;
    Sum += 2.0 * double(common.Length);
    CountCommonChars(a, b, common.StartA, common.StartB, Sum);
    const size_t endA = common.StartA + common.Length, endB = common.StartB + common.Length;
    if (endA < LenA && endB < LenB)
        CountCommonChars(a.substr(endA), b.substr(endB), LenA - endA, LenB - endB, Sum);
}

int SimilarityPercent(std::u32string_view a, std::u32string_view b)
{
    if (a.empty() || b.empty())
        return 0;
    double sum = 0;
    CountCommonChars(a, b, a.size(), b.size(), sum);
    // The default rounding mode takes an exact half to the even neighbour.
    return int(std::nearbyint(sum / double(a.size() + b.size()) * 100));
}
