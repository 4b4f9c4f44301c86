// Galleries published with the shipped styles, checked by an HTML parser:
// every page parses without an error and every link and picture reference
// names a file of the gallery. Where Chromium is installed, the pages are
// also laid out by it at desktop and phone widths and measured.

#include "GalleryPages.h"

#include "GallerySupport.h"
#include "PublishNames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

using namespace testsupport;
using namespace gallerysupport;

namespace {

const std::string kLongName = "Jardin_des_Tuileries_Paris_a_l_aube_apres_la_pluie_juin_2024";

struct GalleryCase {
    const char* name;
    std::string style;
    std::string charset;
    int pictures;
    friend void PrintTo(const GalleryCase& c, std::ostream* os) { *os << c.name; }
};

class PublishedGallery : public ScratchProgramFolders, public ::testing::WithParamInterface<GalleryCase> {
protected:
    void SetUp() override
    {
        ScratchProgramFolders::SetUp();
        ProgramFolder = std::string(VA_PROGRAM_FOLDER) + "/";
    }
};

TEST_P(PublishedGallery, PagesAreValidAndEveryReferenceResolves)
{
    const GalleryCase& c = GetParam();
    ASSERT_TRUE(fileExists(ProgramFolder + "styles/" + c.style + ".cab"));
    const std::string album = dir.file("My Album/");
    ForceDirectories(album + "images/");
    ForceDirectories(album + "thumbnails/");
    // Names with a blank, with Cyrillic letters and with a backslash (a
    // letter like any other in a file name here), titles and keywords in
    // some pictures and none in others.
    const std::vector<std::string> names = {"IMG_0001", "beach walk", "\xD0\x9B\xD0\xB5\xD1\x82\xD0\xBE", "IMG\\0004",
                                            "IMG_0005", "IMG_0006", "IMG_0007"};
    TFileList files;
    for (int i = 0; i < c.pictures; ++i) {
        const std::string& name = names[size_t(i)];
        const std::string title = i % 2 ? "" : "Picture \xE2\x84\x96" + std::to_string(i + 1);
        writeJpeg(album + "thumbnails/" + name + ".jpg", 40 + i, 30, title);
        writeJpeg(album + "images/" + name + ".jpg", 160 + i, 120, title, {"sea", "sky"});
        files.push_back("/photos/" + name + (i % 2 ? ".png" : ".JPG"));
    }
    TVAProperties props;
    props.TargetFolder = album;
    props.StyleName = c.style;
    props.GalleryTitle = "Summer \xE2\x80\x94 2024";
    props.GalleryName = "Holidays & friends";
    props.Rows = 2;
    props.Cols = 2;
    props.Charset = c.charset;
    TGalleryPages pages(props, files);
    pages.WriteGalleryPages();

    std::string out, err;
    const int rc = runProgram("/usr/bin/python3",
                              {std::string(VA_SOURCE_DIR) + "/tests/engine/check_gallery.py", album}, &out, &err);
    EXPECT_EQ(rc, 0) << out << err;
    EXPECT_NE(out.find(std::to_string(c.pictures + (c.pictures + 3) / 4) + " pages checked"), std::string::npos)
        << out;
}

INSTANTIATE_TEST_SUITE_P(Styles, PublishedGallery,
                         ::testing::Values(GalleryCase{"DefaultUtf8", "default", "utf-8", 7},
                                           GalleryCase{"DefaultLatin1", "default", "iso-8859-1", 7},
                                           GalleryCase{"DefaultOnePicture", "default", "utf-8", 1},
                                           GalleryCase{"MidnightKoi8r", "midnight", "koi8-r", 7},
                                           GalleryCase{"MidnightOnePicture", "midnight", "windows-1251", 1}),
                         [](const ::testing::TestParamInfo<GalleryCase>& info) { return std::string(info.param.name); });

// Measures every page of the probe's frames once they are laid out: the
// widest content against the frame, the rows of each navigation block, the
// cells of an index page against their thumbnails, and on a picture page
// the main picture's description and where the first line of its caption
// stands. An element without text (nor picture) is reported with its height.
const char* const kLayoutProbeScript = R"js(
function blankHeights(elements) {
  return [].filter.call(elements, function (e) {
    return e.tagName !== "IMG" && !e.querySelector("img") && e.textContent.trim() === "";
  }).map(function (e) { return e.getBoundingClientRect().height; });
}
function measure(frame) {
  var d = frame.contentDocument, r = { page: frame.dataset.page, width: d.documentElement.clientWidth };
  r.scrollWidth = d.documentElement.scrollWidth;
  r.navRows = [].map.call(d.querySelectorAll("nav"), function (nav) {
    var middles = [];
    [].forEach.call(nav.children, function (c) {
      var box = c.getBoundingClientRect(), m = (box.top + box.bottom) / 2;
      if (middles.every(function (x) { return Math.abs(x - m) > 4; })) middles.push(m);
    });
    return middles.length;
  });
  r.cells = [].map.call(d.querySelectorAll("td"), function (td) {
    return { width: td.getBoundingClientRect().width, thumbnail: td.querySelector("img").getBoundingClientRect().width };
  });
  r.blankHeights = blankHeights(d.querySelectorAll("td *, figcaption *"));
  var picture = d.querySelector("figure img");
  if (picture) {
    r.alt = picture.alt;
    var lines = [].filter.call(d.querySelectorAll("figcaption > *"), function (e) { return e.textContent.trim() !== ""; });
    r.captionGap = lines[0].getBoundingClientRect().top - picture.getBoundingClientRect().bottom;
  }
  return r;
}
window.addEventListener("load", function () {
  document.getElementById("probe").textContent = JSON.stringify([].map.call(document.querySelectorAll("iframe"), measure));
});
)js";

