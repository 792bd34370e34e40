#include "ui/settings/databasesettingspage.h"

#include "ui_databasesettingspage.h"

namespace kirvo::ui {

DatabaseSettingsPage::DatabaseSettingsPage(QWidget* parent)
    : QWidget(parent)
    , ui_(std::make_unique<Ui::DatabaseSettingsPage>())
{
    ui_->setupUi(this);
    // The lowest date stands for an empty field (a form cannot hold a blank
    // special value text).
    ui_->DateEdit_ClearBD->setSpecialValueText(QStringLiteral(" "));
}

DatabaseSettingsPage::~DatabaseSettingsPage() = default;

} // namespace kirvo::ui
