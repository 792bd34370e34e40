#pragma once
// Helpers of the card tests: texts that read "text n", amounts rounded to
// 0.01 with a decimal point, and a card database that records its calls.
#include "cards/carddb.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/datetime.h"

#include <QDate>
#include <QStringList>

namespace kirvo::cards::test {

// Line n of the text table reads "text n" and amounts are rounded to 0.01
// and written with a point, for the lifetime of the object.
class CardTexts {
public:
    CardTexts()
        : savedTexts_(CurrentTextTable())
        , savedMoney_(money::CurrentMoneyOptions())
    {
        QStringList lines;
        for (int i = 0; i < 1500; ++i)
            lines.append(QStringLiteral("text %1").arg(i));
        SetCurrentTextTable(lines);
        money::MoneyOptions o;
        o.RoundingMode = 1;
        o.DecimalSeparator = QLatin1Char('.');
        money::SetMoneyOptions(o);
    }
    ~CardTexts()
    {
        SetCurrentTextTable(savedTexts_);
        money::SetMoneyOptions(savedMoney_);
    }

private:
    QStringList savedTexts_;
    money::MoneyOptions savedMoney_;
};

inline double Day(int y, int m, int d)
{
    return ToDayNumber(QDate(y, m, d));
}

// A card database without a server: answers from its fields, counts calls.
class FakeCardDatabase : public CardDatabase {
public:
    bool connected = true;
    std::optional<db::KlSkidRow> card;
    std::optional<db::KlientRow> visit;
    QStringList calls;

    bool EnsureConnection() override
    {
        calls.append(QStringLiteral("ensure"));
        return connected;
    }
    db::DbResult<std::optional<db::KlSkidRow>> FindCardByCode(const QString& code) override
    {
        calls.append(QStringLiteral("find:") + code);
        db::DbResult<std::optional<db::KlSkidRow>> r;
        r.ok = connected;
        if (connected)
            r.value = card;
        return r;
    }
    db::DbResult<std::optional<QByteArray>> CardPhoto(int id) override
    {
        calls.append(QStringLiteral("photo:%1").arg(id));
        db::DbResult<std::optional<QByteArray>> r;
        r.ok = connected;
        if (connected && card)
            r.value = card->FOTOB;
        return r;
    }
    db::DbResult<int> ResetCardCounters() override
    {
        calls.append(QStringLiteral("reset"));
        db::DbResult<int> r;
        r.ok = connected;
        if (!connected)
            r.error = QStringLiteral("lost");
        return r;
    }
    db::DbResult<std::optional<db::KlientRow>> ActiveVisit(int idkl) override
    {
        calls.append(QStringLiteral("visit:%1").arg(idkl));
        db::DbResult<std::optional<db::KlientRow>> r;
        r.ok = connected;
        if (connected)
            r.value = visit;
        return r;
    }
};

} // namespace kirvo::cards::test