// A file name as a relative URL, every byte but letters, digits and "-._~"
// percent-encoded.
std::string urlOf(const std::string& name) { return QUrl::toPercentEncoding(QString::fromStdString(name)).toStdString(); }

// Lays a probe page out in headless Chromium and returns what its script
// wrote into its element "probe", as JSON.
QJsonArray ChromiumProbe(const std::string& chromium, const std::string& profile, const std::string& probe)
{
    std::string out, err;
    const int rc = runProgram(chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                                         "--no-first-run", "--disable-background-networking",
                                         "--disable-component-update", "--disable-sync", "--hide-scrollbars",
                                         "--allow-file-access-from-files", "--user-data-dir=" + profile,
                                         "--dump-dom", "file://" + probe},
                              &out, &err);
    EXPECT_EQ(rc, 0) << err;
    const size_t start = out.find("<pre id=\"probe\">");
    const size_t end = out.find("</pre>", start);
    if (start == std::string::npos || end == std::string::npos) {
        ADD_FAILURE() << "no measurements in\n" << out << err;
        return {};
    }
    const size_t from = start + std::string("<pre id=\"probe\">").size();
    const QString text = QString::fromStdString(out.substr(from, end - from))
                             .replace("&quot;", "\"").replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
    return QJsonDocument::fromJson(text.toUtf8()).array();
}

class StyleLayout : public ScratchProgramFolders, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        ScratchProgramFolders::SetUp();
        ProgramFolder = std::string(VA_PROGRAM_FOLDER) + "/";
    }

    QJsonArray measure(const std::string& probe) { return ChromiumProbe(chromium_, dir.file("chromium-profile"), probe); }

    std::string chromium_ = QStandardPaths::findExecutable("chromium").toStdString();
};

