// The demo club a newcomer starts with: its sample history ends with a day
// closing, so the till starts at 0 and the reports still have its days.
#include "cashdesk/cashbook.h"
#include "cashdesk/dayclosing.h"
#include "cashdesk/democlub.h"
#include "records/datetime.h"
#include "records/history.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace kirvo::cashdesk {
namespace {

TEST(DemoClub, HistoryEndsWithAClosingOfItsDays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    app::DemoSize size;
    size.orders = 40;
    QString error;
    ASSERT_TRUE(CreateDemoClub(dir.path(), size, &error)) << error.toStdString();

    const double now = ToDayNumber(QDateTime::currentDateTime());
    const int32_t today = int32_t(std::floor(now));
    records::History h;
    int32_t number = 0;
    ASSERT_EQ(records::LoadHistory(dir.path(), {}, h, number, now), records::HistoryLoadResult::Loaded);
    ASSERT_EQ(h.OrderHistory.size(), 40u);
    ASSERT_EQ(h.ClosingList.size(), 1u);

    // One closing of every demo order, filed under yesterday and made after
    // the last of them.
    double sum = 0;
    for (const auto& o : h.OrderHistory)
        sum += o->StoimItg;
    ASSERT_GT(sum, 0);
    const records::AListZDen& z = *h.ClosingList.front();
    EXPECT_EQ(z.KasDen, today - 1);
    EXPECT_LT(z.VremZkr, today);
    EXPECT_GE(z.VremZkr, h.OrderHistory.back()->DT_Opl);
    EXPECT_LE(z.VremNach, h.OrderHistory.front()->DT_Opl);
    EXPECT_EQ(z.Chekov, 40);
    EXPECT_EQ(z.Gostey, 40);
    EXPECT_DOUBLE_EQ(z.Summa, sum);
    EXPECT_DOUBLE_EQ(z.SummaZkr, sum);
    EXPECT_DOUBLE_EQ(z.Nalich, sum);
    EXPECT_EQ(z.Zakril, QStringLiteral("Оператор 1"));

    // The till as the program counts it at start: 0, stored and rebuilt.
    EXPECT_EQ(h.KassaSumma, 0);
    EXPECT_EQ(h.KassaNalich, 0);
    RebuildCashTotals(h, 0);
    EXPECT_EQ(h.KassaSumma, 0);
    EXPECT_EQ(h.KassaNalich, 0);

    // The owner's first closing proposes today and counts none of the demo.
    const ClosingProposal p = ProposeClosing(h, 0, now);
    EXPECT_EQ(p.day, today);
    EXPECT_TRUE(PeriodOrders(h, p.start, p.startExclusive, now).empty());

    // The closed days still show their orders and games.
    const ClosingReport r = MakeClosingReport(h, z, false, false, 0);
    EXPECT_EQ(r.orders.size(), 40u);
    EXPECT_FALSE(r.games.empty());
}

} // namespace
} // namespace kirvo::cashdesk
