// The settings store with a project of 50,000 pictures: loading it as the
// main window does (the settings, then "Files" 0, 1, ... until one is
// missing) and saving it (the settings, the "Files" section cleared and
// written anew, the file replaced). Also a file of 15,000 sections.

#include <benchmark/benchmark.h>

#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "AppFolders.h"
#include "ElIniFile.h"
#include "FileOps.h"
#include "ProjectFile.h"
#include "SysUtils.h"

namespace {

// The number of "Files" entries written to the project, and so the count that ReadProject's loop
// finds on the generated file: it adds 50000 to its sum.
constexpr int kPictures = 50000;
constexpr int kSections = 15000;

// Set once in main before any benchmark runs; every path below is built from it, so it must not be
// read earlier.
std::string gFolder;

std::string ProjectPath() { return gFolder + "/project.vas"; }
std::string SectionsPath() { return gFolder + "/sections.ini"; }

// Used both to write the project text and to build the list that BM_SaveProject saves, so the
// saved list holds the same names as the loaded one. Names differ only in the number.
std::string PicturePath(int n) { return Format("/home/someone/Pictures/Holiday 2019/Beach/IMG_%05d.jpg", n); }

// The lines the settings wizard writes for a new project.
std::string ProjectText()
{
    // Lines end in CRLF. "Files" comes last, so the keys appended below belong to it.
    std::string t = ";Automatically generated file. DO NOT MODIFY!!!\r\n"
                    "\r\n[General]\r\nTargetFolder=/home/someone/Documents/My Photo Albums/\r\n"
                    "\r\n[Thumbnails]\r\nSize=120\r\n"
                    "\r\n[Album]\r\nUseWidth=true\r\nUseHeight=false\r\nBig=true\r\n"
                    "\r\n[Image]\r\nResize=true\r\nSize=800\r\n"
                    "\r\n[Style]\r\nName=default\r\n"
                    "\r\n[Index]\r\nRow=4\r\nCol=4\r\n"
                    "\r\n[Gallery]\r\nTitle=NoTitle\r\nName=NoName\r\n"
                    "\r\n[Encoding]\r\nName=Unicode (UTF-8)\r\nCode=utf-8\r\n"
                    "\r\n[Files]\r\n";
    // The keys run 0, 1, 2, ... with no gap, which is what lets ReadProject's counting loop reach
    // the end of the list.
    for (int n = 0; n < kPictures; ++n)
        t += std::to_string(n) + "=" + PicturePath(n) + "\r\n";
    return t;
}

std::string SectionsText()
{
    std::string t;
    // Each section holds one Value key equal to its number, so the last section, "Section 14999",
    // holds Value=14999.
    for (int n = 0; n < kSections; ++n)
        t += Format("\r\n[Section %d]\r\nValue=%d\r\n", n, n);
    return t;
}

// What the main window reads from a project file.
int ReadProject(const TElIniFile& ini)
{
    // The lengths, booleans and integers are added together only to give DoNotOptimize a result
    // that depends on every read. The total itself is never checked.
    int sum = int(ini.ReadString("General", "TargetFolder", "").size());
    sum += ini.ReadBool("Album", "UseWidth", true) + ini.ReadBool("Album", "UseHeight", true);
    sum += ini.ReadInteger("Thumbnails", "Size", 120) + ini.ReadBool("Image", "Resize", true);
    sum += ini.ReadBool("Album", "Big", true) + ini.ReadInteger("Image", "Size", 800);
    sum += int(ini.ReadString("Style", "Name", "default").size());
    sum += ini.ReadInteger("Index", "Row", 4) + ini.ReadInteger("Index", "Col", 4);
    sum += int(ini.ReadString("Gallery", "Title", "NoTitle").size() + ini.ReadString("Gallery", "Name", "").size());
    sum += int(ini.ReadString("Encoding", "Code", "iso-8859-1").size());
    // Counts keys "0", "1", ... until a lookup reports it missing. On the generated file that is
    // 50001 lookups, ending at 50000.
    int pictures = 0;
    for (bool found = true;; ++pictures) {
        ini.ReadString("Files", std::to_string(pictures), "", &found);
        if (!found)
            break;
    }
    return sum + pictures;
}

void BM_LoadProject(benchmark::State& state)
{
    for (auto _ : state) {
        // A fresh object each iteration, so every iteration pays for the whole parse of the file.
        TElIniFile ini;
        ini.LazyWrite = false;
        ini.SetPath(ProjectPath());
        ini.Load();
        benchmark::DoNotOptimize(ReadProject(ini));
    }
}

void BM_SaveProject(benchmark::State& state)
{
    TElIniFile ini;
    ini.LazyWrite = false;
    ini.SetPath(ProjectPath());
    ini.Load();
    // The path is switched after Load, so Save writes saved.vas and leaves the generated
    // project.vas as BM_LoadProject expects it.
    ini.SetPath(gFolder + "/saved.vas");
    // What the window's Save does: the settings, then the list rewritten.
    TVAProperties properties;
    // The properties and the picture list are built outside the timed loop, so only writing into
    // the store and saving are measured.
    SetProjectDefaults(properties, "/home/someone/Documents/My Photo Albums/");
    TFileList pictures;
    for (int n = 0; n < kPictures; ++n)
        pictures.push_back(PicturePath(n));
    for (auto _ : state) {
        WriteProjectProperties(ini, properties);
        WriteProjectFiles(ini, pictures);
        ini.Save();
    }
}

void BM_LoadSections(benchmark::State& state)
{
    for (auto _ : state) {
        TElIniFile ini;
        ini.LazyWrite = false;
        ini.SetPath(SectionsPath());
        ini.Load();
        // Looks up the last section written, "Section 14999".
        benchmark::DoNotOptimize(ini.ReadInteger(Format("Section %d", kSections - 1), "Value", 0));
    }
}

BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSections)->Unit(benchmark::kMillisecond);

// Any failure to write a test file ends the whole run with status 1, after perror prints the path.
void WriteText(const std::string& path, const std::string& text)
{
    if (ReplaceFileContents(path, text.data(), text.size()) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Initialize removes the flags it knows. Anything left over is reported, and the program exits
    // with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // mkdtemp rewrites the trailing XXXXXX in place, which is why the string's own buffer is
    // passed to it.
    std::string folder = QDir::tempPath().toStdString() + "/settings_bench.XXXXXX";
    if (!::mkdtemp(folder.data())) {
        std::perror("settings_bench: temporary folder");
        return 1;
    }
    gFolder = folder;
    WriteText(ProjectPath(), ProjectText());
    WriteText(SectionsPath(), SectionsText());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The temporary folder, with the generated and saved files in it, is removed after the last
    // benchmark.
    DeleteTreeForced(gFolder);
    return 0;
}
