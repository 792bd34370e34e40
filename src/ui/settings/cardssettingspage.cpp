#include "ui/settings/cardssettingspage.h"

#include "ui/cards/cardholdermodel.h"

#include "i18n/texts.h"
#include "records/settingsfields.h"

#include "ui_cardssettingspage.h"

#include <QHeaderView>

namespace kirvo::ui {

CardsSettingsPage::CardsSettingsPage(const QList<records::AListKlSkid>& holders, QWidget* parent)
    : QWidget(parent)
    , ui_(std::make_unique<Ui::CardsSettingsPage>())
{
    ui_->setupUi(this);
    QStringList headers;
    for (const char* h : {"№", "Дата", "ФИО", "Фото", "День Рождение", "Адрес", "Телефон", "E-mail", "Код Карты",
                          "Скидка", "Аванс / Бонус", "Сумма", "Сумма Скидок", "Итоговая сумма"})
        headers << QString::fromUtf8(h);
    holders_ = new CardHolderListModel(holders, headers, ui_->ListView_DK);
    ui_->ListView_DK->setModel(holders_);
    // The designed widths until the stored ones are filled in.
    for (int i = 0; i < records::kListViewDKColumns; ++i)
        ui_->ListView_DK->header()->resizeSection(i, records::kDesignedDKWidths[size_t(i)]);
    // The lowest date stands for an unknown birthday (a form cannot hold a
    // blank special value text).
    ui_->DateEdit_DRKientDK->setSpecialValueText(QStringLiteral(" "));
    // The photo shows once a holder with a photo is chosen.
    ui_->Image_B->hide();
}

CardsSettingsPage::~CardsSettingsPage() = default;

void CardsSettingsPage::ShowHolders()
{
    holders_->Reset();
}

} // namespace kirvo::ui