TEST_P(StyleLayout, PagesFitDesktopAndPhoneWidths)
{
    if (chromium_.empty())
        GTEST_SKIP() << "chromium is not installed";
    const std::string album = dir.file("album/");
    ForceDirectories(album + "images/");
    ForceDirectories(album + "thumbnails/");
    // A named picture, one without name or keyword (its page gets "&nbsp;"
    // for both), a name too long for one line under a thumbnail, and enough
    // pictures for two index pages.
    struct Picture {
        std::string name, title, keyword;
        int width, height;
    };
    const std::vector<Picture> pictures = {
        {"IMG_0001", "Morning at the lake", "lake", 800, 600},
        {"beach walk", "", "", 600, 800},
        {"IMG_0003", "Ridge walk above the clouds, late September afternoon with the whole group", "hills", 800, 450},
        {"IMG_0004", "", "sky", 800, 600},
        {"IMG_0005", "Harbour", "", 600, 800},
        // A name without blanks, as cameras and phones make them.
        {kLongName, kLongName, kLongName, 800, 600},
    };
    TFileList files;
    for (const Picture& p : pictures) {
        const std::vector<std::string> keywords = p.keyword.empty() ? std::vector<std::string>{}
                                                                    : std::vector<std::string>{p.keyword};
        writeJpeg(album + "images/" + p.name + ".jpg", p.width, p.height, p.title, keywords);
        writeJpeg(album + "thumbnails/" + p.name + ".jpg", p.width * 120 / 800, p.height * 120 / 800, p.title);
        files.push_back("/photos/" + p.name + ".jpg");
    }
    TVAProperties props;
    props.TargetFolder = album;
    props.StyleName = GetParam();
    props.GalleryTitle = "Walks, lakes and friends";
    props.GalleryName = "Summer_in_the_hills_with_the_whole_family_2024";
    props.Rows = 2;
    props.Cols = 2;
    props.Charset = "utf-8";
    TGalleryPages(props, files).WriteGalleryPages();

    std::string frames;
    const std::string longPage = kLongName + ".html";
    for (const std::string& page : {std::string("index.html"), std::string("index1.html"),
                                     std::string("IMG_0001.html"), std::string("beach walk.html"), longPage})
        for (const char* size :
             {"width=\"1280\" height=\"900\"", "width=\"390\" height=\"844\"", "width=\"360\" height=\"740\""})
            frames += "<iframe data-page=\"" + page + "\" src=\"" + urlOf(page) + "\" " + size + "></iframe>\n";
    testsupport::writeFile(album + "probe.html", "<!DOCTYPE html>\n<html><body>\n" + frames +
                                                     "<pre id=\"probe\"></pre>\n<script>" + kLayoutProbeScript +
                                                     "</script>\n</body></html>\n");
    const QJsonArray results = measure(album + "probe.html");
    ASSERT_EQ(results.size(), 15);

    std::map<std::pair<std::string, int>, double> captionGaps;
    for (const QJsonValue& value : results) {
        const QJsonObject r = value.toObject();
        const std::string page = r["page"].toString().toStdString();
        const int width = r["width"].toInt();
        SCOPED_TRACE(page + " at " + std::to_string(width) + " px");
        EXPECT_LE(r["scrollWidth"].toInt(), width) << "content sticks out sideways";
        for (const QJsonValue& rows : r["navRows"].toArray())
            EXPECT_EQ(rows.toInt(), 1) << "navigation wraps";
        for (const QJsonValue& height : r["blankHeights"].toArray())
            EXPECT_EQ(height.toDouble(), 0) << "an element without text takes room";
        double widestThumbnail = 0;
        for (const QJsonValue& cell : r["cells"].toArray())
            widestThumbnail = std::max(widestThumbnail, cell.toObject()["thumbnail"].toDouble());
        for (const QJsonValue& cell : r["cells"].toArray())
            EXPECT_LE(cell.toObject()["width"].toDouble(), widestThumbnail + 40) << "card wider than its thumbnails";
        if (page == "index.html" || page == "index1.html") {
            EXPECT_EQ(r["cells"].toArray().size(), page == "index.html" ? 4 : 2);
            continue;
        }
        EXPECT_EQ(r["alt"].toString().toStdString(), page == "IMG_0001.html" ? "Morning at the lake"
                                                     : page == longPage      ? kLongName
                                                                             : "beach walk.jpg");
        captionGaps[{page, width}] = r["captionGap"].toDouble();
    }
    // The first caption line stands as close to the picture whether it is the
    // name or, for a picture without name and keyword, the size line.
    for (const int width : {1280, 390, 360})
        EXPECT_LE(captionGaps[std::make_pair("beach walk.html", width)],
                  captionGaps[std::make_pair("IMG_0001.html", width)] + 6)
            << "at " << width << " px";
}

