#pragma once
// The notice and question dialogs of the window side: the message framed by
// 15 blanks on each side, the caption text 15 "Внимание", the button set of
// the current language, and a sound first when the sound option is on.
#include "i18n/dialogs.h"

#include <QString>
#include <functional>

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

// The platform's error box (a failed write of the settings file and the
// like): no framing, no language set, the system's own look.
void ShowErrorBox(QWidget* parent, const QString& title, const QString& text);

// A plain message at the default position, before any window exists (the
// second start).
void ShowPlainMessage(const QString& text);

} // namespace kirvo::ui
