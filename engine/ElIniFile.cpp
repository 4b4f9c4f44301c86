#include "ElIniFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <unordered_map>

#include "FileOps.h"
#include "PrjConst.h"
#include "SysUtils.h"

struct TElIniFile::Node {
    enum class Kind { Section, Value, List, Bare };
    Kind kind = Kind::Value;
    std::string name;                // as first created
    std::string text;                // a value's text, or a bare line
    std::vector<std::string> items;  // a list value's items
    std::vector<std::unique_ptr<Node>> children;
    // The sections and the values among the children by their compared
    // names, so that a section of tens of thousands of values is searched
    // without a scan; bare lines have no name.
    std::unordered_map<std::string, Node*> sectionIndex, valueIndex;

    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    // Frees the levels below one after the other: a file may nest sections
    // far deeper than the stack would allow recursion.
    ~Node()
    {
        if (!children.empty())
            ClearChildren();
    }

    void ClearChildren()
    {
        std::vector<std::unique_ptr<Node>> pending = std::move(children);
        children.clear();
        sectionIndex.clear();
        valueIndex.clear();
        while (!pending.empty()) {
            std::unique_ptr<Node> node = std::move(pending.back());
            pending.pop_back();
            for (auto& c : node->children)
                pending.push_back(std::move(c));
            node->children.clear();
        }
    }

    static std::string Key(const std::string& name) { return LowerCaseAscii(Trim(name)); }

    Node* Child(const std::string& childName, bool section) const
    {
        const auto& index = section ? sectionIndex : valueIndex;
        const auto found = index.find(Key(childName));
        return found == index.end() ? nullptr : found->second;
    }

    Node* Add(Kind k, const std::string& childName)
    {
        auto n = std::make_unique<Node>();
        n->kind = k;
        n->name = childName;
        if (k != Kind::Bare)
            (k == Kind::Section ? sectionIndex : valueIndex).emplace(Key(childName), n.get());
        children.push_back(std::move(n));
        return children.back().get();
    }
};

