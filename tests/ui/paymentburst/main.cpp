// The station's main window (offscreen) over the data folder DIR, paying
// COUNT games in a row as a visitor would: the game's price, 200 in cash,
// the fiscal receipt on the registrar kirvo.ini names and the paper receipt
// "printed" into DIR/printed.txt (one line per receipt number). The game
// itself is not started. Prints "burst: ready" once the window stands,
// then "burst: done ..." with the longest and mean time each payment held
// the window's thread (the payment: order, counters, copy of the history
// for the writer) and each whole start decision (with the catalogue's
// launch counter written). With KIRVO_BURST_RECEIPTS_FIRST set the receipts
// go out before the order is on disk (what the kill test must catch).
//
//   kirvo_test_paymentburst DIR COUNT
#include "kiosk/gamesession.h"
#include "kiosk/historywriter.h"
#include "kiosk/payment.h"
#include "ui/gamewindow/gamewindowmode.h"
#include "ui/payment/paymentdesk.h"
#include "ui/shell/mainwindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

using namespace kirvo;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: kirvo_test_paymentburst DIR COUNT\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const int count = std::atoi(argv[2]);
    ui::MainWindow w;
    ui::StartOptions o;
    o.dataFolder = dir;
    o.yazikPath = QStringLiteral("/nonexistent/yazik.txt");
    o.interactive = false;
    if (!w.Start(o))
        return 3;
    w.show();
    QDeadlineTimer settle(300);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    ui::PaymentDesk& pay = w.gameWindow().payment();
    kiosk::GameSession& session = w.gameWindow().session();
    pay.cardDialog = [](records::AListOplIIgri&) { return false; };
    pay.paymentMethod = [](kiosk::PaymentMethodForm& f) {
        f.Activate(kiosk::PaymentMethodForm::Field::Cash);
        f.SetCash(QStringLiteral("200"));
        return f.Pay() == kiosk::PaymentMethodForm::PayStep::Paid;
    };
    const QString printed = dir + QStringLiteral("/printed.txt");
    pay.printSaleReceipt = [printed](const records::AListOplIIgri& order, QString*) {
        QFile f(printed);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return false;
        f.write(QByteArray::number(order.NChet) + '\n');
        return true;
    };
    // KIRVO_BURST_RECEIPTS_FIRST: the receipts go out at once, before the
    // order reaches the disk, to show what the kill test catches.
    if (!qEnvironmentVariableIsEmpty("KIRVO_BURST_RECEIPTS_FIRST"))
        pay.payment().hooks().recordOrder = nullptr;
    if (w.station().Games.size() == 0)
        return 4;
    records::AListIgri& game = w.station().Games.at(0);

    // The payment's own hold on the window: the dialogs' answers, the order,
    // the copy of the history handed to the writer.
    qint64 payLongest = 0, payTotal = 0;
    const std::function<bool()> payRoutine = session.hooks().pay;
    session.hooks().pay = [&payLongest, &payTotal, payRoutine] {
        QElapsedTimer t;
        t.start();
        const bool paid = payRoutine();
        const qint64 ns = t.nsecsElapsed();
        payLongest = std::max(payLongest, ns);
        payTotal += ns;
        return paid;
    };
    std::printf("burst: ready\n");
    std::fflush(stdout);
    std::mt19937 rng(std::random_device{}());
    qint64 longest = 0, total = 0;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        const bool started = session.StartDecision(game);
        const qint64 ns = t.nsecsElapsed();
        longest = std::max(longest, ns);
        total += ns;
        if (!started) {
            std::fprintf(stderr, "burst: payment %d refused\n", i);
            return 5;
        }
        // No game runs: the next visitor pays at once.
        session.timer("TimerZapuskIgr")->stop();
        // The window's loop runs a moment: the receipts whose orders are on
        // disk go out.
        QDeadlineTimer d(int(rng() % 8));
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        while (!d.hasExpired());
    }
    // The last receipts follow their orders to the disk.
    session.FlushHistory();
    QDeadlineTimer d(10000);
    while (session.historyWriter().waiting() > 0 && !d.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    session.FlushHistory();
    std::printf("burst: done payments=%d payment_longest_us=%lld payment_mean_us=%lld start_longest_us=%lld "
                "start_mean_us=%lld\n",
                count, payLongest / 1000, count ? payTotal / 1000 / count : 0, longest / 1000,
                count ? total / 1000 / count : 0);
    std::fflush(stdout);
    return 0;
}
