#pragma once
// The staff list on the administrator tab: behaviour attached to the
// controls the settings pages build there (ListView4, Edit_FIO,
// Edit_IspCvOfPar, Button_Adm_Dobav/Korrk/Udal), found by object name. The
// list shows passwords masked; the rules are app/staffeditor.h.
//
//   StaffPage staff(window.SettingsTabs(), station, dialogs);
//   staff.Refresh();   // after FillSettingsPage
#include "app/staffeditor.h"

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

namespace kirvo {
class Dialogs;
}
namespace kirvo::app {
struct Station;
}

namespace kirvo::ui {

class StaffPage : public QObject {
    Q_OBJECT
public:
    // `root` holds the controls (the settings tabs or the administrator tab).
    StaffPage(QWidget* root, app::Station& station, Dialogs& dialogs, QObject* parent = nullptr);
    bool Attached() const { return list_ != nullptr; }

    // The list filled from the staff list (passwords masked), the buttons on.
    void Refresh(int select = -1);
    void Add();
    void Edit();
    void Delete();
    void SortByColumn(int column);

    QTreeWidget* List() const { return list_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

signals:
    // The staff list changed: the settings are to be saved.
    void changed();

private:
    int Selected() const;
    void Apply(const app::StaffEditResult& r);

    app::Station& st_;
    Dialogs& dialogs_;
    app::StaffEditor editor_;
    QPointer<QTreeWidget> list_;
    QPointer<QLineEdit> name_;
    QPointer<QLineEdit> password_;
    QList<QPointer<QPushButton>> buttons_;
};

} // namespace kirvo::ui
