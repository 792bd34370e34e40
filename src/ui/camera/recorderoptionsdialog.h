#pragma once
// The recorder's options dialog (frmOption): a window over
// recorder::OptionsForm, which decides what the controls hold and allow.
// "OK" hands back the options to store; "Cancel" leaves them as they were.
#include "recorder/optionsform.h"

#include <QDialog>
#include <memory>

namespace Ui {
class frmOption;
}

namespace kirvo::ui {

class RecorderOptionsDialog : public QDialog {
    Q_OBJECT
public:
    RecorderOptionsDialog(const records::RecorderOptions& stored, const QList<recorder::VideoCodec>& codecs,
                          const QList<recorder::AudioInput>& inputs, QWidget* parent = nullptr);
    ~RecorderOptionsDialog() override;

    // The logic the controls show (tests read it).
    const recorder::OptionsForm& form() const { return form_; }
    // The options "OK" stores.
    records::RecorderOptions Accepted() const { return form_.Accepted(); }

private:
    // The controls from the form's state (without echoing their signals).
    void Show();
    void ReadControls();

    std::unique_ptr<Ui::frmOption> ui_;
    recorder::OptionsForm form_;
    bool showing_ = false;
};

} // namespace kirvo::ui
