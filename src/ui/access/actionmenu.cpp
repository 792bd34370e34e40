#include "ui/access/actionmenu.h"

#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "ui/input/numpad.h"
#include "records/settings.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace kirvo::ui {

namespace {

QString TextOr(int n, const char* russian)
{
    const QString t = GetTextN(n);
    return t.isEmpty() || t == QStringLiteral("\u2014") ? QString::fromUtf8(russian) : t;
}

// A caption of two lines, broken at the blank nearest its middle, so that
// long captions fit the narrow buttons.
QString TwoLines(const QString& text)
{
    int best = -1;
    for (int i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char(' ') && (best < 0 || qAbs(i - text.size() / 2) < qAbs(best - text.size() / 2)))
            best = i;
    if (best < 0 || text.size() < 14)
        return text;
    QString r = text;
    r[best] = QLatin1Char('\n');
    return r;
}

} // namespace

ActionMenuDialog::ActionMenuDialog(QWidget* parent, const records::Settings& s, Dialogs& dialogs)
    : QDialog(parent), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("TAForm18"));
    setModal(true);
    setWindowTitle(TextOr(1154, "Выберите действие"));
    const app::ActionMenuLayout l = app::ActionMenuLayoutFor(s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const struct {
        const char* name;
        int text;
        const char* russian;
        app::MenuChoice choice;
        bool visible;
    } buttons[] = {
        {"ButtonLabel_VihodAdm", 1262, "Выход из режима", app::MenuChoice::Logout, l.logoutVisible},
        {"ButtonLabel_Zakrit_Kassa", 496, "Закрытие кассового дня", app::MenuChoice::CloseCashDay,
         l.closeCashDayVisible},
        {"ButtonLabel_Otchet", 136, "Закрытие кассы и Отчёты", app::MenuChoice::CashDesk, true},
        {"ButtonLabel_Nastr", 97, "Настройки", app::MenuChoice::Settings, true},
        {"ButtonLabel_Vikl_PC", 1361, "Выключение аттракциона", app::MenuChoice::SwitchOff, true},
    };
    for (const auto& b : buttons) {
        auto* btn = new QPushButton(TwoLines(TextOr(b.text, b.russian)), this);
        btn->setObjectName(QString::fromLatin1(b.name));
        btn->setFixedSize(app::kActionMenuButtonWidth, 120);
        btn->setAutoDefault(false);
        btn->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold;"));
        btn->setVisible(b.visible);
        row->addWidget(btn);
        const app::MenuChoice c = b.choice;
        connect(btn, &QPushButton::clicked, this, [this, c] { Choose(c); });
    }
    setFixedSize(l.width, 120);
}

QPushButton* ActionMenuDialog::Button(const char* objectName) const
{
    return findChild<QPushButton*>(QString::fromLatin1(objectName));
}

void ActionMenuDialog::Choose(app::MenuChoice c)
{
    // Every button closes the menu; the switch-off asks first, and a "No"
    // closes it without a choice.
    if (c == app::MenuChoice::SwitchOff && !dialogs_.AskYesNo(TextOr(1363, "Вы уверены, что хотите выключить аттракцион?"))) {
        choice_ = app::MenuChoice::None;
        reject();
        return;
    }
    choice_ = c;
    accept();
}

int ShowActionMenu(QWidget* parent, const records::Settings& s, Dialogs& dialogs)
{
    ActionMenuDialog d(parent, s, dialogs);
    RunPad(d);
    return int(d.choice());
}

// ---------------------------------------------------------------------------

std::optional<QString> WindowAccessPrompts::AskLine(const QString& objectName, const QString& title,
                                                    const QString& prompt)
{
    QInputDialog dlg(parent_);
    dlg.setObjectName(objectName);
    dlg.setWindowTitle(title);
    dlg.setLabelText(prompt);
    dlg.setTextEchoMode(QLineEdit::Password);
    dlg.setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData);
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
    if (s_.CheckBox_IspSensor)
        return PasswordPad();
    return AskLine(QStringLiteral("PasswordDialog1"), TextOr(279, "Введите пароль"),
                   TextOr(208, "Пароль") + QStringLiteral(": "));
}

std::optional<QString> WindowAccessPrompts::StaffCard()
{
    // The card dialog of the discount cards takes this over when it comes;
    // until then the card's code is typed, or typed by a reader that acts as
    // a keyboard.
    return AskLine(QStringLiteral("AForm12"), TextOr(279, "Введите пароль"), TextOr(208, "Пароль") + QStringLiteral(": "));
}

bool WindowAccessPrompts::MayAskAgain()
{
    return !stopped_ && !QCoreApplication::closingDown();
}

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
