/*
 * Message boxes and sounds for the window side. Two process-wide function-local statics hold a
 * replaceable box runner and sound player. Every box here goes through RunMessageBox, so a runner
 * that has been set answers all of them. PlaySystemSound falls back to the application bell.
 * WindowDialogs plays its sound, frames the text, puts the current language's words on the
 * buttons, and keeps the box above a stay-on-top window.
 */
#include "dialogs.h"

#include "app/startup.h"
#include "i18n/texts.h"
#include "records/settings.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace kirvo::ui {

namespace {

MessageBoxRunner& Runner()
{
    // Created on first use and shared by the whole process; it stays empty until
    // SetMessageBoxRunner gives it a function.
    static MessageBoxRunner r;
    return r;
}

std::function<void(SystemSound)>& Player()
{
    static std::function<void(SystemSound)> p;
    return p;
}

QString Caption()
{
    const QString c = GetTextN(15);
    // An empty text 15 falls back to the built-in caption.
    return c.isEmpty() ? QStringLiteral("Внимание") : c;
}

// Dialogs stay above the main window when it stays on top.
void KeepOnTop(QMessageBox& box, QWidget* parent)
{
    if (parent && parent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

} // namespace

void SetMessageBoxRunner(MessageBoxRunner runner)
{
    Runner() = std::move(runner);
}

int RunMessageBox(QMessageBox& box)
{
    if (Runner())
        return Runner()(box);
    box.exec();
    // Closing the box with Escape makes the escape button the clicked one, so its standard button
    // is returned.
    return box.standardButton(box.clickedButton());
}

void SetSoundPlayer(std::function<void(SystemSound)> player)
{
    Player() = std::move(player);
}

void PlaySystemSound(SystemSound s)
{
    if (Player()) {
        Player()(s);
        return;
    }
    // The desktop gives one bell for every kind of system sound.
    QApplication::beep();
}

void BeepIfSound(const records::Settings& s)
{
    if (s.IspolZvuk)
        PlaySystemSound(SystemSound::Information);
}

WindowDialogs::WindowDialogs(QWidget* parent, const records::Settings* settings)
    : parent_(parent)
    , settings_(settings)
{
}

void WindowDialogs::Sound(bool warning)
{
    if (settings_ && settings_->IspolZvuk)
        PlaySystemSound(warning ? SystemSound::Warning : SystemSound::Information);
}

void WindowDialogs::Notice(const QString& text, bool warning)
{
    // The sound comes first because RunMessageBox blocks until the box is answered.
    Sound(warning);
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, Caption(),
                    app::FramedMessage(text), QMessageBox::Ok, parent_);
    box.setObjectName(QStringLiteral("ShowMsg"));
    box.button(QMessageBox::Ok)->setText(CurrentDialogKit().ok);
    KeepOnTop(box, parent_);
    box.setEscapeButton(QMessageBox::Ok);
    RunMessageBox(box);
}

bool WindowDialogs::Question(const QString& text, bool warning)
{
    Sound(warning);
    QMessageBox box(QMessageBox::Question, Caption(), app::FramedMessage(text),
                    QMessageBox::Yes | QMessageBox::No, parent_);
    box.setObjectName(QStringLiteral("AskYesNo"));
    const DialogKitStrings kit = CurrentDialogKit();
    box.button(QMessageBox::Yes)->setText(kit.yes);
    box.button(QMessageBox::No)->setText(kit.no);
    // Escape counts as No, so dismissing the question returns false.
    box.setEscapeButton(QMessageBox::No);
    KeepOnTop(box, parent_);
    // A runner that returns anything other than Yes counts as No.
    return RunMessageBox(box) == QMessageBox::Yes;
}

void ShowErrorBox(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    KeepOnTop(box, parent);
    RunMessageBox(box);
}

void ShowPlainMessage(const QString& text)
{
    // There is no parent, no stay-on-top copy and no framing, so this works before any window
    // exists.
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(app::kProgramTitle), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("PlainMessage"));
    RunMessageBox(box);
}

} // namespace kirvo::ui
