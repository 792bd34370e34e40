/*
 * Builds the main settings tab from its generated form and fills the language selector with the
 * built-in languages. Each language item gets a small coloured square picked by its language
 * index, and that index is also the item's data.
 */
#include "ui/settings/mainsettingspage.h"

#include "i18n/texts.h"

#include "ui_mainsettingspage.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace kirvo::ui {

namespace {

// A small coloured square for the items of the language selector.
QIcon LanguageIcon(int index)
{
    static const QColor colors[] = {Qt::red,
                                    Qt::blue,
                                    QColor(0, 150, 0),
                                    QColor(200, 120, 0),
                                    QColor(150, 0, 150),
                                    QColor(0, 150, 150),
                                    QColor(220, 200, 0),
                                    QColor(90, 90, 90),
                                    QColor(0, 90, 200),
                                    QColor(200, 0, 90),
                                    QColor(120, 60, 0)};
    QPixmap pm(16, 12);
    // Indexes below 0 take the first colour and indexes above 10 take the last, so the
    // eleven-entry table is never read out of range; index 14, for example, is drawn like index
    // 10.
    pm.fill(colors[std::clamp(index, 0, 10)]);
    QPainter p(&pm);
    p.setPen(Qt::white);
    // The white frame at 15 by 11 traces the outermost pixels of the 16 by 12 pixmap.
    p.drawRect(0, 0, 15, 11);
    return QIcon(pm);
}

} // namespace

MainSettingsPage::MainSettingsPage(QWidget* parent)
    : QWidget(parent)
    , ui_(std::make_unique<Ui::MainSettingsPage>())
{
    ui_->setupUi(this);
    // The built-in languages; an item's data is its language index.
    for (const LanguageItem& it : LanguageSelectorItems())
        ui_->OfficeComboBox_lang->addItem(LanguageIcon(it.index), it.caption, it.index);
}

MainSettingsPage::~MainSettingsPage() = default;

} // namespace kirvo::ui