INSTANTIATE_TEST_SUITE_P(Styles, StyleLayout, ::testing::Values("default", "midnight"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// What a picture page and an index page hold once Chromium has run them:
// whether any script of the page's texts ran (they all set "pwned"), the
// links that are neither gallery files nor web pages (a "javascript:"
// one), the main picture's description
// and its caption lines, the thumbnails' descriptions.
const char* const kTextProbeScript = R"js(
function texts(elements) {
  return [].map.call(elements, function (e) { return e.textContent.trim(); });
}
function read(frame) {
  var w = frame.contentWindow, d = frame.contentDocument, r = { page: frame.dataset.page };
  r.pwned = w.pwned !== undefined;
  r.foreignLinks = [].filter.call(d.querySelectorAll("a"), function (a) {
                     return a.protocol !== "file:" && a.protocol !== "https:";
                   })
                     .map(function (a) { return a.getAttribute("href"); });
  var picture = d.querySelector("figure img");
  if (picture) {
    r.alt = picture.alt;
    r.caption = texts(d.querySelectorAll("figcaption > *")).slice(0, 2);
  }
  r.thumbnails = [].map.call(d.querySelectorAll("td img"), function (i) { return i.alt; });
  return r;
}
window.addEventListener("load", function () {
  document.getElementById("probe").textContent = JSON.stringify([].map.call(document.querySelectorAll("iframe"), read));
});
)js";

struct OutsidePicture {
    std::string file, title, keyword;
};

// Pictures of other people: names, keywords and file names that would be
// markup, script, a tag of the page language or a link elsewhere.
const std::vector<OutsidePicture> kOutsidePictures = {
    {"a.jpg", "<script>pwned=1</script>", "sea"},
    {"b.jpg", "x\"><img src=x onerror=pwned=1>", "sky"},
    {"c.jpg", "Sale 50<#X %zz> off", "<img src=x onerror=pwned=1>"},
    {"f1\" onerror=\"pwned=1\" a=\".jpg", "Tom & Jerry's \"big\" day", "<#NAVIGATION>"},
    {"javascript:pwned=1.jpg", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 & <b>", "k"},
};

class OutsideTextsGallery : public ScratchProgramFolders, public ::testing::WithParamInterface<GalleryCase> {
protected:
    void SetUp() override
    {
        ScratchProgramFolders::SetUp();
        ProgramFolder = std::string(VA_PROGRAM_FOLDER) + "/";
    }
};

// The pages stay the style's pages: they parse without an error, every
// reference names a gallery file, no element or attribute came from a
// picture's texts, no script of them runs and they read as they were
// written.
TEST_P(OutsideTextsGallery, TextsOfThePicturesStayText)
{
    const GalleryCase& c = GetParam();
    const std::string album = dir.file("album/");
    ForceDirectories(album + "images/");
    ForceDirectories(album + "thumbnails/");
    TFileList files;
    for (const OutsidePicture& p : kOutsidePictures) {
        writeJpeg(album + "thumbnails/" + p.file, 40, 30, p.title);
        writeJpeg(album + "images/" + p.file, 160, 120, p.title, {p.keyword});
        files.push_back("/photos/" + p.file);
    }
    TVAProperties props;
    props.TargetFolder = album;
    props.StyleName = c.style;
    props.GalleryTitle = "Other people's photos";
    props.GalleryName = "Found";
    props.Rows = 2;
    props.Cols = 2;
    props.Charset = c.charset;
    TGalleryPages pages(props, files);
    ASSERT_NO_THROW(pages.WriteGalleryPages());

    std::string out, err;
    const int rc = runProgram("/usr/bin/python3",
                              {std::string(VA_SOURCE_DIR) + "/tests/engine/check_gallery.py", album}, &out, &err);
    EXPECT_EQ(rc, 0) << out << err;
    EXPECT_NE(out.find("7 pages checked"), std::string::npos) << out;

    const std::string chromium = QStandardPaths::findExecutable("chromium").toStdString();
    if (chromium.empty())
        GTEST_SKIP() << "chromium is not installed";
    std::string frames;
    for (const std::string page : {"index.html", "index1.html"})
        frames += "<iframe data-page=\"" + page + "\" src=\"" + page + "\"></iframe>\n";
    for (int i = 0; i < int(files.size()); ++i) {
        const std::string page = pages.GetImagePageName(i);
        frames += "<iframe data-page=\"" + std::to_string(i) + "\" src=\"" + urlOf(page) + "\"></iframe>\n";
    }
    writeFile(album + "probe.html", "<!DOCTYPE html>\n<html><body>\n" + frames + "<pre id=\"probe\"></pre>\n<script>" +
                                        kTextProbeScript + "</script>\n</body></html>\n");
    const QJsonArray results = ChromiumProbe(chromium, dir.file("chromium-profile"), album + "probe.html");
    ASSERT_EQ(results.size(), 2 + int(kOutsidePictures.size()));
    std::vector<std::string> thumbnails;
    for (const QJsonValue& value : results) {
        const QJsonObject r = value.toObject();
        const std::string page = r["page"].toString().toStdString();
        SCOPED_TRACE(page);
        EXPECT_FALSE(r["pwned"].toBool()) << "a picture's text ran as script";
        EXPECT_TRUE(r["foreignLinks"].toArray().isEmpty()) << QJsonDocument(r["foreignLinks"].toArray()).toJson().toStdString();
        for (const QJsonValue& alt : r["thumbnails"].toArray())
            thumbnails.push_back(alt.toString().toStdString());
        if (page.rfind("index", 0) == 0)
            continue;
        const OutsidePicture& p = kOutsidePictures[size_t(std::stoi(page))];
        EXPECT_EQ(r["alt"].toString().toStdString(), p.title);
        const QJsonArray caption = r["caption"].toArray();
        ASSERT_EQ(caption.size(), 2);
        EXPECT_EQ(caption[0].toString().toStdString(), p.title);
        EXPECT_EQ(caption[1].toString().toStdString(), p.keyword);
    }
    std::vector<std::string> expected;
    for (const OutsidePicture& p : kOutsidePictures)
        expected.push_back(p.file);
    EXPECT_EQ(thumbnails, expected) << "the thumbnails are described by their file names";
}

INSTANTIATE_TEST_SUITE_P(Styles, OutsideTextsGallery,
                         ::testing::Values(GalleryCase{"DefaultUtf8", "default", "utf-8", 5},
                                           GalleryCase{"DefaultKoi8r", "default", "koi8-r", 5},
                                           GalleryCase{"MidnightUtf8", "midnight", "utf-8", 5},
                                           GalleryCase{"MidnightKoi8r", "midnight", "koi8-r", 5}),
                         [](const ::testing::TestParamInfo<GalleryCase>& info) { return std::string(info.param.name); });


// Texts of other people's pictures in characters that some page charsets
// hold only as a look-alike ASCII stand-in: guillemets, curly quotes, the yen
// sign, fullwidth forms.
const std::vector<OutsidePicture> kLookAlikePictures = {
    {"\xC2\xABimg src=x onerror=pwned=1\xC2\xBB.jpg", "\xC2\xABscript\xC2\xBBpwned=1\xC2\xAB/script\xC2\xBB",
     "\xE2\x80\xB9" "b\xE2\x80\xBA" "bold\xE2\x80\xB9/b\xE2\x80\xBA"},
    {"x\xE2\x80\x9C onerror=\xE2\x80\x9Dpwned=1.jpg", "x\xE2\x80\x9C onerror=\xE2\x80\x9Epwned=1\xE2\x80\x9E a=\xE2\x80\x9D",
     "\xE2\x80\x98 onmouseover=\xE2\x80\x99pwned=1\xE2\x80\x99"},
    {"yen\xC2\xA5.jpg", "\xC2\xA5 \xE2\x80\xBE \xE2\x82\xA9 \xEF\xBC\x9C" "b\xEF\xBC\x9E \xE2\x80\x94 \xE2\x84\x96 \xC2\xA9",
     "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xC2\xAB&\xC2\xBB"},
    {"plain.jpg", "\xE2\x80\x9Equoted\xE2\x80\x9C", "\xC2\xAB<#NAVIGATION>\xC2\xBB"},
    {"last.jpg", "\xE2\x80\xB9\xE2\x80\xB9<b>\xE2\x80\xBA\xE2\x80\xBA", "k"},
};

class PublishedGalleryNames : public ScratchProgramFolders {
protected:
    void SetUp() override
    {
        ScratchProgramFolders::SetUp();
        ProgramFolder = std::string(VA_PROGRAM_FOLDER) + "/";
    }
};

// The outline of each page (page_outline.py), one JSON object per page.
std::vector<QJsonObject> outlines(const std::string& album, const std::vector<std::string>& pages)
{
    std::vector<std::string> args = {std::string(VA_SOURCE_DIR) + "/tests/engine/page_outline.py"};
    for (const std::string& page : pages)
        args.push_back(album + page);
    std::string out, err;
    EXPECT_EQ(runProgram("/usr/bin/python3", args, &out, &err), 0) << err;
    std::vector<QJsonObject> result;
    size_t from = 0;
    for (size_t end = out.find('\n'); end != std::string::npos; from = end + 1, end = out.find('\n', from))
        result.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(out.substr(from, end - from))).object());
    EXPECT_EQ(result.size(), pages.size()) << out << err;
    result.resize(pages.size());
    return result;
}

