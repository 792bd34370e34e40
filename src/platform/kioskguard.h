#pragma once
// The program's side of the kiosk guard process (kirvo-kiosk-guard, see
// kioskpolicy.h): starts it, tells it to hide and show the panels, and ends
// it. Everything is best effort: without an X display or without the guard
// program the calls do nothing and say so.
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

namespace kirvo::platform {

class KioskGuard : public QObject {
    Q_OBJECT
public:
    explicit KioskGuard(QObject* parent = nullptr);
    ~KioskGuard() override; // Stop()

    // The guard program next to the running program (or `program` when set).
    static QString DefaultProgram();
    // The note of hidden panels kept for a guard that was killed.
    static QString DefaultNotePath();

    // Starts the guard: the keys grabbed with `grabKeys`, the panels hidden
    // with `hidePanels`. Waits up to `timeoutMs` for it to be ready. A guard
    // already running is stopped first. False when it could not start.
    bool Start(bool grabKeys, bool hidePanels, const QString& program = QString(), int timeoutMs = 5000);
    bool Running() const;
    // The key combinations another client (the window manager) held, as the
    // guard reported them.
    QStringList FailedGrabs() const { return failed_; }
    int GrabbedCount() const { return grabbed_; }

    // Panels and docks hidden / shown again; the number of windows.
    int HidePanels(int timeoutMs = 3000);
    int ShowPanels(int timeoutMs = 3000);
    bool PanelsHidden() const { return hidden_; }

    // Panels shown, keys let go, the guard ended.
    void Stop(int timeoutMs = 3000);

private:
    QString Ask(const QByteArray& command, const QByteArray& answerPrefix, int timeoutMs);
    QProcess* proc_ = nullptr;
    QStringList failed_;
    int grabbed_ = 0;
    bool hidden_ = false;
};

} // namespace kirvo::platform
