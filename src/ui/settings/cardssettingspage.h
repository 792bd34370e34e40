#pragma once
// The "Дисконтные Карты" settings tab (TabSheet_NDK): the use of discount
// cards, the progressive discount steps (ListView_DKS) and the card holder
// register (ListView_DK, a virtual list over the register, with the holder's
// fields and photo). The form is cardssettingspage.ui; every control carries
// the object name of its setting, and the card windows find the list and
// its buttons by name.
#include "records/settings.h"

#include <QList>
#include <QWidget>

#include <memory>

namespace Ui {
class CardsSettingsPage;
}

namespace kirvo::ui {

class CardHolderListModel;

class CardsSettingsPage : public QWidget {
    Q_OBJECT
public:
    // `holders` is the register the list shows; it outlives the page.
    explicit CardsSettingsPage(const QList<records::AListKlSkid>& holders, QWidget* parent = nullptr);
    ~CardsSettingsPage() override;

    // Shows the register as it is now (rows added or removed).
    void ShowHolders();

private:
    std::unique_ptr<Ui::CardsSettingsPage> ui_;
    CardHolderListModel* holders_;
};

} // namespace kirvo::ui