std::vector<std::string> strings(const QJsonValue& array)
{
    std::vector<std::string> result;
    for (const QJsonValue& v : array.toArray())
        result.push_back(v.toString().toStdString());
    return result;
}

class LookAlikeTextsGallery : public ScratchProgramFolders, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        ScratchProgramFolders::SetUp();
        ProgramFolder = std::string(VA_PROGRAM_FOLDER) + "/";
    }

    // Publishes the pictures with the default style in the page charset and
    // returns the names of its pages: the two index pages, then the picture
    // pages in order.
    std::vector<std::string> publish(const std::string& album, const std::vector<OutsidePicture>& pictures)
    {
        ForceDirectories(album + "images/");
        ForceDirectories(album + "thumbnails/");
        TFileList files;
        for (const OutsidePicture& p : pictures) {
            writeJpeg(album + "thumbnails/" + p.file, 40, 30, p.title);
            writeJpeg(album + "images/" + p.file, 160, 120, p.title, {p.keyword});
            files.push_back("/photos/" + p.file);
        }
        TVAProperties props;
        props.TargetFolder = album;
        props.StyleName = "default";
        props.GalleryTitle = "Photos";
        props.GalleryName = "Found";
        props.Rows = 2;
        props.Cols = 2;
        props.Charset = GetParam();
        TGalleryPages pages(props, files);
        EXPECT_NO_THROW(pages.WriteGalleryPages());
        std::vector<std::string> names = {"index.html", "index1.html"};
        for (int i = 0; i < int(files.size()); ++i)
            names.push_back(pages.GetImagePageName(i));
        return names;
    }
};

