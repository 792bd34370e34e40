/*
 * Builds a sample station folder with a game catalogue, settings that hold staff and card holders,
 * and a history of paid orders, each written through the records save functions. The games are
 * made first, because the order lines take their names, then the settings, then the history. When
 * DemoSize::media is set, MakeDemoGameMedia gives each game a preview video made by ffmpeg and a
 * shell script that runs ffplay, and replaces the program path, play time and prices set before
 * it. The work stops at the first failure, with the reason in `error` when it is given.
 */
#include "app/demodata.h"

#include "records/datetime.h"
#include "records/games.h"
#include "records/history.h"
#include "records/settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kirvo::app {

namespace {

// A program that exists here, so that a demo game can really start.
QString SomeProgram(int i)
{
    // The five names are tried starting at i mod 5, so successive games tend to get different
    // programs; for example, i = 7 tries xterm, xcalc, sleep, xeyes, then xclock.
    const char* candidates[] = {"xeyes", "xclock", "xterm", "xcalc", "sleep"};
    for (int k = 0; k < 5; ++k) {
        const QString p = QStandardPaths::findExecutable(QString::fromLatin1(candidates[(i + k) % 5]));
        if (!p.isEmpty())
            return p;
    }
    // Returned without checking that it exists.
    return QStringLiteral("/bin/true");
}

// The look of each demo game: the ffmpeg test source of its preview and of
// its stand-in window, and how long the stand-in runs.
struct DemoLook {
    // The name of an ffmpeg lavfi source, used both as the preview's input and in the script's
    // filter.
    const char* source;
    // The run time used when DemoSize::standInSeconds is 0.
    int seconds;
};
// Picked by game index modulo 8, so the ninth game reuses the first look.
constexpr DemoLook kLooks[] = {
    {"testsrc2", 40},    {"mandelbrot", 25}, {"life", 60},    {"cellauto", 30},
    {"smptehdbars", 45}, {"rgbtestsrc", 35}, {"testsrc", 50}, {"testsrc2", 30},
};

// The two output channels are merged so that the failure text carries ffmpeg's own messages. A
// start that takes over 10 s, a run over 120 s, a crash or a nonzero exit code each count as
// failure.
bool RunFfmpeg(const QStringList& args, QString* error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("ffmpeg"), args);
    if (!p.waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("ffmpeg could not be started (it makes the demo videos)");
        return false;
    }
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("ffmpeg failed: %1").arg(QString::fromLocal8Bit(p.readAll()).trimmed());
        return false;
    }
    return true;
}

