// The program's command line.
#include "app/commandline.h"

#include <gtest/gtest.h>

using namespace kirvo::app;

TEST(CommandLine, OptionsAndErrors)
{
    // Without options nothing is set and no error is reported.
    const CommandLine none = ParseCommandLine({"kirvo"});
    EXPECT_TRUE(none.error.isEmpty());
    EXPECT_FALSE(none.help || none.version || none.demoIfEmpty);
    EXPECT_TRUE(none.dataDir.isEmpty());

    const CommandLine full = ParseCommandLine(
        {"kirvo", "--data-dir", "/srv/club data", "--demo-if-empty", "--print-messages", "--exit-after-show"});
    EXPECT_TRUE(full.error.isEmpty()) << full.error.toStdString();
    EXPECT_EQ(full.dataDir, QStringLiteral("/srv/club data"));
    EXPECT_TRUE(full.demoIfEmpty && full.printMessages && full.exitAfterShow);

    // The value may also follow '='. After --data-dir the next word is taken as the folder even
    // when it looks like an option, so '--help' there sets no help flag.
    EXPECT_EQ(ParseCommandLine({"kirvo", "--data-dir=/srv/x"}).dataDir, QStringLiteral("/srv/x"));
    // A folder whose name looks like an option is still the folder.
    EXPECT_EQ(ParseCommandLine({"kirvo", "--data-dir", "--help"}).dataDir, QStringLiteral("--help"));
    EXPECT_FALSE(ParseCommandLine({"kirvo", "--data-dir", "--help"}).help);

    EXPECT_TRUE(ParseCommandLine({"kirvo", "-h"}).help);
    EXPECT_TRUE(ParseCommandLine({"kirvo", "--version"}).version);
    // A missing or empty folder, a misspelt option and a stray word each produce an error text.
    for (const QStringList& wrong : {QStringList{"kirvo", "--data-dir"}, QStringList{"kirvo", "--data-dir="},
                                     QStringList{"kirvo", "--datadir", "x"}, QStringList{"kirvo", "stray"}})
        EXPECT_FALSE(ParseCommandLine(wrong).error.isEmpty()) << wrong.join(' ').toStdString();
}

TEST(CommandLine, HelpAndVersionAreAnsweredFirst)
{
    // Help or version counts anywhere on the line, -v included, but not as the value of
    // --data-dir. The usage text mentions every option tested.
    EXPECT_TRUE(AsksHelpOrVersion({"kirvo", "--help"}));
    EXPECT_TRUE(AsksHelpOrVersion({"kirvo", "--data-dir", "/x", "-v"}));
    EXPECT_FALSE(AsksHelpOrVersion({"kirvo", "--data-dir", "--help"}));
    EXPECT_FALSE(AsksHelpOrVersion({"kirvo", "--demo-if-empty"}));
    for (const char* option : {"--help", "--version", "--data-dir", "--demo-if-empty"})
        EXPECT_TRUE(UsageText().contains(QLatin1String(option))) << option;
}
