#include "ui/settings/cardssettingspage.h"

#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/datetime.h"
#include "records/settingsfields.h"

#include "ui_cardssettingspage.h"

#include <QAbstractTableModel>
#include <QHeaderView>

namespace kirvo::ui {

// The card holder list: a virtual list over the register, fourteen columns.
class CardHolderModel : public QAbstractTableModel {
public:
    CardHolderModel(const QList<records::AListKlSkid>& list, QObject* parent)
        : QAbstractTableModel(parent)
        , list_(list)
    {
        for (const char* h : {"№", "Дата", "ФИО", "Фото", "День Рождение", "Адрес", "Телефон", "E-mail", "Код Карты",
                              "Скидка", "Аванс / Бонус", "Сумма", "Сумма Скидок", "Итоговая сумма"})
            headers_ << QString::fromUtf8(h);
    }
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(list_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : records::kListViewDKColumns;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= list_.size())
            return {};
        const records::AListKlSkid& k = list_[index.row()];
        switch (index.column()) {
        case 0: return index.row() + 1;
        case 1: return FormatDate(k.DatS);
        case 2: return k.FIO;
        case 3: return k.Foto.size() > 4 ? OrDefault(463, "Да") : OrDefault(462, "Нет");
        case 4: return k.DR >= 10000 ? FormatDate(k.DR) : QString();
        case 5: return k.Adres;
        case 6: return k.Tel;
        case 7: return k.Email;
        case 8: return k.Kod;
        case 9: return int(k.Skidka);
        case 10: return money::FormatMoney(k.Avans);
        case 11: return money::FormatMoney(k.Summa);
        case 12: return money::FormatMoney(k.SmSkid);
        case 13: return money::FormatMoney(k.UtogSm);
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size())
            return headers_[section];
        return QAbstractTableModel::headerData(section, o, role);
    }
    bool setHeaderData(int section, Qt::Orientation o, const QVariant& value, int role) override
    {
        if (o != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0
            || section >= headers_.size())
            return false;
        headers_[section] = value.toString();
        emit headerDataChanged(o, section, section);
        return true;
    }

private:
    static QString OrDefault(int n, const char* ru)
    {
        const QString t = GetTextN(n);
        return t.isEmpty() ? QString::fromUtf8(ru) : t;
    }
    const QList<records::AListKlSkid>& list_;
    QStringList headers_;
};

CardsSettingsPage::CardsSettingsPage(const QList<records::AListKlSkid>& holders, QWidget* parent)
    : QWidget(parent)
    , ui_(std::make_unique<Ui::CardsSettingsPage>())
{
    ui_->setupUi(this);
    holders_ = new CardHolderModel(holders, ui_->ListView_DK);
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
