#pragma once
// The data of the card list report (Button_SpisDK, "Список Дисконтных
// Карт"): one row per holder with its fields, and the report's variables.
// The window side binds them to the report engine.
#include "records/settings.h"

#include <QList>
#include <QMap>
#include <QString>

namespace kirvo {
class Dialogs;
}

namespace kirvo::cards {

inline constexpr char kCardListReport[] = "frxReport_SpisDK";
inline constexpr char kCardListDataSet[] = "frxUserDataSet_SpisDK";

// Field `field` ("FIO", "Adres", "Tel", "Email", "Kod", "DR", "Skidka",
// "SmSkid", "Avans", "Summa", "UtogSm") of holder `row`; empty for any
// other name or row.
QString CardListField(const QList<records::AListKlSkid>& holders, int row, const QString& field);

// "Sum_Skidka" (the average percent rounded half up to two decimals),
// "Sum_SmSkid", "Sum_Avans", "Sum_Summa", "Sum_UtogSm" (sums rounded with
// RoundPrice at every step, written with FormatMoney) and "DatZ" (`now`
// as "dd.mm.yyyy  hh:nn:ss").
QMap<QString, QString> CardListVariables(const QList<records::AListKlSkid>& holders, double now);

// With an empty register the operator is told (text 674) and false is
// returned; the report is not made.
bool CardListHasRows(const QList<records::AListKlSkid>& holders, Dialogs& dialogs);

} // namespace kirvo::cards
