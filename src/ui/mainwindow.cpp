/*
 * Builds the main window as a stack of four named pages with the welcome page showing first. The
 * settings page holds a tab widget of seven named, captioned tabs. Page() maps a PageIndex value
 * to its page, so the order of the page names must follow that enum.
 */
#include "mainwindow.h"

#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kirvo::ui {

TAForm1::TAForm1(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TAForm1"));
    setWindowTitle(QStringLiteral("Kirvo 2.17"));
    setMinimumSize(1200, 748);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    // The position in this list is the page index: TabSheet_Ad_Of is kPageGameWindow 0 and
    // TabSheet_Privestv is kPageWelcome 3. Reordering it makes Page() return the wrong page.
    const char* names[] = {"TabSheet_Ad_Of", "TabSheet_Nastr", "TabSheet_Zakr_Kass", "TabSheet_Privestv"};
    for (const char* n : names) {
        auto* page = new QWidget(pages_);
        page->setObjectName(QString::fromLatin1(n));
        pages_->addWidget(page);
    }
    // The settings page: one tab per group of settings, in this order.
    auto* settingsLayout = new QVBoxLayout(Page(kPageSettings));
    settingsTabs_ = new QTabWidget(Page(kPageSettings));
    settingsTabs_->setObjectName(QStringLiteral("PageControl_Nastr"));
    const char* tabs[] = {"TabSheet_NOsn", "TabSheet_NKlient", "TabSheet_NChek", "TabSheet_Igri",
                          "TabSheet_NDK", "TabSheet_NAdm", "TabSheet_NBD"};
    const char* captions[] = {"Основные", "Игровое окно", "Чек", "Игры",
                              "Дисконтные Карты", "Администратор", "База Данных"};
    // The bound 7 is the length of both arrays, and tabs and captions pair by position.
    for (int i = 0; i < 7; ++i) {
        auto* tab = new QWidget(settingsTabs_);
        tab->setObjectName(QString::fromLatin1(tabs[i]));
        settingsTabs_->addTab(tab, QString::fromUtf8(captions[i]));
    }
    settingsLayout->addWidget(settingsTabs_);
    pages_->setCurrentIndex(kPageWelcome);
    setCentralWidget(pages_);
    setGeometry(40, 40, 900, 708);
}

QWidget* TAForm1::Page(PageIndex i) const
{
    // QStackedWidget::widget gives nullptr for an index outside 0..3.
    return pages_->widget(int(i));
}

} // namespace kirvo::ui
