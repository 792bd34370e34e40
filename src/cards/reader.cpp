#include "cards/reader.h"

#include "records/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace kirvo::cards {

namespace {

// QLibrary objects of one file share one loaded library, and unloading any
// of them unloads it for all: the main window's reader would be left with
// a dangling UL_Request when a card dialog closes. So the readers count
// their users per file and the last one unloads.
QMutex usersLock;
QHash<QString, int>& Users()
{
    static QHash<QString, int> users;
    return users;
}

} // namespace

QString ReaderBufferText(const ReaderBuffer& buffer)
{
    QString text;
    for (int i = 0; i < kReaderIdUnits; ++i)
        text += QString::number(uint(buffer[i]), 16).toUpper().rightJustified(2, QLatin1Char('0'));
    return text;
}

QString CardCodeFromReader(const QString& readerText)
{
    QString replaced;
    for (const QChar c : readerText) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            replaced += QString::number(c.unicode() - 'A');
        else
            replaced += c;
    }
    QString code;
    for (const QChar c : replaced)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            code += c;
    return code;
}

QString ReaderLibraryPath(const QString& setting, const QString& dataFolder)
{
    const QString name = setting.trimmed();
    if (name.isEmpty())
        return {};
    if (name.contains(QLatin1Char('/')) || QFileInfo(name).isAbsolute())
        return name;
    return QDir(dataFolder).filePath(name);
}

bool CardReader::Load(const QString& path)
{
    Unload();
    // Only an existing file is loaded: a bare name would make the system
    // search its own folders for any library of that name.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    const QString file = QFileInfo(path).absoluteFilePath();
    library_.setFileName(file);
    if (!library_.load())
        return false;
    {
        const QMutexLocker lock(&usersLock);
        ++Users()[file];
        held_ = file;
    }
    request_ = reinterpret_cast<Request>(library_.resolve("UL_Request"));
    if (!request_)
        Unload();
    return request_ != nullptr;
}

void CardReader::Unload()
{
    request_ = nullptr;
    if (held_.isEmpty())
        return;
    const QMutexLocker lock(&usersLock);
    const int left = --Users()[held_];
    if (left <= 0) {
        Users().remove(held_);
        library_.unload();
    }
    held_.clear();
}

std::optional<QString> CardReader::Read()
{
    if (!request_)
        return std::nullopt;
    ReaderBuffer buffer;
    buffer.fill(u' ');
    if (request_(0, buffer.data()) != 0)
        return std::nullopt;
    return CardCodeFromReader(ReaderBufferText(buffer));
}

bool MainWindowPollsReader(const records::Settings& s, int clockTick, bool cardDialogOpen, bool onCardTab)
{
    return clockTick >= 4 && s.CheckBox_IspDK && s.Check_IspRFID && !cardDialogOpen && onCardTab;
}

bool KeysGoToHiddenCardField(const records::Settings& s)
{
    return s.CheckBox_IspAutoVvodDK && s.CheckBox_IspDK && !s.Check_IspRFID;
}

} // namespace kirvo::cards
