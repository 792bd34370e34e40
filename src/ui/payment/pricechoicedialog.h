#pragma once
// The price choice AForm17: the price of time or the price of the game, for
// a game that has both. The first button (or T) takes the price of time,
// the second (or I) the price of the game; closing otherwise (Esc, Ctrl+A,
// the window's close button) leaves no choice.
#include "records/games.h"

#include <QDialog>
#include <memory>

namespace Ui {
class AForm17;
}

namespace kirvo::ui {

class PriceChoiceDialog : public QDialog {
    Q_OBJECT
public:
    PriceChoiceDialog(const records::AListIgri& game, QWidget* parent = nullptr);
    ~PriceChoiceDialog() override;

    // After the dialog: the amount and price mode chosen (0 time, 1 game);
    // the amount is -1 and the mode -1 when nothing was chosen.
    double amountDue() const { return amount_; }
    int priceMode() const { return mode_; }

    // The captions of the two buttons (FormatMoney and the currency; the
    // time price followed by " / ", the seconds and the word "секунд").
    static QString TimePriceText(const records::AListIgri& game);
    static QString GamePriceText(const records::AListIgri& game);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Choose(int mode);

    std::unique_ptr<Ui::AForm17> ui_;
    double timePrice_;
    double gamePrice_;
    double amount_ = -1;
    int mode_ = -1;
};

// Runs the dialog for `game`; sets `amountDue` and `priceMode` when a price
// was chosen and leaves `amountDue` at -1 otherwise. The dialog stays on
// top when its parent's window does.
void ChoosePrice(QWidget* parent, const records::AListIgri& game, double& amountDue, int32_t& priceMode);

} // namespace kirvo::ui
