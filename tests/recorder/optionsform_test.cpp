// The options dialog's logic: what it shows from the stored options, what
// it enables, the synchronised sliders and what "OK" stores.
#include "recorder/optionsform.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace kirvo;
using namespace kirvo::recorder;

// Lets gtest print QString values in failure messages as quoted text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Three codecs, so index 2 is ffv1, the lossless one, and 7 lies past the list.
QList<VideoCodec> Codecs()
{
    return AviCodecsFromEncoderList(QStringLiteral(" ------\n"
                                                   " V.S... mpeg4   MPEG-4 part 2\n"
                                                   " VFS... mjpeg   MJPEG (Motion JPEG)\n"
                                                   " V.S... ffv1    FFmpeg video codec #1\n"));
}

} // namespace

TEST(RecorderOptionsForm, ShowsTheStoredOptions)
{
    const records::RecorderOptions defaults = records::Settings{}.Recorder;
    OptionsForm f(defaults, Codecs(), {{"pulse", "mic", "Microphone"}});
    EXPECT_EQ(f.codecItems(),
              (QStringList{"mpeg4 - MPEG-4 part 2", "mjpeg - MJPEG (Motion JPEG)", "ffv1 - FFmpeg video codec #1"}));
    EXPECT_EQ(f.codec, 0); // no codec stored: the default one
    EXPECT_EQ(f.priority, 3);
    EXPECT_EQ(f.priorityItems()[f.priority], QStringLiteral("Normal"));
    EXPECT_EQ(f.filter, 0);
    // Stored quality 9000 shows as 90, the stored value divided by 100.
    EXPECT_EQ(f.quality, 90);
    EXPECT_EQ(f.keyFrames, QStringLiteral("8"));
    EXPECT_EQ(f.intervalMs, 100);
    EXPECT_EQ(f.playbackFps, 10);
    EXPECT_EQ(f.intervalText(), QStringLiteral("100 Milisecond"));
    EXPECT_EQ(f.playbackText(), QStringLiteral("10 fps"));
    EXPECT_TRUE(f.synchronise);
    EXPECT_EQ(f.audioFormatItems()[f.audioFormat], QStringLiteral("22050 Hz, 16 bit, mono"));
    EXPECT_EQ(f.audioInputItems(), QStringList{"Microphone"});
    // Sound off: the volume shows 0 and is off.
    EXPECT_FALSE(f.audioControlsEnabled());
    EXPECT_FALSE(f.volumeEnabled());
    EXPECT_EQ(f.volumeShown(), 0);
    f.audioRecord = true;
    EXPECT_TRUE(f.volumeEnabled());
    EXPECT_EQ(f.volumeShown(), 100);

    records::RecorderOptions o = defaults;
    // A codec index past this list falls back to index 0, the default.
    o.FSelectedCompressor = 7; // not in this station's list
    o.AudioInputVolume = 35;
    o.FAudioRecord = 1;
    OptionsForm g(o, Codecs(), {});
    EXPECT_EQ(g.codec, 0);
    EXPECT_EQ(g.volumeShown(), 35);
}

TEST(RecorderOptionsForm, CodecChoiceEnablesAboutAndQuality)
{
    OptionsForm f(records::Settings{}.Recorder, Codecs(), {});
    struct Case {
        int codec;
        bool about, quality;
    };
    // Any codec enables About, ffv1 disables Quality, and no codec (-1) disables both. Configure
    // is never enabled.
    for (const Case c : {Case{0, true, true}, Case{1, true, true}, Case{2, true, false}, Case{-1, false, false}}) {
        f.codec = c.codec;
        EXPECT_EQ(f.aboutEnabled(), c.about) << c.codec;
        EXPECT_EQ(f.qualityEnabled(), c.quality) << c.codec;
        EXPECT_FALSE(f.configureEnabled());
    }
    f.codec = 1;
    // The About text is the codec's name, a colon and its description.
    EXPECT_EQ(f.aboutText(), QStringLiteral("mjpeg: MJPEG (Motion JPEG)"));
}

TEST(RecorderOptionsForm, SlidersKeepEachOtherInStepWhenSynchronised)
{
    OptionsForm f(records::Settings{}.Recorder, Codecs(), {});
    // While synchronised, each setter also moves the other slider: 40 ms gives 25 fps, and 33 fps
    // gives 30 ms.
    f.SetInterval(40);
    EXPECT_EQ(f.playbackFps, 25);
    EXPECT_EQ(f.playbackText(), QStringLiteral("25 fps"));
    f.SetPlayback(33);
    EXPECT_EQ(f.intervalMs, 30);
    // 5 ms is raised to 20 ms, and the playback rate follows to 50.
    f.SetInterval(5); // below the slider
    EXPECT_EQ(f.intervalMs, 20);
    EXPECT_EQ(f.playbackFps, 50);
    // Unsynchronised, each slider changes only itself.
    f.synchronise = false;
    f.SetInterval(200);
    EXPECT_EQ(f.playbackFps, 50);
    f.SetPlayback(12);
    EXPECT_EQ(f.intervalMs, 200);
}

TEST(RecorderOptionsForm, OkStoresEveryValue)
{
    OptionsForm f(records::Settings{}.Recorder, Codecs(), {{"alsa", "default", "default"}, {"alsa", "hw:1", "USB"}});
    f.codec = 1;
    f.priority = 0;
    f.filter = 1;
    f.recompress = true;
    f.recordCursor = true;
    f.quality = 75;
    f.keyFrames = QStringLiteral("abc");
    f.SetInterval(40);
    f.audioRecord = true;
    f.audioFormat = 5;
    f.audioInput = 1;
    f.SetVolume(60);
    // Quality 75 is stored as 7500. The unreadable key-frame text "abc" stores 8. SetInterval(40)
    // while synchronised also stored 25 fps.
    const records::RecorderOptions o = f.Accepted();
    EXPECT_EQ(o.FSelectedCompressor, 1);
    EXPECT_EQ(o.FPriority, 0);
    EXPECT_EQ(o.FFilterCopy, 1);
    EXPECT_EQ(o.FRecompressAVIAfterCapture, 1);
    EXPECT_EQ(o.FRecordCursor, 1);
    EXPECT_EQ(o.FCompressionQuality, 7500);
    EXPECT_EQ(o.FKeyFramesEvery, 8);
    EXPECT_EQ(o.FmspFRecord, 40);
    EXPECT_EQ(o.FPlaybackFPS, 25);
    EXPECT_EQ(o.FAudioRecord, 1);
    EXPECT_EQ(o.FAudioFormatsDefaultItemIndex, 5);
    EXPECT_EQ(o.AudioInputIndex, 1);
    EXPECT_EQ(o.AudioInputVolume, 60);
    // Valid key-frame text is stored as its number.
    f.keyFrames = QStringLiteral("12");
    EXPECT_EQ(f.Accepted().FKeyFramesEvery, 12);
}
