/*
 * Checks that SplitText appends a text's parts to a list, and that TFileLabel shortens a path to
 * fit its width. The label keeps a drive part and the file name, puts ".../" in place of the
 * dropped folders, and keeps folders nearest the name (drFromLeft) or nearest the start
 * (drFromRight). The fixture shows one wide label, and Show sets direction and path before
 * resizing, so the caption it reads is laid out for that width. Expected widths are built by
 * measuring pieces of the path in the label's own font, so the cases hold for whatever font the
 * platform gives.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "FileLbl.h"

namespace {

class FileLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        label.resize(2000, 20);
        label.show();
    }

    // Measures in the label's current font, so after a setFont the same pieces give new widths.
    int W(const QString& s) const { return QFontMetrics(label.font()).horizontalAdvance(s); }

    // Lays out the path at the given width and direction.
    QString Show(const QString& path, int width, TDirection direction = drFromLeft)
    {
        label.SetDirection(direction);
        label.SetFileName(path);
        // The resize comes last: the caption read back is the one laid out for this width, not for
        // the fixture's 2000.
        label.resize(width, label.height());
        return label.Caption();
    }

    TFileLabel label;
};

const QString kPhoto = QStringLiteral("C:/Photos/2008/Summer/img_0001.jpg");

} // namespace

TEST(SplitText, Parts)
{
    struct Case {
        QString text, sep;
        QStringList parts;
    };
    // Leading separators each give an empty part, a trailing one gives an empty last part, a
    // separator may be longer than one character, and an empty separator leaves the text whole.
    const Case cases[] = {
        {"C:/Photos/2008/img.jpg", "/", {"C:", "Photos", "2008", "img.jpg"}},
        {"C:\\Photos\\img.jpg", "\\", {"C:", "Photos", "img.jpg"}},
        {"folder/", "/", {"folder", ""}},
        {"", "/", {""}},
        {"name", "/", {"name"}},
        {"//server/share/a.jpg", "/", {"", "", "server", "share", "a.jpg"}},
        {"a::b::", "::", {"a", "b", ""}},
        {"a/b", "", {"a/b"}},  // no separator to find: one part
    };
    for (const Case& c : cases) {
        // The list starts non-empty to show SplitText appends to it rather than replacing it.
        QStringList list{"kept"};
        SplitText(c.text, c.sep, list);
        EXPECT_EQ(list, QStringList{"kept"} + c.parts) << c.text.toStdString() << " at " << c.sep.toStdString();
    }
}

TEST_F(FileLabelTest, Defaults)
{
    TFileLabel fresh;
    EXPECT_EQ(fresh.Separator(), "/");
    EXPECT_EQ(fresh.Direction(), drFromLeft);
    EXPECT_FALSE(fresh.wordWrap());
    EXPECT_EQ(fresh.FileName(), "");
    EXPECT_EQ(fresh.Caption(), "");
}

TEST_F(FileLabelTest, AbbreviatesAtWidthsMeasuredInTheLabelsFont)
{
    const QString file = "img_0001.jpg";
    // The fixed part of every abbreviation of the photo's path: drive,
    // dots and file name.
    const int fixed = W("C:/") + W(".../") + W(file);
    // The wider of the two folders nearest the ends, so one width admits either "Summer/" (from
    // left) or "Photos/" (from right) but not both.
    const int oneFolder = std::max(W("Summer/"), W("Photos/"));
    struct Case {
        const char* what;
        QString path;
        int width;
        TDirection direction;
        QString caption;
    };
    // At exactly fixed the drive is dropped, while fixed + 1 keeps it, so the drive needs strictly
    // more room than drive, dots and name. With room only for dots and name, the bare name is
    // shown with no dots.
    const Case cases[] = {
        {"fits", kPhoto, W(kPhoto), drFromLeft, kPhoto},
        {"fits from right", kPhoto, W(kPhoto), drFromRight, kPhoto},
        {"fits without separator", "img_0001.jpg", W(file), drFromLeft, file},
        {"long name without separator shown whole", "a_very_long_name.jpg", 10, drFromLeft, "a_very_long_name.jpg"},
        {"one folder from left", kPhoto, fixed + oneFolder, drFromLeft, "C:/.../Summer/img_0001.jpg"},
        {"one folder from right", kPhoto, fixed + oneFolder, drFromRight, "C:/Photos/.../img_0001.jpg"},
        {"two folders from left", kPhoto, fixed + W("2008/Summer/"), drFromLeft, "C:/.../2008/Summer/img_0001.jpg"},
        {"two folders from right", kPhoto, fixed + W("Photos/2008/"), drFromRight, "C:/Photos/2008/.../img_0001.jpg"},
        {"no folder fits", kPhoto, fixed + 1, drFromLeft, "C:/.../img_0001.jpg"},
        {"drive does not fit", kPhoto, fixed, drFromLeft, ".../img_0001.jpg"},
        {"drive does not fit from right", kPhoto, fixed, drFromRight, ".../img_0001.jpg"},
        {"only the file name", kPhoto, W(".../") + W(file), drFromLeft, file},
        {"only the file name from right", kPhoto, W(".../") + W(file), drFromRight, file},
        {"ending in a separator", "C:/Photos/2008/", W("C:/") + W(".../") + W("2008/"), drFromLeft, "C:/.../2008/"},
        // An absolute path starts with an empty part: no drive, and from
        // the right the root's separator is the first folder kept.
        {"absolute path from left", "/home/ann/pictures/a.jpg", W(".../") + W("a.jpg") + W("pictures/"), drFromLeft,
         ".../pictures/a.jpg"},
        {"absolute path from right", "/home/ann/pictures/a.jpg", W(".../") + W("a.jpg") + W("/home/"), drFromRight,
         "/home/.../a.jpg"},
        {"network path from left", "//server/share/pictures/a.jpg", W(".../") + W("a.jpg") + W("pictures/"),
         drFromLeft, ".../pictures/a.jpg"},
        {"network path from right", "//server/share/pictures/a.jpg", W(".../") + W("a.jpg") + W("//server/"),
         drFromRight, "//server/.../a.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(c.path, c.width, c.direction), c.caption) << c.what << " at width " << c.width;
}

TEST_F(FileLabelTest, DrivePartIsAFirstPartLongerThanOneCharacterEndingWithAColon)
{
    const QString tail = "/a_long_folder_name/file.jpg";
    struct Case {
        QString first;
        bool drive;
    };
    // Only the first two cases count as a drive: ":" is too short, "C" has no colon, and "C:x"
    // does not end with one.
    for (const Case& c : {Case{"C:", true}, Case{"ab:", true}, Case{":", false}, Case{"C", false}, Case{"C:x", false}}) {
        const QString path = c.first + tail;
        // Room for the first part, the dots and the file name, not for the
        // folder.
        const int width = W(c.first + "/") + W(".../") + W("file.jpg") + 1;
        // Guards the case: the folder must not fit in that spare pixel, or it would be kept and
        // the expected caption would be wrong.
        ASSERT_GT(W("a_long_folder_name/"), W(c.first + "/") + 1);
        EXPECT_EQ(Show(path, width), c.drive ? c.first + "/.../file.jpg" : ".../file.jpg") << c.first.toStdString();
    }
}

TEST_F(FileLabelTest, OtherSeparator)
{
    const QString path = "C:\\Photos\\2008\\Summer\\img_0001.jpg";
    label.SetSeparator("\\");
    const int width = W("C:\\") + W("...\\") + W("img_0001.jpg") + W("Summer\\");
    EXPECT_EQ(Show(path, width), "C:\\...\\Summer\\img_0001.jpg");
    // With "/" the same text is one part and shown whole.
    label.SetSeparator("/");
    // Changing the separator lays the caption out again at once. With "/" the backslashed path is
    // a single part and is never shortened.
    EXPECT_EQ(label.Caption(), path);
}

TEST_F(FileLabelTest, RelaysOnResizeFontAndDirection)
{
    const int width = W("C:/") + W(".../") + W("img_0001.jpg") + std::max(W("Summer/"), W("Photos/"));
    EXPECT_EQ(Show(kPhoto, W(kPhoto)), kPhoto);
    label.resize(width, label.height());
    EXPECT_EQ(label.text(), "C:/.../Summer/img_0001.jpg");

    label.SetDirection(drFromRight);
    EXPECT_EQ(label.text(), "C:/Photos/.../img_0001.jpg");
    label.SetDirection(drFromLeft);

    QFont big = label.font();
    big.setPointSizeF(big.pointSizeF() * 3);
    label.setFont(big);
    // At three times the size even dots plus name overflow the width, so only the file name is
    // left.
    ASSERT_GE(W(".../") + W("img_0001.jpg"), width);
    EXPECT_EQ(label.text(), "img_0001.jpg");
    label.setFont(QFont());
    label.resize(W(kPhoto) + 5, label.height());
    EXPECT_EQ(label.text(), kPhoto);
}

TEST_F(FileLabelTest, HiddenLabelLaysOutForItsCurrentWidth)
{
    TFileLabel hidden;
    hidden.SetFileName(kPhoto);
    // The label is never shown, yet a resize alone is enough for the caption to fit the new width.
    hidden.resize(QFontMetrics(hidden.font()).horizontalAdvance("img_0001.jpg") + 2, 20);
    EXPECT_EQ(hidden.Caption(), "img_0001.jpg");
}

TEST_F(FileLabelTest, EmptyFileNameEmptiesTheCaption)
{
    Show(kPhoto, 40);
    EXPECT_FALSE(label.Caption().isEmpty());
    label.SetFileName("");
    EXPECT_EQ(label.Caption(), "");
    EXPECT_EQ(label.text(), "");
}

TEST_F(FileLabelTest, PathsArePlainText)
{
    // Markup and "&" must come through literally, which the plain text format guarantees.
    const QString path = "/home/ann/<b>bold</b> & co.jpg";
    EXPECT_EQ(Show(path, W(path) + 10), path);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
}
