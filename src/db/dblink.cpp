/*
 * Keeps one named Firebird (QIBASE) connection for the settings' database file and server.
 * OpenForSettings, ApplyPage and EnsureConnection open it through OpenDatabase. On failure they
 * call LoseConnection, which switches dbMode to own files, runs onFellBack and asks the user; a No
 * answer can end the program through endProgram. Queries go through Run on the same connection,
 * and ServerNow reads the server clock for the shared time source.
 */
#include "db/dblink.h"

#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "records/datetime.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace kirvo::db {

namespace {

constexpr int kTextConnected = 334; // "Соединение с Базой Данных сервера прошло успешно."
constexpr int kTextNoConnection = 335; // "Соединение с Базой Данных сервера отсутствует."
constexpr int kTextUseOwnFiles = 333; // "Сервер данных не верный. Перевести режим работы с файлом данных?"

const QString kProbeSql = QStringLiteral("select ID from STOL where SKIDKA=222");

// Qt keeps named connections in one process-wide registry, so each DbLink and each test connection
// takes a fresh name, the first being kirvo_db_1.
QString NewConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("kirvo_db_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// An empty server counts as local too, so ResolveDbFile then puts a bare file name in the data
// folder.
bool IsLoopback(const QString& server)
{
    const QString s = server.trimmed().toLower();
    return s.isEmpty() || s == QLatin1String("127.0.0.1") || s == QLatin1String("localhost")
        || s == QLatin1String("::1");
}

// Opens `connection` to file/server with the port and credentials given.
bool OpenConnection(QSqlDatabase& database, const QString& file, const QString& server, int port,
                    const DbConfig& config, QString* error)
{
    if (database.isOpen())
        database.close();
    database.setDatabaseName(file);
    database.setHostName(server.trimmed());
    // A port of zero or less is passed as -1, Qt's value for no port.
    database.setPort(port > 0 ? port : -1);
    database.setUserName(config.user);
    database.setPassword(config.password);
    database.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    // The values are set before the empty-file check, so a failed call still leaves the handle
    // holding the new server and credentials.
    if (file.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("no database file");
        return false;
    }
    if (!database.open()) {
        if (error)
            *error = database.lastError().text();
        return false;
    }
    return true;
}

QString Text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

// A name with a slash, backslash or drive letter is used as given, as is any name for a remote
// server or when there is no data folder. Only a bare name on a loopback or empty server is joined
// to the folder. Example: "k.fdb", "localhost" and /data give /data/k.fdb.
QString ResolveDbFile(const QString& setting, const QString& dataFolder, const QString& server)
{
    const QString name = setting.trimmed();
    if (name.isEmpty())
        return {};
    const bool hasFolderPart = name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || (name.size() >= 2 && name.at(1) == QLatin1Char(':'));
    if (hasFolderPart || dataFolder.isEmpty() || !IsLoopback(server))
        return name;
    return QDir(dataFolder).filePath(name);
}

// Non-finite input gives "0". Example: 46086.6041666667 prints as "46086.6041666667" and is cut,
// not rounded, to "46086.604166". 46086.0 loses its zeros and its point and becomes "46086".
QString SqlDateTime(double dayNumber)
{
    if (!std::isfinite(dayNumber))
        return QStringLiteral("0");
    // Fixed notation with the fraction cut to what twelve characters hold;
    // the decimal point is always a point, whatever the locale.
    QString s = QString::number(dayNumber, 'f', 10);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    if (s.size() > 12)
        s.truncate(12);
    // The cut leaves a trailing point when the integer part has eleven digits.
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

// Example: with serverNow 46086.7 the limit is 46083, so a date of 46082.9 (day 46082) is allowed
// and 46083.0 is not; day 10 or earlier never is.
bool ClearBDAllowed(const std::optional<double>& dateDay, double serverNow)
{
    if (!dateDay || !std::isfinite(*dateDay))
        return false;
    const double day = std::floor(*dateDay);
    return day > 10 && day < std::floor(serverNow) - 3;
}

// Only the first row with that ID is changed; false, with the list untouched, when none matches.
bool UpdateCurrentEstablishment(QList<AListZav>& list, int zavedId, const QString& firm, const QString& zaved,
                                const QString& inn, const QString& adr)
{
    for (AListZav& row : list) {
        if (row.ID == zavedId) {
            row.PREDPR = firm;
            row.ZAVED = zaved;
            row.INN = inn;
            row.ADR = adr;
            return true;
        }
    }
    return false;
}

DbLink::DbLink(DbSettings& settings, DbConfig config, Dialogs* dialogs, std::function<void()> endProgram,
               QString dataFolder)
    : settings_(settings)
    , config_(std::move(config))
    , dialogs_(dialogs)
    , endProgram_(std::move(endProgram))
    , dataFolder_(std::move(dataFolder))
    , connectionName_(NewConnectionName())
{
    // The connection is registered once here and stays closed until OpenDatabase; the destructor
    // removes it.
    QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName_);
}

DbLink::~DbLink()
{
    // The server-time source captures this, so it is cleared here when this object installed it.
    if (sourceInstalled_)
        SetServerNowSource(nullptr);
    {
        QSqlDatabase database = QSqlDatabase::database(connectionName_, false);
        if (database.isOpen())
            database.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

bool DbLink::OpenDatabase(const QString& file, const QString& server, QString* error)
{
    QSqlDatabase database = QSqlDatabase::database(connectionName_, false);
    if (!database.isValid()) {
        if (error)
            *error = QStringLiteral("the Firebird driver (QIBASE) is not available");
        return false;
    }
    const bool open = OpenConnection(database, file, server, settings_.port, config_, error);
    // Every successful open with followServerNow set installs the server clock, not only the first
    // one.
    if (open && followServerNow)
        InstallServerNowSource();
    return open;
}

void DbLink::Close()
{
    QSqlDatabase database = QSqlDatabase::database(connectionName_, false);
    if (database.isOpen())
        database.close();
}

bool DbLink::IsOpen() const
{
    return QSqlDatabase::database(connectionName_, false).isOpen();
}

void DbLink::LoseConnection()
{
    settings_.dbMode = kDbOwnFiles;
    // Reset first, so without dialogs it stays false and no caller ends the program; with dialogs
    // it turns true when the user answers No to using own files.
    answeredNo_ = false;
    if (onFellBack)
        onFellBack();
    if (!dialogs_)
        return;
    dialogs_->ShowMsg(GetTextN(kTextNoConnection));
    answeredNo_ = !dialogs_->AskYesNo(GetTextN(kTextUseOwnFiles));
}

DbLink::OpenResult DbLink::OpenForSettings()
{
    // Outside server mode nothing is opened. After a failed open a No answer ends the program;
    // otherwise the program goes on with own files, as LoseConnection set.
    if (settings_.dbMode != kDbServer)
        return OpenResult::NotServerMode;
    Close();
    OpenDatabase(ResolveDbFile(settings_.fileBD, dataFolder_, settings_.ipServer), settings_.ipServer);
    if (IsOpen())
        return OpenResult::Connected;
    LoseConnection();
    if (answeredNo_) {
        endRequested_ = true;
        if (endProgram_)
            endProgram_();
        return OpenResult::EndProgram;
    }
    return OpenResult::WithoutDatabase;
}

DbLink::OpenResult DbLink::ApplyPage(const PageValues& page)
{
    settings_.dbMode = page.seti ? kDbServer : kDbOwnFiles;
    settings_.zaprRabProg = settings_.dbMode == kDbServer && page.zaprRabProg;
    settings_.fileBD = page.fileBD.trimmed();
    settings_.ipServer = page.ipServer.trimmed();
    settings_.port = page.port;
    if (settings_.dbMode != kDbServer) {
        Close();
        return OpenResult::NotServerMode;
    }
    return OpenForSettings();
}

bool DbLink::EnsureConnection()
{
    // Returns true at once when the open connection answers the probe, else reopens once. After a
    // second failure the program falls back to own files, and it ends only when zaprRabProg is set
    // and the answer was No.
    if (settings_.dbMode != kDbServer)
        return false;
    if (IsOpen() && Probe())
        return true;
    Close();
    OpenDatabase(ResolveDbFile(settings_.fileBD, dataFolder_, settings_.ipServer), settings_.ipServer);
    // A connection that opens but cannot run the probe (wrong database, no
    // STOL table) counts as lost too.
    if (IsOpen() && Probe())
        return true;
    Close();
    LoseConnection();
    if (settings_.zaprRabProg && answeredNo_) {
        settings_.dbMode = kDbOwnFiles;
        endRequested_ = true;
        if (endProgram_)
            endProgram_();
    }
    return false;
}

double DbLink::LocalNow() const
{
    if (localClock_)
        return localClock_();
    return ToDayNumber(QDateTime::currentDateTime());
}

double DbLink::ServerNow()
{
    if (settings_.dbMode != kDbServer || settings_.ipServer == QLatin1String("127.0.0.1") || !IsOpen())
        return LocalNow();
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    if (Run(q, QStringLiteral("select current_timestamp from RDB$DATABASE"), {}, nullptr) && q.next()) {
        const QDateTime t = q.value(0).toDateTime();
        if (t.isValid())
            return ToDayNumber(t);
    }
    return LocalNow();
}

void DbLink::InstallServerNowSource()
{
    SetServerNowSource([this] { return ServerNow(); });
    sourceInstalled_ = true;
}

QString DbLink::ZavedFilter() const
{
    // With edinBDDK every establishment's rows match; otherwise only those of zavedId.
    if (settings_.edinBDDK)
        return QStringLiteral(" ID_ZAVED>=0");
    return QStringLiteral(" ID_ZAVED=") + QString::number(settings_.zavedId);
}

bool DbLink::Run(QSqlQuery& q, const QString& sql, std::initializer_list<QVariant> values, QString* error)
{
    if (!IsOpen()) {
        if (error)
            *error = QStringLiteral("no connection to the database server");
        return false;
    }
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    // Values are bound in order to the positional placeholders; every failure puts the driver's
    // text into error.
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

bool DbLink::Probe(QString* error)
{
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    if (!Run(q, kProbeSql, {}, error))
        return false;
    // Reading a row makes the server answer even when the statement itself
    // was prepared from a cache.
    q.next();
    if (q.lastError().isValid()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

bool DbLink::LoadEstablishments()
{
    // Cleared first, so a failed load leaves no stale rows from an earlier call.
    establishments_.clear();
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    if (!Run(q, QStringLiteral("select ID, ZAVED, PREDPR, INN, ADR from ZAVED"), {}, nullptr))
        return false;
    while (q.next()) {
        AListZav z;
        z.ID = q.value(0).toInt();
        z.ZAVED = Text(q.value(1));
        z.PREDPR = Text(q.value(2));
        z.INN = Text(q.value(3));
        z.ADR = Text(q.value(4));
        establishments_.append(z);
    }
    return true;
}

void DbLink::SwitchEstablishment(int id)
{
    settings_.zavedId = id;
    EnsureConnection();
    // Emptied after reconnecting so that the next LoadEstablishments reads the new establishment's
    // list.
    establishments_.clear();
}

// Tries the given file and server on a temporary connection with the current port and credentials.
// The main connection and the settings stay as they are, and dialogs show the outcome.
bool DbLink::TestConnection(const QString& file, const QString& server)
{
    const QString name = NewConnectionName();
    bool open = false;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        if (database.isValid()) {
            open = OpenConnection(database, ResolveDbFile(file.trimmed(), dataFolder_, server.trimmed()),
                                  server.trimmed(), settings_.port, config_, nullptr);
            database.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (dialogs_)
        dialogs_->ShowMsg(GetTextN(open ? kTextConnected : kTextNoConnection));
    return open;
}

} // namespace kirvo::db
