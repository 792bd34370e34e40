// The recorder's options dialog frmOption: its controls show what the
// options form decides (lists, what is enabled, the synchronised frame
// sliders), and "OK" stores the options the form hands back, "Cancel"
// nothing.
#include "ui/camera/recorderoptionsdialog.h"
#include "ui/camera/stationcamera.h"

#include "app/station.h"
#include "i18n/texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::ui;

namespace {

// Three codecs whose combo text is "name - description" (see the check on item 1). Only ffv1 has
// QualityKind::None; the last field is false for mjpeg alone.
QList<recorder::VideoCodec> Codecs()
{
    return {{QStringLiteral("mjpeg"), QStringLiteral("Motion JPEG"), recorder::QualityKind::QScale, false},
            {QStringLiteral("mpeg4"), QStringLiteral("MPEG-4 part 2"), recorder::QualityKind::QScale, true},
            {QStringLiteral("ffv1"), QStringLiteral("FFmpeg video codec #1"), recorder::QualityKind::None, true}};
}

// Two inputs; the combo shows the third field, for example "Microphone".
QList<recorder::AudioInput> Inputs()
{
    return {{QStringLiteral("alsa"), QStringLiteral("default"), QStringLiteral("Default ALSA")},
            {QStringLiteral("pulse"), QStringLiteral("mic"), QStringLiteral("Microphone")}};
}

// Stored options with traceable values: FCompressionQuality 9000 shows as quality 90, FmspFRecord
// 100 as "100 Milisecond", AudioInputVolume 70 appears on the volume slider once audio is on, and
// FPlaybackFPS 10 is what the playback slider keeps when the sliders are not synchronised.
records::RecorderOptions Stored()
{
    records::RecorderOptions o;
    o.FPriority = 3;
    o.FSelectedCompressor = 1;
    o.FCompressionQuality = 9000;
    o.FKeyFramesEvery = 8;
    o.FmspFRecord = 100;
    o.FPlaybackFPS = 10;
    o.FAudioFormatsDefaultItemIndex = 2;
    o.AudioInputIndex = 1;
    o.AudioInputVolume = 70;
    return o;
}

// Finds a child by object name. It records a non-fatal failure that names the control when none is
// found, and returns the pointer either way.
template <class T> T* C(QWidget& d, const char* name)
{
    T* w = d.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Every control against the form's state.
void ExpectShowsForm(RecorderOptionsDialog& d)
{
    // Compares every control with what d.form() decides: indexes, check states, slider values,
    // label texts and enabled states. One call therefore checks the whole dialog after any change.
    const recorder::OptionsForm& f = d.form();
    EXPECT_EQ(C<QComboBox>(d, "ComboBox_Codecs")->currentIndex(), f.codec);
    EXPECT_EQ(C<QComboBox>(d, "ComboBox_Priority")->currentIndex(), f.priority);
    EXPECT_EQ(C<QComboBox>(d, "ComboBox_Filter")->currentIndex(), f.filter);
    EXPECT_EQ(C<QComboBox>(d, "ComboBox_AudioFormat")->currentIndex(), f.audioFormat);
    EXPECT_EQ(C<QComboBox>(d, "ComboBox_AudioInput")->currentIndex(), f.audioInput);
    EXPECT_EQ(C<QCheckBox>(d, "CheckBox_AudioRecord")->isChecked(), f.audioRecord);
    EXPECT_EQ(C<QCheckBox>(d, "CheckBox_Synchronize")->isChecked(), f.synchronise);
    EXPECT_EQ(C<QSlider>(d, "TrackBar_Quality")->value(), f.quality);
    EXPECT_EQ(C<QSlider>(d, "TrackBar_Interval")->value(), f.intervalMs);
    EXPECT_EQ(C<QSlider>(d, "TrackBar_Playback")->value(), f.playbackFps);
    EXPECT_EQ(C<QLabel>(d, "Label_IntervalValue")->text(), f.intervalText());
    EXPECT_EQ(C<QLabel>(d, "Label_PlaybackValue")->text(), f.playbackText());
    EXPECT_EQ(C<QSlider>(d, "TrackBar_Volume")->value(), f.volumeShown());
    EXPECT_EQ(C<QLineEdit>(d, "Edit_KeyFrames")->text(), f.keyFrames);
    EXPECT_EQ(C<QPushButton>(d, "Button_About")->isEnabled(), f.aboutEnabled());
    EXPECT_EQ(C<QPushButton>(d, "Button_Configure")->isEnabled(), f.configureEnabled());
    EXPECT_EQ(C<QSlider>(d, "TrackBar_Quality")->isEnabled(), f.qualityEnabled());
    EXPECT_EQ(C<QComboBox>(d, "ComboBox_AudioInput")->isEnabled(), f.audioControlsEnabled());
    EXPECT_EQ(C<QComboBox>(d, "ComboBox_AudioFormat")->isEnabled(), f.audioControlsEnabled());
    EXPECT_EQ(C<QSlider>(d, "TrackBar_Volume")->isEnabled(), f.volumeEnabled());
}

} // namespace

TEST(CameraOptionsDialog, ShowsTheListsAndTheStoredOptions)
{
    RecorderOptionsDialog d(Stored(), Codecs(), Inputs());
    auto* codecs = C<QComboBox>(d, "ComboBox_Codecs");
    ASSERT_EQ(codecs->count(), 3);
    EXPECT_EQ(codecs->itemText(1), QStringLiteral("mpeg4 - MPEG-4 part 2"));
    EXPECT_EQ(C<QComboBox>(d, "ComboBox_Priority")->count(), 7);
    EXPECT_EQ(C<QComboBox>(d, "ComboBox_Filter")->itemText(1), QStringLiteral("Reverse Colors"));
    EXPECT_EQ(C<QComboBox>(d, "ComboBox_AudioInput")->itemText(1), QStringLiteral("Microphone"));
    EXPECT_EQ(C<QSlider>(d, "TrackBar_Quality")->value(), 90);
    EXPECT_EQ(C<QLabel>(d, "Label_IntervalValue")->text(), QStringLiteral("100 Milisecond"));
    // The English captions of the form.
    EXPECT_EQ(C<QCheckBox>(d, "CheckBox_Synchronize")->text(), QStringLiteral("Full Auto Mode ON (Synchronize  f/s)"));
    ExpectShowsForm(d);
}

// The operator's changes: each leaves every control as the form decides.
TEST(CameraOptionsDialog, ControlsFollowTheForm)
{
    struct Case {
        const char* what;
        std::function<void(RecorderOptionsDialog&)> change;
        std::function<void(RecorderOptionsDialog&)> expect;
    };
    // Synchronised, the sliders follow 1000 ms divided by the other value: 40 ms gives 1000 / 40 =
    // 25 fps, and 20 fps gives 1000 / 20 = 50 ms.
    const Case cases[] = {
        {"40 ms synchronised gives 25 fps",
         [](RecorderOptionsDialog& d) { C<QSlider>(d, "TrackBar_Interval")->setValue(40); },
         [](RecorderOptionsDialog& d) {
             EXPECT_EQ(C<QSlider>(d, "TrackBar_Playback")->value(), 25);
             EXPECT_EQ(C<QLabel>(d, "Label_PlaybackValue")->text(), QStringLiteral("25 fps"));
             EXPECT_EQ(C<QLabel>(d, "Label_IntervalValue")->text(), QStringLiteral("40 Milisecond"));
         }},
        {"20 fps synchronised gives 50 ms",
         [](RecorderOptionsDialog& d) { C<QSlider>(d, "TrackBar_Playback")->setValue(20); },
         [](RecorderOptionsDialog& d) { EXPECT_EQ(C<QSlider>(d, "TrackBar_Interval")->value(), 50); }},
        {"without synchronisation the other slider stays",
         [](RecorderOptionsDialog& d) {
             C<QCheckBox>(d, "CheckBox_Synchronize")->setChecked(false);
             C<QSlider>(d, "TrackBar_Interval")->setValue(40);
         },
         [](RecorderOptionsDialog& d) { EXPECT_EQ(C<QSlider>(d, "TrackBar_Playback")->value(), 10); }},
        {"audio record enables the audio controls",
         [](RecorderOptionsDialog& d) { C<QCheckBox>(d, "CheckBox_AudioRecord")->setChecked(true); },
         [](RecorderOptionsDialog& d) {
             EXPECT_TRUE(C<QComboBox>(d, "ComboBox_AudioInput")->isEnabled());
             EXPECT_TRUE(C<QSlider>(d, "TrackBar_Volume")->isEnabled());
             EXPECT_EQ(C<QSlider>(d, "TrackBar_Volume")->value(), 70);
         }},
        {"a codec without a quality scale disables the quality",
         [](RecorderOptionsDialog& d) { C<QComboBox>(d, "ComboBox_Codecs")->setCurrentIndex(2); },
         [](RecorderOptionsDialog& d) {
             EXPECT_FALSE(C<QSlider>(d, "TrackBar_Quality")->isEnabled());
             EXPECT_TRUE(C<QPushButton>(d, "Button_About")->isEnabled());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh dialog for each case keeps one case's change from reaching the next.
        RecorderOptionsDialog d(Stored(), Codecs(), Inputs());
        c.change(d);
        c.expect(d);
        ExpectShowsForm(d);
    }
}

TEST(CameraOptionsDialog, NoCodecLeavesAboutAndQualityOff)
{
    // With empty codec and input lists, no codec is selected (index -1), so About and Quality stay
    // off.
    RecorderOptionsDialog d(Stored(), {}, {});
    EXPECT_EQ(C<QComboBox>(d, "ComboBox_Codecs")->currentIndex(), -1);
    EXPECT_FALSE(C<QPushButton>(d, "Button_About")->isEnabled());
    EXPECT_FALSE(C<QSlider>(d, "TrackBar_Quality")->isEnabled());
    ExpectShowsForm(d);
}

// "Настройки" of the recording opens the dialog; "OK" stores what the
// operator set, "Cancel" keeps the stored options.
TEST(CameraOptionsDialog, OkStoresTheOptionsCancelKeepsThem)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        app::Station st;
        st.Settings.Recorder = Stored();
        StationCamera camera(st, nullptr, nullptr);
        // No ffmpeg query in this test: an empty program gives no codecs.
        camera.ffmpeg = QStringLiteral("/nonexistent/ffmpeg");
        records::RecorderOptions expected;
        int shown = 0;
        // runDialog stands in for showing the window: it sets controls, records what the dialog
        // would hand back, and returns Accepted or Rejected.
        camera.runDialog = [&](QDialog& dialog) {
            ++shown;
            auto& d = static_cast<RecorderOptionsDialog&>(dialog);
            C<QSlider>(d, "TrackBar_Interval")->setValue(40);
            C<QCheckBox>(d, "CheckBox_RecordCursor")->setChecked(true);
            C<QLineEdit>(d, "Edit_KeyFrames")->setText(QStringLiteral("x"));
            C<QComboBox>(d, "ComboBox_Priority")->setCurrentIndex(0);
            // Quality is checked against this captured value and not against a fixed number.
            expected = d.Accepted();
            return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        camera.OpenRecorderOptions();
        EXPECT_EQ(shown, 1);
        const records::RecorderOptions& s = st.Settings.Recorder;
        if (ok) {
            // OK stores the synchronised pair: interval 40 together with playback 25.
            EXPECT_EQ(s.FmspFRecord, 40);
            EXPECT_EQ(s.FPlaybackFPS, 25);
            EXPECT_EQ(s.FRecordCursor, 1);
            EXPECT_EQ(s.FKeyFramesEvery, 8) << "no number gives 8";
            EXPECT_EQ(s.FPriority, 0);
            EXPECT_EQ(s.FCompressionQuality, expected.FCompressionQuality);
        } else {
            // Cancel leaves the stored values 100, 0 and 3 as they were, even though runDialog
            // changed the controls.
            EXPECT_EQ(s.FmspFRecord, 100);
            EXPECT_EQ(s.FRecordCursor, 0);
            EXPECT_EQ(s.FPriority, 3);
        }
    }
}
