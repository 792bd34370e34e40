/*
 * Looks up CUPS destinations by name and submits a PDF as one job in steps: create the job, start
 * the document, write it in chunks, finish it. FindDest serves both entry points and turns a
 * failed lookup into a reason that separates an unreachable server, a missing default and an
 * unknown name. Once a job number exists, any later failure cancels that job before returning 0.
 */
#include "report/render/reportqueue.h"

#include <cups/cups.h>

#include <algorithm>
#include <memory>

namespace kirvo::report {

namespace {

struct DestDeleter {
    // Frees the single destination cupsGetNamedDest returned, so every return path releases it.
    void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestDeleter>;

QString LastCupsError()
{
    const QString text = QString::fromUtf8(cupsLastErrorString()).trimmed();
    return text.isEmpty() ? QStringLiteral("the print server gave no reason") : text;
}

// Whether the print server answers at all (a missing queue and a server
// that is not running look alike to the queue lookup).
bool ServerReachable()
{
    // One blocking connection attempt with a five-second timeout, closed at once, since only
    // whether it succeeds matters.
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (!http)
        return false;
    httpClose(http);
    return true;
}

// "queue/instance" names an instance (a set of saved options) of a queue.
DestPtr FindDest(const QString& printerName, QString* error)
{
    // Splits at the first slash: "office/duplex" gives queue "office" and instance "duplex". With
    // no slash the instance is empty. An empty part is passed as null, so an empty name asks for
    // the default queue.
    const QByteArray name = printerName.section(QLatin1Char('/'), 0, 0).toUtf8();
    const QByteArray instance = printerName.section(QLatin1Char('/'), 1).toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.isEmpty() ? nullptr : name.constData(),
                                         instance.isEmpty() ? nullptr : instance.constData());
    if (!dest && error) {
        if (!ServerReachable())
            *error = QStringLiteral("the print server %1 cannot be reached").arg(QString::fromUtf8(cupsServer()));
        else if (printerName.isEmpty())
            *error = QStringLiteral("there is no default printer");
        else
            *error = QStringLiteral("there is no printer \"%1\"").arg(printerName);
    }
    return DestPtr(dest);
}

} // namespace

QString ResolvePrintQueue(const QString& printerName, QString* error)
{
    const DestPtr dest = FindDest(printerName, error);
    if (!dest)
        return {};
    QString name = QString::fromUtf8(dest->name);
    if (dest->instance)
        name += QLatin1Char('/') + QString::fromUtf8(dest->instance);
    return name;
}

int SubmitPdfJob(const QString& printerName, const QString& title, const QByteArray& pdf, const JobOptions& options,
                 QString* error)
{
    const DestPtr dest = FindDest(printerName, error);
    if (!dest)
        return 0;
    const QByteArray queue = dest->name;
    const QByteArray jobName = title.isEmpty() ? QByteArray("Kirvo") : title.toUtf8();

    cups_option_t* opts = nullptr;
    int count = 0;
    // The destination's saved options go in first and the caller's after. cupsAddOption replaces
    // an option already present, so a caller's "media" or "sides" overrides the queue's.
    for (int i = 0; i < dest->num_options; ++i)
        count = cupsAddOption(dest->options[i].name, dest->options[i].value, count, &opts);
    for (const auto& [name, value] : options)
        count = cupsAddOption(name.constData(), value.constData(), count, &opts);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), jobName.constData(), count, opts);
    cupsFreeOptions(count, opts);
    if (job <= 0) {
        if (error)
            *error = LastCupsError();
        return 0;
    }

    // Cancelling keeps a job that has a number but no complete document from staying on the queue.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
        return 0;
    };
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), job, jobName.constData(), CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE)
        return fail(LastCupsError());
    constexpr qsizetype kChunk = 64 * 1024;
    for (qsizetype at = 0; at < pdf.size(); at += kChunk) {
        // The last chunk is the remainder: a 150 KiB document goes as 64, 64 and 22 KiB. An empty
        // document writes nothing and is finished at once.
        const size_t n = size_t(std::min(kChunk, pdf.size() - at));
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData() + at, n) != HTTP_STATUS_CONTINUE) {
            // The server's answer (and its reason) arrives with the finish.
            cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData());
            return fail(LastCupsError());
        }
    }
    // Statuses up to this one are the IPP success range; anything above is an error.
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE)
        return fail(LastCupsError());
    return job;
}

} // namespace kirvo::report
