// Which clock the start-up's game ratings use.
#include "app/startup.h"

#include "records/datetime.h"
#include "records/games.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kirvo;

// The ratings count days up to the time of the clock in use when the games
// are read: the database link opens while the settings are read, and from
// then on its clock is the one (here a source that moves on after the first
// reading, as the link's clock replaces the station's).
TEST(StartUpClock, RatingsCountUpToTheClockInUseWhenTheGamesAreRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    records::GameCatalogue games;
    records::AListIgri g;
    g.Ispolz = true;
    g.Name = QStringLiteral("Race");
    g.KolZap = 10;
    g.DT_Dob = 45990;
    games.append(g);
    ASSERT_EQ(records::SaveGameCatalogue(dir.path(), games, nullptr), records::GameSaveResult::Written);

    int calls = 0;
    SetServerNowSource([&calls] { return ++calls == 1 ? 45995.0 : 46000.0; });
    app::Station st;
    {
        app::StationRuntime runtime(st);
        runtime.SetUpFolders(dir.path());
        runtime.LoadAll(-1, nullptr);
    }
    SetServerNowSource({});
    EXPECT_DOUBLE_EQ(st.StartTime, 45995.0);
    ASSERT_EQ(st.Games.size(), 1);
    // 10 launches in 10 days: 1000 (with the start time it would be 2000).
    EXPECT_EQ(st.Games.at(0).KoefZap, 1000);
}
