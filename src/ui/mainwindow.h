#pragma once
// The main window: one page per work mode, tabs hidden.
#include <QMainWindow>

class QStackedWidget;

namespace kirvo::ui {

// Page indices of PageControl1.
enum PageIndex { kPageGameWindow = 0, kPageSettings = 1, kPageCashDesk = 2, kPageWelcome = 3 };

class TAForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TAForm1(QWidget* parent = nullptr);

    QStackedWidget* PageControl1() const { return pages_; }
    QWidget* Page(PageIndex i) const;

private:
    QStackedWidget* pages_ = nullptr;
};

} // namespace kirvo::ui
