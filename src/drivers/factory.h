#pragma once
// Creating the driver objects when the main window is first shown: the
// registrar and the payment terminal named in kirvo.ini ([fiscal] and
// [terminal]: driver = simulator, none, or the path of a driver plug-in;
// a bare name is a file of the data folder), as the settings ask for them.
#include "drivers/fiscal.h"
#include "drivers/terminal.h"
#include "records/settings.h"

#include <QString>

#include <memory>

namespace kirvo::drivers {

// The settings that decide which objects are created.
struct DriverSettings {
    bool Check_IspFisReg = false;
    int Radio_VibFisReg = 0; // 0 first driver (ATOL), 1 second (Shtrih-M)
    bool CheckBox_IspSposOpl = false;
    bool Check_IspPayCARD = false;
    bool operator==(const DriverSettings&) const = default;
};
DriverSettings DriverSettingsFrom(const records::Settings& s);

inline constexpr char kDriverNone[] = "none";
inline constexpr char kDriverSimulator[] = "simulator";

// One section of kirvo.ini.
struct DriverSection {
    QString driver = QString::fromLatin1(kDriverNone);
    QString failAt; // simulator: the call that refuses
    int failCode = 0;
    QString failDescription;
};

struct DriverConfig {
    DriverSection fiscal;
    FiscalPasswords passwords;
    DriverSection terminal;
    bool decline = false; // terminal simulator: decline every card
    int declineCode = -1;
    QString declineDescription;
    QString declinePrompt;
};

// Reads [fiscal] and [terminal] of kirvo.ini in the data folder. Keys that
// are missing are added with their defaults (the rest of the file is left
// as it is), so the owner finds them.
DriverConfig LoadDriverConfig(const QString& dataFolder);

struct Drivers {
    // Always present; with no registrar object its operations find the
    // driver missing.
    std::unique_ptr<FiscalRegistrar> registrar;
    // Null when the station has no terminal.
    std::unique_ptr<TerminalDriver> terminal;
    // The registrar was asked for and could not be created: the caller
    // shows registrarMessage (text 1060) and keeps Check_IspFisReg off for
    // this run (fiscalInUse), without changing the stored settings.
    bool registrarFailed = false;
    QString registrarMessage;
    QString registrarReason; // why, for the log
    bool fiscalInUse = false;
    // The terminal was asked for and could not be created: the caller
    // shows terminalMessage (text 1188).
    bool terminalFailed = false;
    QString terminalMessage;
    QString terminalReason;
};

// `windowHandle` goes to the drivers' ApplicationHandle. The second
// registrar driver is created at its first use (whenever it is chosen).
Drivers CreateDrivers(const DriverSettings& settings, const DriverConfig& config, const QString& dataFolder,
                      DriverHooks hooks, quintptr windowHandle);

// One driver object of `kind` from a section's setting; null with `reason`
// when it cannot be created.
std::unique_ptr<DriverObject> CreateDriverObject(const QString& kind, const DriverConfig& config,
                                                 const QString& dataFolder, QString* reason);

} // namespace kirvo::drivers
