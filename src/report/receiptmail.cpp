/*
 * Builds the HTML body of the mail sent for a paid order as one string of lines, each ending in "
 * <br>". It writes the establishment name, the optional cashier, the receipt number, the payment
 * date, the card code and holder, and one "name | quantity | price | sum" row per game. The totals
 * and the closing text from the settings follow.
 */
#include "report/receiptmail.h"

#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/datetime.h"
#include "records/history.h"
#include "records/settings.h"

#include <QLocale>

namespace kirvo::report {

namespace {

const QString kBr = QStringLiteral(" <br>");

QString MoneyText(double amount)
{
    return money::FormatMoney(amount) + money::CurrencySuffix();
}

} // namespace

QString BuildMailBody(const records::AListOplIIgri& order, const records::Settings& settings)
{
    // An address shorter than 6 characters gives an empty body, which callers take as no mail.
    if (order.Email.size() < 6)
        return {};
    const QString sep = QStringLiteral(": ");
    QString b = settings.Edit_Name_Zavd + kBr;
    if (!order.Naim_Adm.isEmpty())
        b += GetTextN(78) + sep + order.Naim_Adm + kBr;
    b += GetTextN(60) + QLatin1Char(' ') + money::FormatReceiptNumber(QString::number(order.NChet)) + kBr;
    // Only day numbers above 9999 are printed as a date; 0 or any value up to 9999 leaves the date
    // line out.
    if (order.DT_Opl > 9999)
        b += QLocale::system().toString(FromDayNumber(order.DT_Opl), QLocale::ShortFormat) + kBr;
    if (!order.Kod.isEmpty())
        b += GetTextN(476) + sep + order.Kod + kBr;
    if (!order.FIO.isEmpty())
        b += GetTextN(1144) + sep + order.FIO + kBr;
    b += kBr;
    const QString col = QStringLiteral("  |  ");
    for (const records::AListKIgri& line : order.PLKIgri)
        b += line.NameIgri + col + money::ToDecimalPoint(money::FormatQuantity(line.Kol)) + col
            + money::FormatMoney(line.Stoim) + col + money::FormatMoney(double(line.Kol) * line.Stoim) + kBr;
    b += kBr;
    b += GetTextN(47) + sep + MoneyText(order.Stoim) + kBr;
    b += GetTextN(61) + sep + QString::number(order.Skidka) + QStringLiteral("%  ") + MoneyText(order.SumSk) + kBr;
    // Appends a labelled amount only when `shown` holds and the value is at least 0.01, so zero
    // and negative amounts never appear.
    const auto amount = [&](int text, double value, bool shown) {
        if (shown && value >= 0.01)
            b += GetTextN(text) + sep + MoneyText(value) + kBr;
    };
    amount(1083, order.Avans, true);
    amount(1201, order.StoimItg, true);
    // The cash amount also needs the payment-method option switched on.
    amount(855, order.Nalich, settings.CheckBox_IspSposOpl != 0);
    amount(976, order.Sdacha, true);
    // The closing text follows an empty line and gets no trailing " <br>".
    b += kBr + settings.Edit_PoslNadp;
    return b;
}

} // namespace kirvo::report
