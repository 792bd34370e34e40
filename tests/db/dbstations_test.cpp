// Two station processes writing the action log into the same LOG table at
// the same time: the test starts the station helper program twice
// (tests/db/station), lets both begin together and counts the rows
// afterwards. Runs with the test server (KIRVO_TEST_FB_*).
#include "db/dblink.h"
#include "db/dblog.h"
#include "dbtestutil.h"
#include "records/actionlog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kirvo::db {
namespace {

using test::FbEnv;
using test::NumberedTexts;
using test::OrderedDialogs;

// Each station writes this many entries, so the count check below expects exactly 2 × 1000 = 2000
// rows for the shared establishment number.
constexpr int kRowsPerStation = 1000;

using test::StationNote;

// Waits until `p` has written a line "ready"; false on timeout or exit.
bool WaitReady(QProcess& p, QByteArray& out, QDeadlineTimer deadline)
{
    // Output read so far accumulates in `out` across rounds, so a "ready" line that arrives in two
    // pieces is still found, and the caller can print everything read when the wait fails.
    while (!out.contains("ready\n")) {
        if (p.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        // Each round waits at most one second, or less when the deadline is nearer: with 59500 ms
        // left it waits 1000 ms, so a station that exits early is noticed within about a second.
        p.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
        out += p.readAllStandardOutput();
    }
    return true;
}

TEST(DbStations, TwoStationsLogAtTheSameTimeWithNoneLost)
{
    const std::optional<FbEnv> env = test::ReadFbEnv();
    if (!env)
        GTEST_SKIP() << "KIRVO_TEST_FB_* not set: no test server";
    // Both stations write every row under this number (ID_ZAV), so rows of other tests in the
    // shared database are neither counted nor deleted here.
    const int zav = test::UniqueNumber();
    // Station k gets tag k, and every note starts with it; the reading loop sorts rows back to
    // station 0 by a leading 'A'.
    const QStringList tags = {QStringLiteral("A"), QStringLiteral("B")};
    QTemporaryDir folders[2];
    QProcess stations[2];
    QByteArray out[2];
    for (int k = 0; k < 2; ++k) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("KIRVO_DB_STATION_TAG", tags[k]);
        e.insert("KIRVO_DB_STATION_DIR", folders[k].path());
        e.insert("KIRVO_DB_STATION_ROWS", QString::number(kRowsPerStation));
        e.insert("KIRVO_DB_STATION_ZAV", QString::number(zav));
        stations[k].setProcessEnvironment(e);
        // Standard output is kept apart so WaitReady looks only at it, while the error output is
        // added to the failure message.
        stations[k].setProcessChannelMode(QProcess::SeparateChannels);
        stations[k].start(QStringLiteral(KIRVO_TEST_DBSTATION), {});
    }
    // One deadline covers both waits: if station A needs 50 s to get ready, station B has only the
    // remaining 10 s.
    const QDeadlineTimer ready(60000);
    for (int k = 0; k < 2; ++k)
        ASSERT_TRUE(WaitReady(stations[k], out[k], ready))
            << out[k].toStdString() << stations[k].readAllStandardError().toStdString();
    // "go" is sent only after both stations printed "ready", i.e. after both connected, so neither
    // starts writing before the other can.
    for (QProcess& p : stations)
        p.write("go\n");
    for (QProcess& p : stations)
        ASSERT_TRUE(p.waitForBytesWritten(10000));
    for (int k = 0; k < 2; ++k) {
        // Up to five minutes per station; the second wait starts only after the first station has
        // finished.
        ASSERT_TRUE(stations[k].waitForFinished(300000));
        // Picks up "done" and anything else printed after "ready".
        out[k] += stations[k].readAllStandardOutput();
        EXPECT_EQ(stations[k].exitStatus(), QProcess::NormalExit);
        // The station program exits with 0 only when no dialog was shown and it stayed in server
        // mode.
        EXPECT_EQ(stations[k].exitCode(), 0) << out[k].toStdString();
        EXPECT_TRUE(out[k].contains("done\n")) << out[k].toStdString();
        // Nothing had to be kept in the station's own file.
        EXPECT_FALSE(QFile::exists(QDir(folders[k].path()).filePath("log.k17")));
    }

    // Every entry is there once; the two stations wrote at the same time.
    const QString name = QStringLiteral("stations_admin_%1").arg(zav);
    {
        // The connection lives in its own block so `db` and `q` are gone before removeDatabase;
        // the name carries `zav` to stay apart from other connections.
        QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", name);
        db.setHostName(env->host);
        db.setPort(env->port);
        db.setDatabaseName(env->db);
        db.setUserName(env->user);
        db.setPassword(env->password);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare("select PRIM, VREM, DEYSTV, COMP, VERS from LOG where ID_ZAV=?"));
        q.addBindValue(zav);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QSet<QString> notes;
        int n = 0;
        // First starts huge and last at -1, so each station's first row replaces both.
        double first[2] = {1e300, 1e300};
        double last[2] = {-1, -1};
        while (q.next()) {
            ++n;
            const QVariant v = q.value(0);
            const QString note
                = v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
            notes.insert(note);
            // Any note not starting with 'A' counts as station B.
            const int k = note.startsWith('A') ? 0 : 1;
            first[k] = std::min(first[k], q.value(1).toDouble());
            last[k] = std::max(last[k], q.value(1).toDouble());
            // 104 is the action code each station passes to LogAction.
            EXPECT_EQ(q.value(2).toInt(), 104);
            EXPECT_EQ(q.value(3).toInt(), 0);
            EXPECT_EQ(q.value(4).toInt(), kLogVersion);
        }
        // Releases the result set before the delete runs on the same connection.
        q.finish();
        // Both checks are needed: a duplicated row raises `n` but leaves the set unchanged.
        EXPECT_EQ(n, 2 * kRowsPerStation);
        QSet<QString> expected;
        for (const QString& tag : tags)
            for (int i = 0; i < kRowsPerStation; ++i)
                expected.insert(StationNote(tag, i));
        EXPECT_EQ(notes, expected);
        // Overlap means the later start comes before the earlier end: A at 10–20 and B at 15–25
        // give 15 < 20; B at 21–30 gives 21 < 20, which fails.
        EXPECT_LT(std::max(first[0], first[1]), std::min(last[0], last[1])) << "the stations did not overlap";
        QSqlQuery del(db);
        // Removes this run's rows so the shared table does not grow.
        ASSERT_TRUE(del.prepare("delete from LOG where ID_ZAV=?"));
        del.addBindValue(zav);
        EXPECT_TRUE(del.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace
} // namespace kirvo::db
