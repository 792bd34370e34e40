#include "ui/settings/adminsettingspage.h"

#include "ui_adminsettingspage.h"

namespace kirvo::ui {

AdminSettingsPage::AdminSettingsPage(QWidget* parent)
    : QWidget(parent)
    , ui_(std::make_unique<Ui::AdminSettingsPage>())
{
    ui_->setupUi(this);
    // The motion sensitivity moves in whole steps (its range and step come
    // from the settings field table when the pages bind it); the label
    // beside it shows the value.
    QSlider* sens = ui_->TrackEdit_FotoLogChustv;
    QLabel* value = ui_->labelSensitivityValue;
    connect(sens, &QSlider::valueChanged, value, [sens, value](int v) {
        const int step = std::max(1, sens->singleStep());
        const int snapped = sens->minimum() + (v - sens->minimum()) / step * step;
        if (snapped != v)
            sens->setValue(snapped);
        value->setNum(snapped);
    });
}

AdminSettingsPage::~AdminSettingsPage() = default;

} // namespace kirvo::ui
