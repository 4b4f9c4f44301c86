// Galleries published with the shipped styles, checked by an HTML parser:
// every page parses without an error and every link and picture reference
// names a file of the gallery.

#include "GalleryPages.h"

#include "GallerySupport.h"

#include <gtest/gtest.h>

using namespace testsupport;
using namespace gallerysupport;

namespace {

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
    // Names with a blank and with Cyrillic letters, titles and keywords in
    // some pictures and none in others.
    const std::vector<std::string> names = {"IMG_0001", "beach walk", "\xD0\x9B\xD0\xB5\xD1\x82\xD0\xBE", "IMG_0004",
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

} // namespace
