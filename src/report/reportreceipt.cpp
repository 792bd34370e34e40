/*
 * Exposes a paid order to the receipt template. ReceiptDataSet answers the fields of each order
 * line. SetReceiptVariables writes the order's totals, card, cashier and settings-driven texts as
 * variables and shows or hides the template's optional Memo objects. Money variables carry the
 * formatted amount with the currency suffix, while the money fields of the data set carry the
 * amount alone. SampleReceiptOrder builds a consistent order for previewing a template; the data
 * set reads its order by reference, so the order must stay alive while the report is laid out.
 */
#include "report/reportreceipt.h"

#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/datetime.h"
#include "records/history.h"
#include "records/settings.h"

#include <cmath>

namespace kirvo::report {

namespace {

// The DbMode value that, together with Check_RabAntiKafe and a card, shows the discount block.
constexpr int kDbServer = 2;

QString MoneyText(double amount)
{
    return money::FormatMoney(amount) + money::CurrencySuffix();
}

} // namespace

int ReceiptDataSet::rowCount() const
{
    return int(order_.PLKIgri.size());
}

QString ReceiptDataSet::value(int row, const QString& field)
{
    if (row < 0 || row >= rowCount())
        return {};
    // The range check above keeps the index non-negative before it is converted to size_t.
    const records::AListKIgri& line = order_.PLKIgri[size_t(row)];
    if (field == QLatin1String("NameIgr"))
        return line.NameIgri;
    if (field == QLatin1String("VremIgr"))
        return line.VremIgr != 0 ? QString::number(line.VremIgr) + QLatin1Char(' ') + GetTextN(325) : QString();
    if (field == QLatin1String("KolIgr"))
        return QString::number(line.Kol);
    if (field == QLatin1String("Cena"))
        return money::FormatMoney(line.Stoim);
    // The line sum is computed here, not stored: 2 at 150 gives 300.
    if (field == QLatin1String("Summa"))
        return money::FormatMoney(double(line.Kol) * line.Stoim);
    return {};
}

QString LongDate(double dayNumber)
{
    const QDate date = FromDayNumber(dayNumber).date();
    QString text = QString::number(date.day()) + QLatin1Char(' ') + MonthNameGenitive(date.month()) + QLatin1Char(' ')
        + date.toString(QStringLiteral("yyyy"));
    // The text-table entry is appended only when it has at most 8 characters. For 5 March 2024 the
    // text starts with "5 ", then the month in the genitive, then 2024.
    const QString year = GetTextN(276);
    if (year.size() <= 8)
        text += QLatin1Char(' ') + year;
    return text;
}

void SetReceiptVariables(Report& report, const records::AListOplIIgri& order, const records::Settings& settings)
{
    report.setVariable(QStringLiteral("summa3"), MoneyText(0));
    report.setVariable(QStringLiteral("summa4"), MoneyText(0));
    report.setVariable(QStringLiteral("Koplate"), MoneyText(0));
    report.setVariable(QStringLiteral("Name_Predpr"), settings.Edit_Name_Firm);
    report.setVariable(QStringLiteral("Name_Zavd"), settings.Edit_Name_Zavd);
    report.setVariable(QStringLiteral("INN_Zavd"), settings.Edit_INN_Zavd);
    report.setVariable(QStringLiteral("Adr_Zavd"), settings.Edit_Adr_Zavd);
    report.setVariable(QStringLiteral("FIOAdm"), order.Naim_Adm);
    // The cashier block shows only when the order names a cashier.
    report.setVisible(QStringLiteral("Memo20"), !order.Naim_Adm.isEmpty());
    report.setVariable(QStringLiteral("Nchet"), money::FormatReceiptNumber(QString::number(order.NChet)));
    report.setVariable(QStringLiteral("FIO"), order.FIO);
    report.setVariable(QStringLiteral("times"), FromDayNumber(order.DT_Opl).toString(QStringLiteral("hh:mm")));
    report.setVariable(QStringLiteral("datas"), LongDate(order.DT_Opl));
    // DatOpl is filled only for a payment time above 9999; otherwise it stays empty.
    report.setVariable(QStringLiteral("DatOpl"), order.DT_Opl > 9999 ? FormatDateTime(order.DT_Opl) : QString());
    // Without a name, the card code follows the text-table word. trimmed drops the trailing space
    // when the code is empty too.
    report.setVariable(QStringLiteral("FIODK"),
                       !order.FIO.isEmpty() ? order.FIO : (GetTextN(1144) + QLatin1Char(' ') + order.Kod).trimmed());
    report.setVariable(QStringLiteral("KodDK"), order.Kod);
    // Address, phone and e-mail are always empty here, so templates that show them print nothing
    // there.
    report.setVariable(QStringLiteral("AdresDK"), QString());
    report.setVariable(QStringLiteral("TelDK"), QString());
    report.setVariable(QStringLiteral("EmailDK"), QString());
    report.setVariable(QStringLiteral("summa3"), MoneyText(order.Stoim));
    report.setVariable(QStringLiteral("procent"), QString::number(order.Skidka));
    report.setVariable(QStringLiteral("summa4"), MoneyText(order.SumSk));
    const bool card = !order.Kod.isEmpty();
    // The discount block shows for any discount, or in server mode with Check_RabAntiKafe set and
    // a card present.
    report.setVisible(QStringLiteral("Memo18"),
                      order.Skidka != 0 || (settings.DbMode == kDbServer && settings.Check_RabAntiKafe && card));
    // With CheckBox_PetDanDK on, the card block also shows when CheckBox_IspDK is set; otherwise
    // only a card shows it.
    report.setVisible(QStringLiteral("Memo19"), settings.CheckBox_PetDanDK ? settings.CheckBox_IspDK || card : card);
    report.setVariable(QStringLiteral("summaA"), MoneyText(order.Avans));
    report.setVariable(QStringLiteral("Koplate"), MoneyText(order.StoimItg));
    report.setVariable(QStringLiteral("Nal"), MoneyText(order.Nalich));
    // The cash and change rows hide below one hundredth, so rounding leftovers do not print.
    report.setVisible(QStringLiteral("Memo16"), settings.CheckBox_IspSposOpl && order.Nalich >= 0.01);
    report.setVariable(QStringLiteral("Sdacha"), MoneyText(order.Sdacha));
    report.setVisible(QStringLiteral("Memo30"), order.Sdacha >= 0.01);
    report.setVariable(QStringLiteral("poslednya_nadpis"),
                       settings.CheckBox_PoslNadpB ? settings.Edit_PoslNadp : QString());
}

records::AListOplIIgri SampleReceiptOrder(double paidAt)
{
    records::AListOplIIgri o;
    o.ID = 1;
    o.NChet = 17;
    o.Kod = QStringLiteral("000123");
    o.FIO = QStringLiteral("Иванов Иван");
    o.DT_Opl = paidAt;
    o.Naim_Adm = QStringLiteral("Петрова А.");
    records::AListKIgri race;
    race.DT_Zap = paidAt;
    race.NameIgri = QStringLiteral("Гонки VR");
    race.VremIgr = 600;
    race.Kol = 2;
    race.Stoim = 150;
    records::AListKIgri quest;
    quest.DT_Zap = paidAt;
    quest.NameIgri = QStringLiteral("Квест");
    quest.Kol = 1;
    quest.Stoim = 200;
    // The sample's numbers agree. Lines of 2 × 150 and 1 × 200 make 500, and 10 % off is 50. The
    // advance of 100 then leaves 350 to pay, and 400 in cash gives 50 change.
    o.PLKIgri = {race, quest};
    o.Stoim = 500;
    o.Skidka = 10;
    o.SumSk = 50;
    o.Avans = 100;
    o.StoimItg = 350;
    o.Nalich = 400;
    o.Sdacha = 50;
    return o;
}

} // namespace kirvo::report