// Read by an HTML parser as a browser reads them, the pages of pictures
// with look-alike texts hold the same elements and attributes as those of
// pictures with plain texts, and each text reads as it was written, the
// file names included.
TEST_P(LookAlikeTextsGallery, NoCharsetTurnsATextIntoMarkup)
{
    std::vector<OutsidePicture> plain;
    for (size_t i = 0; i < kLookAlikePictures.size(); ++i)
        plain.push_back({"p" + std::to_string(i) + ".jpg", "t" + std::to_string(i), "k" + std::to_string(i)});
    const std::vector<QJsonObject> expected = outlines(dir.file("plain/"), publish(dir.file("plain/"), plain));
    const std::vector<QJsonObject> got =
        outlines(dir.file("found/"), publish(dir.file("found/"), kLookAlikePictures));
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i));
        EXPECT_EQ(strings(got[i]["elements"]), strings(expected[i]["elements"]));
        if (i < 2) {
            // The thumbnails of an index page are described by their file
            // names.
            std::vector<std::string> names;
            for (size_t k = i * 4; k < std::min(kLookAlikePictures.size(), i * 4 + 4); ++k)
                names.push_back(kLookAlikePictures[k].file);
            EXPECT_EQ(strings(got[i]["alts"]), names);
            continue;
        }
        const OutsidePicture& p = kLookAlikePictures[i - 2];
        EXPECT_EQ(strings(got[i]["alts"]), std::vector<std::string>{p.title});
        const std::vector<std::string> caption = strings(got[i]["captions"]);
        ASSERT_GE(caption.size(), 2u);
        EXPECT_EQ(caption[0], p.title);
        EXPECT_EQ(caption[1], p.keyword);
    }
}

