#include "ui/camera/recorderoptionsdialog.h"

#include "i18n/texts.h"
#include "ui_recorderoptionsdialog.h"

#include <QMessageBox>
#include <QSignalBlocker>

namespace kirvo::ui {

namespace {

// A numbered text, or the form's own caption when the table has none.
QString TextOr(int n, const char* fallback)
{
    const QString t = GetTextN(n);
    return t.isEmpty() ? QString::fromUtf8(fallback) : t;
}

} // namespace

RecorderOptionsDialog::RecorderOptionsDialog(const records::RecorderOptions& stored,
                                             const QList<recorder::VideoCodec>& codecs,
                                             const QList<recorder::AudioInput>& inputs, QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::frmOption>())
    , form_(stored, codecs, inputs)
{
    ui_->setupUi(this);
    setWindowTitle(TextOr(97, "Настройки"));
    ui_->Button_OK->setText(TextOr(261, "OK"));
    ui_->Button_Cancel->setText(TextOr(262, "Cancel"));
    ui_->Button_OK->setDefault(true);

    ui_->ComboBox_Codecs->addItems(form_.codecItems());
    ui_->ComboBox_AudioFormat->addItems(form_.audioFormatItems());
    ui_->ComboBox_AudioInput->addItems(form_.audioInputItems());
    ui_->ComboBox_Priority->addItems(form_.priorityItems());
    ui_->ComboBox_Filter->addItems(form_.filterItems());
    ui_->TrackBar_Interval->setRange(recorder::kMinFrameIntervalMs, recorder::kMaxFrameIntervalMs);
    ui_->TrackBar_Playback->setRange(recorder::kMinPlaybackFps, recorder::kMaxPlaybackFps);
    Show();

    // Every change goes into the form, then the controls show what it made
    // of it (the synchronised sliders, what is enabled).
    auto changed = [this] {
        if (showing_)
            return;
        ReadControls();
        Show();
    };
    for (QComboBox* c : {ui_->ComboBox_Codecs, ui_->ComboBox_AudioFormat, ui_->ComboBox_AudioInput,
                         ui_->ComboBox_Priority, ui_->ComboBox_Filter})
        connect(c, &QComboBox::currentIndexChanged, this, changed);
    for (QCheckBox* c :
         {ui_->CheckBox_AudioRecord, ui_->CheckBox_Recompress, ui_->CheckBox_RecordCursor, ui_->CheckBox_Synchronize})
        connect(c, &QCheckBox::toggled, this, changed);
    connect(ui_->TrackBar_Quality, &QSlider::valueChanged, this, changed);
    connect(ui_->Edit_KeyFrames, &QLineEdit::textEdited, this, changed);
    connect(ui_->TrackBar_Interval, &QSlider::valueChanged, this, [this](int v) {
        if (showing_)
            return;
        form_.SetInterval(v);
        Show();
    });
    connect(ui_->TrackBar_Playback, &QSlider::valueChanged, this, [this](int v) {
        if (showing_)
            return;
        form_.SetPlayback(v);
        Show();
    });
    connect(ui_->TrackBar_Volume, &QSlider::valueChanged, this, [this](int v) {
        if (showing_)
            return;
        form_.SetVolume(v);
        Show();
    });
    connect(ui_->Button_About, &QPushButton::clicked, this, [this] {
        QMessageBox box(QMessageBox::Information, ui_->Button_About->text(), form_.aboutText(), QMessageBox::Ok, this);
        box.exec();
    });
    connect(ui_->Button_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

RecorderOptionsDialog::~RecorderOptionsDialog() = default;

void RecorderOptionsDialog::ReadControls()
{
    form_.codec = ui_->ComboBox_Codecs->currentIndex();
    form_.audioFormat = ui_->ComboBox_AudioFormat->currentIndex();
    form_.audioInput = ui_->ComboBox_AudioInput->currentIndex();
    form_.priority = ui_->ComboBox_Priority->currentIndex();
    form_.filter = ui_->ComboBox_Filter->currentIndex();
    form_.audioRecord = ui_->CheckBox_AudioRecord->isChecked();
    form_.recompress = ui_->CheckBox_Recompress->isChecked();
    form_.recordCursor = ui_->CheckBox_RecordCursor->isChecked();
    form_.synchronise = ui_->CheckBox_Synchronize->isChecked();
    form_.quality = ui_->TrackBar_Quality->value();
    form_.keyFrames = ui_->Edit_KeyFrames->text();
}

void RecorderOptionsDialog::Show()
{
    showing_ = true;
    ui_->ComboBox_Codecs->setCurrentIndex(form_.codec);
    ui_->ComboBox_AudioFormat->setCurrentIndex(form_.audioFormat);
    ui_->ComboBox_AudioInput->setCurrentIndex(form_.audioInput);
    ui_->ComboBox_Priority->setCurrentIndex(form_.priority);
    ui_->ComboBox_Filter->setCurrentIndex(form_.filter);
    ui_->CheckBox_AudioRecord->setChecked(form_.audioRecord);
    ui_->CheckBox_Recompress->setChecked(form_.recompress);
    ui_->CheckBox_RecordCursor->setChecked(form_.recordCursor);
    ui_->CheckBox_Synchronize->setChecked(form_.synchronise);
    ui_->TrackBar_Quality->setValue(form_.quality);
    ui_->Label_QualityValue->setText(QString::number(form_.quality));
    if (ui_->Edit_KeyFrames->text() != form_.keyFrames)
        ui_->Edit_KeyFrames->setText(form_.keyFrames);
    ui_->TrackBar_Interval->setValue(form_.intervalMs);
    ui_->Label_IntervalValue->setText(form_.intervalText());
    ui_->TrackBar_Playback->setValue(form_.playbackFps);
    ui_->Label_PlaybackValue->setText(form_.playbackText());
    ui_->TrackBar_Volume->setValue(form_.volumeShown());
    ui_->Label_VolumeValue->setText(QString::number(form_.volumeShown()));

    ui_->Button_About->setEnabled(form_.aboutEnabled());
    ui_->Button_Configure->setEnabled(form_.configureEnabled());
    const bool quality = form_.qualityEnabled();
    for (QWidget* w : {static_cast<QWidget*>(ui_->TrackBar_Quality), static_cast<QWidget*>(ui_->Label_Quality),
                       static_cast<QWidget*>(ui_->Label_QualityValue)})
        w->setEnabled(quality);
    const bool audio = form_.audioControlsEnabled();
    for (QWidget* w : {static_cast<QWidget*>(ui_->ComboBox_AudioFormat), static_cast<QWidget*>(ui_->Label_AudioFormat),
                       static_cast<QWidget*>(ui_->ComboBox_AudioInput), static_cast<QWidget*>(ui_->Label_AudioInput)})
        w->setEnabled(audio);
    ui_->TrackBar_Volume->setEnabled(form_.volumeEnabled());
    ui_->Label_Volume->setEnabled(form_.volumeEnabled());
    ui_->Label_VolumeValue->setEnabled(form_.volumeEnabled());
    showing_ = false;
}

} // namespace kirvo::ui
