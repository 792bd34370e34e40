#pragma once
// The link to the Firebird database shared with the other stations and the
// sibling program: the connection and its probe, the server clock, the
// establishments, and one function for every statement the program runs.
//
// Every statement binds its values as parameters; nothing typed by the
// operator or read from a card ever becomes part of the SQL text.
// Date-times are bound as the day numbers the columns hold.
#include "db/dbconfig.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <optional>

class QSqlQuery;

namespace kirvo {
class Dialogs;
}

namespace kirvo::db {

// DbMode values.
inline constexpr int kDbOwnFiles = 0;
inline constexpr int kDbServer = 2;

// The program version written to LOG.VERS.
inline constexpr int kLogVersion = 17;

// The database settings the link works with (stored with the settings
// record). The link changes `dbMode` when the server is lost.
struct DbSettings {
    int dbMode = kDbOwnFiles;                       // DbMode
    QString fileBD;                                 // Edit_FileBD as stored
    QString ipServer = QStringLiteral("127.0.0.1"); // Edit_IPServer
    int port = 3050;                                // SpinEdit_Portt
    int zavedId = 0;                                // current establishment ID
    bool edinBDDK = false;                          // CheckBox_EdinBDDK
    bool zaprRabProg = false;                       // CheckBox_ZaprRabProg
};

// One row of ZAVED.
struct AListZav {
    int ID = 0;
    QString PREDPR; // firm
    QString ZAVED;  // establishment or hall
    QString INN;    // tax number
    QString ADR;    // address
};

// A card holder row of KLSKID as the card entry reads it.
struct KlSkidRow {
    int ID = 0;
    QString FIO;
    QString FOTO;
    QByteArray FOTOB; // JPEG, empty when null
    QString TEL;
    QString EMAIL;
    int SKIDKA = 0;
    double AVANS = 0;
};

// An active visit of the sibling program (KLIENTI).
struct KlientRow {
    int ID = 0;
    int SKIDKA = 0;
};

// Result of one statement: ok is false when the statement could not run
// (no connection, server error); `value` is meaningful only when ok.
template <typename T> struct DbResult {
    bool ok = false;
    T value{};
    QString error;
    explicit operator bool() const { return ok; }
};

// The database file to connect to, from the stored setting:
// empty -> none; with a folder part -> unchanged; a bare name -> the file in
// the station's data folder when the server runs on the station itself
// (the file chooser stores files of the data folder as bare names), else the
// name is passed as it stands, for the server to resolve (an alias).
QString ResolveDbFile(const QString& setting, const QString& dataFolder, const QString& server);

// The day number as a literal for SQL texts: the decimal text of the day
// number, at most 12 characters (five digits, a point and six decimals for
// today's dates). Kept for display; the statements bind their values.
QString SqlDateTime(double dayNumber);

// Whether the button that clears old order data may be enabled: a valid
// date whose day number is above 10 and lies before the day of `serverNow`
// minus 3 days.
bool ClearBDAllowed(const std::optional<double>& dateDay, double serverNow);

// The rule of applying the settings when the firm or establishment name
// changed: the in-memory row of the current establishment gets the four
// texts (already cleaned). Returns whether a row was found. The database is
// not changed.
bool UpdateCurrentEstablishment(QList<AListZav>& list, int zavedId, const QString& firm, const QString& zaved,
                                const QString& inn, const QString& adr);

class DbLink {
public:
    // `settings` must outlive the link; `dialogs` may be null (then no
    // message is shown and questions count as Yes); `endProgram` is called
    // when the operator chooses to end the program.
    DbLink(DbSettings& settings, DbConfig config, Dialogs* dialogs, std::function<void()> endProgram,
           QString dataFolder = {});
    ~DbLink();
    DbLink(const DbLink&) = delete;
    DbLink& operator=(const DbLink&) = delete;

    // Closes the connection and opens it to `file` on `server` (port and
    // credentials from the settings and kirvo.ini). False with `error` set
    // when the connection is not open afterwards.
    bool OpenDatabase(const QString& file, const QString& server, QString* error = nullptr);
    void Close();
    bool IsOpen() const;

    // Opening at start (reading the settings) and when the settings are
    // applied, DbMode 2 only: open with the stored file and server; when
    // that fails DbMode becomes 0, text 335 is shown and text 333 asked;
    // No ends the program. The establishment list is loaded separately
    // (LoadEstablishments) by the caller.
    enum class OpenResult { NotServerMode, Connected, WithoutDatabase, EndProgram };
    OpenResult OpenForSettings();

    // The database page's values as the operator applies them.
    struct PageValues {
        bool seti = false;        // RadioBox_Seti selected
        QString fileBD;           // Edit_FileBD
        QString ipServer;         // Edit_IPServer
        int port = 3050;          // SpinEdit_Portt
        bool zaprRabProg = false; // CheckBox_ZaprRabProg
    };
    // Applying the settings: DbMode becomes 2 with "серверную", else 0 (and
    // CheckBox_ZaprRabProg off); the file, server (trimmed) and port are
    // taken over; with DbMode 2 the connection is reopened as at start, with
    // the same messages.
    OpenResult ApplyPage(const PageValues& page);
    // Whether the work modes stay locked: CheckBox_ZaprRabProg with DbMode
    // other than 2.
    bool WorkLockedWithoutServer() const { return settings_.zaprRabProg && settings_.dbMode != kDbServer; }

