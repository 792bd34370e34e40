#include <QCoreApplication>
#include <gtest/gtest.h>
#ifdef KIRVO_TEST_GUI
#include <QApplication>
#endif

int main(int argc, char** argv)
{
    // The media backend the program chooses in its own main. Qt picks the
    // backend at the first media call of the process (a camera list, a
    // player) and keeps it; left to chance, a test that lists cameras first
    // would give every later player the other backend.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
#ifdef KIRVO_TEST_GUI
    // Window tests need the widget application (offscreen under ctest, and
    // when the test list is read at build time without a display).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
