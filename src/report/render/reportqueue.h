#pragma once
// Handing a document to the system's print queues (CUPS). A job counts as
// printed only when the queue took it and gave it a job number; a queue
// that is missing or refuses jobs gives the queue's own reason.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace kirvo::report {

using JobOptions = QList<QPair<QByteArray, QByteArray>>;

// The queue a printer name means: the name itself when such a queue exists,
// the default queue for an empty name. Empty, with the reason, when there
// is none.
QString ResolvePrintQueue(const QString& printerName, QString* error = nullptr);

// Sends a PDF document to the queue `printerName` (the default queue when
// empty) as one job named `title`. The queue's own settings for that
// printer apply first, `options` ("media", "sides", ...) over them. The
// job number, or 0 with the reason (the print server's message, e.g. that
// the queue is not accepting jobs).
int SubmitPdfJob(const QString& printerName, const QString& title, const QByteArray& pdf, const JobOptions& options,
                 QString* error = nullptr);

} // namespace kirvo::report
