#pragma once
// The expander of the gallery page templates: every tag written
// "<#" name parameters ">" is replaced by the text that the producer's
// OnHTMLTag handler gives for it; all other text is copied byte for byte.

#include <functional>
#include <string>
#include <vector>

using TTagParams = std::vector<std::string>;
// Called once per tag with its name and decoded parameters; replaceText
// starts empty, and a handler that leaves it so makes the tag disappear.
using THTMLTagEvent =
    std::function<void(const std::string& tagString, const TTagParams& tagParams, std::string& replaceText)>;

class TPageProducer {
public:
    const std::string& HTMLFile() const { return htmlFile_; }
    void SetHTMLFile(const std::string& fileName) { htmlFile_ = fileName; }
    void SetOnHTMLTag(THTMLTagEvent handler) { onHTMLTag_ = std::move(handler); }

    // Expands the template file, read anew at every call: a template that
    // cannot be read raises EFOpenError "Cannot open file %s".
    std::string Content() const;
    // Expands the given text. Raises "Line too long on line %d" and the
    // URL-decoding errors of tag parameters; a handler may expand other
    // producers meanwhile.
    std::string ContentFromString(const std::string& text) const;
    // The same for a page that an earlier pass of ours produced: the line
    // limit is for templates, and the texts placed in a page (a long
    // caption, written as character references in a page's charset) make
    // lines of any length.
    std::string ContentFromPageText(const std::string& text) const;

private:
    std::string htmlFile_;
    THTMLTagEvent onHTMLTag_;
};
