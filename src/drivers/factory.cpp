/*
 * Reads the driver settings from kirvo.ini, first adding any [fiscal] or [terminal] key the file
 * lacks, and builds driver objects from them. Each kind is built from its section: an empty name
 * or "none" gives no object, the simulator name gives the built-in simulator with journals in the
 * data folder, any other name is loaded as a plug-in library. CreateDrivers always makes the
 * registrar, attaches the first registrar driver and the terminal only when the settings use them,
 * and leaves the second registrar driver to a factory run at first use. Failures become reason
 * texts and flags, except in that factory, which throws DriverFailure.
 */
#include "drivers/factory.h"

#include "drivers/plugin.h"
#include "drivers/simulator.h"

#include "app/appconfig.h"
#include "i18n/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

#include <utility>
#include <vector>

namespace kirvo::drivers {

namespace {

constexpr int kTextRegistrarNotCreated = 1060;
constexpr int kTextTerminalNotCreated = 1188;

using Keys = std::vector<std::pair<QString, QString>>;

// The keys written into [fiscal] when missing; driver and passwords take DriverConfig's own
// defaults, so the file and the code start from the same values.
Keys FiscalDefaults()
{
    const DriverConfig d;
    return {{"driver", d.fiscal.driver},
            {"password_cashier", d.passwords.cashier},
            {"password_administrator", d.passwords.administrator},
            {"password_system_administrator", d.passwords.systemAdministrator},
            {"fail_at", QString()},
            {"fail_code", QStringLiteral("0")},
            {"fail_description", QString()}};
}

Keys TerminalDefaults()
{
    const DriverConfig d;
    return {{"driver", d.terminal.driver},      {"fail_at", QString()},
            {"fail_code", QStringLiteral("0")}, {"fail_description", QString()},
            {"decline", QStringLiteral("0")},   {"decline_code", QString::number(d.declineCode)},
            {"decline_description", QString()}, {"decline_prompt", QString()}};
}

bool IsSection(const QString& line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
}

// Lines without '=' give an empty key, which never matches a wanted key.
QString KeyOf(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

// Adds the keys of `section` that the file lacks, right after the section's
// last line (or as a new section at the end); every other line stays as it
// is. Nothing is written when nothing is missing.
void AddMissingKeys(QStringList& lines, const QString& section, const Keys& keys, bool& changed)
{
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    int start = -1;
    // When a header appears twice the last one wins, so keys are checked and added in its copy
    // only.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed() == header)
            start = i;
    QStringList present;
    int insertAt = lines.size();
    if (start >= 0) {
        insertAt = start + 1;
        // insertAt follows the last non-empty line of the section, so new keys go before trailing
        // blank lines. Example: header at 3, keys at 4 and 5, blank at 6, next header at 7:
        // insertAt is 6 and the new keys land right after the key at 5.
        for (int i = start + 1; i < lines.size() && !IsSection(lines[i]); ++i) {
            if (!lines[i].trimmed().isEmpty())
                insertAt = i + 1;
            present << KeyOf(lines[i]);
        }
    }
    QStringList missing;
    for (const auto& [key, value] : keys)
        if (!present.contains(key))
            missing << key + QLatin1Char('=') + value;
    if (missing.isEmpty())
        return;
    // A missing section is appended, with a blank line before its header when the file's last line
    // has text; the first entry is empty exactly when that blank was added, so the header goes
    // after it.
    if (start < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            missing.prepend(QString());
        missing.insert(missing.first().isEmpty() ? 1 : 0, header);
    }
    for (int i = 0; i < missing.size(); ++i)
        lines.insert(insertAt + i, missing[i]);
    changed = true;
}

void WriteMissingKeys(const QString& path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QByteArray old = in.readAll();
    // Permissions are read before the rewrite and put back after commit, since QSaveFile replaces
    // the old file with a new one.
    const QFile::Permissions permissions = in.permissions();
    in.close();
    // A final newline yields an empty last element, removed here so no key is inserted after it;
    // the write ends the text with one newline.
    QStringList lines = QString::fromUtf8(old).split(QLatin1Char('\n'));
    const bool endedWithNewline = !lines.isEmpty() && lines.last().isEmpty();
    if (endedWithNewline)
        lines.removeLast();
    bool changed = false;
    AddMissingKeys(lines, QStringLiteral("fiscal"), FiscalDefaults(), changed);
    AddMissingKeys(lines, QStringLiteral("terminal"), TerminalDefaults(), changed);
    if (!changed)
        return;
    // The whole file or none of it: a failed write leaves the old one.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (out.commit())
        QFile::setPermissions(path, permissions);
}

std::unique_ptr<DriverObject> FromSection(const QString& kind, const DriverSection& section, const DriverConfig& config,
                                          const QString& dataFolder, QString* reason)
{
    const QString driver = section.driver.trimmed();
    if (driver.isEmpty() || driver == QLatin1String(kDriverNone)) {
        *reason = QStringLiteral("no driver in kirvo.ini (driver=none)");
        return nullptr;
    }
    if (driver == QLatin1String(kDriverSimulator)) {
        SimulatorOptions o;
        o.kind = kind;
        // The terminal is told apart by kind alone: it gets the terminal journal and no day file,
        // while the registrars get the fiscal journal and the day file.
        const bool terminal = kind == QLatin1String(kPayCardKind);
        o.journalPath
            = QDir(dataFolder).filePath(QString::fromLatin1(terminal ? kTerminalJournalName : kFiscalJournalName));
        if (!terminal)
            o.dayPath = QDir(dataFolder).filePath(QString::fromLatin1(kFiscalDayName));
        o.failAt = section.failAt.trimmed();
        o.failCode = section.failCode;
        o.failDescription = section.failDescription;
        // Only the terminal simulator declines; the decline code, texts and passwords are copied
        // for every kind.
        o.decline = terminal && config.decline;
        o.declineCode = config.declineCode;
        o.declineDescription = config.declineDescription;
        o.declinePrompt = config.declinePrompt;
        o.passwords = config.passwords;
        return CreateSimulator(o);
    }
    DriverPlugin plugin;
    // Any other driver name is loaded as a plug-in; a failed load or create leaves the plug-in's
    // error as the reason.
    if (!plugin.Load(DriverLibraryPath(driver, dataFolder))) {
        *reason = plugin.error();
        return nullptr;
    }
    std::unique_ptr<DriverObject> object = plugin.Create(kind);
    if (!object)
        *reason = plugin.error();
    return object;
}

} // namespace

DriverSettings DriverSettingsFrom(const records::Settings& s)
{
    DriverSettings d;
    d.Check_IspFisReg = s.Check_IspFisReg;
    d.Radio_VibFisReg = s.Radio_VibFisReg;
    d.CheckBox_IspSposOpl = s.CheckBox_IspSposOpl;
    d.Check_IspPayCARD = s.Check_IspPayCARD;
    return d;
}

DriverConfig LoadDriverConfig(const QString& dataFolder)
{
    const QString path = app::AppConfigPath(dataFolder);
    // A new kirvo.ini is made by the program's own configuration first, so
    // it gets all of its defaults.
    if (!QFile::exists(path))
        app::LoadAppConfig(dataFolder);
    WriteMissingKeys(path);

    DriverConfig c;
    QSettings ini(path, QSettings::IniFormat);
    // A text with commas comes back as a list; it is one text here.
    const auto text = [&ini](const char* key, const QString& fallback) {
        const QVariant v = ini.value(QLatin1String(key), fallback);
        return v.typeId() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", ")) : v.toString();
    };
    // Numbers are read as trimmed text; anything that is not a whole number, such as "5x" or an
    // empty value, gives the fallback.
    const auto number = [&ini](const char* key, int fallback) {
        bool ok = false;
        const int v = ini.value(QLatin1String(key)).toString().trimmed().toInt(&ok);
        return ok ? v : fallback;
    };
    c.fiscal.driver = text("fiscal/driver", c.fiscal.driver);
    // Passwords are trimmed here; the driver name is left as read and trimmed in FromSection.
    c.passwords.cashier = text("fiscal/password_cashier", c.passwords.cashier).trimmed();
    c.passwords.administrator = text("fiscal/password_administrator", c.passwords.administrator).trimmed();
    c.passwords.systemAdministrator
        = text("fiscal/password_system_administrator", c.passwords.systemAdministrator).trimmed();
    c.fiscal.failAt = text("fiscal/fail_at", QString());
    c.fiscal.failCode = number("fiscal/fail_code", 0);
    c.fiscal.failDescription = text("fiscal/fail_description", QString());
    c.terminal.driver = text("terminal/driver", c.terminal.driver);
    c.terminal.failAt = text("terminal/fail_at", QString());
    c.terminal.failCode = number("terminal/fail_code", 0);
    c.terminal.failDescription = text("terminal/fail_description", QString());
    // Any nonzero number turns declining on; a value that is not a number counts as 0.
    c.decline = number("terminal/decline", 0) != 0;
    c.declineCode = number("terminal/decline_code", c.declineCode);
    c.declineDescription = text("terminal/decline_description", QString());
    c.declinePrompt = text("terminal/decline_prompt", QString());
    return c;
}

