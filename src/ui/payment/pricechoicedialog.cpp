#include "ui/payment/pricechoicedialog.h"

#include "ui_pricechoicedialog.h"

#include "i18n/texts.h"
#include "money/amounts.h"

#include <QKeyEvent>

namespace kirvo::ui {

QString PriceChoiceDialog::TimePriceText(const records::AListIgri& game)
{
    // The time price in money format with the currency suffix, then " / ", the game time VremIgr
    // as a plain number, a space and text 325.
    return money::FormatMoney(game.CenaVrem) + money::CurrencySuffix() + QStringLiteral(" / ")
        + QString::number(game.VremIgr) + QLatin1Char(' ') + GetTextN(325);
}

QString PriceChoiceDialog::GamePriceText(const records::AListIgri& game)
{
    return money::FormatMoney(game.CenaIgri) + money::CurrencySuffix();
}

// Both prices are copied here, so the game record does not need to outlive the dialog.
PriceChoiceDialog::PriceChoiceDialog(const records::AListIgri& game, QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::AForm17>())
    , timePrice_(game.CenaVrem)
    , gamePrice_(game.CenaIgri)
{
    ui_->setupUi(this);
    setWindowTitle(GetTextN(1354));
    ui_->ButtonLabel_CenaVrem->setText(TimePriceText(game));
    ui_->ButtonLabel_CenaIgri->setText(GamePriceText(game));
    connect(ui_->ButtonLabel_CenaVrem, &QPushButton::clicked, this, [this] { Choose(0); });
    connect(ui_->ButtonLabel_CenaIgri, &QPushButton::clicked, this, [this] { Choose(1); });
    addAction(ui_->Action_Close);
    connect(ui_->Action_Close, &QAction::triggered, this, &QDialog::reject);
    // The stay-on-top flag is taken from the parent's top-level window, so the dialog is not
    // hidden behind a window that stays on top.
    if (parent && parent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

PriceChoiceDialog::~PriceChoiceDialog() = default;

void PriceChoiceDialog::Choose(int mode)
{
    mode_ = mode;
    // Mode 0 takes CenaVrem and any other mode takes CenaIgri; only 0 and 1 are ever passed.
    amount_ = mode == 0 ? timePrice_ : gamePrice_;
    accept();
}

void PriceChoiceDialog::keyPressEvent(QKeyEvent* e)
{
    // The letters work whatever the keyboard layout: the key's place is
    // what counts ("Е" and "Ш" on a Russian layout).
    const QString t = e->text().toUpper();
    // Control and Alt combinations are left to QDialog, so shortcuts such as the close action are
    // not taken as a price choice.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QDialog::keyPressEvent(e);
        return;
    }
    if (e->key() == Qt::Key_T || t == QStringLiteral("T") || t == QStringLiteral("Е")) {
        Choose(0);
        return;
    }
    if (e->key() == Qt::Key_I || t == QStringLiteral("I") || t == QStringLiteral("Ш")) {
        Choose(1);
        return;
    }
    QDialog::keyPressEvent(e);
}

void ChoosePrice(QWidget* parent, const records::AListIgri& game, double& amountDue, int32_t& priceMode)
{
    PriceChoiceDialog d(game, parent);
    d.exec();
    // A negative mode means the dialog closed without a choice; `priceMode` is then left as the
    // caller had it.
    if (d.priceMode() >= 0) {
        amountDue = d.amountDue();
        priceMode = d.priceMode();
    } else {
        amountDue = -1;
    }
}

} // namespace kirvo::ui
