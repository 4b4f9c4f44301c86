/*
 * Tests TPageProducer: how it finds "<#NAME params>" tags in a template, splits and URL-decodes
 * their parameters, and replaces each tag with the text its OnHTMLTag handler returns. It also
 * checks which errors stop an expansion and which handlers have run by then. Templates come from a
 * string, from page text of an earlier pass or from a file. A file-based template is limited to
 * lines that fit a 4096-byte window; the other two sources are not. The last test expands one
 * producer from inside another producer's handler.
 */
#include "PageProducer.h"

#include "SysUtils.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Records every call; upper-case names are replaced by "[NAME|param|...]",
// and LOOP by a tag text that must not be expanded again.
struct Recorder {
    // Holds the name of every tag the handler saw, in the order the producer called it.
    std::vector<std::string> calls;

    // The lambda captures this, so the Recorder must outlive every expansion that uses the
    // handler.
    THTMLTagEvent handler()
    {
        return [this](const std::string& tag, const TTagParams& params, std::string& replaceText) {
            // Each call must start with an empty replacement text.
            EXPECT_TRUE(replaceText.empty());
            calls.push_back(tag);
            if (tag == "LOOP") {
                // This returns a tag's text. Seeing it unchanged in the result shows that
                // replacements are not scanned again.
                replaceText = "<#TITLE>";
                return;
            }
            // Names that are empty, not upper case, or "UNKNOWN" get no replacement, so the tag
            // vanishes from the output.
            if (tag.empty() || tag != UpperCaseAscii(tag) || tag == "UNKNOWN")
                return;
            replaceText = "[" + tag;
            for (const std::string& p : params)
                replaceText += "|" + p;
            replaceText += "]";
        };
    }
};

// Uses a fresh Recorder and producer for each call, so no calls carry over between cases.
std::string expand(const std::string& text)
{
    Recorder recorder;
    TPageProducer producer;
    producer.SetOnHTMLTag(recorder.handler());
    return producer.ContentFromString(text);
}

// Returns the message of the first Exception thrown, or "(no error)" if the expansion finishes.
std::string errorOf(const std::string& text)
{
    try {
        expand(text);
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(no error)";
}

struct ExpandCase {
    const char* name;
    std::string text;
    std::string expected;
    friend void PrintTo(const ExpandCase& c, std::ostream* os) { *os << c.name; }
};

class TemplateLanguage : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(TemplateLanguage, Expands)
{
    EXPECT_EQ(expand(GetParam().text), GetParam().expected);
}

// The URL decoding case shows the rules: "a+b%41%%%7e" turns "+" into a blank, "%41" into "A",
// "%%" into "%" and "%7e" into "~", giving "a bA%~". Inside quotes, the other kind of quote
// becomes an HTML reference.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateLanguage,
    ::testing::Values(
        ExpandCase{"PlainTextKeepsEveryBlank", "a  b\t\r\n c \x01 d", "a  b\t\r\n c \x01 d"},
        ExpandCase{"Tag", "<p><#TITLE></p>", "<p>[TITLE]</p>"},
        ExpandCase{"BlanksAndLineBreaksInsideTheOpening", "x< \r\n#\n  TITLE>y", "x[TITLE]y"},
        ExpandCase{"LessThanFollowedByBlankLosesTheBlank", "a < b <  c", "a <b <c"},
        ExpandCase{"DoubledLessThanLeavesTheTagText", "<<#TITLE>", "<<#TITLE>"},
        ExpandCase{"TagInsideComment", "<!-- <#TITLE> -->", "<!-- [TITLE] -->"},
        ExpandCase{"UnrecognisedTagDisappears", "a<#UNKNOWN>b<#title>c", "abc"},
        ExpandCase{"ReplacementIsNotExpandedAgain", "<#LOOP>", "<#TITLE>"},
        ExpandCase{"IdentifierWithDigitsAndUnderscore", "<#IMG_2X>", "[IMG_2X]"},
        ExpandCase{"NameIsTheNextTokenOnly", "<#A-B>", "[A|-B]"},
        ExpandCase{"ParametersSplitAtSpacesAndLineBreaks", "<#T  a b\r\nc >", "[T|a|b|c]"},
        ExpandCase{"DoubleQuotedParameterStaysTogether", "<#T \"a b\" c>", "[T|a b|c]"},
        ExpandCase{"GreaterThanInsideQuotes", "<#T x=\">\" y='>'>z", "[T|x=\">\"|y='>']z"},
        ExpandCase{"UrlDecoding", "<#T a+b%41%%%7e>", "[T|a bA%~]"},
        ExpandCase{"OtherQuoteInsideQuotes", "<#T \"it's\" 'a\"b'>", "[T|it&#39;s|a&quot;b]"},
        ExpandCase{"UnclosedTagRunsToTheEnd", "a<#TITLE b c", "a[TITLE|b|c]"},
        ExpandCase{"LessThanAtTheEnd", "a<", "a<"},
        ExpandCase{"OpeningAtTheEndHasNoName", "a<#", "a"},
        ExpandCase{"ByteZeroEndsTheText", std::string("ab\0<#TITLE>", 11), "ab"},
        ExpandCase{"Utf8BytesPassUnchanged", "\xD0\x9F\xD1\x80\xD0\xB8 <#TITLE> \xE2\x82\xAC",
                   "\xD0\x9F\xD1\x80\xD0\xB8 [TITLE] \xE2\x82\xAC"}),
    [](const ::testing::TestParamInfo<ExpandCase>& info) { return std::string(info.param.name); });

