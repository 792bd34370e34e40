#pragma once
// The "Основные" settings tab (TabSheet_NOsn): language, the establishment's
// names and signatures, working hours, the mail account, general options and
// price rounding. The form is mainsettingspage.ui; every control carries the
// object name of its setting.
#include <QWidget>

#include <memory>

namespace Ui {
class MainSettingsPage;
}

namespace kirvo::ui {

class MainSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit MainSettingsPage(QWidget* parent = nullptr);
    ~MainSettingsPage() override;

private:
    std::unique_ptr<Ui::MainSettingsPage> ui_;
};

} // namespace kirvo::ui
