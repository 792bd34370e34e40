#include "ui/settings/receiptsettingspage.h"

#include "ui/shell/captions.h"

#include "ui_receiptsettingspage.h"

namespace kirvo::ui {

ReceiptSettingsPage::ReceiptSettingsPage(QWidget* parent)
    : QWidget(parent)
    , ui_(std::make_unique<Ui::ReceiptSettingsPage>())
{
    ui_->setupUi(this);
    // The names of the two registrar drivers, in the interface language.
    SetOwnText(ui_->Radio_VibFisReg0, "text", 761, "АТОЛ");
    SetOwnText(ui_->Radio_VibFisReg1, "text", 762, "Штрих-М");
}

ReceiptSettingsPage::~ReceiptSettingsPage() = default;

} // namespace kirvo::ui
