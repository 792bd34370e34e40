#pragma once
// The receipt's report variables and its data set (frxReport_Chek,
// frxUserDataSet_Chek): what a receipt template can show of a paid order.
#include "report/report.h"

namespace kirvo::records {
struct AListOplIIgri;
struct Settings;
} // namespace kirvo::records

namespace kirvo::report {

inline constexpr char kReceiptReport[] = "frxReport_Chek";
inline constexpr char kReceiptDataSet[] = "frxUserDataSet_Chek";

// frxUserDataSet_Chek: one row per order line (NameIgr, VremIgr, KolIgr,
// Cena, Summa); any other field is empty. The order must outlive it.
class ReceiptDataSet : public ReportDataSet {
public:
    explicit ReceiptDataSet(const records::AListOplIIgri& order)
        : order_(order)
    {
    }
    int rowCount() const override;
    QString value(int row, const QString& field) override;

private:
    const records::AListOplIIgri& order_;
};

// The date of a payment in words: "5 марта 2024 года" (the day without a
// leading zero, the month's name, the year, and the word for "year" when
// the text table's word has at most 8 characters).
QString LongDate(double dayNumber);

// Sets the receipt's variables for `order` (the establishment, cashier,
// number, date, card, sums, cash, change and the closing line; money as
// the amount and the currency unit) and shows or hides Memo16, Memo18,
// Memo19, Memo20 and Memo30 as the order and the settings ask. Objects a
// template does not have are passed over.
void SetReceiptVariables(Report& report, const records::AListOplIIgri& order, const records::Settings& settings);

// An order that shows every part of a receipt: two lines, a cashier, a
// discount card with 10 %, an advance, cash and change. For the designer's
// preview.
records::AListOplIIgri SampleReceiptOrder(double paidAt);

} // namespace kirvo::report
