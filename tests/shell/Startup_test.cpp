// What runs before and as the main window comes up: the splash and its
// translucency, the single-instance lock, and the language choice.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "Localizer.h"
#include "OneInst.h"
#include "ShellTestSupport.h"
#include "WinLayer.h"
#include "uMain.h"
#include "uTransNag.h"

using shelltest::ScratchHome;
using shelltest::ScriptedDialogs;

// ShowSplash sets the global fTransNag, and the first show of the main window clears it.
TEST(Splash, FramelessTopMostWithoutTaskbarEntryCentredAndGoneWhenTheWindowShows)
{
    ScratchHome home;
    ScriptedDialogs dialogs;
    ShowSplash();
    ASSERT_NE(fTransNag, nullptr);
    const Qt::WindowFlags flags = fTransNag->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // A splash-screen window has no taskbar entry.
    EXPECT_EQ(fTransNag->windowType(), Qt::SplashScreen);
    EXPECT_EQ(fTransNag->size(), QSize(400, 261));
    EXPECT_EQ(fTransNag->geometry().center(), QGuiApplication::primaryScreen()->geometry().center());
    EXPECT_TRUE(fTransNag->isVisible());
    const auto* artwork = fTransNag->findChild<QLabel*>(QStringLiteral("iMain"));
    ASSERT_NE(artwork, nullptr);
    // The window and its artwork are both 400 by 261.
    EXPECT_EQ(artwork->pixmap().size(), QSize(400, 261));

    // Making the window leaves the splash in place; only showing the window removes it.
    TVanteloAlbum window;
    EXPECT_NE(fTransNag, nullptr) << "the splash stays while the window is made";
    window.show();
    EXPECT_EQ(fTransNag, nullptr);
    window.hide();
    window.show();  // later shows find no splash
    EXPECT_EQ(fTransNag, nullptr);
}

TEST(WinLayer, NinetyPercentIsAlpha229)
{
    // The expected values match percent times 255 divided by 100, truncated: 90 gives 229.5, kept
    // as 229, and 1 gives 2.55, kept as 2.
    EXPECT_EQ(TransparencyAlpha(90), 229);
    EXPECT_EQ(TransparencyAlpha(100), 255);
    EXPECT_EQ(TransparencyAlpha(1), 2);
    // The offscreen platform shows no windows, translucent or not.
    EXPECT_TRUE(InitLayeredWindows());
    EXPECT_FALSE(LayeredWindowsSupported());
    QWidget w;
    // The call reports success, yet the opacity stays 1.0 because layered windows are not
    // supported here.
    EXPECT_TRUE(SetWindowTransparency(&w, 90));
    EXPECT_DOUBLE_EQ(w.windowOpacity(), 1.0);
}

TEST(SingleInstance, TheFirstCopyHoldsTheLockAndTheWindowTakesTheMessage)
{
    ScratchHome home;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR is pointed into the scratch folder and restored at the end of the test.
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(home.file("tmp")));
    EXPECT_TRUE(IsFirstInstance());
    // Asking again from the holding process changes nothing.
    EXPECT_TRUE(IsFirstInstance());

    TInstanceListener listener;
    QSignalSpy spy(&listener, &TInstanceListener::MessageReceived);
    SendAnotherInstance();
    // wait returns true if the signal arrives within two seconds; the count check also covers a
    // signal that was already emitted before wait began.
    ASSERT_TRUE(spy.wait(2000) || spy.count() == 1);
    // The message carries 1037 as its first argument and zero as the other two.
    EXPECT_EQ(spy.at(0).at(0).toUInt(), 1037u);
    EXPECT_EQ(spy.at(0).at(1).toUInt(), 0u);
    EXPECT_EQ(spy.at(0).at(2).toUInt(), 0u);
    if (savedRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

TEST(Localizer, EmptyOrExeKeepsEnglish)
{
    ScratchHome home;
    // An empty value and each letter case of "EXE" are written in turn, and a new localizer reads
    // each one. The value is streamed into the failure text to show which case failed.
    for (const char* value : {"", "EXE", "exe", "Exe"}) {
        QSettings key(QString::fromLatin1(TKLocUtils::kOrganization), QString::fromLatin1(TKLocUtils::kApplication));
        key.setValue(QStringLiteral("LocalizerExt"), QString::fromLatin1(value));
        key.sync();
        TKLocUtils localizer;
        EXPECT_FALSE(localizer.Start()) << value;
    }
    // A code whose language file is not there keeps English too.
    QSettings key(QString::fromLatin1(TKLocUtils::kOrganization), QString::fromLatin1(TKLocUtils::kApplication));
    key.setValue(QStringLiteral("LocalizerExt"), QStringLiteral("XYZ"));
    key.sync();
    TKLocUtils localizer;
    EXPECT_FALSE(localizer.Start());
}
