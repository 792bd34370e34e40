#pragma once
// A driver plug-in library (kirvo_driver_plugin.h) loaded with QLibrary,
// and the driver objects it creates. A loaded library stays loaded for the
// rest of the run.
#include "drivers/driverobject.h"

#include <QString>

#include <memory>

namespace kirvo::drivers {

class DriverPluginLibrary;

class DriverPlugin {
public:
    // Loads the library at `path`; false (with error()) when the file is
    // missing, does not load, lacks a function or answers another interface
    // version.
    bool Load(const QString& path);
    const QString& error() const { return error_; }
    // A new object of `kind`; null (with error()) when the plug-in has no
    // such kind or is not loaded.
    std::unique_ptr<DriverObject> Create(const QString& kind);

private:
    std::shared_ptr<DriverPluginLibrary> library_;
    QString error_;
};

// The driver setting of kirvo.ini as a file: a name without a folder is a
// file of the data folder.
QString DriverLibraryPath(const QString& setting, const QString& dataFolder);

} // namespace kirvo::drivers
