// The recorder's options as ffmpeg's argument vector, the codec list, the
// frame-parameter rules of the options dialog and the recording folder.
#include "recorder/options.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <ostream>

// Lets gtest print QString values in failure messages as quoted text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace kirvo;
using namespace kirvo::recorder;

namespace {

// A cut of `ffmpeg -hide_banner -encoders` with codecs the AVI list takes,
// one it leaves out (mpeg2video), an audio encoder of the same name as none
// of them, and the legend above the line.
const char* kEncoders = "Encoders:\n"
                        " V..... = Video\n"
                        " A..... = Audio\n"
                        " ------\n"
                        " V....D bmp                  BMP (Windows and OS/2 bitmap)\n"
                        " V.S... ffv1                 FFmpeg video codec #1\n"
                        " VFS... mjpeg                MJPEG (Motion JPEG)\n"
                        " V.S... mpeg2video           MPEG-2 video\n"
                        " V.S... mpeg4                MPEG-4 part 2\n"
                        " V....D libx264              libx264 H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10 (codec h264)\n"
                        " V..... msmpeg4v2            MPEG-4 part 2 Microsoft variant version 2\n"
                        " A....D pcm_s16le            PCM signed 16-bit little-endian\n"
                        " A..... rawvideo             (not a video line)\n";

QStringList Names(const QList<VideoCodec>& c)
{
    QStringList n;
    for (const VideoCodec& v : c)
        n << v.name;
    return n;
}

// Selected compressor -1 stands for the default codec, mpeg4, first in this list. Quality 9000
// becomes -q:v 4. Priority 3 is Normal, so ffmpeg runs without nice. Sound is off, and volume -1
// adds no volume filter.
RecordingSetup DefaultSetup()
{
    RecordingSetup s;
    s.codecs = AviCodecsFromEncoderList(QString::fromLatin1(kEncoders));
    s.display = QStringLiteral(":7");
    s.options.FPriority = 3;
    s.options.FFilterCopy = 0;
    s.options.FRecordCursor = 0;
    s.options.FSelectedCompressor = -1;
    s.options.FCompressionQuality = 9000;
    s.options.FKeyFramesEvery = 8;
    s.options.FAudioRecord = 0;
    s.options.FAudioFormatsDefaultItemIndex = 2;
    s.options.AudioInputIndex = -1;
    s.options.AudioInputVolume = -1;
    s.options.FmspFRecord = 100;
    s.options.FPlaybackFPS = 10;
    return s;
}

// The value after `option` in the vector ("" when absent).
QString After(const QStringList& a, const QString& option, int nth = 0)
{
    // Stopping one short of the end means an option given last, with nothing after it, is never
    // matched. nth is only decremented on a match, so nth 1 returns the value after the second
    // occurrence.
    for (qsizetype i = 0; i + 1 < a.size(); ++i)
        if (a[i] == option && nth-- == 0)
            return a[i + 1];
    return QString();
}

} // namespace

TEST(RecorderCodecs, OnlyVideoEncodersTheAviListTakesInItsOrder)
{
    const QList<VideoCodec> c = AviCodecsFromEncoderList(QString::fromLatin1(kEncoders));
    // The result follows the AVI list's order, not the encoder output's order. bmp, mpeg2video and
    // the audio lines are dropped.
    EXPECT_EQ(Names(c), (QStringList{"mpeg4", "mjpeg", "msmpeg4v2", "libx264", "ffv1"}));
    EXPECT_EQ(c[0].description, QStringLiteral("MPEG-4 part 2"));
    EXPECT_EQ(DefaultCodecIndex(c), 0);
    // An empty listing gives no codecs at all.
    EXPECT_TRUE(AviCodecsFromEncoderList(QString()).isEmpty());
    // Without mpeg4 the first one is the default.
    EXPECT_EQ(DefaultCodecIndex(AviCodecsFromEncoderList(QStringLiteral(" ------\n VFS... mjpeg  MJPEG\n"))), 0);
    // With no codecs there is no default, so the index is -1.
    EXPECT_EQ(DefaultCodecIndex({}), -1);
}