INSTANTIATE_TEST_SUITE_P(Charsets, LookAlikeTextsGallery,
                         ::testing::Values("koi8-r", "KOI8-R", "koi8-u", "windows-1251", "iso-8859-5", "iso-8859-1",
                                           "windows-1252", "euc-jp", "shift_jis", "big5", "euc-kr", "utf-8"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (const char c : info.param)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });


// Pictures whose page names today's naming would share with an index page
// (index.jpg, and index1.jpg with two index pages) or with each other (a.jpg
// and a.png): every page of the run gets a name of its own, the others keep
// theirs, and every link to a picture page uses its name.
TEST_F(PublishedGalleryNames, NoPageOverwritesAnother)
{
    const std::string album = dir.file("album/");
    ForceDirectories(album + "images/");
    ForceDirectories(album + "thumbnails/");
    const std::vector<std::string> sources = {"/photos/index.jpg", "/photos/a.jpg", "/photos/index1.jpg",
                                              "/photos/b.jpg", "/photos/a.png", "/photos/index_2.jpg"};
    TFileList files = sources;
    // The run publishes a.png as a_2.jpg, beside a.jpg.
    const std::vector<std::string> published = PublishedNames(files);
    ASSERT_EQ(published[4], "a_2.jpg");
    for (const std::string& name : published) {
        writeJpeg(album + "thumbnails/" + name, 40, 30, "title of " + name);
        writeJpeg(album + "images/" + name, 160, 120, "title of " + name, {"k"});
    }
    TVAProperties props;
    props.TargetFolder = album;
    props.StyleName = "default";
    props.GalleryTitle = "Photos";
    props.GalleryName = "Names";
    props.Rows = 2;
    props.Cols = 2;
    props.Charset = "utf-8";
    TGalleryPages pages(props, files);
    ASSERT_NO_THROW(pages.WriteGalleryPages());

    std::vector<std::string> names;
    for (int i = 0; i < int(files.size()); ++i)
        names.push_back(pages.GetImagePageName(i));
    // No clash, no new name.
    EXPECT_EQ(names[1], "a.html");
    EXPECT_EQ(names[3], "b.html");
    EXPECT_EQ(names[5], "index_2.html");
    std::set<std::string> all(names.begin(), names.end());
    all.insert({"index.html", "index1.html"});
    EXPECT_EQ(all.size(), 8u) << "two pages of the run share a name";
    std::vector<std::string> written;
    for (const std::string& entry : folderEntries(album))
        if (entry.size() > 5 && entry.compare(entry.size() - 5, 5, ".html") == 0)
            written.push_back(entry);
    EXPECT_EQ(std::set<std::string>(written.begin(), written.end()), all);

    std::vector<std::string> ordered = {"index.html", "index1.html"};
    ordered.insert(ordered.end(), names.begin(), names.end());
    const std::vector<QJsonObject> got = outlines(album, ordered);
    ASSERT_EQ(got.size(), ordered.size());
    const auto linksOf = [&](size_t page) { return strings(got[page]["links"]); };
    const auto has = [](const std::vector<std::string>& links, const std::string& name) {
        return std::find(links.begin(), links.end(), MakeUrlPath(name)) != links.end();
    };
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(sources[i]);
        // The page is picture i's page, linked from its index page and from
        // its neighbours' pages.
        const std::vector<std::string> caption = strings(got[2 + i]["captions"]);
        ASSERT_FALSE(caption.empty()) << "not a picture page";
        EXPECT_EQ(caption[0], "title of " + published[i]);
        EXPECT_TRUE(has(linksOf(i / 4), names[i]));
        EXPECT_TRUE(has(linksOf(2 + (i + 1) % names.size()), names[i]));
        EXPECT_TRUE(has(linksOf(2 + (i + names.size() - 1) % names.size()), names[i]));
    }
    for (size_t page = 0; page < 2; ++page)
        EXPECT_TRUE(strings(got[page]["captions"]).empty()) << "index page " << page << " is not an index page";

    std::string out, err;
    EXPECT_EQ(runProgram("/usr/bin/python3", {std::string(VA_SOURCE_DIR) + "/tests/engine/check_gallery.py", album},
                         &out, &err),
              0)
        << out << err;
}

