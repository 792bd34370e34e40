#pragma once
// Test videos made by ffmpeg inside the test. A missing ffmpeg fails the
// test that needs it.
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace kirvo::test {

// Runs ffmpeg with `args` (after "-v error -y") and checks that `out` was
// made; a gtest failure otherwise.
inline void MakeVideo(const QString& out, const QStringList& args)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    ASSERT_FALSE(ffmpeg.isEmpty()) << "ffmpeg is needed to make the test videos";
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(ffmpeg,
            QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + args + QStringList{out});
    ASSERT_TRUE(p.waitForFinished(120000)) << "ffmpeg did not finish";
    ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
}

// A moving test pattern of `seconds` at 10 frames a second, lossless.
inline void MakeTestPattern(const QString& out, int width, int height, int seconds)
{
    MakeVideo(out,
              {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
               QStringLiteral("testsrc=size=%1x%2:rate=10").arg(width).arg(height), QStringLiteral("-t"),
               QString::number(seconds), QStringLiteral("-c:v"), QStringLiteral("ffv1")});
}

// `still` seconds of one grey picture, then `moving` seconds of a white
// square crossing a black picture, at 10 frames a second, lossless.
inline void MakeStillThenMoving(const QString& out, int still, int moving)
{
    MakeVideo(out,
              {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
               QStringLiteral("color=c=0x808080:size=320x240:rate=10:duration=%1").arg(still), QStringLiteral("-f"),
               QStringLiteral("lavfi"), QStringLiteral("-i"),
               QStringLiteral("color=c=black:size=320x240:rate=10:duration=%1").arg(moving), QStringLiteral("-f"),
               QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=white:size=60x60:rate=10"),
               QStringLiteral("-filter_complex"),
               QStringLiteral("[1:v][2:v]overlay=x='mod(n*7,260)':y=90:shortest=1[m];[0:v][m]concat=n=2:v=1[v]"),
               QStringLiteral("-map"), QStringLiteral("[v]"), QStringLiteral("-c:v"), QStringLiteral("ffv1")});
}

} // namespace kirvo::test
