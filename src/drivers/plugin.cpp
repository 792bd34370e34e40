/*
 * Loads a driver plug-in shared library with QLibrary, resolves its eight C entry points into a
 * DriverPluginLibrary, and wraps each kirvo_driver object the plug-in creates in a PluginObject
 * that answers the DriverObject interface. DriverPlugin::Load must succeed before Create returns
 * an object. Load checks the file, loads it, resolves every function and compares the interface
 * version, keeping the first failure in error_. Each PluginObject holds a shared_ptr to the same
 * DriverPluginLibrary as the DriverPlugin, so the function pointers stay reachable while the
 * object lives. Texts coming back from the plug-in are read through ReadText's grow-and-retry
 * buffer.
 */
#include "drivers/plugin.h"

#include "drivers/kirvo_driver_plugin.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace kirvo::drivers {

// Each function pointer stays null until Load resolves it, and Load hands the struct on to
// library_ only when all eight are set.
class DriverPluginLibrary {
public:
    QLibrary library;
    int (*apiVersion)() = nullptr;
    kirvo_driver* (*create)(const char*) = nullptr;
    void (*destroy)(kirvo_driver*) = nullptr;
    int (*setProperty)(kirvo_driver*, const char*, const char*) = nullptr;
    int (*getProperty)(kirvo_driver*, const char*, char*, int) = nullptr;
    int (*call)(kirvo_driver*, const char*, int*) = nullptr;
    int (*resultCode)(kirvo_driver*) = nullptr;
    int (*resultDescription)(kirvo_driver*, char*, int) = nullptr;
    // The library is never unloaded: another object of the same file may
    // still use it, and a maker's driver may keep threads of its own.
};

namespace {

// A text the plug-in writes into a buffer, read again with a larger buffer
// when it did not fit. Negative: the plug-in has no such value.
template <class Read> bool ReadText(Read read, QString& out)
{
    // The first read gets 256 bytes; `read` returns the value's full length without the zero, as
    // kirvo_driver_get_property describes.
    QByteArray buffer(256, '\0');
    // At most four reads: a value that is still too long after the fourth ends as a failure, not
    // as an endless loop.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int length = read(buffer.data(), int(buffer.size()));
        if (length < 0)
            return false;
        // A length below the size means the whole value and its zero fit. For example, a 300-byte
        // value against 256 bytes makes the buffer 301 bytes, and the second read fits.
        if (length < buffer.size()) {
            // qstrnlen stops at the first zero within `length`, so a text shorter than the
            // reported length is not taken with trailing zero bytes.
            out = QString::fromUtf8(buffer.constData(), qstrnlen(buffer.constData(), length));
            return true;
        }
        buffer = QByteArray(length + 1, '\0');
    }
    return false;
}

// Forwards every DriverObject call to the plug-in for one object; a non-zero answer to a set, call
// or property read becomes a DriverFailure naming the kind.
class PluginObject : public DriverObject {
public:
    PluginObject(std::shared_ptr<DriverPluginLibrary> library, kirvo_driver* object, QString kind)
        : lib_(std::move(library))
        , object_(object)
        , kind_(std::move(kind))
    {
    }
    // The object goes back to the plug-in's own destroy; lib_ keeps that function pointer
    // reachable until this point.
    ~PluginObject() override { lib_->destroy(object_); }

    void SetProperty(const QString& name, const QString& value) override
    {
        // The temporary UTF-8 copies live to the end of the full expression, which covers the
        // call, as the header requires.
        if (lib_->setProperty(object_, name.toUtf8().constData(), value.toUtf8().constData()) != 0)
            throw DriverFailure(kind_ + QStringLiteral(": no property ") + name);
    }
    QString GetProperty(const QString& name) override
    {
        QString value;
        // Converted once, outside the lambda, so the same bytes serve every retry ReadText makes.
        const QByteArray n = name.toUtf8();
        if (!ReadText([&](char* b, int s) { return lib_->getProperty(object_, n.constData(), b, s); }, value))
            throw DriverFailure(kind_ + QStringLiteral(": no property ") + name);
        return value;
    }
    int Call(const QString& method) override
    {
        int result = 0;
        // A non-zero return means there is no such method; otherwise `result` holds the driver's
        // own result code, which is returned rather than thrown.
        if (lib_->call(object_, method.toUtf8().constData(), &result) != 0)
            throw DriverFailure(kind_ + QStringLiteral(": no method ") + method);
        return result;
    }
    int ResultCode() override { return lib_->resultCode(object_); }
    QString ResultDescription() override
    {
        QString value;
        // A failed read is ignored, and the description then comes back empty.
        ReadText([&](char* b, int s) { return lib_->resultDescription(object_, b, s); }, value);
        return value;
    }

private:
    std::shared_ptr<DriverPluginLibrary> lib_;
    kirvo_driver* object_;
    QString kind_;
};

} // namespace

