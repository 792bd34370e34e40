#pragma once
// The hidden automatic-entry field Edit_VvodDK of the main window: placed
// outside the visible area, it collects what a card reader that types the
// code sends. With automatic card entry on, cards in use and RFID off, a
// key pressed on the main window's visitor screens (the game window and the
// welcome page) moves the focus there and the key goes with it; in the
// settings and the cash desk the operator's typing stays where it is.
#include <QObject>
#include <functional>

class QLineEdit;
class QWidget;

namespace kirvo::records {
struct Settings;
}

namespace kirvo::ui {

class HiddenCardField : public QObject {
    Q_OBJECT
public:
    // `visitorScreen` tells whether the main window shows the game window
    // or the welcome page now.
    HiddenCardField(QWidget* window, const records::Settings& s, std::function<bool()> visitorScreen);
    QLineEdit* Field() const { return field_; }
    // Focus to the field when the rule is on (the game window mode starts).
    void TakeFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* window_;
    const records::Settings& s_;
    std::function<bool()> visitorScreen_;
    QLineEdit* field_;
};

} // namespace kirvo::ui