std::unique_ptr<DriverObject> CreateDriverObject(const QString& kind, const DriverConfig& config,
                                                 const QString& dataFolder, QString* reason)
{
    QString ignored;
    // A null reason is allowed; the local sink lets the code below always write through the
    // reference.
    QString& why = reason ? *reason : ignored;
    const DriverSection& section = kind == QLatin1String(kPayCardKind) ? config.terminal : config.fiscal;
    // A DriverFailure from loading or creating ends as null plus its text, so callers see one
    // failure path.
    try {
        return FromSection(kind, section, config, dataFolder, &why);
    } catch (const DriverFailure& f) {
        why = f.text();
        return nullptr;
    }
}

Drivers CreateDrivers(const DriverSettings& settings, const DriverConfig& config, const QString& dataFolder,
                      DriverHooks hooks, quintptr windowHandle)
{
    Drivers d;
    d.registrar = std::make_unique<FiscalRegistrar>(config.passwords, std::move(hooks));
    // Radio_VibFisReg 0 selects the first registrar driver; any other value selects the second.
    d.registrar->SetDriver(settings.Radio_VibFisReg == 0 ? FiscalDriver::Atol : FiscalDriver::Shtrih);
    d.fiscalInUse = settings.Check_IspFisReg;
    // Whenever the second driver is chosen (now or after the settings
    // change) it is created at its first use.
    d.registrar->SetShtrihFactory([config, dataFolder]() -> std::unique_ptr<DriverObject> {
        QString reason;
        std::unique_ptr<DriverObject> o
            = CreateDriverObject(QString::fromLatin1(kShtrihKind), config, dataFolder, &reason);
        if (!o)
            throw DriverFailure(reason);
        return o;
    });
    // Every object made below first gets the window handle as ApplicationHandle; one that rejects
    // it is dropped, with its failure text as the reason, and counts as not created. The object
    // from the second-driver factory does not pass through this.
    const auto withHandle = [windowHandle](std::unique_ptr<DriverObject> o, QString* reason) {
        if (!o)
            return o;
        try {
            o->SetInt(QStringLiteral("ApplicationHandle"), qint64(windowHandle));
        } catch (const DriverFailure& f) {
            *reason = f.text();
            o.reset();
        }
        return o;
    };
    // Only the first registrar driver is created here; when it fails, fiscal use is switched off
    // in the result and message text 1060 is set.
    if (settings.Check_IspFisReg && settings.Radio_VibFisReg == 0) {
        std::unique_ptr<DriverObject> o
            = withHandle(CreateDriverObject(QString::fromLatin1(kAtolKind), config, dataFolder, &d.registrarReason),
                         &d.registrarReason);
        if (o) {
            d.registrar->SetAtol(std::move(o));
        } else {
            d.registrarFailed = true;
            d.registrarMessage = GetTextN(kTextRegistrarNotCreated);
            d.fiscalInUse = false;
        }
    }
    // The terminal needs both CheckBox_IspSposOpl and Check_IspPayCARD; a failure sets text 1188
    // but leaves fiscal use as it was.
    if (settings.CheckBox_IspSposOpl && settings.Check_IspPayCARD) {
        std::unique_ptr<DriverObject> o
            = withHandle(CreateDriverObject(QString::fromLatin1(kPayCardKind), config, dataFolder, &d.terminalReason),
                         &d.terminalReason);
        if (o) {
            d.terminal = std::make_unique<TerminalDriver>(std::move(o));
        } else {
            d.terminalFailed = true;
            d.terminalMessage = GetTextN(kTextTerminalNotCreated);
        }
    }
    return d;
}

} // namespace kirvo::drivers
