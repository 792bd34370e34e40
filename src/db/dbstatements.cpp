// The statements of the shared database, one function each. Values are
// bound as parameters; the only text that varies is the establishment
// condition, chosen from two fixed forms.
#include "db/dblink.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace kirvo::db {

namespace {

// A null QVariant that still carries the int type, bound for NTAB and IDIZM when their values are
// not above 0.
QVariant NullInt()
{
    return QVariant(QMetaType::fromType<int>());
}

QVariant NullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

// Null columns become an empty text, so every text field of a row is a plain QString.
QString Text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

QByteArray Blob(const QVariant& v)
{
    return v.isNull() ? QByteArray() : v.toByteArray();
}

} // namespace

// Only the first row is read, so with a code that appears twice in the card base the row the
// server returns first is taken. No row leaves value as nullopt with ok true. With edinBDDK any
// ID_ZAVED of 0 or more matches, else only the current establishment's.
DbResult<std::optional<KlSkidRow>> DbLink::FindCardByCode(const QString& code)
{
    DbResult<std::optional<KlSkidRow>> r;
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    const QString base
        = QStringLiteral("select ID, FIO, FOTO, FOTOB, TEL, EMAIL, SKIDKA, AVANS from KLSKID where KOD=? and");
    const bool ok = settings_.edinBDDK
        ? Run(q, base + QStringLiteral(" ID_ZAVED>=0"), {code}, &r.error)
        : Run(q, base + QStringLiteral(" ID_ZAVED=?"), {code, settings_.zavedId}, &r.error);
    if (!ok)
        return r;
    if (q.next()) {
        KlSkidRow row;
        row.ID = q.value(0).toInt();
        row.FIO = Text(q.value(1));
        row.FOTO = Text(q.value(2));
        row.FOTOB = Blob(q.value(3));
        row.TEL = Text(q.value(4));
        row.EMAIL = Text(q.value(5));
        row.SKIDKA = q.value(6).toInt();
        row.AVANS = q.value(7).toDouble();
        r.value = row;
    }
    // A fetch error after a successful execute is reported here, with the server's text.
    r.ok = !q.lastError().isValid();
    if (!r.ok)
        r.error = q.lastError().text();
    return r;
}

DbResult<std::optional<QByteArray>> DbLink::CardPhoto(int id)
{
    DbResult<std::optional<QByteArray>> r;
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    if (!Run(q, QStringLiteral("select ID, FOTOB from KLSKID where ID=?"), {id}, &r.error))
        return r;
    // A row whose FOTOB is null still gives a value, an empty array, which differs from nullopt
    // (no row with that ID).
    if (q.next())
        r.value = Blob(q.value(1));
    r.ok = !q.lastError().isValid();
    if (!r.ok)
        r.error = q.lastError().text();
    return r;
}

// value is the count numRowsAffected reports, and stays 0 when the statement fails.
DbResult<int> DbLink::ResetCardCounters()
{
    DbResult<int> r;
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    const QString base = QStringLiteral("update KLSKID set SKIDKA=0, SUMMA=0 where");
    r.ok = settings_.edinBDDK ? Run(q, base + QStringLiteral(" ID_ZAVED>=0"), {}, &r.error)
                              : Run(q, base + QStringLiteral(" ID_ZAVED=?"), {settings_.zavedId}, &r.error);
    if (r.ok)
        r.value = q.numRowsAffected();
    return r;
}

DbResult<std::optional<KlientRow>> DbLink::ActiveVisit(int idkl)
{
    DbResult<std::optional<KlientRow>> r;
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    // Active means arrived (DATPRIH above 9999), not left and not deleted; when several match,
    // only the first returned is used.
    if (!Run(q,
             QStringLiteral("select ID, SKIDKA from KLIENTI where DATPRIH>9999 and (DATUHOD is null)"
                            " and (UDAL_DT is null) and IDKL=?"),
             {idkl}, &r.error))
        return r;
    if (q.next())
        r.value = KlientRow{q.value(0).toInt(), q.value(1).toInt()};
    r.ok = !q.lastError().isValid();
    if (!r.ok)
        r.error = q.lastError().text();
    return r;
}

