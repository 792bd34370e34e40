#include "cards/reader.h"

#include "records/settings.h"

#include <QDir>
#include <QFileInfo>

namespace kirvo::cards {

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
    library_.setFileName(QFileInfo(path).absoluteFilePath());
    if (!library_.load())
        return false;
    request_ = reinterpret_cast<Request>(library_.resolve("UL_Request"));
    if (!request_)
        library_.unload();
    return request_ != nullptr;
}

void CardReader::Unload()
{
    request_ = nullptr;
    if (library_.isLoaded())
        library_.unload();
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
