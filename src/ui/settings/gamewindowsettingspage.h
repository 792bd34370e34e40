#pragma once
// The "Игровое окно" settings tab (TabSheet_NKlient): the tiles, captions, background, media, system keys and payment
// options of the game window. The form is gamewindowsettingspage.ui; every control carries the object name of its
// setting.
#include <QWidget>

#include <memory>

namespace Ui {
class GameWindowSettingsPage;
}

namespace kirvo::ui {

class GameWindowSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit GameWindowSettingsPage(QWidget* parent = nullptr);
    ~GameWindowSettingsPage() override;

private:
    std::unique_ptr<Ui::GameWindowSettingsPage> ui_;
};

} // namespace kirvo::ui
