/*
 * Asks operator-access questions through windows: a masked line dialog, the password pad, or a
 * staff-card callback. PasswordDialog turns to the pad when the CheckBox_IspSensor setting is on.
 * StaffCard uses the callback set with SetStaffCard, else the masked line. MayAskAgain ends
 * repeated asking once StopAsking has run or the application is shutting down.
 */
#include "ui/access/accessprompts.h"

#include "i18n/texts.h"
#include "records/settings.h"
#include "ui/input/pads.h"
#include "ui/input/passwordpaddialog.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>

namespace kirvo::ui {

std::optional<QString> WindowAccessPrompts::AskLine(const QString& objectName, const QString& title,
                                                    const QString& prompt)
{
    QInputDialog dlg(parent_);
    dlg.setObjectName(objectName);
    dlg.setWindowTitle(title);
    dlg.setLabelText(prompt);
    // Password echo masks the typed code, and the hints ask an on-screen keyboard for digits and
    // keep the text out of prediction.
    dlg.setTextEchoMode(QLineEdit::Password);
    dlg.setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData);
    // Any result but Accepted gives nullopt, while an accepted empty line gives an empty string,
    // so callers can tell cancelling from a blank answer.
    if (RunPad(dlg) != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

std::optional<QString> WindowAccessPrompts::PasswordPad()
{
    return ShowPasswordPad(parent_, QString(), s_);
}

std::optional<QString> WindowAccessPrompts::PasswordDialog()
{
    // With CheckBox_IspSensor set, the pad replaces the masked line.
    if (s_.CheckBox_IspSensor)
        return PasswordPad();
    return AskLine(QStringLiteral("PasswordDialog1"), GetTextOr(279, "Введите пароль"),
                   GetTextOr(208, "Пароль") + QStringLiteral(": "));
}

std::optional<QString> WindowAccessPrompts::StaffCard()
{
    if (staffCard_)
        return staffCard_();
    // Without the card dialog (a window with no station) the card's code
    // is typed, or typed by a reader that acts as a keyboard.
    return AskLine(QStringLiteral("AForm12"), GetTextOr(478, "Идентификация персонала"),
                   GetTextOr(448, "Код Карты") + QStringLiteral(": "));
}

bool WindowAccessPrompts::MayAskAgain()
{
    // QCoreApplication::closingDown becomes true once the application is being torn down, so no
    // new dialog opens then.
    return !stopped_ && !QCoreApplication::closingDown();
}

} // namespace kirvo::ui
