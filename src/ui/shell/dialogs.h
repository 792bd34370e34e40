#pragma once
// The notice and question dialogs of the window side: the message framed by
// 15 blanks on each side, the caption text 15 "Внимание", the button set of
// the current language, and a sound first when the sound option is on.
#include "i18n/dialogs.h"

#include <QString>
#include <functional>

class QDialog;
class QMessageBox;
class QWidget;

namespace kirvo::records {
struct Settings;
}

namespace kirvo::ui {

// Runs a prepared message box and returns the button role chosen
// (QMessageBox::StandardButton). Tests replace it to answer without a person;
// the default shows the box modally. Pass an empty function to restore.
using MessageBoxRunner = std::function<int(QMessageBox& box)>;
void SetMessageBoxRunner(MessageBoxRunner runner);
int RunMessageBox(QMessageBox& box);

enum class SystemSound { Information, Warning, Question };
// The system sound; tests count the calls through SetSoundPlayer.
void PlaySystemSound(SystemSound s);
void SetSoundPlayer(std::function<void(SystemSound)> player);

// The information sound when IspolZvuk is on.
void BeepIfSound(const records::Settings& s);

class WindowDialogs : public kirvo::Dialogs {
public:
    // `settings` gives the sound option; either may be null.
    WindowDialogs(QWidget* parent, const records::Settings* settings);

    void ShowMsg(const QString& text) override { Notice(text, false); }
    bool AskYesNo(const QString& text) override { return Question(text, false); }

    // With `warning` the warning sound plays instead of the information one.
    void Notice(const QString& text, bool warning);
    bool Question(const QString& text, bool warning);

    void setParent(QWidget* parent) { parent_ = parent; }

private:
    void Sound(bool warning);
    QWidget* parent_;
    const records::Settings* settings_;
};

// Qt's own translation of its standard dialogs (file and folder pickers,
// input dialogs, their buttons), "qt_<name>.qm" of Qt's translation folder
// (or `folder`), in place of the one installed before; an empty name leaves
// Qt's English. False, with a warning on standard error, when the file does
// not load (the dialogs are then English).
bool InstallQtTranslation(const QString& name, const QString& folder = QString());
// The translation of the interface language (CurrentInterfaceLanguage).
bool FollowInterfaceLanguage();

// The manual: opened with the desktop's program for HTML documents, or,
// where the station has none (a bare kiosk session), shown in a window of
// the program. A missing file is said (text 68 and the path).
enum class HelpShown { Handler, Window, Missing };
// Hands a document to the desktop's program for it; false when there is none.
using DocumentHandler = std::function<bool(const QString& path)>;
bool OpenWithDesktopHandler(const QString& path);
// `handler` empty: OpenWithDesktopHandler. The window (modal, not blocking,
// deleted when closed) is given back through `window` when shown.
HelpShown ShowManual(QWidget* parent, const QString& path, Dialogs& dialogs, const DocumentHandler& handler = {},
                     QDialog** window = nullptr);

// The platform's error box (a failed write of the settings file and the
// like): no framing, no language set, the system's own look.
void ShowErrorBox(QWidget* parent, const QString& title, const QString& text);

// A plain message at the default position, before any window exists (the
// second start).
void ShowPlainMessage(const QString& text);

} // namespace kirvo::ui
