#pragma once
// The "Администратор" settings tab (TabSheet_NAdm): passwords, staff access
// and the staff list, the report period question, the order history and the
// action log, the photo log, the administrator's mail and the cash desk
// options. The form is adminsettingspage.ui; every control carries the
// object name of its setting.
#include <QWidget>

#include <memory>

namespace Ui {
class AdminSettingsPage;
}

namespace kirvo::ui {

class AdminSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit AdminSettingsPage(QWidget* parent = nullptr);
    ~AdminSettingsPage() override;

private:
    std::unique_ptr<Ui::AdminSettingsPage> ui_;
};

} // namespace kirvo::ui