namespace {

constexpr char kDelimiter = '\\';
const char* const kCrLf = "\r\n";

// Every saved section header spells out its whole path, so a file that
// nested sections without limit would save as the square of its size (and
// the program itself uses one level). 32 levels bound a saved file to about
// 32 times the headers that were read.
constexpr size_t kMaxSectionDepth = 32;

size_t depthOf(const std::string& path) { return size_t(std::count(path.begin(), path.end(), kDelimiter)) + 1; }

// The levels of a section path; empty when a level is empty or when there
// are more than kMaxSectionDepth of them.
std::optional<std::vector<std::string>> splitPath(const std::string& path)
{
    if (depthOf(path) > kMaxSectionDepth)
        return std::nullopt;
    std::vector<std::string> levels;
    size_t from = 0;
    for (;;) {
        const size_t at = path.find(kDelimiter, from);
        const std::string level = path.substr(from, at == std::string::npos ? std::string::npos : at - from);
        if (Trim(level).empty())
            return std::nullopt;
        levels.push_back(level);
        if (at == std::string::npos)
            return levels;
        from = at + 1;
    }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpperHex(char c) { return isDigit(c) || (c >= 'A' && c <= 'F'); }
int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// An integer as the system prints one: decimal without leading zeros, or
// "$" / "0x" and upper-case hexadecimal digits without leading zeros.
std::optional<int64_t> canonicalInteger(const std::string& s)
{
    auto hexDigits = [](const std::string& d) -> std::optional<int64_t> {
        if (d.empty() || d.size() > 8 || (d[0] == '0' && d.size() > 1))
            return std::nullopt;
        int64_t v = 0;
        for (char c : d) {
            if (!isUpperHex(c))
                return std::nullopt;
            v = v * 16 + hexValue(c);
        }
        return int64_t(int32_t(uint32_t(v)));
    };
    if (s.size() > 1 && s[0] == '$')
        return hexDigits(s.substr(1));
    if (s.size() > 2 && s[0] == '0' && s[1] == 'x')
        return hexDigits(s.substr(2));
    const size_t start = (!s.empty() && s[0] == '-') ? 1 : 0;
    const std::string digits = s.substr(start);
    if (digits.empty() || digits.size() > 10 || (digits[0] == '0' && digits.size() > 1))
        return std::nullopt;
    for (char c : digits)
        if (!isDigit(c))
            return std::nullopt;
    if (start == 1 && digits == "0")
        return std::nullopt;
    const int64_t v = std::strtoll(s.c_str(), nullptr, 10);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return v;
}

// A decimal fraction in its shortest printed form, such as "1.5".
std::optional<double> canonicalFraction(const std::string& s)
{
    const size_t start = (!s.empty() && s[0] == '-') ? 1 : 0;
    const size_t dot = s.find('.');
    if (dot == std::string::npos || dot == start || dot + 1 >= s.size())
        return std::nullopt;
    const std::string whole = s.substr(start, dot - start);
    const std::string frac = s.substr(dot + 1);
    if (whole.size() > 1 && whole[0] == '0')
        return std::nullopt;
    for (char c : whole + frac)
        if (!isDigit(c))
            return std::nullopt;
    if (frac.back() == '0')
        return std::nullopt;
    return std::strtod(s.c_str(), nullptr);
}

// The lenient integer reading: leading blanks, a sign, then "$", "x" or
// "0x" and hexadecimal digits, or decimal digits, up to the end.
std::optional<int32_t> parseInteger(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size())
        return std::nullopt;
    uint64_t v = 0;
    for (; i < s.size(); ++i) {
        const int d = base == 16 ? hexValue(s[i]) : (isDigit(s[i]) ? s[i] - '0' : -1);
        if (d < 0)
            return std::nullopt;
        v = v * uint64_t(base) + uint64_t(d);
        if (v > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (base == 16)
        return int32_t(uint32_t(negative ? 0 - v : v));
    const int64_t signedValue = negative ? -int64_t(v) : int64_t(v);
    if (signedValue < std::numeric_limits<int32_t>::min() || signedValue > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(signedValue);
}

// The position of the first "=" outside double quotes, or npos.
size_t findDivChar(const std::string& line)
{
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == '=' && !quoted)
            return i;
    }
    return std::string::npos;
}

bool holdsLineEnd(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

// A text for an error message: control characters spelled out, so that a
// line break shows where it stands, and a long text cut short.
std::string shown(const std::string& s)
{
    constexpr size_t kMaxShown = 200;
    std::string out;
    for (size_t i = 0; i < s.size() && i < kMaxShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c == 0x7F)
            out += Format("\\x%02X", unsigned(c));
        else
            out += char(c);
    }
    if (s.size() > kMaxShown)
        out += "...";
    return out;
}

// Why a section path cannot be written so that its header reads back as
// the same path; empty when it can.
std::string sectionPathFault(const std::string& path)
{
    if (holdsLineEnd(path))
        return SStoreLineEndNotKept();
    // A header's text from its first ";" on is a comment.
    if (path.find(';') != std::string::npos)
        return SStoreSectionSemicolon();
    if (depthOf(path) > kMaxSectionDepth)
        return SStoreSectionTooDeep(kMaxSectionDepth);
    if (!splitPath(path))
        return SStoreSectionEmptyLevel();
    return {};
}

// Why a value name cannot be written so that its line reads back under the
// same name; empty when it can.
std::string valueNameFault(const std::string& name)
{
    if (name.empty())
        return SStoreNameEmpty();
    if (holdsLineEnd(name))
        return SStoreLineEndNotKept();
    if (name[0] == ';' || name[0] == '[')
        return SStoreNameStart();
    if (findDivChar(name + "=") != name.size())
        return SStoreNameEquals();
    if (name.back() == ']' && name.find('[') != std::string::npos)
        return SStoreNameBracket();
    return {};
}

} // namespace

bool TElIniFile::CanKeepValue(const std::string& text) { return !holdsLineEnd(text); }

void TElIniFile::CheckWrite(const std::string& section, const std::string& name, const std::string& text)
{
    if (const std::string fault = sectionPathFault(section); !fault.empty())
        throw Exception(SStoreSectionRefused(shown(section), fault));
    if (const std::string fault = valueNameFault(name); !fault.empty())
        throw Exception(SStoreNameRefused(shown(name), shown(section), fault));
    if (!CanKeepValue(text))
        throw Exception(SStoreValueRefused(shown(text), shown(name), shown(section), SStoreLineEndNotKept()));
}

TElIniFile::TElIniFile() : root_(std::make_unique<Node>()) { root_->kind = Node::Kind::Section; }

TElIniFile::~TElIniFile()
{
    if (!LazyWrite || !modified_)
        return;
    try {
        Save();
    } catch (...) {
        // The save at program end reports nothing.
    }
}

TElIniFile::Node* TElIniFile::FindSection(const std::string& path) const
{
    const auto levels = splitPath(path);
    if (!levels)
        return nullptr;
    Node* node = root_.get();
    for (const auto& level : *levels) {
        node = node->Child(level, true);
        if (!node)
            return nullptr;
    }
    return node;
}

TElIniFile::Node* TElIniFile::ForceSection(const std::string& path)
{
    const auto levels = splitPath(path);
    if (!levels)
        return nullptr;
    Node* node = root_.get();
    for (const auto& level : *levels) {
        Node* child = node->Child(level, true);
        if (!child) {
            child = node->Add(Node::Kind::Section, level);
            modified_ = true;
        }
        node = child;
    }
    return node;
}

const TElIniFile::Node* TElIniFile::FindValue(const std::string& section, const std::string& name) const
{
    const Node* s = FindSection(section);
    return s ? s->Child(name, false) : nullptr;
}

std::string TElIniFile::ReadString(const std::string& section, const std::string& name,
                                   const std::string& defaultValue, bool* found) const
{
    const Node* v = FindValue(section, name);
    if (found)
        *found = v != nullptr;
    if (!v)
        return defaultValue;
    if (v->kind == Node::Kind::List) {
        std::string s;
        for (const auto& item : v->items)
            s += item + kCrLf;
        return s;
    }
    return v->text;
}

std::vector<std::string> TElIniFile::ReadSection(const std::string& section) const
{
    std::vector<std::string> names;
    if (const Node* s = FindSection(section))
        for (const auto& c : s->children)
            if (c->kind == Node::Kind::Value || c->kind == Node::Kind::List)
                names.push_back(c->name);
    return names;
}

int32_t TElIniFile::ReadInteger(const std::string& section, const std::string& name, int32_t defaultValue) const
{
    bool found = false;
    const std::string s = ReadString(section, name, std::string(), &found);
    if (!found)
        return defaultValue;
    if (SameTextAscii(s, "true"))
        return 1;
    if (SameTextAscii(s, "false"))
        return 0;
    if (const auto v = canonicalInteger(s))
        return int32_t(*v);
    if (const auto f = canonicalFraction(s)) {
        const double r = std::nearbyint(*f);  // the default rounding: halves to even
        if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
            return defaultValue;
        return int32_t(r);
    }
    return parseInteger(s).value_or(defaultValue);
}

bool TElIniFile::ReadBool(const std::string& section, const std::string& name, bool defaultValue) const
{
    bool found = false;
    const std::string s = ReadString(section, name, std::string(), &found);
    if (!found)
        return defaultValue;
    if (SameTextAscii(s, "true"))
        return true;
    if (SameTextAscii(s, "false"))
        return false;
    if (const auto v = canonicalInteger(s))
        return *v != 0;
    return defaultValue;
}

void TElIniFile::SetValue(const std::string& section, const std::string& name, const std::string& text)
{
    // Refused before anything changes: a store that was saved as it stands
    // reads back as it stands.
    CheckWrite(section, name, text);
    Node* s = ForceSection(section);
    Node* v = s->Child(name, false);
    if (!v)
        v = s->Add(Node::Kind::Value, name);
    v->kind = Node::Kind::Value;
    v->items.clear();
    v->text = text;
    modified_ = true;
}

void TElIniFile::WriteString(const std::string& section, const std::string& name, const std::string& value)
{
    SetValue(section, name, value);
}

void TElIniFile::WriteInteger(const std::string& section, const std::string& name, int32_t value)
{
    SetValue(section, name, std::to_string(value));
}

void TElIniFile::WriteBool(const std::string& section, const std::string& name, bool value)
{
    SetValue(section, name, value ? "true" : "false");
}

bool TElIniFile::ClearKey(const std::string& section)
{
    Node* s = FindSection(section);
    if (!s)
        return false;
    s->ClearChildren();
    modified_ = true;
    return true;
}

void TElIniFile::ParseText(const std::string& text)
{
    Node* current = root_.get();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;

        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            std::string header = line;
            const size_t semicolon = header.find(';');
            if (semicolon != std::string::npos)
                header = TrimRight(header.substr(0, semicolon));
            if (!header.empty() && header.back() == ']')
                header.pop_back();
            const std::string sectionPath = header.substr(1);
            if (depthOf(sectionPath) > kMaxSectionDepth)
                throw EFOpenError(SStoreFileTooDeep(path_, kMaxSectionDepth));
            // A header that names no usable section skips its lines.
            current = ForceSection(sectionPath);
            continue;
        }
        if (!current)
            continue;
        const size_t div = findDivChar(line);
        if (div == std::string::npos) {
            current->Add(Node::Kind::Bare, std::string())->text = line;
            continue;
        }
        std::string name = line.substr(0, div);
        const std::string value = line.substr(div + 1);
        if (name.empty())
            continue;
        bool listItem = false;
        const size_t open = name.find('[');
        if (!name.empty() && name.back() == ']' && open != std::string::npos) {
            const std::string index = name.substr(open + 1, name.size() - open - 2);
            name = name.substr(0, open);
            const auto n = parseInteger(index);
            listItem = n && *n != -1;
        }
        Node* v = current->Child(name, false);
        if (!v)
            v = current->Add(listItem ? Node::Kind::List : Node::Kind::Value, name);
        if (listItem) {
            if (v->kind != Node::Kind::List) {
                v->kind = Node::Kind::List;
                v->text.clear();
            }
            v->items.push_back(value);
        } else {
            v->kind = Node::Kind::Value;
            v->items.clear();
            v->text = value;
        }
    }
}

