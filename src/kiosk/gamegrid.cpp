/*
 * Builds the caption texts of a catalogue entry and decides which entries fill the tile slots page
 * by page. GamePager keeps a catalogue cursor, a slot-to-game list and the set of created slots.
 * BuildFirstPage must run first: it creates slots, and NextPage fills only the slots already
 * created, stopping at the first one that is not. PreviousPage moves the cursor back and then
 * reuses NextPage.
 */
#include "gamegrid.h"

#include "i18n/texts.h"
#include "money/amounts.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace kirvo::kiosk {

QString UpperCaption(const records::AListIgri& g)
{
    QString t = g.Name;
    if (!g.Prim.isEmpty())
        t += QLatin1Char('\n') + g.Prim;
    return t;
}

QString LowerCaption(const records::AListIgri& g)
{
    QString t;
    // For example, a price of 50 for 60 gives the formatted 50, the suffix, " / 60 " and text 325.
    if (g.CenaVrem >= 0.01 && g.VremIgr > 0)
        t = money::FormatMoney(g.CenaVrem) + money::CurrencySuffix() + QStringLiteral(" / ")
            + QString::number(g.VremIgr) + QLatin1Char(' ') + GetTextN(325);
    if (g.CenaIgri >= 0.01) {
        // Text 1356 separates the parts only when both prices apply.
        if (!t.isEmpty())
            t += QStringLiteral("   ") + GetTextN(1356) + QStringLiteral("   ");
        t += money::FormatMoney(g.CenaIgri) + money::CurrencySuffix();
    }
    return t;
}

int CountGamesInUse(const records::GameCatalogue& games)
{
    int n = 0;
    for (qsizetype i = 0; i < games.size(); ++i)
        n += games.at(i).Ispolz ? 1 : 0;
    return n;
}

int ClockSeededRandomBelow(int n)
{
    if (n <= 0)
        return 0;
    // The clock is XOR-ed with the address of g for the seed; bounded gives 0 to n − 1.
    QRandomGenerator g(quint32(QDateTime::currentMSecsSinceEpoch() ^ quintptr(&g)));
    return int(g.bounded(quint32(n)));
}

void GamePager::SetGameAt(int slot, int game)
{
    if (slot < 0)
        return;
    // Gaps are padded with -1, so GameAt reads them as no game.
    while (tileGames_.size() <= slot)
        tileGames_.append(-1);
    tileGames_[slot] = game;
}

QList<GamePager::Placement> GamePager::BuildFirstPage(const records::GameCatalogue& games, const Options& o,
                                                      const std::function<bool(const records::AListIgri&)>& videoExists)
{
    QList<Placement> out;
    tileGames_.clear();
    // A cursor of -1 makes the first candidate entry 0.
    cursor_ = -1;
    const int n = int(games.size());
    int s = 0;
    for (int j = 0; j < o.rows; ++j) {
        bool stop = false;
        for (int k = 0; k < o.columns; ++k, ++s) {
            int c = cursor_ + 1;
            if (c >= n) {
                stop = true;
                break;
            }
            while (c < n && !games.at(c).Ispolz)
                ++c;
            cursor_ = c;
            // The cursor moves past an entry even when its video is missing. For example, in a 2 ×
            // 2 grid of four entries in use with video 1 missing, slots 0, 2 and 3 are placed and
            // slot 1 is never created.
            if (c < n && (!videoExists || videoExists(games.at(c)))) {
                out.append({s, c, j, k});
                SetGameAt(s, c);
                created_.insert(s);
            }
        }
        if (stop)
            break;
    }
    return out;
}

bool GamePager::NextPage(const records::GameCatalogue& games, const Options& o, bool randomAllowed,
                         QList<Placement>* out)
{
    out->clear();
    const int n = int(games.size());
    const int cells = o.columns * o.rows;
    // No paging happens when the grid can hold every game in use, or when the catalogue is empty.
    if (cells >= CountGamesInUse(games) || n == 0)
        return false;
    const bool randomMode = randomAllowed && o.autoPaging && o.chaotic;
    QRandomGenerator seeded(quint32(QDateTime::currentMSecsSinceEpoch()));
    // A test's random source takes precedence; otherwise one generator seeded from the clock
    // serves the whole page.
    const RandomBelow rnd = random ? random : RandomBelow([&seeded](int m) { return int(seeded.bounded(quint32(m))); });
    if (randomMode)
        cursor_ = rnd(n);
    tileGames_.clear();
    for (int i = 0; i <= cells; ++i)
        tileGames_.append(-1);
    auto shown = [this](int g) { return tileGames_.contains(g); };
    int q = 0;
    for (int pos = 0; pos < cells; ++pos) {
        // The grid was never built this far.
        if (!created_.contains(q))
            break;
        int c = randomMode ? rnd(n) : cursor_ + 1;
        // Past the end, the search wraps to entry 0.
        if (c >= n || c < 0)
            c = 0;
        if (o.autoPaging && o.chaotic) {
            // In chaotic auto paging, even without random mode (as from PreviousPage), up to cells
            // + 1 random redraws avoid entries already on this page.
            for (int attempt = 0; attempt < cells + 1 && games.at(c).Ispolz && shown(c); ++attempt)
                c = rnd(n);
        }
        // If the skip runs off the end, this position places nothing and the cursor becomes n, so
        // the next position wraps to 0.
        while (c < n && !games.at(c).Ispolz)
            ++c;
        cursor_ = c;
        if (c < n) {
            tileGames_[q] = c;
            // max(columns, 1) guards the division when there are zero columns.
            out->append({q, c, q / std::max(o.columns, 1), q % std::max(o.columns, 1)});
            ++q;
        }
    }
    return true;
}

bool GamePager::PreviousPage(const records::GameCatalogue& games, const Options& o, QList<Placement>* out)
{
    out->clear();
    const int n = int(games.size());
    const int cells = o.columns * o.rows;
    if (cells >= CountGamesInUse(games) || n == 0)
        return false;
    int c = cursor_;
    if (c >= n)
        c = 0;
    if (c < 0)
        c = n - 1;
    // Back past the current page and the one before it, counting entries in
    // use and wrapping as often as that takes: with fewer games in use than
    // two pages the walk goes round more than once, and stopping after one
    // round would show a later page instead of the one before.
    int passed = 0;
    const int64_t maxSteps = int64_t(2) * cells * n; // ends even on odd input
    // The cursor entry itself is counted. For example, with 10 entries in use, 2 × 2 cells and
    // entries 4 to 7 shown, the cursor is 7. The walk passes 7 back to 0 and stops at 9, so
    // NextPage wraps to 0 and shows entries 0 to 3.
    for (int64_t steps = 0; steps < maxSteps && passed < 2 * cells; ++steps) {
        if (games.at(c).Ispolz)
            ++passed;
        if (--c < 0)
            c = n - 1;
    }
    cursor_ = c;
    return NextPage(games, o, false, out);
}

} // namespace kirvo::kiosk
