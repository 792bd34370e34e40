/*
 * Builds the modal action menu: one row of buttons, each bound to a menu choice.
 * ActionMenuLayoutFor decides whether logout and cash-day closing show, and it sets the dialog
 * width. A click stores the choice and accepts, but switching off asks yes/no first.
 * ShowActionMenu runs the dialog through RunPad and returns the stored choice as an int.
 */
#include "ui/access/actionmenu.h"

#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "records/settings.h"
#include "ui/input/pads.h"
#include "ui/input/passwordpaddialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace kirvo::ui {

namespace {

// A caption of two lines, broken at the blank nearest its middle, so that
// long captions fit the narrow buttons.
QString TwoLines(const QString& text)
{
    // This picks the blank nearest the middle, and the strict comparison keeps the earlier blank
    // on a tie. For "Close the cash day" (18 chars, middle 9), the blanks at 5, 9 and 14 lie 4, 0
    // and 5 from it, so 9 wins.
    int best = -1;
    for (int i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char(' ') && (best < 0 || qAbs(i - text.size() / 2) < qAbs(best - text.size() / 2)))
            best = i;
    // Captions shorter than 14 characters, or with no blank, stay on one line.
    if (best < 0 || text.size() < 14)
        return text;
    QString r = text;
    r[best] = QLatin1Char('\n');
    return r;
}

} // namespace

ActionMenuDialog::ActionMenuDialog(QWidget* parent, const records::Settings& s, Dialogs& dialogs)
    : QDialog(parent)
    , dialogs_(dialogs)
{
    setObjectName(QStringLiteral("TAForm18"));
    setModal(true);
    setWindowTitle(GetTextOr(1154, "Выберите действие"));
    const app::ActionMenuLayout l = app::ActionMenuLayoutFor(s);
    auto* row = new QHBoxLayout(this);
    // With no margins or spacing, the buttons touch each other and the dialog's edges.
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
        auto* btn = new QPushButton(TwoLines(GetTextOr(b.text, b.russian)), this);
        btn->setObjectName(QString::fromLatin1(b.name));
        btn->setFixedSize(app::kActionMenuButtonWidth, 120);
        btn->setAutoDefault(false);
        btn->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold;"));
        // Hidden buttons are still added and connected, but a hidden widget takes no room in the
        // layout.
        btn->setVisible(b.visible);
        row->addWidget(btn);
        // The choice is copied out because the buttons array is local to the constructor and is
        // gone before any click.
        const app::MenuChoice c = b.choice;
        connect(btn, &QPushButton::clicked, this, [this, c] { Choose(c); });
    }
    setFixedSize(l.width, 120);
}

QPushButton* ActionMenuDialog::Button(const char* objectName) const
{
    // This finds the button by its object name and gives nullptr when no child has that name.
    return findChild<QPushButton*>(QString::fromLatin1(objectName));
}

void ActionMenuDialog::Choose(app::MenuChoice c)
{
    // Every button closes the menu; the switch-off asks first, and a "No"
    // closes it without a choice.
    if (c == app::MenuChoice::SwitchOff
        && !dialogs_.AskYesNo(GetTextOr(1363, "Вы уверены, что хотите выключить аттракцион?"))) {
        // Declining the switch-off leaves None as the choice, so the caller sees no action.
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
    // RunPad's result is not used, because the answer is only the choice that Choose stored.
    RunPad(d);
    return int(d.choice());
}

} // namespace kirvo::ui
