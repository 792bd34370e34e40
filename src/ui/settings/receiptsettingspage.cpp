#include "ui/settings/receiptsettingspage.h"

#include "ui_receiptsettingspage.h"

namespace kirvo::ui {

ReceiptSettingsPage::ReceiptSettingsPage(QWidget* parent)
    : QWidget(parent)
    , ui_(std::make_unique<Ui::ReceiptSettingsPage>())
{
    ui_->setupUi(this);
}

ReceiptSettingsPage::~ReceiptSettingsPage() = default;

} // namespace kirvo::ui
