#pragma once
// The "База Данных" settings tab (TabSheet_NBD): local or server database, the server options and the establishment
// list. The form is databasesettingspage.ui; every control carries the object name of its setting.
#include <QWidget>

#include <memory>

namespace Ui {
class DatabaseSettingsPage;
}

namespace kirvo::ui {

class DatabaseSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit DatabaseSettingsPage(QWidget* parent = nullptr);
    ~DatabaseSettingsPage() override;

private:
    std::unique_ptr<Ui::DatabaseSettingsPage> ui_;
};

} // namespace kirvo::ui
