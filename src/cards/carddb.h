#pragma once
// What the card logic needs from the shared database in server mode
// (DbMode 2): the card lookup, the photo blob, the counter reset and the
// sibling program's active visit. The station passes the adapter over its
// database link; tests may pass their own.
#include "db/dblink.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace kirvo::cards {

class CardDatabase {
public:
    virtual ~CardDatabase() = default;
    // The connection check before every operation; false when the server
    // cannot be reached (the link has then told the operator).
    virtual bool EnsureConnection() = 0;
    // The holder of card `code` within the card base of the establishment.
    virtual db::DbResult<std::optional<db::KlSkidRow>> FindCardByCode(const QString& code) = 0;
    // The photo blob of holder `id`; nullopt without such a row.
    virtual db::DbResult<std::optional<QByteArray>> CardPhoto(int id) = 0;
    // SKIDKA and SUMMA of every card of the card base become 0.
    virtual db::DbResult<int> ResetCardCounters() = 0;
    // The active visit of holder `idkl` in the sibling program.
    virtual db::DbResult<std::optional<db::KlientRow>> ActiveVisit(int idkl) = 0;
};

// The station's database link as a CardDatabase. Every value is bound by
// the link's statements.
class LinkCardDatabase : public CardDatabase {
public:
    explicit LinkCardDatabase(db::DbLink& link)
        : link_(link)
    {
    }
    bool EnsureConnection() override { return link_.EnsureConnection(); }
    db::DbResult<std::optional<db::KlSkidRow>> FindCardByCode(const QString& code) override
    {
        return link_.FindCardByCode(code);
    }
    db::DbResult<std::optional<QByteArray>> CardPhoto(int id) override { return link_.CardPhoto(id); }
    db::DbResult<int> ResetCardCounters() override { return link_.ResetCardCounters(); }
    db::DbResult<std::optional<db::KlientRow>> ActiveVisit(int idkl) override { return link_.ActiveVisit(idkl); }

private:
    db::DbLink& link_;
};

} // namespace kirvo::cards