// Each embedded quote becomes '\'' (close the quote, an escaped quote, reopen), so the shell reads
// the text literally; for example, a'b becomes 'a'\''b'.
QString ShellQuoted(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// A preview video and a stand-in game for game `g` in `folder`/demo-games.
bool MakeDemoGameMedia(const QString& folder, int index, int standInSeconds, records::AListIgri& g, QString* error)
{
    const DemoLook& look = kLooks[index % int(std::size(kLooks))];
    const QString dir = QDir(folder).filePath(QStringLiteral("demo-games/") + g.Name);
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("folder not made: %1").arg(dir);
        return false;
    }
    const QString video = QDir(dir).filePath(QStringLiteral("preview.avi"));
    // A 4-second 320x240 preview in mpeg4 without sound; -y replaces a video left from an earlier
    // run.
    if (!RunFfmpeg({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                    QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QString::fromLatin1(look.source) + QStringLiteral("=size=320x240:rate=25"), QStringLiteral("-t"),
                    QStringLiteral("4"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"),
                    QStringLiteral("5"), QStringLiteral("-an"), video},
                   error))
        return false;

    // The stand-in game: a window of its own that plays a moving picture and
    // ends by itself (Esc or q end it sooner).
    const int seconds = standInSeconds > 0 ? standInSeconds : look.seconds;
    // An absolute path when found, else the bare name, which is looked up on the PATH when the
    // script runs.
    QString ffplay = QStandardPaths::findExecutable(QStringLiteral("ffplay"));
    if (ffplay.isEmpty())
        ffplay = QStringLiteral("ffplay");
    const QString script = QDir(dir).filePath(QStringLiteral("game.sh"));
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(script, f.errorString());
        return false;
    }
    // exec replaces the shell with ffplay. trim=duration ends the picture after `seconds`, and
    // -autoexit then closes the window.
    const QString text = QStringLiteral("#!/bin/sh\n"
                                        "# Stand-in game of the demo club: a window of its own for %1 seconds.\n"
                                        "exec %2 -hide_banner -loglevel error -autoexit -an -x 800 -y 600 \\\n"
                                        "  -window_title %3 -f lavfi %4\n")
                             .arg(seconds)
                             .arg(ShellQuoted(ffplay), ShellQuoted(g.Name + QStringLiteral(" (демо-игра)")),
                                  ShellQuoted(QString::fromLatin1(look.source)
                                              + QStringLiteral("=size=800x600:rate=25,trim=duration=%1").arg(seconds)));
    f.write(text.toUtf8());
    f.close();
    // Owner read, write and execute, plus read and execute for the others, so the script can be
    // started directly as the game's program.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                     | QFile::ReadOther | QFile::ExeOther);
    g.PutEXE = script;
    g.PutVideo = video;
    // Every other game is sold by time and closed by the closing timer
    // before it ends; the others are sold per game and end by themselves.
    if (index % 2 == 0) {
        // For example, index 0 with its 40-second look gets min(20, 38) = 20 and a time price of
        // 100; a 6-second run gives 4, which is raised to 5.
        g.VremIgr = std::max(5, std::min(20, seconds - 2));
        g.CenaVrem = 100 + 50 * (index % 3);
        g.CenaIgri = 0;
    } else {
        g.VremIgr = 0;
        g.CenaVrem = 0;
        // For example, index 1 costs 150 + 25 = 175 per game.
        g.CenaIgri = 150 + 25 * (index % 4);
    }
    return true;
}

} // namespace

