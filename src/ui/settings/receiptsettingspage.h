#pragma once
// The "Чек" settings tab (TabSheet_NChek): the fiscal registrar, the receipt template and printer, the receipt numbers
// and texts. The form is receiptsettingspage.ui; every control carries the object name of its setting.
#include <QWidget>

#include <memory>

namespace Ui {
class ReceiptSettingsPage;
}

namespace kirvo::ui {

class ReceiptSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptSettingsPage(QWidget* parent = nullptr);
    ~ReceiptSettingsPage() override;

private:
    std::unique_ptr<Ui::ReceiptSettingsPage> ui_;
};

} // namespace kirvo::ui