namespace {

// Shared tail of the three single-value queries: the first column of the first row, or 0 when no
// row comes. A failed Run passes its error text through with ok false.
DbResult<int> FirstId(QSqlQuery& q, bool ran, QString error)
{
    DbResult<int> r;
    r.error = std::move(error);
    if (!ran)
        return r;
    if (q.next())
        r.value = q.value(0).toInt();
    r.ok = !q.lastError().isValid();
    if (!r.ok)
        r.error = q.lastError().text();
    return r;
}

} // namespace

DbResult<int> DbLink::FindClosingOn(int comp, int kasDen)
{
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    QString error;
    // Any closing whose cash day equals kasDen counts; with several, the first returned gives the
    // ID.
    const bool ran = Run(q, QStringLiteral("select ID from ZAKDEN where COMP=? and KASDEN=?"), {comp, kasDen}, &error);
    return FirstId(q, ran, error);
}

DbResult<int> DbLink::FindClosingAfter(int comp, int kasDen)
{
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    QString error;
    const bool ran = Run(q, QStringLiteral("select ID from ZAKDEN where COMP=? and KASDEN>?"), {comp, kasDen}, &error);
    return FirstId(q, ran, error);
}

DbResult<int> DbLink::StationCount(int zavedId)
{
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    QString error;
    // count always yields one row, so value is the count itself, 0 when the establishment has no
    // rows in STOL.
    const bool ran
        = Run(q, QStringLiteral("select count(distinct COMP) as KOLC from STOL where ID_ZAV=?"), {zavedId}, &error);
    return FirstId(q, ran, error);
}

// Returns Run's result directly, so false covers both a missing connection and a server refusal,
// with the text in error.
bool DbLink::InsertLog(double vrem, int action, int tableCode, int recordId, const QString& note, QString* error)
{
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    return Run(q,
               QStringLiteral("insert into LOG (ID_ZAV, VREM, COMP, VERS, DEYSTV, NTAB, IDIZM, PRIM)"
                              " values (?, ?, ?, ?, ?, ?, ?, ?)"),
               {settings_.zavedId, vrem, 0, kLogVersion, action, tableCode > 0 ? QVariant(tableCode) : NullInt(),
                recordId > 0 ? QVariant(recordId) : NullInt(), note.isEmpty() ? NullText() : QVariant(note)},
               error);
}

DbResult<int> DbLink::DeleteLogBefore(double vrem, int comp)
{
    DbResult<int> r;
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    r.ok = Run(q, QStringLiteral("delete from LOG where VREM<? and COMP=?"), {vrem, comp}, &r.error);
    if (r.ok)
        r.value = q.numRowsAffected();
    return r;
}

DbResult<int> DbLink::DeleteLogBeforeAllStations(double vrem)
{
    DbResult<int> r;
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    r.ok = Run(q, QStringLiteral("delete from LOG where VREM<?"), {vrem}, &r.error);
    if (r.ok)
        r.value = q.numRowsAffected();
    return r;
}

bool DbLink::LogToServer(double t, int action, int tableCode, int recordId, const QString& note)
{
    if (settings_.dbMode != kDbServer)
        return false;
    return InsertLog(t, action, tableCode, recordId, note);
}

// Times are day numbers, so t - days is that many days back: with t 45000.5 and days 30, rows with
// COMP 0 before 44970.5 go, and rows of every station before 44940.5. Both deletes run even when
// the first fails; true only when both succeed.
bool DbLink::PruneServerLog(double t, int days)
{
    if (!EnsureConnection())
        return false;
    const bool own = DeleteLogBefore(t - days, 0).ok;
    const bool all = DeleteLogBeforeAllStations(t - 60).ok;
    return own && all;
}

} // namespace kirvo::db
