#include "mainwindow.h"

#include <QStackedWidget>

namespace kirvo::ui {

TAForm1::TAForm1(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TAForm1"));
    setWindowTitle(QStringLiteral("Kirvo 2.17"));
    setMinimumSize(1200, 748);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    const char* names[] = {"TabSheet_Ad_Of", "TabSheet_Nastr", "TabSheet_Zakr_Kass", "TabSheet_Privestv"};
    for (const char* n : names) {
        auto* page = new QWidget(pages_);
        page->setObjectName(QString::fromLatin1(n));
        pages_->addWidget(page);
    }
    pages_->setCurrentIndex(kPageWelcome);
    setCentralWidget(pages_);
    setGeometry(40, 40, 900, 708);
}

QWidget* TAForm1::Page(PageIndex i) const
{
    return pages_->widget(int(i));
}

} // namespace kirvo::ui
