/*
 * Tests reading and writing picture files through ReadFileBytes, WriteFileBytes, TFileBuffer and
 * TImageIO, and checks their exact error texts. File errors take the form "Cannot open/create
 * file" with the path made absolute, followed by the system's text. Picture errors put the quoted
 * path in front of the reader's own message. Each test works inside its own ScratchDir, and the
 * tests that switch the current directory switch it back. Other cases cover the picture size
 * limit, refusing pipes and devices, choosing a format by extension, scaled decoding, a failed
 * load keeping the old picture, and a mapped buffer whose file shrinks.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <functional>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

#include "ImageIO.h"
#include "PictureSamples.h"

using namespace testsupport;

TEST(ImageIO, FileErrorsCarryTheExpandedPathAndTheSystemText)
{
    ScratchDir dir;
    try {
        // Each try block calls FAIL() after the call, so a call that returns without throwing
        // fails the test, and the catch accepts only the named exception type.
        ReadFileBytes(dir.file("missing.jpg"));
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + dir.file("missing.jpg") + "\". No such file or directory");
    }
    try {
        WriteFileBytes(dir.file("no/such/folder.jpg"), {1});
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file \"" + dir.file("no/such/folder.jpg") + "\". No such file or directory");
    }
    try {
        // A directory opens as a path but cannot be read as a file, so the expected text is the
        // system's "Is a directory" and not "No such file".
        ReadFileBytes(dir.path());
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + dir.path() + "\". Is a directory");
    }
    // A relative path is shown expanded.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir.path()));
    try {
        // The "sub/../" part resolves away, so the message shows the canonical current directory
        // joined with "rel.png".
        ReadFileBytes("sub/../rel.png");
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + QDir::current().canonicalPath().toStdString() +
                                   "/rel.png\". No such file or directory");
    }
    QDir::setCurrent(cwd);
}

TEST(ImageIO, APictureFileLargerThanAnyPictureIsRefusedBeforeItIsRead)
{
    ScratchDir dir;
    // Sparse: it takes no room on the disk, but a read of it all would take
    // a gigabyte of memory.
    const std::string big = dir.file("big.jpg");
    writeFile(big, "");
    // Growing the empty file with truncate to one byte past kPictureFileLimit gives it that size
    // without writing any data.
    ASSERT_EQ(::truncate(big.c_str(), off_t(kPictureFileLimit + 1)), 0);
    const std::string expected =
        "Cannot open file \"" + big + "\". File too large (a picture file may hold at most 1 GB)";
    const std::vector<std::pair<const char*, std::function<void()>>> reads = {
        {"ReadFileBytes", [&] { ReadFileBytes(big); }},
        {"TFileBuffer", [&] { TFileBuffer().ReadFile(big); }},
        {"LoadFromFile", [&] { TBitmap b; TImageIO(b).LoadFromFile(big); }},
        {"ReadInfoFromFile", [&] { TBitmap b; TImageIO(b).ReadInfoFromFile(big); }},
    };
    // Every reading entry point must check the size before it reads, so each one throws the same
    // EFOpenError text; SCOPED_TRACE names the entry point that broke.
    for (const auto& [what, read] : reads) {
        SCOPED_TRACE(what);
        try {
            read();
            ADD_FAILURE() << "read";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), expected);
        }
    }
    // A smaller one is read as usual.
    ASSERT_EQ(::truncate(big.c_str(), 4096), 0);
    EXPECT_EQ(ReadFileBytes(big).size(), 4096u);
}

TEST(ImageIO, AWriteOntoANamedPipeOrADeviceIsRefusedAtOnce)
{
    ScratchDir dir;
    // makeNotFilesToWrite supplies each path together with the system text its write is expected
    // to give, so one loop covers every kind of non-file.
    for (const NotAFile& entry : makeNotFilesToWrite(dir.path())) {
        try {
            WriteFileBytes(entry.Path, {1, 2});
            ADD_FAILURE() << entry.Path << " written";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.Message(), "Cannot create file \"" + entry.Path + "\". " + entry.Text);
        }
    }
}

TEST(ImageIO, ReadOnlyFileCannotBeWritten)
{
    // Permission bits do not stop root, so running this test as root would see the write succeed.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes read-only files";
    ScratchDir dir;
    const std::string file = dir.file("ro.jpg");
    writeFile(file, "old");
    ::chmod(file.c_str(), 0444);
    try {
        WriteFileBytes(file, {1, 2});
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file \"" + file + "\". Permission denied");
    }
    // The refused write must leave the old contents in place, which means the file was not
    // truncated before the error.
    EXPECT_EQ(readFile(file), "old");
}

TEST(ImageIO, LoadsSavesAndReadsInfoByExtension)
{
    ScratchDir dir;
    TBitmap bitmap;
    TImageIO io(bitmap);
    TPictureMeta meta;
    // The IPTC entry lets the test confirm that metadata survives the read-info step and the save
    // round trip.
    meta.IPTC.Add(2, 120, "Name");
    WriteJpeg(dir.file("a.JPG"), PhotoLike(90, 60), meta);

    io.ReadInfoFromFile(dir.file("a.JPG"));
    EXPECT_TRUE(bitmap.Empty()) << "reading the info decodes no pixels";
    EXPECT_EQ(io.Params().Width, 90);
    EXPECT_EQ(io.Params().Meta.IPTC.StringAt(0), "Name");

    // Asking for 30 by 20 picks the 3/8 scale: 90 × 3/8 = 33.75 rounds up to 34, whereas 2/8 would
    // give 23, narrower than the 30 asked for. Params keeps the file's full width of 90.
    io.LoadFromFile(dir.file("a.JPG"), {30, 20});
    EXPECT_EQ(bitmap.Width, 34) << "decoded at 3/8";
    EXPECT_EQ(io.Params().Width, 90);

    // Both ".JPG" and ".jpeg" map to JPEG, so the extension match ignores case and accepts both
    // spellings.
    ASSERT_TRUE(io.SaveToFile(dir.file("b.jpeg")));
    const QJsonObject tags = ExifTool(dir.file("b.jpeg"), {"-ImageWidth", "-IPTC:Caption-Abstract"});
    EXPECT_EQ(tags.value("ImageWidth").toInt(), 34);
    EXPECT_EQ(JsonText(tags, "Caption-Abstract"), "Name");
    // The buffer path and the file path must produce identical bytes, so both go through the same
    // encoder with the same metadata.
    EXPECT_EQ(io.SaveToBuffer(TImageFileType::JPEG), ToBytes(readFile(dir.file("b.jpeg"))));
}

TEST(ImageIO, AFormatThatCannotBeWrittenWritesNothing)
{
    ScratchDir dir;
    TBitmap bitmap = PhotoLike(8, 8);
    TImageIO io(bitmap);
    // "x" has no extension at all, and ".avi" is known but cannot be written; in every case
    // SaveToFile returns false and creates no file.
    for (const char* name : {"x.unknown", "x.avi", "x"}) {
        EXPECT_FALSE(io.SaveToFile(dir.file(name))) << name;
        EXPECT_FALSE(fileExists(dir.file(name))) << name;
    }
    // Unlike SaveToFile, SaveToBuffer reports an unwritable type by throwing instead of returning
    // false.
    EXPECT_THROW(io.SaveToBuffer(TImageFileType::Unknown), EImageError);
}

TEST(ImageIO, AFailedLoadKeepsThePictureAndItsParameters)
{
    ScratchDir dir;
    TBitmap bitmap;
    TImageIO io(bitmap);
    WriteJpeg(dir.file("good.jpg"), PhotoLike(20, 10));
    writeFile(dir.file("bad.jpg"), "broken");
    io.LoadFromFile(dir.file("good.jpg"));
    // Neither a decode failure nor an open failure may touch the bitmap or Params, so both still
    // describe good.jpg's 20 pixel width.
    EXPECT_THROW(io.LoadFromFile(dir.file("bad.jpg")), EImageError);
    EXPECT_THROW(io.LoadFromFile(dir.file("gone.jpg")), EFOpenError);
    EXPECT_EQ(bitmap.Width, 20);
    EXPECT_EQ(io.Params().Width, 20);
}

// Among many pictures the user must learn which one is damaged: an error
// met while reading a picture file names that file, before the reader's
// own text. Decoding memory names none.
TEST(ImageIO, APictureErrorNamesTheFileItCameFrom)
{
    ScratchDir dir;
    WriteJpeg(dir.file("whole.jpg"), PhotoLike(256, 192));
    const std::string whole = readFile(dir.file("whole.jpg"));
    // Half of a valid JPEG keeps the header and loses the end of the image data, which gives the
    // "Premature end" message.
    writeFile(dir.file("cut.jpg"), whole.substr(0, whole.size() / 2));
    writeFile(dir.file("text.jpg"), "this is no picture");
    writeFile(dir.file("text.png"), "this is no picture");
    writeFile(dir.file("empty.jpg"), "");
    QDir().mkpath(QString::fromStdString(dir.file("sub")));
    // The path as given, and a relative one that the message shows in full.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir.path()));
    const std::string shown = QDir::current().canonicalPath().toStdString() + "/";
    const struct {
        std::string path;
        std::string message;
    } rows[] = {
        {dir.file("cut.jpg"), "\"" + dir.file("cut.jpg") + "\": Damaged JPEG picture: Premature end of JPEG file"},
        {dir.file("text.jpg"),
         "\"" + dir.file("text.jpg") + "\": Damaged JPEG picture: Not a JPEG file: starts with 0x74 0x68"},
        {"sub/../text.jpg", "\"" + shown + "text.jpg\": Damaged JPEG picture: Not a JPEG file: starts with 0x74 0x68"},
        {dir.file("empty.jpg"), "\"" + dir.file("empty.jpg") + "\": Damaged JPEG picture: Empty input file"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        TBitmap bitmap;
        TImageIO io(bitmap);
        for (const bool pixels : {true, false}) {
            try {
                if (pixels)
                    io.LoadFromFile(row.path);
                else
                    io.ReadInfoFromFile(row.path);
                // For the cut file only, reading the info may succeed, because the header lies in
                // the first half; every other row must throw in both modes.
                if (pixels || row.path.find("cut") == std::string::npos)
                    ADD_FAILURE() << "no error";
            } catch (const EImageError& e) {
                EXPECT_EQ(e.Message(), row.message);
            }
        }
    }
    QDir::setCurrent(cwd);

    // Whatever the reader, one form.
    TBitmap bitmap;
    TImageIO io(bitmap);
    try {
        io.LoadFromFile(dir.file("text.png"));
        FAIL();
    } catch (const EImageError& e) {
        // rfind with position 0 tests for a prefix, since the rest of the text belongs to the PNG
        // reader.
        EXPECT_EQ(e.Message().rfind("\"" + dir.file("text.png") + "\": Cannot read ", 0), 0u) << e.Message();
    }
    // An error that names the file already is not given the name twice.
    try {
        // EFOpenError already carries the path, so the name is not added in front a second time.
        io.LoadFromFile(dir.file("gone.jpg"));
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + dir.file("gone.jpg") + "\". No such file or directory");
    }
    // Memory has no file name.
    try {
        io.LoadFromBuffer(ToBytes("this is no picture"), TImageFileType::JPEG);
        FAIL();
    } catch (const EImageError& e) {
        EXPECT_EQ(e.Message(), "Damaged JPEG picture: Not a JPEG file: starts with 0x74 0x68");
    }
    // Writing a picture back names the file it was for.
    TBitmap empty;
    TImageIO out(empty);
    try {
        // Unlike an unwritable extension, which returns false, an empty bitmap makes SaveToFile
        // throw an EImageError that names the target file.
        out.SaveToFile(dir.file("out.jpg"));
        FAIL();
    } catch (const EImageError& e) {
        EXPECT_EQ(e.Message(), "\"" + dir.file("out.jpg") + "\": Cannot write JPEG picture: the picture is empty");
    }
}

TEST(ImageIO, AFileBufferHoldsExactlyTheLastFileRead)
{
    ScratchDir dir;
    const std::string large(300000, 'L'), small = "small", empty;
    writeFile(dir.file("large.jpg"), large);
    writeFile(dir.file("small.jpg"), small);
    writeFile(dir.file("empty.jpg"), empty);
    TFileBuffer buffer;
    // A smaller file after a larger one shows none of the larger one's
    // bytes.
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"large.jpg", large}, {"small.jpg", small}, {"empty.jpg", empty}, {"large.jpg", large}}) {
        buffer.ReadFile(dir.file(name));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size()), bytes) << name;
    }
    // What is no file is refused with the reader's message, and leaves the
    // buffer empty.
    for (const NotAFile& entry : makeNotFiles(dir.path())) {
        try {
            buffer.ReadFile(entry.Path);
            FAIL() << entry.Path;
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), "Cannot open file \"" + entry.Path + "\". " + entry.Text);
        }
        // A refused read leaves Size at 0, so the buffer never exposes data from the previous
        // file.
        EXPECT_EQ(buffer.Size(), 0u);
    }
}

TEST(ImageIO, AFileThatShrinksWhileMappedReadsAsZerosAndIsToldAsAFailedRead)
{
    ScratchDir dir;
    const std::string path = dir.file("photo.jpg");
    const std::string bytes(5 * 4096 + 100, 'P');
    writeFile(path, bytes);
    TFileBuffer buffer;
    buffer.ReadFile(path);
    ASSERT_EQ(buffer.Size(), bytes.size());
    EXPECT_NO_THROW(buffer.CheckWhole());
    // Another program cuts the file short while it is being decoded.
    ASSERT_EQ(::truncate(path.c_str(), 4096), 0);
    size_t sum = 0;
    for (size_t i = 0; i < buffer.Size(); ++i)
        sum += buffer.Data()[i];
    // Only the first 4096 bytes of 'P' remain, and the zeros add nothing to the sum.
    EXPECT_EQ(sum, 4096u * 'P');
    try {
        // CheckWhole turns the shrink into an EFOpenError carrying the system's "Input/output
        // error" text.
        buffer.CheckWhole();
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + path + "\". Input/output error");
    }
    // The next file is read whole again.
    writeFile(dir.file("other.jpg"), "other");
    // A new ReadFile clears the earlier shrink, so CheckWhole passes again.
    buffer.ReadFile(dir.file("other.jpg"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size()), "other");
    EXPECT_NO_THROW(buffer.CheckWhole());
}
