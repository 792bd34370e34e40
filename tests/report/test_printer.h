#pragma once
// The CUPS test printers of scripts/cups-test-printer for the printing
// tests: the ones the test run started (their names in the environment),
// or, when a test program runs on its own, a private server it starts once
// and stops at its end. A printer that cannot be had fails the test.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <QRegularExpression>
#include <QSizeF>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kirvo::test {

struct TestPrinters {
    QString queue; // a queue that writes PDF files into `out`
    QString out;
    QString refusing; // a queue that refuses every job
    QString error;    // why there are none
};

inline const TestPrinters& CupsTestPrinters()
{
    static const TestPrinters printers = [] {
        TestPrinters p;
        p.queue = qEnvironmentVariable("KIRVO_TEST_PRINTER");
        p.out = qEnvironmentVariable("KIRVO_TEST_PRINTER_OUT");
        p.refusing = qEnvironmentVariable("KIRVO_TEST_PRINTER_REFUSING");
        if (!p.queue.isEmpty() && !p.out.isEmpty() && !p.refusing.isEmpty())
            return p;
        // A private server of this program, stopped when it ends.
        static QString dir
            = QDir::temp().filePath(QStringLiteral("kirvo-cups-test-%1").arg(QCoreApplication::applicationPid()));
        static const QString script = QDir(QStringLiteral(KIRVO_TEST_DATA "/../.."))
                                          .absoluteFilePath(QStringLiteral("scripts/cups-test-printer"));
        QProcess start;
        start.start(QStringLiteral("bash"), {script, QStringLiteral("start"), dir});
        start.waitForFinished(60000);
        QFile env(QDir(dir).filePath(QStringLiteral("env")));
        if (start.exitCode() != 0 || !env.open(QIODevice::ReadOnly)) {
            p.error = QStringLiteral("scripts/cups-test-printer did not start: ")
                + QString::fromLocal8Bit(start.readAllStandardError());
            return p;
        }
        // At exit the application object is gone, so the stop is run with
        // plain fork and exec rather than QProcess.
        std::atexit([] {
            const QByteArray s = script.toLocal8Bit();
            const QByteArray d = dir.toLocal8Bit();
            const pid_t pid = fork();
            if (pid == 0) {
                execlp("bash", "bash", s.constData(), "stop", d.constData(), static_cast<char*>(nullptr));
                _exit(127);
            }
            if (pid > 0)
                waitpid(pid, nullptr, 0);
        });
        for (const QByteArray& line : env.readAll().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                qputenv(line.left(eq).constData(), line.mid(eq + 1));
        }
        p.queue = qEnvironmentVariable("KIRVO_TEST_PRINTER");
        p.out = qEnvironmentVariable("KIRVO_TEST_PRINTER_OUT");
        p.refusing = qEnvironmentVariable("KIRVO_TEST_PRINTER_REFUSING");
        return p;
    }();
    return printers;
}

inline QString RunTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The pages of a PDF file as they show (turned pages turned back), in
// points; empty when pdfinfo cannot read it.
inline QList<QSizeF> PdfPageSizes(const QString& pdf)
{
    const QString info
        = RunTool(QStringLiteral("pdfinfo"),
                  {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("100000"), pdf});
    QList<QSizeF> sizes;
    static const QRegularExpression size(QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+)"));
    static const QRegularExpression rot(QStringLiteral("^Page\\s+\\d+ rot:\\s+(\\d+)"));
    for (const QString& line : info.split(QLatin1Char('\n'))) {
        if (const auto m = size.match(line); m.hasMatch())
            sizes.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
        else if (const auto r = rot.match(line); r.hasMatch() && !sizes.isEmpty() && r.captured(1).toInt() % 180 == 90)
            sizes.last().transpose();
    }
    return sizes;
}

// How far the ink of page `page` (from 1) reaches along the sheet's long
// and short sides, as fractions of them; {0, 0} when it cannot be drawn.
// A page across printed whole on an upright sheet is turned: its ink spans
// the sheet's long side. Cut on an upright sheet, it covers only the top
// 210 mm of 297.
inline QPair<double, double> InkReach(const QString& pdf, int page)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("page"));
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-gray"), QStringLiteral("-singlefile"),
             QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), pdf, root});
    QFile file(root + QStringLiteral(".pgm"));
    if (!file.open(QIODevice::ReadOnly))
        return {0, 0};
    const QByteArray data = file.readAll();
    // "P5\n<w> <h>\n255\n" and then one byte per pixel.
    const QList<QByteArray> head = data.left(64).split('\n');
    if (head.size() < 3 || head[0] != "P5")
        return {0, 0};
    const QList<QByteArray> wh = head[1].split(' ');
    const int w = wh.value(0).toInt(), h = wh.value(1).toInt();
    const qsizetype start = head[0].size() + head[1].size() + head[2].size() + 3;
    if (w <= 0 || h <= 0 || data.size() < start + qsizetype(w) * h)
        return {0, 0};
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (uchar(data[start + qsizetype(y) * w + x]) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return {0, 0};
    const double across = double(right - left + 1) / w, down = double(bottom - top + 1) / h;
    return h >= w ? qMakePair(down, across) : qMakePair(across, down);
}

// The PDF file the test queue wrote for job `job` (its name ends in
// "-job_<job>.pdf"), once it reads whole; empty when none came in time.
// Tests running at the same time share the queue, so files are told apart
// by their job number.
inline QString WaitForJobPdf(const QString& folder, int job, int ms = 90000)
{
    QDeadlineTimer deadline(ms);
    const QString suffix = QStringLiteral("-job_%1.pdf").arg(job);
    while (!deadline.hasExpired()) {
        for (const QString& f : QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files))
            if (f.endsWith(suffix) && !PdfPageSizes(QDir(folder).filePath(f)).isEmpty())
                return QDir(folder).filePath(f);
        QThread::msleep(200);
    }
    return {};
}

} // namespace kirvo::test