// Some tools end an IPTC text with a zero byte, others leave control
// characters in it or in a file name. None of them reaches a page, where a
// zero byte would end the page text and the rest of the gallery with it;
// the rest of each text does, and every cell stands on its index page.
TEST_F(PublishedGalleryNames, ControlCharactersInPictureTextsStayOffThePages)
{
    const std::string album = dir.file("album/");
    ForceDirectories(album + "images/");
    ForceDirectories(album + "thumbnails/");
    const struct {
        std::string file, title, keyword;
        std::string shownFile, shownTitle, shownKeyword;
    } pictures[] = {
        {"zero.jpg", std::string("Harbour at dawn\0", 16), std::string("sea\0", 4), "zero.jpg", "Harbour at dawn",
         "sea"},
        {"bell.jpg", "Bell\x07 and\x01 escape\x1B\x7F here", "k\x1F" "ey\x7F", "bell.jpg", "Bell and escape here",
         "key"},
        {"odd\x01name\x7F.jpg", "Odd name", "odd", "oddname.jpg", "Odd name", "odd"},
        {"plain.jpg", "Plain", "plain", "plain.jpg", "Plain", "plain"},
    };
    TFileList files;
    for (const auto& p : pictures) {
        writeJpeg(album + "thumbnails/" + p.file, 40, 30, p.title);
        writeJpeg(album + "images/" + p.file, 160, 120, p.title, {p.keyword});
        files.push_back("/photos/" + p.file);
    }
    TVAProperties props;
    props.TargetFolder = album;
    props.StyleName = "default";
    props.GalleryTitle = "Photos";
    props.GalleryName = "Found";
    props.Rows = 2;
    props.Cols = 2;
    props.Charset = "utf-8";
    TGalleryPages pages(props, files);
    ASSERT_NO_THROW(pages.WriteGalleryPages());

    std::vector<std::string> names = {"index.html"};
    for (int i = 0; i < int(files.size()); ++i)
        names.push_back(pages.GetImagePageName(i));
    for (const std::string& name : names) {
        const std::string page = readFile(album + name);
        for (const char c : page) {
            const auto b = static_cast<unsigned char>(c);
            EXPECT_FALSE((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F)
                << name << " holds the byte " << int(b);
        }
    }
    const std::vector<QJsonObject> got = outlines(album, names);
    ASSERT_EQ(got.size(), names.size());
    std::vector<std::string> thumbnails, cells;
    for (const auto& p : pictures) {
        thumbnails.push_back(p.shownFile);
        cells.push_back(p.shownTitle);
    }
    EXPECT_EQ(strings(got[0]["alts"]), thumbnails) << "every cell is on the index page";
    const std::vector<std::string> shownCells = strings(got[0]["cells"]);
    ASSERT_EQ(shownCells.size(), cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(shownCells[i].substr(0, cells[i].size() + 1), cells[i] + " ") << shownCells[i];
    for (size_t i = 0; i < std::size(pictures); ++i) {
        SCOPED_TRACE(names[i + 1]);
        EXPECT_EQ(strings(got[i + 1]["alts"]), std::vector<std::string>{pictures[i].shownTitle});
        const std::vector<std::string> caption = strings(got[i + 1]["captions"]);
        ASSERT_GE(caption.size(), 2u);
        EXPECT_EQ(caption[0], pictures[i].shownTitle);
        EXPECT_EQ(caption[1], pictures[i].shownKeyword);
    }

    std::string out, err;
    EXPECT_EQ(runProgram("/usr/bin/python3", {std::string(VA_SOURCE_DIR) + "/tests/engine/check_gallery.py", album},
                         &out, &err),
              0)
        << out << err;
}

} // namespace
