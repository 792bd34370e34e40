#pragma once
// The main window: one page per work mode, tabs hidden.
#include <QMainWindow>

class QStackedWidget;
class QTabWidget;

namespace kirvo::ui {

// Page indices of PageControl1.
enum PageIndex { kPageGameWindow = 0, kPageSettings = 1, kPageCashDesk = 2, kPageWelcome = 3 };

class TAForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TAForm1(QWidget* parent = nullptr);

    QStackedWidget* PageControl1() const { return pages_; }
    QWidget* Page(PageIndex i) const;
    // The tabs of the settings page: TabSheet_NOsn, TabSheet_NKlient,
    // TabSheet_NChek, TabSheet_Igri, TabSheet_NDK, TabSheet_NAdm, TabSheet_NBD.
    QTabWidget* SettingsTabs() const { return settingsTabs_; }

private:
    QStackedWidget* pages_ = nullptr;
    QTabWidget* settingsTabs_ = nullptr;
};

} // namespace kirvo::ui
