// Editing the project's picture list in the main window: adding files, a
// folder's pictures and dropped files, removing, moving with the store's
// rewrite, the move actions' states, and the picture dialog's filter.

#include <QAction>
#include <QLineEdit>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "PictureFilter.h"
#include "PictureListEditor.h"
#include "ProjectWindowSupport.h"

using shelltest::ProjectWindowTest;
using testsupport::fileExists;
using testsupport::writeFile;

namespace {

// Fixture for the main window's picture list. Fill, Drop, StoreFiles and PopupPreviewMenu drive
// the window the way the user or a file manager would. The view is read back through the ViewNames
// and TopTexts helpers, which are used here but not defined here.
class PictureListEditorTest : public ProjectWindowTest {
protected:
    // n pictures p0.jpg ... in the view, as a project holds them.
    TFileList Fill(int n)
    {
        // Fill(3) gives p0.jpg, p1.jpg and p2.jpg in that order. Tests index the returned list by
        // original position, so files[2] is always p2.jpg, even after a move.
        TFileList files;
        for (int i = 0; i < n; ++i)
            files.push_back(Picture("p" + std::to_string(i) + ".jpg"));
        // Fills the view directly instead of through an add action, so each test starts from a
        // known list.
        window->FillThumbnailView(files);
        return files;
    }

