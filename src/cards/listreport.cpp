/*
 * Supplies the card list report with its data: CardListField answers one field of one holder row
 * at a time, CardListVariables builds the report's totals and timestamp, and CardListHasRows is
 * checked before the report runs. All three only read the holder register, and money values are
 * written with FormatMoney.
 */
#include "cards/listreport.h"

#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/datetime.h"

#include <cmath>

namespace kirvo::cards {

namespace {
constexpr int kTextListEmpty = 674; // "Список пуст"
}

QString CardListField(const QList<records::AListKlSkid>& holders, int row, const QString& field)
{
    if (row < 0 || row >= holders.size())
        return {};
    const records::AListKlSkid& k = holders[row];
    if (field == QLatin1String("FIO"))
        return k.FIO;
    if (field == QLatin1String("Adres"))
        return k.Adres;
    if (field == QLatin1String("Tel"))
        return k.Tel;
    if (field == QLatin1String("Email"))
        return k.Email;
    if (field == QLatin1String("Kod"))
        return k.Kod;
    // A day number of 10000 or less prints as an empty birthday; this covers the 0 that the
    // register stores when no birthday was entered.
    if (field == QLatin1String("DR"))
        return k.DR <= 10000 ? QString() : FormatDate(k.DR);
    if (field == QLatin1String("Skidka"))
        return QString::number(k.Skidka);
    if (field == QLatin1String("SmSkid"))
        return money::FormatMoney(k.SmSkid);
    if (field == QLatin1String("Avans"))
        return money::FormatMoney(k.Avans);
    if (field == QLatin1String("Summa"))
        return money::FormatMoney(k.Summa);
    if (field == QLatin1String("UtogSm"))
        return money::FormatMoney(k.UtogSm);
    return {};
}

QMap<QString, QString> CardListVariables(const QList<records::AListKlSkid>& holders, double now)
{
    // Percents are added as they are, while each money sum is rounded with RoundPrice after every
    // addition, so a total equals a running rounded sum and not one rounding of the raw total.
    double percents = 0, smSkid = 0, avans = 0, summa = 0, utogSm = 0;
    for (const records::AListKlSkid& k : holders) {
        percents += k.Skidka;
        smSkid = money::RoundPrice(smSkid + k.SmSkid);
        avans = money::RoundPrice(avans + k.Avans);
        summa = money::RoundPrice(summa + k.Summa);
        utogSm = money::RoundPrice(utogSm + k.UtogSm);
    }
    // Half-up rounding of the mean to hundredths: holders with 10, 10 and 5 give 25 / 3 = 8.333…,
    // times 100 is 833.33, plus 0.5 and floored is 833, written as "8.33". An empty register gives
    // 0 and avoids dividing by zero.
    const double average = holders.isEmpty() ? 0 : std::floor(percents / holders.size() * 100 + 0.5) / 100;
    return {{QStringLiteral("Sum_Skidka"), QString::number(average, 'f', 2)},
            {QStringLiteral("Sum_SmSkid"), money::FormatMoney(smSkid)},
            {QStringLiteral("Sum_Avans"), money::FormatMoney(avans)},
            {QStringLiteral("Sum_Summa"), money::FormatMoney(summa)},
            {QStringLiteral("Sum_UtogSm"), money::FormatMoney(utogSm)},
            {QStringLiteral("DatZ"), FormatDateTime(now)}};
}

bool CardListHasRows(const QList<records::AListKlSkid>& holders, Dialogs& dialogs)
{
    if (!holders.isEmpty())
        return true;
    dialogs.ShowMsg(GetTextN(kTextListEmpty));
    return false;
}

} // namespace kirvo::cards
