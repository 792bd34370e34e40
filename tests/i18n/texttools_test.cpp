// The developer's text table scripts of tools/texts, run as a developer
// runs them.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// tools/texts of the source tree (the test data folder is tests/data).
QString TextToolsFolder()
{
    return QDir::cleanPath(QStringLiteral(KIRVO_TEST_DATA "/../../tools/texts"));
}

} // namespace

// Without its argument the extraction script says what to give it: a
// placeholder and what that file holds, and no other document's name.
TEST(TextTools, ExtractionUsageSaysWhatTheFileIs)
{
    const QString script = QDir(TextToolsFolder()).filePath(QStringLiteral("extract_ru.py"));
    ASSERT_TRUE(QFileInfo::exists(script)) << script.toStdString();
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {script});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_NE(p.exitCode(), 0);
    const QString usage = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(usage.startsWith(QStringLiteral("usage: extract_ru.py TEXTS.md\n"))) << usage.toStdString();
    EXPECT_TRUE(usage.contains(QStringLiteral("TEXTS.md: a Markdown text that quotes the program's Russian texts")))
        << usage.toStdString();
    // The only file named is the placeholder.
    static const QRegularExpression files(QStringLiteral("[\\w.-]+\\.md\\b"));
    for (auto it = files.globalMatch(usage); it.hasNext();)
        EXPECT_EQ(it.next().captured(), QStringLiteral("TEXTS.md")) << usage.toStdString();
}
