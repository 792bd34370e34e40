/*
 * Passes the access-timer calls to the QTimer it wraps; that timer is not owned here and must
 * outlive this object.
 */
#include "ui/access/accesstimer.h"

#include <QTimer>

namespace kirvo::ui {

void WindowAccessTimer::Start(int intervalMs)
{
    timer_->setInterval(intervalMs);
    timer_->start();
}

void WindowAccessTimer::Stop()
{
    timer_->stop();
}

bool WindowAccessTimer::Active() const
{
    return timer_->isActive();
}

} // namespace kirvo::ui
