/*
 * Builds the game window settings tab from its generated form, which creates every control of the
 * tab.
 */
#include "ui/settings/gamewindowsettingspage.h"

#include "ui_gamewindowsettingspage.h"

namespace kirvo::ui {

GameWindowSettingsPage::GameWindowSettingsPage(QWidget* parent)
    : QWidget(parent)
    , ui_(std::make_unique<Ui::GameWindowSettingsPage>())
{
    ui_->setupUi(this);
}

GameWindowSettingsPage::~GameWindowSettingsPage() = default;

} // namespace kirvo::ui