std::vector<uint8_t> ReadSettingsFileBytes(const std::string& path)
{
    // Only a regular file is read, and only as much as it held when opened:
    // a named pipe or a link to a device given as a project would wait or
    // read for ever.
    const TReadOnlyFile file(path);
    if (file.Size() > kMaxSettingsFileBytes)
        throw ESettingsFileTooLarge(SSettingsFileTooLarge(path, file.Size(), kMaxSettingsFileBytes));
    return file.ReadPrefix(SIZE_MAX);
}

bool TElIniFile::Load()
{
    root_->ClearChildren();
    std::vector<uint8_t> data;
    try {
        data = ReadSettingsFileBytes(path_);
    } catch (const ESettingsFileTooLarge&) {
        throw;
    } catch (const EFOpenError&) {
        throw EFOpenError(Format("Cannot open file %s", path_.c_str()));
    }
    std::string text(data.begin(), data.end());
    // Editors may begin a UTF-8 file with a byte order mark; it belongs to
    // no line.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    const size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    const bool wasModified = modified_;
    try {
        ParseText(text);
    } catch (...) {
        root_->ClearChildren();
        modified_ = wasModified;
        throw;
    }
    return true;
}

namespace {

void saveValues(const TElIniFile::Node& section, std::string& out)
{
    using Kind = TElIniFile::Node::Kind;
    for (const auto& c : section.children) {
        switch (c->kind) {
        case Kind::Value:
            out.append(c->name).append("=").append(c->text).append(kCrLf);
            break;
        case Kind::List:
            for (size_t i = 0; i < c->items.size(); ++i)
                out.append(c->name).append("[").append(std::to_string(i)).append("]=").append(c->items[i]).append(
                    kCrLf);
            break;
        case Kind::Bare:
            out.append(c->text).append(kCrLf);
            break;
        case Kind::Section:
            break;
        }
    }
}

} // namespace

bool TElIniFile::Save()
{
    if (path_.empty())
        return false;
    std::string out = std::string(";") + kWarningMessage + kCrLf;
    saveValues(*root_, out);
    // The sections depth first in child order, each with its whole path,
    // from a list of the sections still to write instead of recursion.
    std::vector<std::pair<const Node*, std::string>> pending;
    const auto scheduleSubSections = [&pending](const Node& section, const std::string& prefix) {
        for (auto c = section.children.rbegin(); c != section.children.rend(); ++c)
            if ((*c)->kind == Node::Kind::Section)
                pending.emplace_back(c->get(), prefix + (*c)->name);
    };
    scheduleSubSections(*root_, std::string());
    while (!pending.empty()) {
        const auto [section, path] = std::move(pending.back());
        pending.pop_back();
        out.append(kCrLf).append("[").append(path).append("]").append(kCrLf);
        saveValues(*section, out);
        scheduleSubSections(*section, path + kDelimiter);
    }

    // The store names the path alone, without the system's text.
    if (ReplaceFileContents(path_, out.data(), out.size()) != 0)
        throw EFCreateError(Format("Cannot create file %s", path_.c_str()));
    modified_ = false;
    return true;
}