    // Before every database operation: does nothing unless DbMode is 2;
    // probes the connection, reconnects once, and when that fails falls back
    // to the own files with texts 335 and 333 (No with
    // CheckBox_ZaprRabProg ends the program). True when the connection
    // works.
    bool EnsureConnection();
    // Called when the link falls back to the own files (the server could
    // not be reached): DbMode is 0 for the rest of the run.
    std::function<void()> onFellBack;
    // Whether the operator answered No to text 333 (last time asked).
    bool answeredNo() const { return answeredNo_; }
    // Whether the link has asked to end the program.
    bool endRequested() const { return endRequested_; }

    // The time used for everything stored: the server clock with DbMode 2
    // when the server is not exactly "127.0.0.1", else (and when the server
    // cannot tell) the station's clock.
    double ServerNow();
    // Makes kirvo::ServerNow() ask this link (until the link is destroyed).
    void InstallServerNowSource();
    // When set, every connection that opens (at start, on applying the
    // settings, on reconnecting) makes kirvo::ServerNow() ask this link;
    // the link answers with the station's clock while it is closed or off.
    bool followServerNow = false;
    // Replaces the station's clock (tests).
    void SetLocalClock(std::function<double()> clock) { localClock_ = std::move(clock); }

    // " ID_ZAVED>=0" with one card base for all establishments, else
    // " ID_ZAVED=" and the current establishment ID.
    QString ZavedFilter() const;

    // Establishments: emptied and refilled from ZAVED in the order the query
    // returns them. False (list empty) when the statement fails.
    bool LoadEstablishments();
    const QList<AListZav>& establishments() const { return establishments_; }
    QList<AListZav>& establishments() { return establishments_; }
    // Switching to another establishment: the current ID becomes `id`, the
    // connection is checked and the list is emptied.
    void SwitchEstablishment(int id);

    // The connection test of the settings page, with the file and server as
    // they stand on the page: a separate connection, so the link itself stays
    // on the applied settings. Shows text 334 when it connects, else 335.
    bool TestConnection(const QString& file, const QString& server);

    // --- statements ------------------------------------------------------
    // The connection probe: "select ID from STOL where SKIDKA=222".
    bool Probe(QString* error = nullptr);
    // Card holder by card code within the card base of the establishment.
    DbResult<std::optional<KlSkidRow>> FindCardByCode(const QString& code);
    // The photo blob of card holder `id`; nullopt when there is no such row.
    DbResult<std::optional<QByteArray>> CardPhoto(int id);
    // Resets SKIDKA and SUMMA of every card of the card base; the number of
    // rows changed.
    DbResult<int> ResetCardCounters();
    // The active visit of card holder `idkl` in the sibling program.
    DbResult<std::optional<KlientRow>> ActiveVisit(int idkl);
    // ID of a closing of station `comp` on cash day `kasDen` (0: none).
    DbResult<int> FindClosingOn(int comp, int kasDen);
    // ID of a closing of station `comp` after cash day `kasDen` (0: none).
    DbResult<int> FindClosingAfter(int comp, int kasDen);
    // Number of distinct stations of establishment `zavedId` in STOL.
    DbResult<int> StationCount(int zavedId);
    // One LOG row: ID_ZAV the current establishment, COMP 0, VERS 17;
    // NTAB, IDIZM NULL when not above 0, PRIM NULL when the note is empty.
    bool InsertLog(double vrem, int action, int tableCode, int recordId, const QString& note, QString* error = nullptr);
    // "delete from LOG where VREM<? and COMP=?" / "... where VREM<?".
    DbResult<int> DeleteLogBefore(double vrem, int comp);
    DbResult<int> DeleteLogBeforeAllStations(double vrem);

    // --- operations of the action log ------------------------------------
    // The server branch of an action log entry at time `t`: true when the
    // row is stored in LOG; false when DbMode is not 2 or the insert failed,
    // so the caller keeps the entry in log.k17 instead.
    bool LogToServer(double t, int action, int tableCode, int recordId, const QString& note);
    // Retention at start, DbMode 2: entries of this station older than
    // `days` and entries of every station older than 60 days are removed.
    bool PruneServerLog(double t, int days);

    QString connectionName() const { return connectionName_; }
    const DbSettings& settings() const { return settings_; }

private:
    bool Run(QSqlQuery& q, const QString& sql, std::initializer_list<QVariant> values, QString* error);
    void LoseConnection();
    double LocalNow() const;

    DbSettings& settings_;
    DbConfig config_;
    Dialogs* dialogs_;
    std::function<void()> endProgram_;
    QString dataFolder_;
    QString connectionName_;
    std::function<double()> localClock_;
    QList<AListZav> establishments_;
    bool answeredNo_ = false;
    bool endRequested_ = false;
    bool sourceInstalled_ = false;
};

} // namespace kirvo::db
