#pragma once
#include "app/access.h"

class QTimer;

namespace kirvo::ui {

// Timer_AutVihRP as the automatic-exit timer of operator access.
class WindowAccessTimer : public app::AccessTimer {
public:
    explicit WindowAccessTimer(QTimer* timer)
        : timer_(timer)
    {
    }
    void Start(int intervalMs) override;
    void Stop() override;
    bool Active() const override;

private:
    QTimer* timer_;
};

} // namespace kirvo::ui
