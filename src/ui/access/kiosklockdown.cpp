#include "ui/access/kiosklockdown.h"

#include "platform/kioskpolicy.h"
#include "platform/x11keyboard.h"
#include "records/settings.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace kirvo::ui {

namespace {

void* X11Display()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return x11->display();
    return nullptr;
}

} // namespace

KioskLockdown::KioskLockdown(QWidget* window, QObject* parent)
    : QObject(parent)
    , window_(window)
{
    grabTimer_ = new QTimer(this);
    grabTimer_->setInterval(300);
    connect(grabTimer_, &QTimer::timeout, this, &KioskLockdown::HoldKeyboard);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this] { HoldKeyboard(); });
}

KioskLockdown::~KioskLockdown()
{
    Release();
}

void KioskLockdown::Start(bool swallowKeys, bool hidePanels)
{
    // Only on the X server the program's windows are on (never on another
    // display while the windows are drawn off screen, as in tests).
    if (!X11Display())
        return;
    swallowKeys_ = swallowKeys;
    if (swallowKeys || hidePanels)
        guard_.Start(swallowKeys, hidePanels, guardProgram_);
    if (swallowKeys) {
        qApp->installEventFilter(this);
        grabTimer_->start();
        HoldKeyboard();
    }
}

void KioskLockdown::ShowPanels(bool show)
{
    if (!X11Display())
        return;
    if (!guard_.Running()) {
        if (show)
            return;
        guard_.Start(false, true, guardProgram_);
        return;
    }
    if (show)
        guard_.ShowPanels();
    else
        guard_.HidePanels();
}

void KioskLockdown::SuspendKeyboardGrab(bool suspend)
{
    suspended_ = suspend;
    if (suspend)
        LetKeyboardGo();
    else
        HoldKeyboard();
}

void KioskLockdown::HoldKeyboard()
{
    const bool want = swallowKeys_ && !suspended_ && window_ && window_->isVisible()
        && QGuiApplication::applicationState() == Qt::ApplicationActive && !QApplication::activePopupWidget();
    if (!want) {
        // A popup of the program holds the keyboard itself.
        if (holding_ && !QApplication::activePopupWidget())
            LetKeyboardGo();
        return;
    }
    if (void* dpy = X11Display())
        holding_ = platform::HoldX11Keyboard(dpy, window_->winId());
}

void KioskLockdown::LetKeyboardGo()
{
    if (!holding_)
        return;
    holding_ = false;
    platform::ReleaseX11Keyboard(X11Display());
}

bool KioskLockdown::eventFilter(QObject* watched, QEvent* e)
{
    if (swallowKeys_ && (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (platform::IsSwallowed(k->nativeVirtualKey(), k->nativeModifiers())) {
            e->accept();
            return true;
        }
        // The same keys as Qt sees them, for platforms without native codes.
        const int key = k->key();
        const auto mods = k->modifiers();
        if (key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_Meta
            || (mods & Qt::AltModifier && (key == Qt::Key_F4 || key == Qt::Key_Tab || key == Qt::Key_Escape))
            || (mods & Qt::ControlModifier && key == Qt::Key_Escape)) {
            e->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, e);
}

void KioskLockdown::ApplyCursor(const records::Settings& s)
{
    const bool shown = platform::CursorShown(s.CheckBox_IspSensor != 0, s.CheckBox_Kursor != 0);
    if (shown)
        ShowCursor();
    else if (!cursorHidden_) {
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
        cursorHidden_ = true;
    }
}

void KioskLockdown::ShowCursor()
{
    if (!cursorHidden_)
        return;
    // Only the program's own hiding is undone.
    QGuiApplication::restoreOverrideCursor();
    cursorHidden_ = false;
}

void KioskLockdown::UpdateAutostart(bool on)
{
    platform::UpdateAutostart(on, QCoreApplication::applicationFilePath(), QCoreApplication::applicationDirPath());
}

bool KioskLockdown::PowerOff()
{
    return platform::RequestPowerOff();
}

void KioskLockdown::Release()
{
    grabTimer_->stop();
    if (swallowKeys_)
        qApp->removeEventFilter(this);
    LetKeyboardGo();
    swallowKeys_ = false;
    guard_.Stop();
    ShowCursor();
}

} // namespace kirvo::ui