bool CreateDemoData(const QString& folder, const DemoSize& size, QString* error)
{
    // The result is not checked; a folder that could not be made shows up as a failed save.
    QDir().mkpath(folder);
    // A fractional day number, the base of every date below.
    const double now = ToDayNumber(QDateTime::currentDateTime());

    records::GameCatalogue games;
    const char* names[] = {"Гонки", "Космос", "Лабиринт", "Футбол", "Шахматы", "Стрелок", "Квест", "Полёт"};
    for (int i = 0; i < size.games; ++i) {
        records::AListIgri g;
        g.Ispolz = true;
        // Added dates spread over the last 30 days; game 31 wraps back to now - 30.
        g.DT_Dob = now - 30 + i % 30;
        g.DT_PosIgr = now - 1;
        g.KolZap = (i * 37) % 200;
        // Up to 8 games take the plain names. With more, each name gets its number, so i = 9 gives
        // names[1] followed by " 10".
        g.Name = size.games <= 8 ? QString::fromUtf8(names[i])
                                 : QStringLiteral("%1 %2").arg(QString::fromUtf8(names[i % 8])).arg(i + 1);
        g.PutEXE = SomeProgram(i);
        g.VremIgr = 600 + 300 * (i % 4);
        g.CenaVrem = 100 + 50 * (i % 5);
        g.CenaIgri = 150 + 25 * (i % 7);
        // The first 12 games get hot keys 1 to 12; the rest get 0 (none).
        g.GorKlv = uint8_t(i < 12 ? i + 1 : 0);
        if (size.media) {
            if (size.progress)
                size.progress(
                    QStringLiteral("demo game %1 of %2: preview video and stand-in game").arg(i + 1).arg(size.games));
            if (!MakeDemoGameMedia(folder, i, size.standInSeconds, g, error))
                return false;
        }
        games.append(g);
    }
    QString catalogueError;
    // An empty catalogue is not written at all, and the save's own reason is not asked for.
    if (size.games > 0 && records::SaveGameCatalogue(folder, games, nullptr) == records::GameSaveResult::Failed) {
        if (error)
            *error = QStringLiteral("Igri.k17 not written");
        return false;
    }

    records::Settings s;
    s.Edit_Name_Firm = QStringLiteral("Демо-клуб");
    s.Edit_Name_Zavd = QStringLiteral("Зал 1");
    s.Edit_Adr_Zavd = QStringLiteral("ул. Примерная, 1");
    s.Check_IspFonMuzk = 0;
    if (size.media) {
        // Straight into the game window, with its paging bar, and no payment
        // (the tiles can be double-clicked at once).
        s.CheckBox_PokPriv = 0;
        s.WorkMode = 1;
        s.Check_PokSrokuUprav = 1;
        s.Radio_ProizvOpl = 2;
    }
    // Three operators with IDs 1 to 3 and passwords 1000 to 1002.
    for (int i = 0; i < 3; ++i) {
        records::AListAdm a;
        a.ID = i + 1;
        a.Naim = QStringLiteral("Оператор %1").arg(i + 1);
        a.Parol = QString::number(1000 + i);
        s.StaffList.append(a);
    }
    for (int i = 0; i < size.cardHolders; ++i) {
        records::AListKlSkid k;
        k.ID = i + 1;
        k.DatS = now - i % 365;
        k.FIO = QStringLiteral("Гость %1").arg(i + 1);
        k.Tel = QStringLiteral("+7 900 %1").arg(1000000 + i);
        k.Kod = QStringLiteral("%1").arg(100000 + i);
        // Evaluated as (i % 4) * 5, so discounts cycle 5, 10, 15, 20; i = 6 gives 15.
        k.Skidka = uint8_t(5 + i % 4 * 5);
        k.Summa = 100.0 * (i % 50);
        k.UtogSm = 250.0 * (i % 80);
        // Days stay at 28 or below, so every year, month and day combination is a valid date.
        k.DR = int32_t(ToDayNumber(QDate(1990 + i % 20, 1 + i % 12, 1 + i % 28)));
        s.CardHolderList.append(k);
    }
    records::SettingsEnv env;
    env.dataFolder = folder;
    if (!records::SaveSettings(s, env, false, false, error))
        return false;

    // The orders of the last 20 days, the latest at yesterday's noon, and
    // the end of the cash day yesterday at 23:00.
    const double dayEnd = std::floor(now) - 1.0 / 24;
    records::History h;
    for (int i = 0; i < size.orders; ++i) {
        records::AListOplIIgri o;
        o.ID = i + 1;
        o.NChet = i + 1;
        // Order i lies (orders - 1 - i) / orders × 20 days before yesterday's noon; with 40
        // orders, the first is 19.5 days earlier. max(1, …) keeps the divisor nonzero.
        o.DT_Opl = dayEnd - 11.0 / 24 - double(size.orders - 1 - i) / std::max(1, size.orders) * 20;
        o.Stoim = 200 + i % 5 * 50;
        o.StoimItg = o.Stoim;
        o.Nalich = o.Stoim;
        o.ID_Adm = 1;
        o.Naim_Adm = QStringLiteral("Оператор 1");
        records::AListKIgri line;
        line.DT_Zap = o.DT_Opl;
        // Order lines cycle through the games' names, with a fixed name when there are no games.
        line.NameIgri = size.games > 0 ? games.at(i % games.size()).Name : QStringLiteral("Игра");
        line.VremIgr = 600;
        line.Kol = 1;
        line.Stoim = o.Stoim;
        o.PLKIgri.push_back(line);
        h.appendOrder(std::move(o));
    }
    // Closing happens before the save, so the saved file already holds the closed days.
    if (size.closeDays)
        size.closeDays(h, dayEnd);
    records::HistoryOptions ho;
    ho.SpinEdit_IstorZakz = 60;
    if (records::SaveHistory(folder, ho, h, size.orders + 1, error) == records::HistorySaveResult::Failed)
        return false;
    return true;
}

} // namespace kirvo::app