    // Drops the paths onto a widget of the window as a file manager does.
    void Drop(const QStringList& paths, QWidget* target = nullptr)
    {
        // With no target the drop goes to the window itself.
        if (!target)
            target = window.get();
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        // File managers offer the names as text too.
        QMimeData data;
        data.setUrls(urls);
        data.setText(paths.join(QLatin1Char('\n')));
        // Aims at the middle of the target so the point lies inside whatever widget is hit.
        const QPoint at(target->width() / 2, target->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // Qt delivers a drop only to a widget that accepted the drag enter. If that fails,
        // ASSERT_TRUE leaves this helper only, not the calling test.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }

    // Reads the Files list from the project store, not from the view. Tests compare the two to see
    // when the store is rewritten.
    TFileList StoreFiles() { return ReadProjectFiles(window->elifPrj()); }

    // Opens the preview's menu and closes it again.
    void PopupPreviewMenu()
    {
        // Popping up the menu is what updates the move actions' enabled states, as
        // ThePreviewMenuSetsTheMoveActions shows. Hiding it at once leaves no menu open for the
        // next step.
        window->pmPreview()->popup(window->mapToGlobal(QPoint(10, 10)));
        window->pmPreview()->hide();
    }
};

// The name part of a path; the view's bottom caption is expected to equal it.
std::string Name(const std::string& path)
{
    return ExtractFileName(path);
}

} // namespace

// The dialog returns b, a, b: the duplicate is kept, the order is the dialog's, top texts are the
// positions and bottom texts are the bare names.
TEST_F(PictureListEditorTest, AddFilesAppendsTheChosenFilesInTheirOrder)
{
    const std::string a = Picture("a.jpg");
    const std::string b = Picture("b.png");
    // One scripted dialog result holding three files.
    dialogs.openFiles.push_back({QString::fromStdString(b), QString::fromStdString(a), QString::fromStdString(b)});
    ui().aAddFiles->trigger();
    EXPECT_EQ(ViewNames(), (TFileList{b, a, b}));
    EXPECT_EQ(TopTexts(), (std::vector<std::string>{"0", "1", "2"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(view().ImageBottomText(i).toStdString(), Name(ViewNames()[size_t(i)]));
        EXPECT_EQ(view().ImageBottomColor(i), QColor(0xD0, 0xEF, 0xEF));
    }
    EXPECT_TRUE(ui().aStart->isEnabled());
    // Adding changes only the view; the store's Files list stays empty until something rewrites
    // it.
    EXPECT_TRUE(StoreFiles().empty()) << "adding leaves the store alone";

    // No scripted answer is left, so the dialog returns nothing and acts as a cancel.
    ui().aAddFiles->trigger();  // cancelled
    EXPECT_EQ(view().ImageCount(), 3);
}

// The filter string is a ";;"-separated list. The first entry, All graphics, must hold every mask
// of the entries after it, in their order.
TEST(PictureFilter, AllGraphicsFirstThenOneEntryPerReadableFormat)
{
    const QStringList entries = PictureOpenFilter().split(QStringLiteral(";;"));
    ASSERT_GE(entries.size(), 2);
    EXPECT_TRUE(entries[0].startsWith(QStringLiteral("All graphics (*.tif *.tiff *.fax *.g3n *.g3f *.gif *.jpg ")))
        << entries[0].toStdString();
    QStringList masks;
    for (int i = 1; i < entries.size(); ++i) {
        const QString& entry = entries[i];
        // The last '(' is used because the description has parentheses of its own. For "JPEG
        // Bitmap (JPG;JPEG;JPE) (*.jpg *.jpeg *.jpe)", mid() starts after the second '(' and drops
        // the closing ')', giving three masks.
        const int open = entry.lastIndexOf(QLatin1Char('('));
        masks << entry.mid(open + 1, entry.size() - open - 2).split(QLatin1Char(' '));
    }
    // Rebuilding All graphics from the collected masks proves that its list is exactly the union,
    // in entry order, with no extra mask.
    EXPECT_EQ(entries[0], QStringLiteral("All graphics (%1)").arg(masks.join(QLatin1Char(' '))));
    EXPECT_EQ(entries[1], QStringLiteral("TIFF Bitmap (TIF;TIFF;FAX;G3N;G3F) (*.tif *.tiff *.fax *.g3n *.g3f)"));
    EXPECT_TRUE(entries.contains(QStringLiteral("JPEG Bitmap (JPG;JPEG;JPE) (*.jpg *.jpeg *.jpe)")));
    EXPECT_TRUE(entries.contains(QStringLiteral("JPEG2000 Code Stream (J2K;JPC;J2C) (*.j2k *.jpc *.j2c)")));
    // What the imaging layer cannot read is not offered.
    for (const char* unreadable : {"*.wmf", "*.emf", "*.avi"})
        EXPECT_FALSE(masks.contains(QLatin1String(unreadable))) << unreadable;
    // Every mask offered names a format the imaging layer reads.
    for (const QString& mask : masks)
        EXPECT_NE(FileTypeOfPath(("x" + mask.mid(1)).toStdString()), TImageFileType::Unknown)
            << mask.toStdString();
    // Counts masks across all per-format entries. Each one was checked above by turning "*.jpg"
    // into "x.jpg" and asking the imaging layer for its type.
    EXPECT_EQ(masks.size(), 30);
}

// Only the folder's own files are taken, grouped by mask. All .jpg files, including d.JPG, come
// first, then .png, then .gif. The subfolder's g.jpg, the text file and a directory named like a
// picture are all left out.
TEST_F(PictureListEditorTest, AddFolderTakesTheFoldersPicturesGroupedByMaskWithoutSubfolders)
{
    const std::string folder = home.file("camera");
    ForceDirectories(folder + "/sub");
    // A directory whose name ends in .jpg must not be taken for a picture.
    ForceDirectories(folder + "/holiday.jpg");
    for (const char* name : {"a.jpg", "b.png", "c.jpg", "d.JPG", "e.txt", "f.gif", "sub/g.jpg"})
        writeFile(folder + "/" + name, "picture");
    // The folder add lets events through while it runs.
    bool eventRan = false;
    // A zero-delay timer fires only when the event loop runs. If it has fired before the first row
    // is inserted, the add processed events before adding anything.
    QTimer::singleShot(0, [&] { eventRan = true; });
    std::vector<bool> ranBeforeEntry;
    // Records, for each inserted row, whether the timer had already run by then.
    QObject::connect(view().model(), &QAbstractItemModel::rowsInserted, [&] { ranBeforeEntry.push_back(eventRan); });

    dialogs.folders.push_back(QString::fromStdString(folder));
    ui().aAddFolder->trigger();
    EXPECT_EQ(ViewNames(), (TFileList{folder + "/a.jpg", folder + "/c.jpg", folder + "/d.JPG", folder + "/b.png",
                                      folder + "/f.gif"}));
    EXPECT_EQ(TopTexts(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    ASSERT_FALSE(ranBeforeEntry.empty());
    EXPECT_TRUE(ranBeforeEntry.front());
    EXPECT_TRUE(ui().aStart->isEnabled());
}

// A cancelled folder dialog leaves Start disabled. A chosen folder enables it even when no picture
// is found.
TEST_F(PictureListEditorTest, AddFolderEnablesTheActionsAlsoWhenNothingIsFound)
{
    ForceDirectories(home.file("empty"));
    ui().aAddFolder->trigger();  // cancelled
    EXPECT_FALSE(ui().aStart->isEnabled());
    dialogs.folders.push_back(QString::fromStdString(home.file("empty")));
    ui().aAddFolder->trigger();
    EXPECT_EQ(view().ImageCount(), 0);
    EXPECT_TRUE(ui().aStart->isEnabled());
}

TEST_F(PictureListEditorTest, DropsTakeTheTenExtensionsInAnyLetterCase)
{
    ForceDirectories(home.file("drop/folder.jpg"));
    for (const char* name : {"d.JPG", "d.jpg", "x.Png", "y.jpeg", "z.tiff", "notes.txt", "noext", "i.ICO", "w.wmf",
                             "e.jpg"})
        writeFile(home.file(std::string("drop/") + name), "picture");
    QStringList dropped;
    for (const char* name : {"d.JPG", "d.jpg", "x.Png", "y.jpeg", "z.tiff", "folder.jpg", "notes.txt", "noext",
                             "i.ICO", "w.wmf"})
        dropped << QString::fromStdString(home.file(std::string("drop/") + name));
    Drop(dropped);
    // Files refused by extension raise neither a question nor an error, unlike the files refused
    // for their kind or name further down.
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_TRUE(dialogs.errors.empty());
    TFileList expected;
    for (const char* name : {"d.JPG", "d.jpg", "x.Png", "i.ICO", "w.wmf"})
        expected.push_back(home.file(std::string("drop/") + name));
    EXPECT_EQ(ViewNames(), expected);
    EXPECT_TRUE(ui().aStart->isEnabled());

    // The whole window is the target: an edit does not take the names as text.
    Drop({QString::fromStdString(home.file("drop/e.jpg"))}, ui().eSCaption);
    // Five from the first drop plus e.jpg. The drop on the caption edit reached the window's own
    // handler.
    EXPECT_EQ(view().ImageCount(), 6);
    EXPECT_TRUE(ui().eSCaption->text().isEmpty());
}

// ---------------------------------------------------------------- what may join the list

namespace {

// A folder holding the pictures a.jpg and d.jpg, a link e.jpg to a.jpg, and
// files that are no pictures a project can hold: a legal name with line
// breaks that would read back as settings of its own, a named pipe b.jpg
// (opening it waits for a writer) and a link c.jpg to /dev/zero (reading it
// never ends).
struct HostileFolder {
    // Folder that holds every file of the set.
    std::string folder;
    // Full path of the file whose name has line breaks; kept so all() can offer it.
    std::string torn;
    // Every file is created at construction. EXPECT, not ASSERT, is used in the constructor, so a
    // failed link or pipe shows up as a test failure but building the fixture goes on.
    explicit HostileFolder(const std::string& at) : folder(at)
    {
        ForceDirectories(folder);
        testsupport::WriteJpeg(folder + "/a.jpg", testsupport::PhotoLike(64, 48));
        testsupport::WriteJpeg(folder + "/d.jpg", testsupport::PhotoLike(48, 64));
        // e.jpg is a link to a regular file and counts as a picture. Each add way below expects it
        // to be taken.
        EXPECT_EQ(::symlink((folder + "/a.jpg").c_str(), (folder + "/e.jpg").c_str()), 0);
        // The CR LF pairs split the name into lines shaped like sections and a key. The
        // save-and-reload test below checks that these lines never become settings.
        torn = folder + "/IMG_02b\r\n[Image]\r\nSize=20000\r\n[Style]\r\nName=.jpg";
        testsupport::WriteJpeg(torn, testsupport::PhotoLike(64, 48));
        // Opening a FIFO for reading blocks until a writer appears, so any add that opened b.jpg
        // would hang.
        EXPECT_EQ(::mkfifo((folder + "/b.jpg").c_str(), 0600), 0);
        // Reading /dev/zero never reaches an end, so c.jpg must be refused without reading it.
        EXPECT_EQ(::symlink("/dev/zero", (folder + "/c.jpg").c_str()), 0);
    }
    std::string file(const char* name) const { return folder + "/" + name; }
    // Offers a, torn, b, c, d, e in this order. The add-files and drop rows expect a, d, e, the
    // survivors in their offered order.
    QStringList all() const
    {
        QStringList paths;
        for (const std::string& path : {file("a.jpg"), torn, file("b.jpg"), file("c.jpg"), file("d.jpg"), file("e.jpg")})
            paths << QString::fromStdString(path);
        return paths;
    }
};

const QString kLeftOutHeading = QStringLiteral("These files were not added to the project:");
// In the message, the name's CR LF are shown as the escapes \r\n, so the whole warning line stays
// on one line.
const QString kTornLine = QStringLiteral(
    "IMG_02b\\r\\n[Image]\\r\\nSize=20000\\r\\n[Style]\\r\\nName=.jpg: its name holds a line break or "
    "another character that a project file cannot keep");
const QString kPipeLine = QStringLiteral("b.jpg: it is not a regular file");
const QString kDeviceLine = QStringLiteral("c.jpg: it is not a regular file");

} // namespace

// Each way of adding refuses the torn name, the pipe and the device link, and reports them in one
// warning with OK only. Errors stay empty and Start is enabled.
TEST_F(PictureListEditorTest, EveryAddTakesOnlyRegularFilesWithKeepableNamesAndTellsOnce)
{
    const HostileFolder hostile(home.file("hostile"));
    const struct {
        const char* how;
        std::function<void()> add;
        TFileList added;
    } rows[] = {
        {"add folder",
         [&] {
             dialogs.folders.push_back(QString::fromStdString(hostile.folder));
             ui().aAddFolder->trigger();
         },
         {}},
        {"add files",
         [&] {
             dialogs.openFiles.push_back(hostile.all());
             ui().aAddFiles->trigger();
         },
         {hostile.file("a.jpg"), hostile.file("d.jpg"), hostile.file("e.jpg")}},
        {"drop", [&] { Drop(hostile.all()); }, {hostile.file("a.jpg"), hostile.file("d.jpg"), hostile.file("e.jpg")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        // Resets the view and the recorded questions, so each row is judged on its own.
        window->FillThumbnailView({});
        dialogs.asked.clear();
        row.add();
        TFileList names = ViewNames();
        // An empty added list marks the folder row, whose order cannot be fixed in advance.
        if (row.added.empty()) {
            // The folder's listing order is the file system's.
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (TFileList{hostile.file("a.jpg"), hostile.file("d.jpg"), hostile.file("e.jpg")}));
        } else {
            EXPECT_EQ(names, row.added);
        }
        ASSERT_EQ(dialogs.asked.size(), 1u);
        EXPECT_EQ(dialogs.asked[0].caption, QStringLiteral("Attention"));
        EXPECT_EQ(dialogs.asked[0].icon, QMessageBox::Warning);
        EXPECT_EQ(dialogs.asked[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QStringList lines = dialogs.asked[0].text.split(QLatin1Char('\n'));
        // One heading plus three lines. If the torn name's line breaks were not escaped, the split
        // would give more than four parts.
        ASSERT_EQ(lines.size(), 4) << dialogs.asked[0].text.toStdString();
        EXPECT_EQ(lines.takeFirst(), kLeftOutHeading);
        // Sorted because the order of the left-out lines follows the order in which the files were
        // met.
        lines.sort();
        EXPECT_EQ(lines, (QStringList{kTornLine, kPipeLine, kDeviceLine}));
        EXPECT_TRUE(dialogs.errors.empty());
        EXPECT_TRUE(ui().aStart->isEnabled());
    }
}

TEST_F(PictureListEditorTest, ANameThatIsNotUtf8IsLeftOutForItsName)
{
    // A legal Linux name in Latin-1: the dialogs and drops hand it over
    // decoded, the wrong byte turned into U+FFFD.
    const std::string folder = home.file("latin1");
    ForceDirectories(folder);
    // The name's last byte before the extension is not valid UTF-8 on its own.
    const std::string raw = folder + "/caf\xE9.jpg";
    testsupport::WriteJpeg(raw, testsupport::PhotoLike(64, 48));
    const QString offered = QFile::decodeName(QByteArray::fromStdString(raw));
    // The expected line carries U+FFFD written as its UTF-8 bytes, the same character the decoding
    // produced.
    const QString line = QString::fromUtf8("caf\xEF\xBF\xBD.jpg: its name holds a line break or another character "
                                           "that a project file cannot keep");
    const struct {
        const char* how;
        std::function<void()> add;
    } rows[] = {
        {"add folder",
         [&] {
             dialogs.folders.push_back(QString::fromStdString(folder));
             ui().aAddFolder->trigger();
         }},
        {"add files",
         [&] {
             dialogs.openFiles.push_back({offered});
             ui().aAddFiles->trigger();
         }},
        {"drop", [&] { Drop({offered}); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        window->FillThumbnailView({});
        dialogs.asked.clear();
        row.add();
        EXPECT_EQ(view().ImageCount(), 0);
        ASSERT_EQ(dialogs.asked.size(), 1u);
        // The whole text is compared: the heading, a newline and the one line.
        EXPECT_EQ(dialogs.asked[0].text.toStdString(), (kLeftOutHeading + QLatin1Char('\n') + line).toStdString());
    }
}

// Adding the hostile folder, saving it as a project and loading it again gives back the same three
// paths and the same settings.
TEST_F(PictureListEditorTest, AProjectOfAFolderWithAHostileNameReadsBackWhole)
{
    const HostileFolder hostile(home.file("hostile"));
    dialogs.folders.push_back(QString::fromStdString(hostile.folder));
    ui().aAddFolder->trigger();
    const TFileList added = ViewNames();
    ASSERT_EQ(added.size(), 3u);
    const std::string project = home.file("trip.vas");
    dialogs.saveFiles.push_back(QString::fromStdString(project));
    ui().aSaveAs->trigger();
    // The streamed message is evaluated only when the assertion fails, that is when errors is not
    // empty, so front() is valid there.
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors.front().toStdString();

    window->LoadProject(project);
    EXPECT_EQ(ViewNames(), added);
    // The settings read back as expected, so nothing in the added names broke the saved file's
    // sections.
    EXPECT_EQ(window->FProperties.ImageSize, 800);
    EXPECT_EQ(window->FProperties.StyleName, "default");
}

// Twenty-five refused pipes give one heading, the first twenty names and a count line: 1 + 20 + 1
// = 22 lines, and 25 − 20 = 5 more.
TEST_F(PictureListEditorTest, ManyLeftOutFilesAreCountedPastTwenty)
{
    const std::string folder = home.file("pipes");
    ForceDirectories(folder);
    QStringList dropped;
    for (int i = 0; i < 25; ++i) {
        // Names p100 to p124 all have the same length, so lines[20] is the twentieth dropped pipe,
        // p119.
        const std::string pipe = folder + "/p" + std::to_string(100 + i) + ".jpg";
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        dropped << QString::fromStdString(pipe);
    }
    Drop(dropped);
    EXPECT_EQ(view().ImageCount(), 0);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    const QStringList lines = dialogs.asked[0].text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines[1], QStringLiteral("p100.jpg: it is not a regular file"));
    EXPECT_EQ(lines[20], QStringLiteral("p119.jpg: it is not a regular file"));
    EXPECT_EQ(lines[21], QStringLiteral("... and 5 more."));
}

// Both add dialogs start in the home folder, or in its Pictures folder once that exists. After
// that, each one starts where its own last choice was made. The first four triggers have no
// scripted answer and cancel.
TEST_F(PictureListEditorTest, TheAddDialogsStartInThePicturesFolderThenWhereTheyWereLastUsed)
{
    const std::string folder = home.file("camera");
    ForceDirectories(folder);
    const std::string a = folder + "/a.jpg";
    testsupport::WriteJpeg(a, testsupport::PhotoLike(64, 48));
    const QString homeFolder = QString::fromStdString(home.file("home"));

    // No pictures folder: the home folder.
    ui().aAddFiles->trigger();
    ui().aAddFolder->trigger();
    ForceDirectories(home.file("home/Pictures"));
    ui().aAddFiles->trigger();
    ui().aAddFolder->trigger();
    ASSERT_EQ(dialogs.shown.size(), 4u);
    EXPECT_EQ(dialogs.shown[0].folder, homeFolder);
    EXPECT_EQ(dialogs.shown[1].folder, homeFolder);
    EXPECT_EQ(dialogs.shown[2].folder, homeFolder + "/Pictures");
    EXPECT_EQ(dialogs.shown[3].folder, homeFolder + "/Pictures");

    // Each dialog then opens where it was last used.
    dialogs.shown.clear();
    dialogs.openFiles.push_back({QString::fromStdString(a)});
    ui().aAddFiles->trigger();
    // The folder dialog's remembered place is taken from the choice even though no Documents
    // folder is created here.
    dialogs.folders.push_back(QString::fromStdString(home.file("home/Documents")));
    ui().aAddFolder->trigger();
    ui().aAddFiles->trigger();
    ui().aAddFolder->trigger();
    ASSERT_EQ(dialogs.shown.size(), 4u);
    // The files dialog reopens in the folder of the file last picked, camera. The folder dialog
    // reopens in the folder last picked, without the two mixing.
    EXPECT_EQ(dialogs.shown[2].folder, QString::fromStdString(folder));
    EXPECT_EQ(dialogs.shown[3].folder, homeFolder + "/Documents");
}

// Each check is exact apart from letter case: the leading dot is required, and a trailing space or
// the long forms .jpeg and .tiff fail. Ten extensions pass in all: jpg, png, bmp, pcx, tif, wmf,
// emf, ico, cur and gif.
TEST(PictureListEditor, SupportedExtensions)
{
    const struct {
        const char* ext;
        bool supported;
    } rows[] = {
        {".jpg", true},  {".JPG", true},   {".Jpg", true},  {".png", true},  {".bmp", true},
        {".pcx", true},  {".tif", true},   {".wmf", true},  {".emf", true},  {".ico", true},
        {".cur", true},  {".GIF", true},   {".jpeg", false}, {".tiff", false}, {"jpg", false},
        {"", false},     {".jpg ", false}, {".txt", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TVanteloAlbum::IsSupportedImageExt(row.ext), row.supported) << row.ext;
}

// Rows 1 and 3 are selected. Answering No keeps all five. Yes removes them and leaves 0, 2 and 4
// with their original top captions, while the files stay on disk.
TEST_F(PictureListEditorTest, RemoveAsksThenDeletesTheSelectedItemsKeepingTheirCaptions)
{
    const TFileList files = Fill(5);
    view().SetSelectedImage(1);
    view().selectionModel()->select(view().model()->index(3, 0), QItemSelectionModel::Select);
    ASSERT_EQ(view().SelectedImages(), (QList<int>{1, 3}));

    // The scripted answer is used up by the next question.
    dialogs.answers = {QMessageBox::No};
    ui().aDelFromPrj->trigger();
    EXPECT_EQ(view().ImageCount(), 5);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].text, QStringLiteral("Are you sure you want to delete selected files from the project?"));
    EXPECT_EQ(dialogs.asked[0].caption, QStringLiteral("Attention"));
    EXPECT_EQ(dialogs.asked[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(dialogs.asked[0].icon, QMessageBox::Warning);

    dialogs.answers = {QMessageBox::Yes};
    ui().aDelFromPrj->trigger();
    EXPECT_EQ(ViewNames(), (TFileList{files[0], files[2], files[4]}));
    EXPECT_EQ(TopTexts(), (std::vector<std::string>{"0", "2", "4"}));
    EXPECT_TRUE(fileExists(files[1]) && fileExists(files[3])) << "the files stay on disk";

    // With nothing selected the question comes all the same and nothing goes.
    view().SetSelectedImage(-1);
    dialogs.answers = {QMessageBox::Yes};
    ui().aDelFromPrj->trigger();
    // asked is never cleared in this test, so three means one more question was asked with nothing
    // selected.
    EXPECT_EQ(dialogs.asked.size(), 3u);
    EXPECT_EQ(view().ImageCount(), 3);
}

// Each row picks the current picture and a move action by member pointer. The store is first
// seeded with a lone "stale" entry, so a rewrite shows as the store matching the view.
TEST_F(PictureListEditorTest, MovesRewriteTheStoresListUnlessNothingHappens)
{
    const struct {
        const char* what;
        int current;
        QAction* Ui::TVanteloAlbum::*action;
        std::vector<int> order;  // the view afterwards, by original position
        bool rewritten;
    } rows[] = {
        {"forward on the first", 0, &Ui::TVanteloAlbum::aMoveUp, {0, 1, 2, 3}, false},
        {"back on the last", 3, &Ui::TVanteloAlbum::aMoveDown, {0, 1, 2, 3}, false},
        {"forward", 2, &Ui::TVanteloAlbum::aMoveUp, {0, 2, 1, 3}, true},
        {"back", 1, &Ui::TVanteloAlbum::aMoveDown, {0, 2, 1, 3}, true},
        {"forward without a current picture", -1, &Ui::TVanteloAlbum::aMoveUp, {0, 1, 2, 3}, true},
        {"back without a current picture", -1, &Ui::TVanteloAlbum::aMoveDown, {0, 1, 2, 3}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const TFileList files = Fill(4);
        // Replaces whatever Fill left in the store with one entry.
        window->elifPrj().ClearKey("Files");
        window->elifPrj().WriteString("Files", "0", "stale");
        view().SetSelectedImage(row.current);
        (ui().*row.action)->trigger();
        TFileList expected;
        for (int i : row.order)
            expected.push_back(files[size_t(i)]);
        EXPECT_EQ(ViewNames(), expected);
        EXPECT_EQ(StoreFiles(), row.rewritten ? expected : TFileList{"stale"});
        // Only rows that moved a real picture have a current picture to follow to its new place.
        if (row.current >= 0 && row.rewritten) {
            // The picture stays selected at its new place, with its caption.
            const int now = view().SelectedImage();
            EXPECT_EQ(ViewNames()[size_t(now)], files[size_t(row.current)]);
            // The top caption moves with the picture: the moved p2.jpg still reads "2".
            EXPECT_EQ(view().ImageTopText(now).toStdString(), std::to_string(row.current));
        }
    }
}

// Removing a picture leaves the store untouched. The next move writes the view as it is then:
// after removing a, moving c forward gives c, b.
TEST_F(PictureListEditorTest, RemovedPicturesLeaveTheStoreOnlyWithTheNextMove)
{
    const std::string project = ProjectFile("p.vas", {Picture("a.jpg"), Picture("b.jpg"), Picture("c.jpg")});
    window->LoadProject(project);
    view().SetSelectedImage(0);
    ui().aDelFromPrj->trigger();
    EXPECT_EQ(StoreFiles(), (TFileList{Picture("a.jpg"), Picture("b.jpg"), Picture("c.jpg")}));
    view().SetSelectedImage(1);
    ui().aMoveUp->trigger();
    EXPECT_EQ(StoreFiles(), (TFileList{Picture("c.jpg"), Picture("b.jpg")}));
}

// Each popup sets the move actions from the current picture. Forward is off on the first picture,
// back is off on the last, and both are on with no current picture.
TEST_F(PictureListEditorTest, ThePreviewMenuSetsTheMoveActions)
{
    Fill(3);
    EXPECT_TRUE(ui().aMoveUp->isEnabled());
    EXPECT_TRUE(ui().aMoveDown->isEnabled());
    const struct {
        int current;
        bool up;
        bool down;
    } rows[] = {{0, false, true}, {1, true, true}, {2, true, false}, {-1, true, true}};
    for (const auto& row : rows) {
        view().SetSelectedImage(row.current);
        PopupPreviewMenu();
        EXPECT_EQ(ui().aMoveUp->isEnabled(), row.up) << row.current;
        EXPECT_EQ(ui().aMoveDown->isEnabled(), row.down) << row.current;
    }
    // The states hold until the menu opens again: the shortcut obeys them.
    view().SetSelectedImage(2);
    PopupPreviewMenu();
    view().SetSelectedImage(1);
    const TFileList before = ViewNames();
    QTest::keyClick(window.get(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(ViewNames(), before);
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_NE(ViewNames(), before);

    // With an empty view, the current index is −1 and the count is 0. Back is disabled because −1
    // + 1 equals the count, while forward stays enabled.
    window->FillThumbnailView({});
    PopupPreviewMenu();
    EXPECT_TRUE(ui().aMoveUp->isEnabled());
    EXPECT_FALSE(ui().aMoveDown->isEnabled()) << "an empty view: n = -1 + 1";
}