TEST(TemplateLanguageErrors, BadPercentInParametersStopsTheExpansion)
{
    // A "%" with fewer than two characters after it gives the "Error decoding" message; bad hex
    // digits give "Invalid URL encoded character". The position is the 1-based place of "%" in the
    // parameter as written, and the opening quote counts: in "%4z" it is 2.
    EXPECT_EQ(errorOf("<#T ab%4>"), "Error decoding URL style (%XX) encoded string at position 3");
    EXPECT_EQ(errorOf("<#T a%>"), "Error decoding URL style (%XX) encoded string at position 2");
    EXPECT_EQ(errorOf("<#T %G1>"), "Invalid URL encoded character (%G1) at position 1");
    EXPECT_EQ(errorOf("<#T x \"%4z\">"), "Invalid URL encoded character (%4z) at position 2");
}

TEST(TemplateLanguageErrors, HandlersBeforeTheBadTagHaveRun)
{
    Recorder recorder;
    TPageProducer producer;
    producer.SetOnHTMLTag(recorder.handler());
    // "%" alone in SECOND's parameter fails before SECOND's handler runs, and THIRD is never
    // reached.
    EXPECT_THROW(producer.ContentFromString("<#FIRST> <#SECOND %> <#THIRD>"), Exception);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"FIRST"});
}

// Lines must fit the 4096-byte read window: a line of 4095 bytes or more
// before its line feed fails when at least 4096 bytes remain from its start.
TEST(TemplateLanguageErrors, LineTooLong)
{
    // 4094 bytes plus the line feed is 4095, which fits the window.
    const std::string fits(4094, 'x');
    const std::string tooLong(4095, 'x');
    EXPECT_EQ(expand("a\n" + fits + "\nb"), "a\n" + fits + "\nb");
    // This text is only 4095 bytes in all, so fewer than 4096 bytes remain from the line's start
    // and it passes.
    EXPECT_EQ(expand(tooLong), tooLong);  // fewer than 4096 bytes in all
    EXPECT_EQ(errorOf("a\n" + tooLong + "\n"), "Line too long on line 2");
    // Lines are counted by their line feeds, with CR LF as one break. The third line is 4096 bytes
    // without a line feed.
    EXPECT_EQ(errorOf("a\r\nb\r\n" + tooLong + "x"), "Line too long on line 3");
    EXPECT_EQ(errorOf(std::string(5000, 'y')), "Line too long on line 1");
}

TEST(TemplateLanguageErrors, TagsBeforeTheLongLineAreHandled)
{
    Recorder recorder;
    TPageProducer producer;
    producer.SetOnHTMLTag(recorder.handler());
    // FIRST and SECOND lie on lines before the 5000-byte line. THIRD lies on that long line, so
    // its handler is never called.
    const std::string text = "<#FIRST>\n<#SECOND>\n" + std::string(5000, 'z') + "<#THIRD>";
    EXPECT_THROW(producer.ContentFromString(text), Exception);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"FIRST", "SECOND"}));
}

// A page of an earlier pass is expanded by the same rules, but its lines
// are as long as the texts placed in it made them.
TEST(PageText, LinesOfAnyLength)
{
    Recorder recorder;
    TPageProducer producer;
    producer.SetOnHTMLTag(recorder.handler());
    const std::string line(10000, 'z');
    // With page text, lines of 10000 bytes pass. Tags still get URL decoding ("x%41" gives "xA"),
    // and "<<#NO>" stays as text.
    EXPECT_EQ(producer.ContentFromPageText("a\r\n" + line + "<#NAV x%41>" + line + "\r\n<<#NO>"),
              "a\r\n" + line + "[NAV|xA]" + line + "\r\n<<#NO>");
    // A bad escape still raises an exception here.
    EXPECT_THROW(producer.ContentFromPageText("<#T %G1>" + line), Exception);
}

TEST(TemplateFile, ReadAnewAtEveryCall)
{
    ScratchDir dir;
    Recorder recorder;
    TPageProducer producer;
    producer.SetOnHTMLTag(recorder.handler());
    // The file is named before it exists. Each Content() call opens it again, so the second call
    // sees the rewritten text.
    producer.SetHTMLFile(dir.file("_index.tpl"));
    writeFile(producer.HTMLFile(), "one <#TITLE>");
    EXPECT_EQ(producer.Content(), "one [TITLE]");
    writeFile(producer.HTMLFile(), "two <#NAME>\r\n");
    EXPECT_EQ(producer.Content(), "two [NAME]\r\n");
}

TEST(TemplateFile, CannotOpen)
{
    ScratchDir dir;
    TPageProducer producer;
    // Both a missing file and a folder must raise EFOpenError with the same message form.
    for (const std::string& path : {dir.file("missing.tpl"), dir.path()}) {
        producer.SetHTMLFile(path);
        try {
            producer.Content();
            FAIL() << path;
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), "Cannot open file " + path);
        }
    }
}

TEST(TemplateFile, HandlerExpandsAnotherProducer)
{
    ScratchDir dir;
    TPageProducer outer;
    TPageProducer inner;
    writeFile(dir.file("cell.tpl"), "<td><#N></td>");
    inner.SetHTMLFile(dir.file("cell.tpl"));
    int n = 0;
    // The handler reads n by reference at call time, so each inner expansion shows the loop's
    // current value.
    inner.SetOnHTMLTag([&n](const std::string& tag, const TTagParams&, std::string& r) {
        if (tag == "N")
            r = std::to_string(n);
    });
    outer.SetOnHTMLTag([&](const std::string& tag, const TTagParams&, std::string& r) {
        if (tag == "CELLS")
            for (n = 1; n <= 3; ++n)
                r += inner.Content();
    });
    EXPECT_EQ(outer.ContentFromString("<tr><#CELLS></tr>"), "<tr><td>1</td><td>2</td><td>3</td></tr>");
}

} // namespace