TEST(RecorderOptionsDialog, SynchronisationAndKeyFrameRules)
{
    // An interval in ms becomes frames per second: 30 ms gives 33 (from 33.3), and 5 ms is first
    // raised to the 20 ms end, giving 50.
    EXPECT_EQ(PlaybackForInterval(40), 25);
    EXPECT_EQ(PlaybackForInterval(100), 10);
    EXPECT_EQ(PlaybackForInterval(30), 33);
    EXPECT_EQ(PlaybackForInterval(20), 50);
    EXPECT_EQ(PlaybackForInterval(1000), 1);
    EXPECT_EQ(PlaybackForInterval(5), 50); // below the slider: its end
    // The reverse mapping: 33 fps gives 30 ms (from 30.3).
    EXPECT_EQ(IntervalForPlayback(25), 40);
    EXPECT_EQ(IntervalForPlayback(33), 30);
    EXPECT_EQ(IntervalForPlayback(1), 1000);
    EXPECT_EQ(IntervalForPlayback(50), 20);
    EXPECT_EQ(KeyFramesFromText(QStringLiteral("12")), 12);
    EXPECT_EQ(KeyFramesFromText(QStringLiteral(" 3 ")), 3);
    // Text that is empty, not a number, zero, negative or fractional falls back to 8. Surrounding
    // spaces are trimmed first.
    for (const char* bad : {"", "abc", "0", "-4", "1.5"})
        EXPECT_EQ(KeyFramesFromText(QString::fromLatin1(bad)), 8) << bad;
    // Index 3 of the seven names is Normal, the priority DefaultSetup stores.
    EXPECT_EQ(PriorityNames().size(), 7);
    EXPECT_EQ(PriorityNames()[3], QStringLiteral("Normal"));
}

TEST(RecorderCommand, DefaultsRecordTheWholeDisplayWithMpeg4)
{
    // The file name is placed unchanged as the last argument.
    const Command c = RecordCommand(DefaultSetup(), QStringLiteral("/rec/2025_02_03__14_05_09.avi"));
    EXPECT_EQ(c.program, QStringLiteral("ffmpeg")); // Normal priority: no nice
    // "1000/100" is the capture interval as a rate. The crop rounds width and height down to even
    // values. -q:v 4 comes from quality 9000, and -g 8 from the key-frame setting.
    const QStringList expected = {"-hide_banner",
                                  "-nostats",
                                  "-loglevel",
                                  "warning",
                                  "-f",
                                  "x11grab",
                                  "-thread_queue_size",
                                  "64",
                                  "-draw_mouse",
                                  "0",
                                  "-framerate",
                                  "1000/100",
                                  "-i",
                                  ":7",
                                  "-map",
                                  "0:v",
                                  "-vf",
                                  "crop=trunc(iw/2)*2:trunc(ih/2)*2",
                                  "-r",
                                  "10",
                                  "-c:v",
                                  "mpeg4",
                                  "-q:v",
                                  "4",
                                  "-g",
                                  "8",
                                  "-f",
                                  "avi",
                                  "-y",
                                  "/rec/2025_02_03__14_05_09.avi"};
    EXPECT_EQ(c.args, expected);
}

