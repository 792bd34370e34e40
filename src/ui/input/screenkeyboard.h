#pragma once
// The on-screen keyboard AForm20: a text line with "Английская"
// (CheckBox_eng) above the program's own touch keyboard (Russian and US
// English layouts), semi-transparent by SpinEdit_ProzKl, kept where and as
// large as it was last closed (KeyboardWindowBounds). And the bindings of
// the touch options: text fields that open the keyboard and password fields
// that open the password pad when CheckBox_IspSensor and CheckBox_EkranKL
// are both on.
//
//   QString text = field->text();
//   if (ShowScreenKeyboard(parent, text, settings)) field->setText(text);
//   AttachScreenInput(window, settings);   // binds the named fields below
#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kirvo::records {
struct Settings;
}

namespace kirvo::ui {

class ScreenKeyboardDialog : public QDialog {
    Q_OBJECT
public:
    // `inputLayout`: InputKeyboardLayout (the national layout).
    ScreenKeyboardDialog(QWidget* parent, const QString& text, records::Settings& s, int inputLayout);
    QLineEdit* Line() const { return line_; }
    QCheckBox* English() const { return eng_; }
    // The key with this caption in the current layout.
    QPushButton* Key(const QString& caption) const;
    // The language of the keys now (1033 or the national one).
    int Language() const { return language_; }
    bool confirmed() const { return confirmed_; }
    QString text() const { return text_; }
    // InputKeyboardLayout once the keyboard has closed (either way): the
    // layout it was typing in, unless that is US English (then the one it
    // was given).
    int LayoutAfterClosing() const { return closingLayout_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    void BuildKeys();
    void Type(const QString& key);
    void IzmForm();
    void SwitchLanguage();
    records::Settings& s_;
    int inputLayout_;
    int closingLayout_;
    int language_;
    bool shift_ = false;
    bool typed_ = false;
    bool confirmed_ = false;
    QString text_;
    QWidget* panel_;
    QLineEdit* line_;
    QCheckBox* eng_;
    QWidget* keys_;
    QList<QPushButton*> keyButtons_;
};

// Opens the keyboard modally; true when Enter was pressed: `text` is then
// the cleaned text line. `layoutAfter`, when given, receives
// InputKeyboardLayout as the keyboard leaves it.
bool ShowScreenKeyboard(QWidget* parent, QString& text, records::Settings& s, int inputLayout = 1049,
                        int* layoutAfter = nullptr);

// The keyboard layout identifier of the desktop's current input language
// (1049 Russian, 1058 Ukrainian, 1059 Belarusian, 2057 UK English, else US
// English 1033). Tests give their own source; an empty one restores it.
int CurrentInputLayout();
void SetInputLayoutSource(std::function<int()> source);

// Whether both touch options are on.
bool ScreenInputInUse(const records::Settings& s);
// EditWithScreenKeyboard / EditWithPasswordPad: only with both touch options
// on and a visible, enabled field. A CANCEL on the password pad keeps the
// field's text. Return whether the field changed.
bool EditWithScreenKeyboard(QLineEdit* field, records::Settings& s, int inputLayout = 1049, int* layoutAfter = nullptr);
bool EditWithPasswordPad(QLineEdit* field, const records::Settings& s);

// The fields of the main window bound to the keyboard and to the pad.
QStringList ScreenKeyboardFields();
QStringList PasswordPadFields();
// Binds a click on every such field found under `root` (by object name).
// The settings are read at each click, so switching the options on or off
// takes effect at once. `inputLayout` gives InputKeyboardLayout and
// `storeInputLayout` takes it back when the keyboard closes.
void AttachScreenInput(QWidget* root, records::Settings& s, std::function<int()> inputLayout = {},
                       std::function<void(int)> storeInputLayout = {});

} // namespace kirvo::ui
