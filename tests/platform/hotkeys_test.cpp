// The game window's system-wide hot keys on a virtual X server of the
// test's own; keys typed through the XTEST extension (xdotool).
#include "platform/processhotkeys.h"

#include "testutil.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

using kirvo::platform::GameHotKeys;

namespace {

using kirvo::test::WaitUntil;

} // namespace

TEST(GameHotKeys, DeleteAndCtrlSpaceReachTheProgramWhileGrabbed)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
                 || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "Xvfb and xdotool are needed";
    int n = 170;
    while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
        ++n;
    const QString display = QStringLiteral(":%1").arg(n);
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"),
               {display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("640x480x24"),
                QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(xvfb.waitForStarted());
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); }, 5000));
    const QByteArray oldDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", display.toLatin1());
    auto type = [&](const char* key) {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(key)});
    };
    {
        GameHotKeys keys;
        int del = 0, space = 0;
        QObject::connect(&keys, &GameHotKeys::deletePressed, [&] { ++del; });
        QObject::connect(&keys, &GameHotKeys::ctrlSpacePressed, [&] { ++space; });
        ASSERT_TRUE(keys.SetRegistered(true));
        type("Delete");
        EXPECT_TRUE(WaitUntil([&] { return del == 1; }, 3000));
        type("ctrl+space");
        EXPECT_TRUE(WaitUntil([&] { return space == 1; }, 3000));
        type("shift+Delete"); // another combination is not the hot key
        type("space");
        WaitUntil([] { return false; }, 300);
        EXPECT_EQ(del, 1);
        EXPECT_EQ(space, 1);
        // Released: the keys go to the focused program again.
        EXPECT_TRUE(keys.SetRegistered(false));
        type("Delete");
        WaitUntil([] { return false; }, 300);
        EXPECT_EQ(del, 1);
    }
    if (oldDisplay.isEmpty())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", oldDisplay);
    xvfb.terminate();
    xvfb.waitForFinished(3000);
}