// One option changed at a time, and what the vector then holds.
TEST(RecorderCommand, EachOptionAsFfmpegsChoice)
{
    struct Case {
        const char* what;
        std::function<void(records::RecorderOptions&)> set;
        std::function<void(const Command&)> check;
    };
    // After returns "" for a missing option, so a missing option fails here with the option named.
    const auto has = [](const Command& c, const char* opt, const char* value, int nth = 0) {
        EXPECT_EQ(After(c.args, QString::fromLatin1(opt), nth), QString::fromLatin1(value)) << opt;
    };
    const auto lacks
        = [](const Command& c, const char* opt) { EXPECT_FALSE(c.args.contains(QString::fromLatin1(opt))) << opt; };
    // Indices into DefaultSetup's list are 1 mjpeg, 3 libx264 and 4 ffv1. Quality maps 10000 to 1,
    // 5000 to 16 and 0 to 31, and values above 10000 behave like 10000.
    const Case cases[] = {
        {"cursor", [](auto& o) { o.FRecordCursor = 1; }, [&](const Command& c) { has(c, "-draw_mouse", "1"); }},
        {"reverse colours", [](auto& o) { o.FFilterCopy = 1; },
         [&](const Command& c) { has(c, "-vf", "negate,crop=trunc(iw/2)*2:trunc(ih/2)*2"); }},
        {"quality 100", [](auto& o) { o.FCompressionQuality = 10000; }, [&](const Command& c) { has(c, "-q:v", "1"); }},
        {"quality 0", [](auto& o) { o.FCompressionQuality = 0; }, [&](const Command& c) { has(c, "-q:v", "31"); }},
        {"quality 50", [](auto& o) { o.FCompressionQuality = 5000; }, [&](const Command& c) { has(c, "-q:v", "16"); }},
        {"quality out of range", [](auto& o) { o.FCompressionQuality = 250000; },
         [&](const Command& c) { has(c, "-q:v", "1"); }},
        {"key frames", [](auto& o) { o.FKeyFramesEvery = 25; }, [&](const Command& c) { has(c, "-g", "25"); }},
        {"key frames not set", [](auto& o) { o.FKeyFramesEvery = 0; }, [&](const Command& c) { has(c, "-g", "8"); }},
        {"mjpeg: intra only, no -g", [](auto& o) { o.FSelectedCompressor = 1; },
         [&](const Command& c) {
             has(c, "-c:v", "mjpeg");
             has(c, "-q:v", "4");
             lacks(c, "-g");
         }},
        {"libx264: crf and a fast preset", [](auto& o) { o.FSelectedCompressor = 3; },
         [&](const Command& c) {
             has(c, "-c:v", "libx264");
             // libx264 takes -crf instead of -q:v, here 21 from quality 9000.
             has(c, "-crf", "21");
             has(c, "-preset", "ultrafast");
             lacks(c, "-q:v");
         }},
        {"ffv1: lossless, no quality", [](auto& o) { o.FSelectedCompressor = 4; },
         [&](const Command& c) {
             has(c, "-c:v", "ffv1");
             lacks(c, "-q:v");
             lacks(c, "-crf");
         }},
        {"codec index past the list: the default", [](auto& o) { o.FSelectedCompressor = 40; },
         [&](const Command& c) { has(c, "-c:v", "mpeg4"); }},
        {"synchronised 40 ms",
         [](auto& o) {
             o.FmspFRecord = 40;
             o.FPlaybackFPS = 25;
         },
         [&](const Command& c) {
             has(c, "-framerate", "1000/40");
             has(c, "-r", "25");
             has(c, "-vf", "crop=trunc(iw/2)*2:trunc(ih/2)*2");
         }},
        {"not synchronised: re-timed to the playback rate",
         [](auto& o) {
             o.FmspFRecord = 200;
             o.FPlaybackFPS = 25;
         },
         [&](const Command& c) {
             has(c, "-framerate", "1000/200");
             // Frames are captured every 200 ms (5 per second). setpts then restamps frame N at
             // N/25 s, so they play at 25 fps.
             has(c, "-vf", "crop=trunc(iw/2)*2:trunc(ih/2)*2,setpts=N/(25*TB)");
             has(c, "-r", "25");
         }},
        {"interval below the slider",
         [](auto& o) {
             // A 1 ms interval is raised to the slider's 20 ms end.
             o.FmspFRecord = 1;
             o.FPlaybackFPS = 50;
         },
         [&](const Command& c) { has(c, "-framerate", "1000/20"); }},
        {"idle priority", [](auto& o) { o.FPriority = 0; },
         [&](const Command& c) {
             // Priorities 0, 2 and 6 become nice 19, 10 and -15 in front of ffmpeg.
             EXPECT_EQ(c.program, QStringLiteral("nice"));
             EXPECT_EQ(c.args.mid(0, 4), (QStringList{"-n", "19", "ffmpeg", "-hide_banner"}));
         }},
        {"time-critical priority", [](auto& o) { o.FPriority = 6; },
         [&](const Command& c) {
             EXPECT_EQ(c.args.mid(0, 3), (QStringList{"-n", "-15", "ffmpeg"}));
         }},
        {"lower priority", [](auto& o) { o.FPriority = 2; },
         [&](const Command& c) {
             EXPECT_EQ(c.args.mid(0, 3), (QStringList{"-n", "10", "ffmpeg"}));
         }},
        {"audio, default input and format: the default device of the sound system listed",
         [](auto& o) { o.FAudioRecord = 1; },
         [&](const Command& c) {
             // The first -f and -i belong to x11grab and the display, so nth 1 reads the sound
             // input's.
             has(c, "-f", "alsa", 1);
             has(c, "-i", "default", 1);
             has(c, "-map", "1:a", 1);
             has(c, "-c:a", "pcm_s16le");
             has(c, "-ar", "22050");
             has(c, "-ac", "1");
             // Volume -1 adds no volume filter.
             lacks(c, "-af");
         }},
        {"audio: 8-bit format, volume 40",
         [](auto& o) {
             o.FAudioRecord = 1;
             o.FAudioFormatsDefaultItemIndex = 0;
             o.AudioInputVolume = 40;
         },
         [&](const Command& c) {
             // Format 0 is 8-bit at 8000 Hz, and volume 40 becomes the factor 0.4.
             has(c, "-c:a", "pcm_u8");
             has(c, "-ar", "8000");
             has(c, "-af", "volume=0.4");
         }},
        {"audio: chosen ALSA input",
         [](auto& o) {
             o.FAudioRecord = 1;
             o.AudioInputIndex = 1;
             o.FAudioFormatsDefaultItemIndex = 6;
         },
         [&](const Command& c) {
             has(c, "-f", "alsa", 1);
             // Input index 1 picks the second entry of the audioInputs set for every case.
             has(c, "-i", "hw:CARD=PCH,DEV=0", 1);
             // Format 6 is 48000 Hz stereo.
             has(c, "-ar", "48000");
             has(c, "-ac", "2");
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RecordingSetup s = DefaultSetup();
        s.audioInputs = {{"alsa", "default", "default"}, {"alsa", "hw:CARD=PCH,DEV=0", "PCH"}};
        k.set(s.options);
        const Command c = RecordCommand(s, QStringLiteral("/rec/x.avi"));
        k.check(c);
        // Always an AVI into the file named, last.
        EXPECT_EQ(c.args.mid(c.args.size() - 4), (QStringList{"-f", "avi", "-y", "/rec/x.avi"}));
        // The audio input only when sound is recorded.
        EXPECT_EQ(c.args.contains(QStringLiteral("1:a")), s.options.FAudioRecord != 0);
    }
}

TEST(RecorderAudio, InputListsFromPulseAndAlsa)
{
    // Pulse lines are tab-separated with the device name second. Both the monitor and the input
    // are kept, and the blank line is ignored.
    const QList<AudioInput> pulse = PulseInputsFromList(
        QStringLiteral("1\talsa_output.pci.analog-stereo.monitor\tmodule-alsa-card.c\ts16le 2ch 44100Hz\tSUSPENDED\n"
                       "2\talsa_input.pci.analog-stereo\tmodule-alsa-card.c\ts16le 2ch 44100Hz\tRUNNING\n\n"));
    ASSERT_EQ(pulse.size(), 2);
    EXPECT_EQ(pulse[1].backend, QStringLiteral("pulse"));
    EXPECT_EQ(pulse[1].device, QStringLiteral("alsa_input.pci.analog-stereo"));
    // ALSA lists names unindented with indented descriptions. null is dropped, and the label is
    // the device plus its first description line in parentheses.
    const QList<AudioInput> alsa = AlsaInputsFromList(
        QStringLiteral("null\n    Discard all samples\ndefault\n    Default Audio Device\nhw:CARD=PCH,DEV=0\n    HDA "
                       "Intel PCH, ALC892 Analog\n    Direct hardware device\n"));
    ASSERT_EQ(alsa.size(), 2);
    EXPECT_EQ(alsa[1].device, QStringLiteral("hw:CARD=PCH,DEV=0"));
    EXPECT_EQ(alsa[1].label, QStringLiteral("hw:CARD=PCH,DEV=0 (HDA Intel PCH, ALC892 Analog)"));
    EXPECT_EQ(AudioFormats()[2].Text(), QStringLiteral("22050 Hz, 16 bit, mono"));
}

TEST(RecorderFolder, WindowsDriveFoldersMeanTheVideosFolder)
{
    // Windows drive paths, with either letter case, and an empty folder all mean the Videos
    // folder's Kirvo subfolder. A trailing slash is stripped.
    const QString def
        = QDir(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)).filePath(QStringLiteral("Kirvo"));
    EXPECT_EQ(DefaultRecordingFolder(), def);
    EXPECT_EQ(RecordingFolder(QStringLiteral("C:\\")), def);
    EXPECT_EQ(RecordingFolder(QStringLiteral("d:\\Rec")), def);
    EXPECT_EQ(RecordingFolder(QString()), def);
    EXPECT_EQ(RecordingFolder(QStringLiteral("/srv/rec/")), QStringLiteral("/srv/rec"));
    // The session's file names: folder, the start time, ".avi".
    EXPECT_EQ(ResolveRecordingFile(QStringLiteral("/srv/rec/2025_02_03__14_05_09.avi")),
              QStringLiteral("/srv/rec/2025_02_03__14_05_09.avi"));
    // A file under a Windows-style folder keeps only its name, moved into the default folder.
    EXPECT_EQ(ResolveRecordingFile(QStringLiteral("C:\\/2025_02_03__14_05_09.avi")),
              def + QStringLiteral("/2025_02_03__14_05_09.avi"));
    EXPECT_EQ(ResolveRecordingFile(QStringLiteral("D:\\Rec\\2025_02_03__14_05_09.avi")),
              def + QStringLiteral("/2025_02_03__14_05_09.avi"));
    // A backslash after a Linux folder is its separator, not part of a name.
    EXPECT_EQ(ResolveRecordingFile(QStringLiteral("/srv/rec\\2025_02_03__14_05_09.avi")),
              QStringLiteral("/srv/rec/2025_02_03__14_05_09.avi"));
}

TEST(RecorderCommand, RecompressionMakesASmallerCopyAtTheLowestPriority)
{
    // Key frames 50 show that -g follows the setting here as well.
    RecordingSetup s = DefaultSetup();
    s.options.FKeyFramesEvery = 50;
    // libx264 is in the list: H.264 at the chosen quality.
    Command c = RecompressCommand(s, QStringLiteral("/rec/a.avi"), QStringLiteral("/rec/a.avi.recompress"));
    // Recompression runs under nice 19 even though the stored priority is Normal.
    EXPECT_EQ(c.program, QStringLiteral("nice"));
    EXPECT_EQ(c.args.mid(0, 3), (QStringList{"-n", "19", "ffmpeg"}));
    EXPECT_EQ(After(c.args, QStringLiteral("-i")), QStringLiteral("/rec/a.avi"));
    EXPECT_EQ(After(c.args, QStringLiteral("-c:v")), QStringLiteral("libx264"));
    EXPECT_EQ(After(c.args, QStringLiteral("-crf")), QStringLiteral("21"));
    EXPECT_EQ(After(c.args, QStringLiteral("-g")), QStringLiteral("50"));
    // Sound is copied unchanged, and -nostdin keeps ffmpeg from reading the terminal.
    EXPECT_EQ(After(c.args, QStringLiteral("-c:a")), QStringLiteral("copy"));
    EXPECT_TRUE(c.args.contains(QStringLiteral("-nostdin")));
    EXPECT_EQ(c.args.mid(c.args.size() - 4), (QStringList{"-f", "avi", "-y", "/rec/a.avi.recompress"}));
    // Without it: MPEG-4.
    s.codecs = AviCodecsFromEncoderList(QStringLiteral(" ------\n V.S... mpeg4  MPEG-4 part 2\n"));
    // Quality 0 becomes -q:v 31 for mpeg4.
    s.options.FCompressionQuality = 0;
    c = RecompressCommand(s, QStringLiteral("/rec/a.avi"), QStringLiteral("/rec/b"));
    EXPECT_EQ(After(c.args, QStringLiteral("-c:v")), QStringLiteral("mpeg4"));
    EXPECT_EQ(After(c.args, QStringLiteral("-q:v")), QStringLiteral("31"));
}
