/*
 * Checks the message functions from PrjConst.h in three ways: each returns its exact English text
 * when no translator is installed, it looks its text up again on every call, and it places its
 * arguments where the text says. Two QTranslator subclasses act as languages for the context
 * "PrjConst". Each test installs a language before the calls that should see it and removes it
 * before the object is destroyed.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include "PrjConst.h"

namespace {

// A language that puts brackets around every entry of the message table.
class BracketLanguage : public QTranslator {
public:
    // Answers only for the context "PrjConst". For any other context it returns an empty QString,
    // so Qt falls back to other translators or to the source text.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QString::fromLatin1(context) != "PrjConst")
            return QString();
        return "[" + QString::fromUtf8(source) + "]";
    }
    // Overridden because no .qm table is loaded, so QTranslator's own isEmpty would report this
    // translator as empty.
    bool isEmpty() const override { return false; }
};

} // namespace

TEST(PrjConst, TextsAreExact)
{
    EXPECT_EQ(SFileMissingDeleteLink(),
              "The file used in the project does not exist.\r\nDo you want to delete the link to this file?");
    EXPECT_EQ(SAttentionExcl(), "Attention!");
    EXPECT_EQ(SAttention(), "Attention");
    EXPECT_EQ(SRotateHint(), "Rotate image for correct orientation.  This will affect the original file.");
    EXPECT_EQ(SUse(), "Use ");
    EXPECT_EQ(SSlash(), " / ");
    EXPECT_EQ(SRotateButtons(), " buttons to rotate image.");
    EXPECT_EQ(SNextPage(), "Next >");
    EXPECT_EQ(SEnterKeywords(), "Enter keywords (limited to 64 symbols)");
    EXPECT_EQ(SSaveInfoClick(), "To save information, click ");
    EXPECT_EQ(SCopyImagesBadParams(),
              "incorrect parameters passed to procedure - CopyImages2tmpFolderFromFilelist");
}

TEST(PrjConst, EachUseLooksTheTextUpAgain)
{
    // Checked before, during and after the translator is installed: "Finish", then "[Finish]",
    // then "Finish" again. A text cached on first use would fail the second or third check.
    EXPECT_EQ(SFinish(), "Finish");
    {
        BracketLanguage language;
        // Installed and then removed inside this block, so QCoreApplication never keeps a pointer
        // to the translator once it goes out of scope.
        QCoreApplication::installTranslator(&language);
        EXPECT_EQ(SFinish(), "[Finish]");
        EXPECT_EQ(SGalleryStyleAbsent(), "[Gallery style absent.]");
        QCoreApplication::removeTranslator(&language);
    }
    EXPECT_EQ(SFinish(), "Finish");
}

namespace {

// A language that puts the arguments of one message in another order.
class ReorderingLanguage : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QString::fromLatin1(context) == "PrjConst"
            && QString::fromUtf8(source) == "%1 has %2 frames; turning it would lose %3 of them")
            return QStringLiteral("%3 of %2 frames lost: %1");
        return QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace

TEST(PrjConst, ArgumentsGoInOnceWhereTheTextPutsThem)
{
    // A name that looks like a placeholder stays as it is.
    EXPECT_EQ(STurnLosesFrames("a%2b.gif", 3, 2), "a%2b.gif has 3 frames; turning it would lose 2 of them");
    // The argument is filled in once, so the "%2" inside the file name is not replaced by 3 or 2
    // in a second pass.
    EXPECT_EQ(SFormatNotWritable("t.tga", "TGA"), "t.tga: TGA pictures cannot be written by this program");
    ReorderingLanguage language;
    QCoreApplication::installTranslator(&language);
    // The language turns the text into "%3 of %2 frames lost: %1". With "x.gif", 3 and 2, that
    // gives "2 of 3 frames lost: x.gif", so %1 stays the name even after it moves to the end.
    EXPECT_EQ(STurnLosesFrames("x.gif", 3, 2), "2 of 3 frames lost: x.gif");
    QCoreApplication::removeTranslator(&language);
}
