#pragma once
// Helpers of the page-generation tests: a program folder and temporary
// folder of their own, style cabinets packed with gcab, and published
// pictures with known sizes and IPTC texts written by the imaging layer.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AppFolders.h"
#include "ImageIO.h"
#include "SysUtils.h"
#include "TestSupport.h"

namespace gallerysupport {

using testsupport::ScratchDir;

// Packs entries (inner path with "/", content) into a cabinet with gcab, as
// the build packs the shipped styles.
inline void packCabinet(const std::string& cabinet, const std::map<std::string, std::string>& entries,
                        const std::string& workFolder)
{
    std::vector<std::string> args = {"-c", "cd \"$1\" && shift && exec gcab -c -z \"$@\"", "sh", workFolder, cabinet};
    for (const auto& [name, content] : entries) {
        ForceDirectories(ExtractFilePath(workFolder + "/" + name));
        testsupport::writeFile(workFolder + "/" + name, content);
        args.push_back(name);
    }
    ForceDirectories(ExtractFilePath(cabinet));
    std::string err;
    ASSERT_EQ(testsupport::runProgram("/bin/sh", args, nullptr, &err), 0) << err;
}

// A picture of the given size whose IPTC list holds the name (2:120) when
// not empty and one 2:25 dataset per keyword.
inline void writeJpeg(const std::string& path, int width, int height, const std::string& title = "",
                      const std::vector<std::string>& keywords = {})
{
    TBitmap bitmap;
    bitmap.Allocate(width, height, 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x)
            bitmap.Row(y)[x] = uint8_t((x * 7 + y * 3) & 0xFF);
    TImageIO io(bitmap);
    if (!title.empty())
        io.Params().Meta.IPTC.Add(2, 120, title);
    for (const std::string& k : keywords)
        io.Params().Meta.IPTC.Add(2, 25, k);
    ASSERT_TRUE(io.SaveToFile(path));
}

// Points ProgramFolder and TempFolder into a scratch folder for the test
// and puts them back afterwards.
class ScratchProgramFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedProgramFolder_ = ProgramFolder;
        savedTempFolder_ = TempFolder;
        ProgramFolder = dir.file("program/");
        TempFolder = dir.file("tmp");
        ForceDirectories(ProgramFolder + "styles/");
    }
    void TearDown() override
    {
        ProgramFolder = savedProgramFolder_;
        TempFolder = savedTempFolder_;
    }

    ScratchDir dir;

private:
    std::string savedProgramFolder_;
    std::string savedTempFolder_;
};

} // namespace gallerysupport
