#pragma once
// System-wide hot keys on X11 for the game window: Delete (no modifier) and
// Ctrl+Space work while a game has the keyboard. The keys are grabbed on the
// root window over a connection of their own, read through a socket
// notifier; NumLock and CapsLock do not matter.
#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace kirvo::platform {

class GameHotKeys : public QObject {
    Q_OBJECT
public:
    explicit GameHotKeys(QObject* parent = nullptr);
    ~GameHotKeys() override;
    // Grabs (true) or releases the keys; false when there is no X server or
    // another program holds a key.
    bool SetRegistered(bool on);
    bool registered() const { return registered_; }

signals:
    void deletePressed();    // hot key id 46
    void ctrlSpacePressed(); // hot key id 32

private:
    void ReadEvents();
    void* display_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool registered_ = false;
    unsigned deleteCode_ = 0;
    unsigned spaceCode_ = 0;
};

} // namespace kirvo::platform
