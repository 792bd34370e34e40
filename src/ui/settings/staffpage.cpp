/*
 * Attaches staff-list behaviour to controls found by object name under `root`: the list, the name
 * and password edits and the add, edit and delete buttons. Choosing a row copies that staff entry
 * into the two edits; the buttons hand the edit texts and the selected row to `editor_`, and
 * `Apply` rebuilds the list and emits `changed` when the editor reports a change. The list is
 * always rebuilt from `st_.Settings.StaffList` in its own order, so a row number is the index of
 * its entry. If any of the three controls is missing, `list_` stays null and `Refresh`, `Add`,
 * `Edit`, `Delete` and `SortByColumn` do nothing.
 */
#include "ui/settings/staffpage.h"

#include "app/station.h"

#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace kirvo::ui {

StaffPage::StaffPage(QWidget* root, app::Station& station, Dialogs& dialogs, QObject* parent)
    : QObject(parent)
    , st_(station)
    , dialogs_(dialogs)
    , editor_(station.Settings.StaffList, dialogs)
{
    // A null root leaves `list_` null, so `Attached()` is false and the actions do nothing.
    if (!root)
        return;
    list_ = root->findChild<QTreeWidget*>(QStringLiteral("ListView4"));
    name_ = root->findChild<QLineEdit*>(QStringLiteral("Edit_FIO"));
    password_ = root->findChild<QLineEdit*>(QStringLiteral("Edit_IspCvOfPar"));
    // All three controls are needed; with any of them missing the page detaches by clearing
    // `list_`, and no signal or button is hooked up.
    if (!list_ || !name_ || !password_) {
        list_ = nullptr;
        return;
    }
    // The password is typed hidden, as it is shown hidden in the list.
    password_->setEchoMode(QLineEdit::Password);
    // Passwords longer than 20 characters cannot be typed here.
    password_->setMaxLength(20);
    list_->header()->setSectionsClickable(true);
    // The view never sorts itself: rows must keep the order of `StaffList`, because row numbers
    // are used as indices into it. Header clicks go to `SortByColumn`, which reorders the list
    // itself.
    list_->setSortingEnabled(false);
    connect(list_->header(), &QHeaderView::sectionClicked, this, &StaffPage::SortByColumn);
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* it) {
        // The current row is the index into `StaffList`; a null item, or a row with no entry (list
        // and record out of step), leaves the edits as they are.
        const int row = it ? list_->indexOfTopLevelItem(it) : -1;
        const QList<records::AListAdm>& staff = st_.Settings.StaffList;
        if (row < 0 || row >= staff.size())
            return;
        name_->setText(staff[row].Naim);
        password_->setText(staff[row].Parol);
    });
    const struct {
        const char* name;
        void (StaffPage::*slot)();
    } buttons[] = {{"Button_Adm_Dobav", &StaffPage::Add},
                   {"Button_Adm_Korrk", &StaffPage::Edit},
                   {"Button_Adm_Udal", &StaffPage::Delete}};
    // A button that `root` lacks is skipped. Each one found is connected, watched by
    // `eventFilter`, and kept so that `Refresh` can switch it on again.
    for (const auto& b : buttons)
        if (auto* btn = root->findChild<QPushButton*>(QString::fromLatin1(b.name))) {
            connect(btn, &QPushButton::clicked, this, b.slot);
            btn->installEventFilter(this);
            buttons_.append(btn);
        }
    Refresh();
}

bool StaffPage::eventFilter(QObject* watched, QEvent* e)
{
    // The staff buttons work whenever the page is shown; whatever switches
    // them off (the pages' enable couplings) is undone.
    if (e->type() == QEvent::EnabledChange)
        if (auto* b = qobject_cast<QPushButton*>(watched); b && !b->isEnabled())
            QMetaObject::invokeMethod(
                b, [b] { b->setEnabled(true); }, Qt::QueuedConnection);
    // The event always goes on to its target. The re-enable is queued, so `setEnabled(true)` runs
    // after the call that disabled the button has returned.
    return QObject::eventFilter(watched, e);
}

// Gives -1 when the page is detached or no row is current; the editor is handed that -1 as it is.
int StaffPage::Selected() const
{
    if (!list_ || !list_->currentItem())
        return -1;
    return list_->indexOfTopLevelItem(list_->currentItem());
}

void StaffPage::Refresh(int select)
{
    if (!list_)
        return;
    // Signals are blocked during the rebuild, so clearing the list and setting the current item do
    // not fire `currentItemChanged` and overwrite the edits.
    const QSignalBlocker block(list_);
    list_->clear();
    const QList<records::AListAdm>& staff = st_.Settings.StaffList;
    QList<QTreeWidgetItem*> items;
    // Row i shows the texts `StaffRowTexts` gives for entry i, so row and entry indices match.
    for (int i = 0; i < staff.size(); ++i)
        items << new QTreeWidgetItem(app::StaffRowTexts(staff, i));
    list_->addTopLevelItems(items);
    // With `select` out of range, including the default -1, no row is made current by this call.
    if (select >= 0 && select < items.size())
        list_->setCurrentItem(items[select]);
    // The buttons are switched on after every rebuild; pointers to deleted buttons are null and
    // are skipped.
    for (const auto& b : buttons_)
        if (b)
            b->setEnabled(true);
}

void StaffPage::Apply(const app::StaffEditResult& r)
{
    // Only a change the editor reports rebuilds the list, selecting the row it names, and emits
    // `changed` so that the settings get saved. Clearing the fields is decided separately, so it
    // can happen without a change.
    if (r.done) {
        Refresh(r.selected);
        emit changed();
    }
    if (r.clearFields) {
        name_->clear();
        password_->clear();
    }
}

void StaffPage::Add()
{
    if (list_)
        Apply(editor_.Add(name_->text(), password_->text()));
}

void StaffPage::Edit()
{
    if (list_)
        Apply(editor_.Edit(Selected(), name_->text(), password_->text()));
}

void StaffPage::Delete()
{
    if (list_)
        Apply(editor_.Delete(Selected()));
}

void StaffPage::SortByColumn(int column)
{
    // The list is rebuilt only when the editor says the order changed. No row is selected
    // afterwards.
    if (list_ && editor_.SortByColumn(column))
        Refresh();
}

} // namespace kirvo::ui