bool DriverPlugin::Load(const QString& path)
{
    // A new Load first drops the library loaded before, so a failed Load leaves no library;
    // objects already created keep theirs through their own shared_ptr.
    library_.reset();
    error_.clear();
    // Only an existing file is loaded: a bare name would make the system
    // search its own folders for any library of that name.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        error_ = QStringLiteral("no driver library at \"%1\"").arg(path);
        return false;
    }
    auto lib = std::make_shared<DriverPluginLibrary>();
    // The absolute path makes QLibrary load this very file.
    lib->library.setFileName(QFileInfo(path).absoluteFilePath());
    if (!lib->library.load()) {
        error_ = lib->library.errorString();
        return false;
    }
    // Every function is tried even after one is missing, but error_ keeps only the first missing
    // name.
    bool complete = true;
    // `fn` is a reference to a member pointer, and its own type is used to cast the resolved
    // address.
    const auto resolve = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(lib->library.resolve(name));
        if (!fn) {
            complete = false;
            if (error_.isEmpty())
                error_ = QStringLiteral("%1: no function %2").arg(path, QLatin1String(name));
        }
    };
    resolve(lib->apiVersion, "kirvo_driver_api_version");
    resolve(lib->create, "kirvo_driver_create");
    resolve(lib->destroy, "kirvo_driver_destroy");
    resolve(lib->setProperty, "kirvo_driver_set_property");
    resolve(lib->getProperty, "kirvo_driver_get_property");
    resolve(lib->call, "kirvo_driver_call");
    resolve(lib->resultCode, "kirvo_driver_result_code");
    resolve(lib->resultDescription, "kirvo_driver_result_description");
    if (!complete)
        return false;
    // Reached only when all functions were found, so apiVersion is not null here.
    if (lib->apiVersion() != KIRVO_DRIVER_API_VERSION) {
        error_ = QStringLiteral("%1: interface version %2, the program needs %3")
                     .arg(path)
                     .arg(lib->apiVersion())
                     .arg(KIRVO_DRIVER_API_VERSION);
        return false;
    }
    library_ = std::move(lib);
    return true;
}

std::unique_ptr<DriverObject> DriverPlugin::Create(const QString& kind)
{
    // The error left by a failed Load is kept; the generic text is used only when nothing else
    // explains the failure.
    if (!library_) {
        if (error_.isEmpty())
            error_ = QStringLiteral("no driver library loaded");
        return nullptr;
    }
    kirvo_driver* object = library_->create(kind.toUtf8().constData());
    if (!object) {
        error_ = QStringLiteral("the driver library has no object \"%1\"").arg(kind);
        return nullptr;
    }
    // The object shares library_, so the pointer table lives as long as the object.
    return std::make_unique<PluginObject>(library_, object, kind);
}

QString DriverLibraryPath(const QString& setting, const QString& dataFolder)
{
    const QString name = setting.trimmed();
    if (name.isEmpty())
        return {};
    // A name with a slash, or an absolute path, is returned as given. For example, "atol.so" with
    // data folder "data" becomes "data/atol.so". An empty setting gives an empty path, which Load
    // then refuses.
    if (name.contains(QLatin1Char('/')) || QFileInfo(name).isAbsolute())
        return name;
    return QDir(dataFolder).filePath(name);
}

} // namespace kirvo::drivers
