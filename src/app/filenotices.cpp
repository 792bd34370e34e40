/*
 * Keeps a queue of operator notices without repeats and writes each new notice to the action log.
 * Note and NoteReceiptNotPrinted log only when add accepts the text, so a repeated notice is
 * neither queued nor logged again.
 */
#include "app/filenotices.h"

#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/actionlog.h"
#include "records/history.h"

namespace kirvo::app {

bool FileNotices::add(const QString& text)
{
    // said_ is never cleared, so a text that was already taken is not queued again in this run.
    if (said_.contains(text))
        return false;
    said_.insert(text);
    queue_.append(text);
    return true;
}

QStringList FileNotices::take()
{
    QStringList q;
    // The swap leaves queue_ empty.
    q.swap(queue_);
    return q;
}

namespace {

void Note(FileNotices& notices, const QString& text)
{
    if (!notices.add(text))
        return;
    // Any exception from logging is swallowed; the notice stays queued either way.
    try {
        // "Сохранение данных" with what went wrong as its note.
        records::LogAction(19, 0, 0, QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    } catch (...) {
    }
}

} // namespace

void NoteUnreadFile(FileNotices& notices, const QString& fileName, const QString& detail, const QString& copyError)
{
    // "Не могу открыть файл данных."
    QString text = GetTextN(68) + QLatin1Char('\n') + fileName + QStringLiteral(": ") + detail;
    // Names the kept ".unread" copy, or says why the copy could not be made.
    if (copyError.isEmpty())
        text += QStringLiteral(" (") + fileName + QStringLiteral(".unread)");
    else
        text += QStringLiteral("; ") + fileName + QStringLiteral(".unread: ") + copyError;
    Note(notices, text);
}

void NoteWriteFailure(FileNotices& notices, const QString& fileName, const QString& reason)
{
    // "Ошибка сохранения данных. Данные не сохранены."
    Note(notices, GetTextN(66) + QLatin1Char('\n') + fileName + QStringLiteral(": ") + reason);
}

void NoteReceiptNotPrinted(FileNotices& notices, const records::AListOplIIgri& order, const QString& reason)
{
    // "Чек № 000042 не напечатан: ..." with the cash desk button that
    // prints it again.
    const QString text = GetTextOr(165, "Чек") + QStringLiteral(" № ")
        + money::FormatReceiptNumber(QString::number(order.NChet)) + QStringLiteral(" не напечатан: ") + reason
        + QLatin1Char('\n') + QStringLiteral("Его можно напечатать снова в кассе кнопкой «Печать чека».");
    // The same once-only rule as Note, logged with the order's ID instead.
    if (!notices.add(text))
        return;
    try {
        records::LogAction(65, 15, order.ID, QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    } catch (...) {
    }
}

} // namespace kirvo::app
