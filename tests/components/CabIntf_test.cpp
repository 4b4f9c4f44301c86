// The binding of the cabinet library: loading by name, all nine entries or
// none, and the library's own answers on the FDI and FCI side.

#include "CabIntf.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "CabSTComps.h"
#include "SysUtils.h"
#include "TestSupport.h"

namespace {

// Goes through the CabIntf binding, which loads the library on first use, with the reader's own
// memory and file callbacks; the library's error record lands in error.
HFDI createContext(ERF& error)
{
    return CabIntf::FDICreate(FdiAlloc, FdiFree, FdiOpen, FdiRead, FdiWrite, FdiClose, FdiSeek, cpuUNKNOWN, &error);
}

// Points the binding at another library for one test and back afterwards.
class CabIntfTest : public ::testing::Test {
protected:
    // Resets the name after each test, so a test that points the binding at an absent or broken
    // library leaves the real one for the next test.
    void TearDown() override { CabIntf::SetCabinetLibraryName("libcabinet.so"); }
};

TEST_F(CabIntfTest, BindsTheLibraryOnFirstUse)
{
    ERF error{};
    HFDI context = createContext(error);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(error.fError, 0);
    EXPECT_TRUE(CabIntf::FDIDestroy(context));
}

TEST_F(CabIntfTest, MissingLibraryRaisesTheSystemErrorAndIsTriedAgain)
{
    // The binding tries this name on the next call; a missing file gives ENOENT, which becomes an
    // EOSError whose message is the "System Error" line followed by the system's text.
    CabIntf::SetCabinetLibraryName("libcabinet-absent.so");
    ERF error{};
    try {
        createContext(error);
        FAIL() << "a missing library loaded";
    } catch (const EOSError& e) {
        EXPECT_EQ(e.ErrorCode(), ENOENT);
        EXPECT_EQ(e.Message(), "System Error.  Code: 2.\r\n" + SysErrorMessage(ENOENT));
    }
    // The library loads again after the name is reset, so the failed load was not remembered as
    // final.
    CabIntf::SetCabinetLibraryName("libcabinet.so");
    HFDI context = createContext(error);
    ASSERT_NE(context, nullptr);
    CabIntf::FDIDestroy(context);
}

TEST_F(CabIntfTest, LibraryMissingOneEntryIsRefusedAsAWholeAndLeftUnloaded)
{
    // CABINET_MISSING_ENTRY_PATH comes from the build and names a library that lacks
    // FCIFlushFolder; that gap is reported as ENOSYS.
    const std::string path = CABINET_MISSING_ENTRY_PATH;
    CabIntf::SetCabinetLibraryName(path);
    ERF error{};
    try {
        createContext(error);
        FAIL() << "a library without FCIFlushFolder was bound";
    } catch (const EOSError& e) {
        EXPECT_EQ(e.ErrorCode(), ENOSYS);
        EXPECT_EQ(e.Message(), Format("System Error.  Code: %d.\r\n", ENOSYS) + SysErrorMessage(ENOSYS));
    }
    // With RTLD_NOLOAD, dlopen only returns a handle for a library that is already loaded, so null
    // here shows that the binding closed the library when it refused it.
    EXPECT_EQ(::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    // The next use tries the whole load again, and fails again.
    EXPECT_THROW(createContext(error), EOSError);
}

// The library's entries called directly, as another program would.
class CabinetLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loaded directly with dlopen, without the CabIntf binding, so these tests see only the
        // library's own answers.
        handle_ = ::dlopen("libcabinet.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << ::dlerror();
    }
    void TearDown() override
    {
        if (handle_)
            ::dlclose(handle_);
    }
    // Casts the dlsym result to the type of the function declared in the header; a missing entry
    // gives null, and the tests call it without checking.
    template <typename F>
    F entry(const char* name)
    {
        return reinterpret_cast<F>(::dlsym(handle_, name));
    }
    void* handle_ = nullptr;
};

TEST_F(CabinetLibraryTest, FciCreateAnswersThatItCannotCreateCabinets)
{
    auto fciCreate = entry<decltype(&::FCICreate)>("FCICreate");
    ERF error{};
    CCAB ccab{};
    // With every callback null, FCICreate returns null and records FCIERR_CAB_FILE; ESTCabinet
    // built as an FCI error then shows ENOSYS as the system code, in hex.
    EXPECT_EQ(fciCreate(&error, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, &ccab, nullptr),
              nullptr);
    EXPECT_NE(error.fError, 0);
    EXPECT_EQ(error.erfOper, FCIERR_CAB_FILE);
    EXPECT_EQ(ESTCabinet(error, true).Message(),
              "Could not create cabinet file [0x0006].\r\n" + SysErrorMessage(ENOSYS) + Format(" [0x%.4X].", ENOSYS));
}

TEST_F(CabinetLibraryTest, FdiIsCabinetReadsTheHeaderOfAnOpenFile)
{
    auto fdiCreate = entry<decltype(&::FDICreate)>("FDICreate");
    auto fdiIsCabinet = entry<decltype(&::FDIIsCabinet)>("FDIIsCabinet");
    auto fdiDestroy = entry<decltype(&::FDIDestroy)>("FDIDestroy");
    ERF error{};
    HFDI context = fdiCreate(FdiAlloc, FdiFree, FdiOpen, FdiRead, FdiWrite, FdiClose, FdiSeek, cpuUNKNOWN, &error);
    ASSERT_NE(context, nullptr);

    const std::string folder = testsupport::fixturesDir() + "/cabinet-set/";
    // CabFileOpen's handle is the value handed straight to FDIIsCabinet, which reads the header
    // through FdiRead and FdiSeek.
    intptr_t hf = CabFileOpen(folder + "set2.cab", FDI_O_RDONLY | FDI_O_BINARY);
    ASSERT_NE(hf, -1);
    FDICABINETINFO info{};
    EXPECT_TRUE(fdiIsCabinet(context, hf, &info));
    FdiClose(hf);
    // These values are the fixture's header: set2.cab is the second cabinet of its set (iCabinet
    // 1), so it has both a predecessor and a successor.
    EXPECT_EQ(info.cbCabinet, 99992);
    EXPECT_EQ(info.cFolders, 1);
    EXPECT_EQ(info.cFiles, 1);
    EXPECT_EQ(info.iCabinet, 1);
    EXPECT_TRUE(info.hasprev);
    EXPECT_TRUE(info.hasnext);
    EXPECT_FALSE(info.fReserve);

    // An HTML page of the same set is opened the same way; FDIIsCabinet answers false and does not
    // raise an error.
    hf = CabFileOpen(folder + "index.htm", FDI_O_RDONLY | FDI_O_BINARY);
    ASSERT_NE(hf, -1);
    EXPECT_FALSE(fdiIsCabinet(context, hf, &info));
    FdiClose(hf);
    EXPECT_TRUE(fdiDestroy(context));
}

} // namespace
