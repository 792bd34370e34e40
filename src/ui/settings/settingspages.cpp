/*
 * Connects the settings tabs to the station's settings record through the field table. The
 * constructor installs each page into its tab. Bind then pairs every displayed setting with its
 * control or radio group, and Connect wires the coupling triggers and the buttons.
 * FillSettingsPage shows the stored settings and ends with UpdateEnabling. ApplySettingsPage reads
 * the pages into a copy, hands it to app::ApplySettingsPage and refills the pages when the copy is
 * accepted. held_ keeps the fonts and printers chosen through dialogs between a fill and an apply,
 * because no bound control holds them.
 */
#include "ui/settings/settingspages.h"
#include "ui/report/reportdesigner.h"
#include "ui/report/reportprinter.h"
#include "ui/settings/adminsettingspage.h"
#include "ui/settings/cardssettingspage.h"
#include "ui/settings/databasesettingspage.h"
#include "ui/settings/enablecouplings.h"
#include "ui/settings/gamewindowsettingspage.h"
#include "ui/settings/mainsettingspage.h"
#include "ui/settings/receiptsettingspage.h"

#include "records/datetime.h"
#include "records/history.h"
#include "report/reportreceipt.h"
#include "report/reporttemplate.h"

#include "app/staffeditor.h"

#include "app/establishments.h"
#include "app/station.h"
#include "db/dblink.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "net/mail.h"
#include "records/actionlog.h"
#include "records/datetime.h"
#include "records/settingsfields.h"

#include <QAbstractSlider>
#include <QButtonGroup>
#include <QCameraDevice>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace kirvo::ui {

using records::FieldDesc;
using records::Settings;

// ---------------------------------------------------------------------------
// Radio groups: one setting, one value per button.

namespace {

// One button of a radio group, with the value its setting takes when that button is the checked
// one.
struct RadioButtonValue {
    const char* button;
    int value;
};
// A setting stored as one number together with the buttons that show it; Bind finds the group by
// the setting's name.
struct RadioGroupDesc {
    const char* setting;
    QList<RadioButtonValue> buttons;
};

// Built once on the first call. The values need not be consecutive: DbMode stores 0 for
// RadioBox_Local and 2 for RadioBox_Seti, so a stored 1 leaves both buttons unchecked in
// ShowValues.
const QList<RadioGroupDesc>& RadioGroups()
{
    static const QList<RadioGroupDesc> groups = {
        {"DbMode", {{"RadioBox_Local", 0}, {"RadioBox_Seti", 2}}},
        {"RadioBox_PoluSoob", {{"RadioBox_PoluSoob1", 1}, {"RadioBox_PoluSoob2", 2}}},
        {"RadioBox_Okrug",
         {{"RadioBox1", 1}, {"RadioBox2", 2}, {"RadioBox3", 3}, {"RadioBox4", 4}, {"RadioBox5", 5}, {"RadioBox6", 6}}},
        {"RadioBox_SkidDK", {{"RadioBox_SkidDK1", 0}, {"RadioBox_SkidDK2", 1}}},
        {"RadioBox_SbosNarDK", {{"RadioBox_SbosNarDK1", 0}, {"RadioBox_SbosNarDK2", 1}}},
        {"RadioBox_FotoLog", {{"RadioBox_FotoLog0", 0}, {"RadioBox_FotoLog1", 1}}},
        {"RadioBox_ZK", {{"RadioBox_ZK1", 0}, {"RadioBox_ZK2", 1}}},
        {"Radio_VibFisReg", {{"Radio_VibFisReg0", 0}, {"Radio_VibFisReg1", 1}}},
        {"Radio_MetodOtbrVD", {{"Radio_MetodOtbrVD0", 0}, {"Radio_MetodOtbrVD1", 1}}},
        {"Radio_ProizvOpl", {{"Radio_ProizvOpl0", 0}, {"Radio_ProizvOpl1", 1}, {"Radio_ProizvOpl2", 2}}},
        {"Radio_AutoLisIgrN", {{"Radio_AutoLisIgrN0", 0}, {"Radio_AutoLisIgrN1", 1}}},
    };
    return groups;
}

// Settings shown by a control of another name.
const char* ControlNameOf(const char* setting)
{
    // Only settings whose control carries a different object name are listed. Matching is by
    // string content, so the caller's pointer need not be the table's own.
    static const struct {
        const char* setting;
        const char* control;
    } map[] = {
        {"LanguageIndex", "OfficeComboBox_lang"},
        {"FotoLogCamera", "ComboBox_FotoLogKamera"},
    };
    for (const auto& m : map)
        if (qstrcmp(m.setting, setting) == 0)
            return m.control;
    // Every other setting is shown by a control named exactly like the setting.
    return setting;
}

// Settings that the pages hold without a simple control of their own: the
// fonts (font buttons), the printers (printer buttons), the column widths of
// ListView_DK and the current establishment (the switch button).
bool HeldSetting(const char* name)
{
    // Matches by prefix for the font and column-width families, so every FontUpper.*, FontLower.*
    // and ListView_DK.* field is skipped by Bind and by UnboundSettings alike.
    const QByteArrayView n(name);
    return n.startsWith("FontUpper.") || n.startsWith("FontLower.") || n.startsWith("ListView_DK.")
        || n == "ReportPrinter" || n == "ReceiptPrinter" || n == "CurrentEstablishmentID";
}

// A control takes the limits of its field: a number field its range and
// step (a field without one takes any count up to 999999), a text field
// stops at the stored length.
void LimitToField(QWidget* w, const FieldDesc& d)
{
    // A spin box whose field has no range still gets a wide one, because the Qt default of 0 to 99
    // would clamp larger stored counts.
    if (auto* s = qobject_cast<QSpinBox*>(w)) {
        if (d.ranged()) {
            s->setRange(d.minValue, d.maxValue);
            s->setSingleStep(d.step);
        } else {
            s->setRange(0, 999999);
        }
    } else if (auto* sl = qobject_cast<QAbstractSlider*>(w)) {
        // A slider whose field has no range keeps the range the form gave it.
        if (d.ranged()) {
            sl->setRange(d.minValue, d.maxValue);
            sl->setSingleStep(d.step);
            // Page Up and Page Down move ten steps, so a step of 5 gives a page of 50.
            sl->setPageStep(d.step * 10);
        }
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // The edit accepts maxLen - 1 characters, for example 30 for a maxLen of 31. A maxLen of 0
        // or 1 leaves the edit's own limit in place.
        if (d.maxLen > 1)
            e->setMaxLength(d.maxLen - 1);
    }
}

// Stored colours keep red in the low byte, green in the next and blue in the third, so 0x0000FF is
// pure red and 0xFF0000 is pure blue.
QColor FromBgr(int32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The inverse of FromBgr; alpha is dropped. QColor(10, 20, 30) becomes 0x1E140A.
int32_t ToBgr(const QColor& c)
{
    return int32_t(c.red() | (c.green() << 8) | (c.blue() << 16));
}

} // namespace

// ---------------------------------------------------------------------------

struct SettingsPages::Binding {
    // The field table entry, taken by address in Bind; UnboundSettings identifies bound fields by
    // that same address.
    const FieldDesc* field = nullptr;
    QWidget* widget = nullptr;               // single control
    QList<QPair<QRadioButton*, int>> radios; // radio group
    // Set only for radio groups, and then widget stays null. ShowValues and ReadValues test this
    // first to choose the radio branch.
    QButtonGroup* group = nullptr;
};

SettingsPages::SettingsPages(QTabWidget* tabs, app::Station& station, QObject* parent)
    : QObject(parent)
    , tabs_(tabs)
    , station_(station)
    , bindings_(new QList<Binding>)
{
    // Each page fills its tab of the main window.
    auto install = [this](const char* tabName, QWidget* page) {
        // Each tab must already exist in the main window's tab widget under this object name.
        QWidget* tab = tabs_->findChild<QWidget*>(QString::fromLatin1(tabName));
        Q_ASSERT(tab);
        // The layout belongs to the tab and the page is reparented into it, so the tab owns the
        // page and stretches it edge to edge.
        auto* layout = new QVBoxLayout(tab);
        layout->setContentsMargins(0, 0, 0, 0);
        page->setParent(tab);
        layout->addWidget(page);
    };
    // Pages are installed before Bind and Connect, because both find controls by searching tabs_
    // for object names.
    install("TabSheet_NOsn", mainPage_ = new MainSettingsPage);
    install("TabSheet_NKlient", gameWindowPage_ = new GameWindowSettingsPage);
    install("TabSheet_NChek", receiptPage_ = new ReceiptSettingsPage);
    install("TabSheet_NDK", cardsPage_ = new CardsSettingsPage(station_.Settings.CardHolderList));
    install("TabSheet_NAdm", adminPage_ = new AdminSettingsPage);
    install("TabSheet_NBD", databasePage_ = new DatabaseSettingsPage);
    // Bind runs only here. ShowValues and ReadValues walk only the bindings it made, so a control
    // created later is never bound.
    Bind();
    Connect();
    // Kept as a function so that FillCameras asks for the current video inputs on every fill; an
    // empty function lists no cameras.
    cameraLister_ = [] {
        QStringList names;
        for (const QCameraDevice& d : QMediaDevices::videoInputs())
            names << d.description();
        return names;
    };
    // held_ starts as the stored settings, so ReadValues has fonts and printers to copy even
    // before the first fill.
    held_ = station_.Settings;
}

SettingsPages::~SettingsPages()
{
    // bindings_ is owned through a raw pointer created in the constructor and deleted only here.
    delete bindings_;
}

QWidget* SettingsPages::Control(const QString& objectName) const
{
    // Searches every descendant of the tab widget, so object names must be unique across all
    // pages. The result is nullptr when no control has that name.
    return tabs_->findChild<QWidget*>(objectName);
}

// ---------------------------------------------------------------------------
// Binding through the field table.

void SettingsPages::Bind()
{
    // Keyed by setting name, so each field finds its radio group with one lookup.
    QHash<QString, const RadioGroupDesc*> radioGroups;
    for (const RadioGroupDesc& g : RadioGroups())
        radioGroups.insert(QString::fromLatin1(g.setting), &g);
    for (const FieldDesc& d : records::SettingsFields()) {
        // Only settings with a page are bound. The held ones are taken care of by FillSettingsPage
        // and ReadValues instead.
        if (d.role != records::FieldRole::Setting || d.page == '-' || HeldSetting(d.name))
            continue;
        const QString name = QString::fromLatin1(d.name);
        Binding b;
        b.field = &d;
        // A radio group takes precedence, so a setting such as RadioBox_ZK is never looked up as a
        // single widget.
        if (const RadioGroupDesc* g = radioGroups.value(name)) {
            // The group is parented to this object, which owns it.
            b.group = new QButtonGroup(this);
            for (const RadioButtonValue& v : g->buttons) {
                auto* r = tabs_->findChild<QRadioButton*>(QString::fromLatin1(v.button));
                // A listed button that is missing from the form is skipped here; the size check
                // below then drops the whole setting.
                if (!r)
                    continue;
                b.radios.append({r, v.value});
                b.group->addButton(r, v.value);
            }
            // A group is bound only when every listed button exists. Otherwise the setting stays
            // unbound and shows up in UnboundSettings.
            if (b.radios.size() != g->buttons.size())
                continue;
        } else {
            // Without a radio group the setting maps to one control, renamed through ControlNameOf
            // where the form uses another name.
            b.widget = Control(QString::fromLatin1(ControlNameOf(d.name)));
            // A setting without a control is left unbound rather than treated as an error.
            if (!b.widget)
                continue;
            // Limits are set before any value is shown, so values shown later are clamped to the
            // field's range rather than to the form's.
            LimitToField(b.widget, d);
        }
        // Bindings keep the field table's order, which is the order ShowValues and ReadValues
        // follow.
        bindings_->append(b);
    }
}

// Repeats Bind's filter and subtracts the fields that were bound. An empty result means every page
// setting found its control.
QStringList SettingsPages::UnboundSettings() const
{
    QSet<const FieldDesc*> bound;
    for (const Binding& b : *bindings_)
        bound.insert(b.field);
    QStringList r;
    for (const FieldDesc& d : records::SettingsFields())
        if (d.role == records::FieldRole::Setting && d.page != '-' && !HeldSetting(d.name) && !bound.contains(&d))
            r << QString::fromLatin1(d.name);
    return r;
}

// QFontComboBox is tested before QComboBox because every font combo box is also a combo box. Each
// branch uses whichever part of the field value, number or text, its control shows.
void SettingsPages::ShowValues(const Settings& s)
{
    for (const Binding& b : *bindings_) {
        const records::FieldValue v = b.field->get(s);
        if (b.group) {
            // A stored value without a button checks none.
            b.group->setExclusive(false);
            for (const auto& [r, value] : b.radios)
                r->setChecked(value == v.i);
            b.group->setExclusive(true);
        } else if (auto* c = qobject_cast<QCheckBox*>(b.widget)) {
            // Any nonzero number shows as ticked, and ReadValues writes back 1 or 0.
            c->setChecked(v.i != 0);
        } else if (auto* g = qobject_cast<QGroupBox*>(b.widget)) {
            g->setChecked(v.i != 0);
        } else if (auto* sp = qobject_cast<QSpinBox*>(b.widget)) {
            // A value outside the range set by LimitToField is clamped by the spin box, and
            // ReadValues then stores the clamped value.
            sp->setValue(int(v.i));
        } else if (auto* sl = qobject_cast<QAbstractSlider*>(b.widget)) {
            sl->setValue(int(v.i));
        } else if (auto* e = qobject_cast<QLineEdit*>(b.widget)) {
            e->setText(v.s);
            // The cursor goes to the start so that a long path shows its beginning.
            e->setCursorPosition(0);
        } else if (auto* fc = qobject_cast<QFontComboBox*>(b.widget)) {
            // A font combo box stores an item index, not a family name. An index outside the list
            // shows no selection.
            fc->setCurrentIndex(v.i >= 0 && v.i < fc->count() ? int(v.i) : -1);
        } else if (auto* cb = qobject_cast<QComboBox*>(b.widget)) {
            // Text fields match by visible text, as with the camera name. Number fields match by
            // item data, as with the language index. A value with no match shows no selection.
            if (b.field->code == records::FieldCode::Text)
                cb->setCurrentIndex(v.s.isEmpty() ? -1 : cb->findText(v.s));
            else
                cb->setCurrentIndex(cb->findData(int(v.i)));
        } else if (auto* pb = qobject_cast<QPushButton*>(b.widget)) {
            // A colour button.
            pb->setProperty("kirvoColor", int(v.i));
            // The colour number is also kept as a property, so ReadValues and ChooseColor read it
            // back unchanged.
            const QColor c = FromBgr(int32_t(v.i));
            // The caption is black on light colours and white on dark ones, split at a grey level
            // of 110.
            pb->setStyleSheet(
                QStringLiteral("background-color: %1; color: %2;")
                    .arg(c.name(), qGray(c.rgb()) > 110 ? QStringLiteral("black") : QStringLiteral("white")));
        }
    }
}

// Each field starts from its value in s, so the part of the field value that the control does not
// show passes through unchanged.
void SettingsPages::ReadValues(Settings& s) const
{
    for (const Binding& b : *bindings_) {
        records::FieldValue v = b.field->get(s);
        if (b.group) {
            // When no button is checked the earlier value is kept, which matches a ShowValues call
            // that found no button for it.
            for (const auto& [r, value] : b.radios)
                if (r->isChecked())
                    v.i = value;
        } else if (auto* c = qobject_cast<QCheckBox*>(b.widget)) {
            v.i = c->isChecked() ? 1 : 0;
        } else if (auto* g = qobject_cast<QGroupBox*>(b.widget)) {
            v.i = g->isChecked() ? 1 : 0;
        } else if (auto* sp = qobject_cast<QSpinBox*>(b.widget)) {
            v.i = sp->value();
        } else if (auto* sl = qobject_cast<QAbstractSlider*>(b.widget)) {
            v.i = sl->value();
        } else if (auto* e = qobject_cast<QLineEdit*>(b.widget)) {
            v.s = e->text();
        } else if (auto* fc = qobject_cast<QFontComboBox*>(b.widget)) {
            // -1 is stored when no font is selected.
            v.i = fc->currentIndex();
        } else if (auto* cb = qobject_cast<QComboBox*>(b.widget)) {
            // An unselected text combo box stores an empty string. An unselected number combo box
            // keeps the earlier value.
            if (b.field->code == records::FieldCode::Text)
                v.s = cb->currentIndex() < 0 ? QString() : cb->currentText();
            else if (cb->currentIndex() >= 0)
                v.i = cb->currentData().toInt();
        } else if (auto* pb = qobject_cast<QPushButton*>(b.widget)) {
            // Colour buttons hand back the number kept in their property, whether it came from
            // ShowValues or from ChooseColor.
            v.i = pb->property("kirvoColor").toInt();
        }
        b.field->set(s, v);
    }
    // The held values: fonts and printers as chosen, the column widths of
    // the card holder list as they are now.
    s.FontUpper = held_.FontUpper;
    s.FontLower = held_.FontLower;
    s.ReportPrinter = held_.ReportPrinter;
    s.ReceiptPrinter = held_.ReceiptPrinter;
    // The widths are read from the tree's header as it is now; kListViewDKColumns sets how many
    // are stored.
    if (auto* dk = tabs_->findChild<QTreeView*>(QStringLiteral("ListView_DK")))
        for (int i = 0; i < records::kListViewDKColumns; ++i)
            s.ListView_DK_Widths[size_t(i)] = dk->header()->sectionSize(i);
}

Settings SettingsPages::PageValues() const
{
    // Gives what an apply would read without applying anything. Starting from the station's
    // settings keeps the unbound settings as stored.
    Settings s = station_.Settings;
    ReadValues(s);
    return s;
}

// ---------------------------------------------------------------------------
// Filling and applying.

void FitColumnsToCaptions(QHeaderView* header)
{
    // A null header is ignored, so callers may pass the header of any view.
    if (!header)
        return;
    for (int i = 0; i < header->count(); ++i) {
        // A column of width 0 is one the operator has closed.
        if (header->isSectionHidden(i) || header->sectionSize(i) <= 0)
            continue;
        // Only widens: a stored width of 40 under a caption that needs 70 becomes 70, while a
        // wider column keeps its width.
        const int wanted = header->sectionSizeHint(i);
        if (header->sectionSize(i) < wanted)
            header->resizeSection(i, wanted);
    }
}

void SettingsPages::FillSettingsPage()
{
    const Settings& s = station_.Settings;
    // held_ is reset on every fill, so fonts or printers that were chosen but never applied are
    // dropped.
    held_ = s;
    // Cameras are listed before ShowValues so that the stored camera name can be found among the
    // items.
    FillCameras();
    ShowValues(s);
    // Staff access shows ticked only with staff to identify.
    if (auto* p = tabs_->findChild<QGroupBox*>(QStringLiteral("Panel_IspDanAdm")))
        p->setChecked(s.Panel_IspDanAdm && !s.StaffList.isEmpty());
    // The action log box as stored is remembered and passed to app::ApplySettingsPage on apply, so
    // the rules can compare it with the new state.
    rememberedVestiLog_ = s.CheckBox_VestiLog != 0;
    ShowFontButton("Button_FonVDv", s.FontUpper);
    ShowFontButton("Button_FonVDn", s.FontLower);
    // Printer names appear only as tooltips on their buttons.
    for (const char* n : {"Button_PrinterChek", "Button_PrinterOtchet"})
        if (auto* pb = tabs_->findChild<QPushButton*>(QString::fromLatin1(n)))
            pb->setToolTip(qstrcmp(n, "Button_PrinterChek") == 0 ? s.ReceiptPrinter : s.ReportPrinter);
    if (auto* dk = tabs_->findChild<QTreeView*>(QStringLiteral("ListView_DK"))) {
        // A stored width of 0 or less leaves its column alone; then every column is widened to fit
        // its caption.
        for (int i = 0; i < records::kListViewDKColumns; ++i)
            if (s.ListView_DK_Widths[size_t(i)] > 0)
                dk->header()->resizeSection(i, s.ListView_DK_Widths[size_t(i)]);
        FitColumnsToCaptions(dk->header());
    }
    // The day of the last day closing; the closings arrive with the cash
    // desk, until then today.
    if (auto* d = tabs_->findChild<QDateEdit*>(QStringLiteral("DateEdit_PokZD")))
        d->setDate(QDate::currentDate());
    // Lists and establishments come after the values, and UpdateEnabling comes last because it
    // reads the check states that were just shown.
    FillLists();
    FillEstablishments();
    UpdateEnabling();
}

bool SettingsPages::ApplySettingsPage()
{
    // The page values go into a copy, and the stored settings are passed separately for
    // app::ApplySettingsPage to change.
    Settings page = station_.Settings;
    ReadValues(page);
    // env_ is refilled from the station on every apply, so it carries the current link, dialogs,
    // data folder and database settings.
    env_.dialogs = station_.dialogs;
    env_.dataFolder = station_.DataFolder;
    env_.db = station_.Db;
    env_.dbSettings = dbSettings_;
    lastResult_ = app::ApplySettingsPage(station_.Settings, page, rememberedVestiLog_, env_);
    // A request to end the program takes precedence: the signal is emitted and the apply reports
    // failure.
    if (lastResult_.endProgram) {
        emit endProgramRequested();
        return false;
    }
    // On refusal the tab and field named by the result are brought forward. A tab index below 0
    // keeps the current tab, and an unknown field name focuses nothing.
    if (!lastResult_.applied) {
        if (lastResult_.tabIndex >= 0)
            tabs_->setCurrentIndex(lastResult_.tabIndex);
        if (QWidget* w = Control(lastResult_.focusField))
            w->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Show what the rules made of the values (fallbacks, digits, cleaning).
    FillSettingsPage();
    // applied is emitted after the refill, so listeners see pages that already show the accepted
    // settings.
    emit applied(lastResult_);
    return true;
}

void SettingsPages::ShowFontButton(const char* name, const records::TFon& f)
{
    auto* b = tabs_->findChild<QPushButton*>(QString::fromLatin1(name));
    if (!b)
        return;
    // An empty family shows as "-" followed by the size, for example "-, 12".
    b->setToolTip(QStringLiteral("%1, %2").arg(f.Na.isEmpty() ? QStringLiteral("-") : f.Na).arg(f.Si));
}

void SettingsPages::FillCameras()
{
    auto* cb = tabs_->findChild<QComboBox*>(QStringLiteral("ComboBox_FotoLogKamera"));
    if (!cb)
        return;
    // Clearing first keeps repeated fills from duplicating the camera list.
    cb->clear();
    if (cameraLister_)
        cb->addItems(cameraLister_());
}

void SettingsPages::FillLists()
{
    const Settings& s = station_.Settings;
    if (auto* t = tabs_->findChild<QTreeWidget*>(QStringLiteral("ListView_DKS"))) {
        t->clear();
        QList<QTreeWidgetItem*> items;
        for (const records::AListNarSkid& n : s.NarSkidList)
            items << new QTreeWidgetItem({money::FormatMoney(n.Summa), QString::number(n.Skidka)});
        t->addTopLevelItems(items);
    }
    // The card holder list is drawn by the card page itself.
    cardsPage_->ShowHolders();
    if (auto* t = tabs_->findChild<QTreeWidget*>(QStringLiteral("ListView4"))) {
        t->clear();
        QList<QTreeWidgetItem*> items;
        int no = 0;
        for (const records::AListAdm& a : s.StaffList)
            items << new QTreeWidgetItem({QString::number(++no), a.Naim, app::MaskedPassword(a.Parol)});
        t->addTopLevelItems(items);
    }
}

void SettingsPages::FillEstablishments()
{
    auto* t = tabs_->findChild<QTreeWidget*>(QStringLiteral("ListView_BD"));
    if (!t)
        return;
    t->clear();
    // Without a database link the establishment list stays empty.
    if (!station_.Db)
        return;
    for (const db::AListZav& z : station_.Db->establishments()) {
        auto* it = new QTreeWidgetItem({z.PREDPR, z.ZAVED, z.INN, z.ADR});
        it->setData(0, Qt::UserRole, z.ID);
        t->addTopLevelItem(it);
        // Making this row current also fills the establishment edits, through the handler that
        // Connect attached to ListView_BD.
        if (z.ID == station_.Settings.CurrentEstablishmentID)
            t->setCurrentItem(it);
    }
}

// ---------------------------------------------------------------------------
// Enable couplings.

bool SettingsPages::IsChecked(const char* name) const
{
    // A missing control, or one that is neither a button nor a group box, counts as unchecked. A
    // coupling that names it therefore holds only when it asks for unchecked.
    QWidget* w = Control(QString::fromLatin1(name));
    if (auto* c = qobject_cast<QAbstractButton*>(w))
        return c->isChecked();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->isChecked();
    return false;
}

void SettingsPages::UpdateEnabling()
{
    // What each control may be: a control named by several rows needs all
    // of them, so the order of the rows does not matter.
    QHash<QWidget*, bool> enabled;
    // need ANDs each requirement into the control's entry, so a single false from any source
    // disables the control.
    auto need = [&](QWidget* w, bool ok) {
        auto it = enabled.find(w);
        if (it == enabled.end())
            enabled.insert(w, ok);
        else
            *it = *it && ok;
    };
    // A row holds only when every named control is in its required state. For example,
    // Check_ZapIgrMenAvans needs CheckBox_IspDK, Radio_ProizvOpl1 and Check_IgrpoDK all checked.
    for (const EnableCoupling& row : EnableCouplings()) {
        bool holds = true;
        for (const ControlState& c : row.when)
            holds = holds && IsChecked(c.control) == c.checked;
        // Names without a control in the form are skipped.
        for (const char* name : row.enable)
            if (QWidget* w = Control(QString::fromLatin1(name)))
                need(w, holds);
    }
    // The card tab rule is added after the rows, so it can only narrow what the rows allow.
    FollowCardsBox(need);
    // These controls get false unconditionally, so they stay disabled even when the card box is
    // ticked.
    for (const char* name : ControlsWithoutAction())
        if (QWidget* w = Control(QString::fromLatin1(name)))
            need(w, false);
    // Only controls named by a row, lying on the card tab or listed as lacking an action are
    // touched; every other control keeps its enabled state.
    for (auto it = enabled.cbegin(); it != enabled.cend(); ++it)
        it.key()->setEnabled(it.value());
    // Runs last because it reads whether the date field has just been enabled.
    UpdateClearBD();
}

void SettingsPages::FollowCardsBox(const std::function<void(QWidget*, bool)>& need) const
{
    // Everything on the card tab but its first box follows that box. This
    // is the whole tab rather than a list of rows, so that what the card
    // windows attach to the tab's controls follows it without being named
    // here.
    const bool cards = IsChecked("CheckBox_IspDK");
    // Without the card tab nothing follows the box.
    QWidget* tab = tabs_->findChild<QWidget*>(QStringLiteral("TabSheet_NDK"));
    if (!tab)
        return;
    for (QWidget* w : tab->findChildren<QWidget*>()) {
        // Unnamed widgets are skipped, and so is the box itself, since it must stay usable to
        // switch the tab back on.
        if (w->objectName().isEmpty() || w->objectName() == u"CheckBox_IspDK")
            continue;
        // Containers such as frames are left out, because a disabled container would disable all
        // its children whatever their own entries say.
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w)
            || qobject_cast<QAbstractItemView*>(w) || qobject_cast<QLabel*>(w))
            need(w, cards);
    }
}

void SettingsPages::UpdateClearBD()
{
    // The clearing itself is not part of this program; the button only
    // shows whether the date would be accepted. The lowest date of the field
    // stands for an empty field.
    auto* d = tabs_->findChild<QDateEdit*>(QStringLiteral("DateEdit_ClearBD"));
    if (!d)
        return;
    std::optional<double> day;
    // A date at or below the field's minimum counts as empty and passes no day on.
    if (d->date().isValid() && d->date() > d->minimumDate())
        day = ToDayNumber(d->date());
    // A disabled date field never allows clearing, whatever date it holds.
    const bool allowed = d->isEnabled() && db::ClearBDAllowed(day, ServerNow());
    // The verdict is also stored on the field as a property.
    d->setProperty("kirvoClearAllowed", allowed);
    if (QWidget* b = Control(QStringLiteral("Button_ClearBD")))
        b->setEnabled(allowed);
}

// ---------------------------------------------------------------------------
// Buttons and choices.

void SettingsPages::Connect()
{
    // Every control a coupling reads, once.
    QSet<QString> read = {QStringLiteral("CheckBox_IspDK")};
    // Every control named in a condition, plus CheckBox_IspDK for the card tab, triggers a full
    // UpdateEnabling. The set connects each control once even when many rows read it.
    for (const EnableCoupling& row : EnableCouplings())
        for (const ControlState& c : row.when)
            read.insert(QString::fromLatin1(c.control));
    for (const QString& name : read) {
        QWidget* w = Control(name);
        // A radio button fires toggled both when it is checked and when it is unchecked, so
        // switching within a group runs the update twice.
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            connect(b, &QAbstractButton::toggled, this, &SettingsPages::UpdateEnabling);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            connect(g, &QGroupBox::toggled, this, &SettingsPages::UpdateEnabling);
    }
    // Changing the clearing date rechecks only the clearing button.
    if (auto* d = tabs_->findChild<QDateEdit*>(QStringLiteral("DateEdit_ClearBD")))
        connect(d, &QDateEdit::dateChanged, this, &SettingsPages::UpdateClearBD);

    // A button that is missing from the form is left unconnected without any message.
    auto onClick = [this](const char* name, auto fn) {
        if (auto* b = tabs_->findChild<QPushButton*>(QString::fromLatin1(name)))
            connect(b, &QPushButton::clicked, this, fn);
    };
    // Test e-mail: the mail settings the pages hold now, to the address typed
    // in the card holder's e-mail field. Incomplete settings switch the
    // played-game mail off and send nothing. The button waits for the result.
    onClick("Button_TestEmailDK", [this] {
        auto* button = tabs_->findChild<QPushButton*>(QStringLiteral("Button_TestEmailDK"));
        auto* field = tabs_->findChild<QLineEdit*>(QStringLiteral("Edit_EmailKientDK"));
        // Uses the values on the pages now, not the stored ones, so the mail settings can be
        // tested before they are applied.
        records::Settings values = PageValues();
        for (QString* t :
             {&values.Edit_PNLogin, &values.PasswordEdit_PNParol, &values.Edit_PNEmail, &values.Edit_PNHost})
            *t = t->trimmed();
        if (!net::MailSettingsComplete(values)) {
            // The stored setting is changed directly as well as the box, so the played-game mail
            // is off even if the pages are never applied.
            station_.Settings.Check_OtprEmailVV = 0;
            if (auto* box = tabs_->findChild<QCheckBox*>(QStringLiteral("Check_OtprEmailVV")))
                box->setChecked(false);
            return;
        }
        const std::optional<net::MailNotice> n = net::TestMail(values, field ? field->text() : QString());
        // Without a notice, or without a sender attached, the handler ends without doing anything.
        if (!n || !sendTestMail)
            return;
        // The button stays disabled until the sender reports back; the QPointer covers the case
        // where the button is deleted first.
        if (button)
            button->setEnabled(false);
        sendTestMail(values, *n, [button = QPointer<QPushButton>(button)](bool) {
            if (button)
                button->setEnabled(true);
        });
    });
    onClick("Button_lang",
            [this] { ChooseFile("Edit_lang", GetTextN(280), QStringLiteral("Language (*.lng);;All files (*)")); });
    onClick("Button_Fail_Chek", [this] {
        ChooseFile("EditF_Chek", GetTextN(281), QStringLiteral("Report template (*.xml);;All files (*)"));
    });
    onClick("Button_Fail_ZK", [this] {
        ChooseFile("EditF_ZK", GetTextN(1067), QStringLiteral("Report template (*.xml);;All files (*)"));
    });
    // The template designers edit the file the setting names (or the
    // built-in layout) and give back the setting to store.
    auto designer = [this](const char* edit, const char* builtIn) {
        // A designer whose edit field is missing does nothing.
        auto* e = tabs_->findChild<QLineEdit*>(QString::fromLatin1(edit));
        if (!e)
            return;
        // The receipt designer previews a sample order with the station's
        // settings, so its check knows the receipt's variables and lines.
        report::Report sample;
        // Sample data is built for every designer, but only the built-in receipt layout receives
        // the variables and the dataset.
        const records::AListOplIIgri order = report::SampleReceiptOrder(ServerNow());
        report::ReceiptDataSet lines(order);
        if (QLatin1String(builtIn) == QLatin1String(report::kReceiptReport)) {
            report::LoadBuiltInReport(QString::fromLatin1(builtIn), sample);
            report::SetReceiptVariables(sample, order, station_.Settings);
            // lines lives on this stack frame until the designer has closed, so the dataset
            // pointer stays valid while the report is shown.
            sample.setDataSet(QString::fromLatin1(report::kReceiptDataSet), &lines);
        }
        ReportDesigner d(sample, e->text(), station_.DataFolder, QString::fromLatin1(builtIn), tabs_->window());
        // The designer is modal; exec returns only once it has closed.
        d.exec();
        // The field changes only when the designer saved a non-empty setting that differs from the
        // current one.
        if (!d.savedSetting().isEmpty() && d.savedSetting() != e->text())
            e->setText(d.savedSetting());
    };
    onClick("Button_Disin_Chek", [designer] { designer("EditF_Chek", "frxReport_Chek"); });
    onClick("Button_Disin_ZK", [designer] { designer("EditF_ZK", "frxReport_ZakitKassi"); });
    onClick("Button_FileBD", [this] {
        // With RadioBox_Seti checked the dialog offers FireBird files first; otherwise the filter
        // is empty and any file is offered.
        auto* seti = tabs_->findChild<QRadioButton*>(QStringLiteral("RadioBox_Seti"));
        ChooseFile("Edit_FileBD", GetTextN(332),
                   seti && seti->isChecked() ? QStringLiteral("FireBird (*.GDB *.gdb);;All files (*)") : QString());
    });
    onClick("Button_IspFonIzobr", [this] {
        ChooseFile("Edit_IspFonIzobrS", GetTextN(1351),
                   QStringLiteral("Images (*.bmp *.jpg *.jpeg *.png);;All files (*)"));
    });
    onClick("Button_FotoPriv", [this] {
        ChooseFile("Edit_FotoPriv", GetTextN(1351), QStringLiteral("Images (*.bmp *.jpg *.jpeg *.png);;All files (*)"));
    });
    // Folder pickers store the chosen folder in native separators.
    onClick("Button_PapFonMuzk", [this] { ChooseFolder("Edit_PapFonMuzk", GetTextN(1352)); });
    onClick("Button_ZapReklVideo", [this] { ChooseFolder("Edit_ZapReklVideoS", GetTextN(1346)); });
    onClick("Button_ProizZVm", [this] { ChooseFolder("Edit_ProizZVs", GetTextN(1346)); });
    onClick("Button_FotoLogMesto", [this] { ChooseFolder("Edit_FotoLogMesto", GetTextN(1104)); });
    // Font and printer choices go to held_ rather than to a bound control.
    onClick("Button_FonVDv", [this] { ChooseFont(true); });
    onClick("Button_FonVDn", [this] { ChooseFont(false); });
    onClick("Color_FonVDv", [this] { ChooseColor("Color_FonVDv"); });
    onClick("Color_FonVDn", [this] { ChooseColor("Color_FonVDn"); });
    onClick("Button_PrinterChek", [this] { ChoosePrinter(true); });
    onClick("Button_PrinterOtchet", [this] { ChoosePrinter(false); });
    onClick("Button_ProvSoed", [this] { TestConnection(); });
    onClick("Button_DB_Smen", [this] { SwitchEstablishment(); });
    onClick("Button_DB_Dobav", [this] { CheckEstablishment(); });
    onClick("Button_DB_Korrk", [this] { CheckEstablishment(); });
    onClick("Button_DB_Udal", [this] { app::DeleteEstablishment(saveSettings_, station_.Db); });
    // A double click selects the row and switches to that establishment.
    if (auto* t = tabs_->findChild<QTreeWidget*>(QStringLiteral("ListView_BD")))
        connect(t, &QTreeWidget::itemDoubleClicked, this, [this, t](QTreeWidgetItem* it) {
            t->setCurrentItem(it);
            SwitchEstablishment();
        });
    onClick("Button_PokFotoLog", [this] { ShowPhotoLog(); });

    // Rows put their values into the edit fields.
    auto rowToEdits = [this](const char* list, std::initializer_list<QPair<int, const char*>> map) {
        auto* t = tabs_->findChild<QTreeWidget*>(QString::fromLatin1(list));
        if (!t)
            return;
        // Names are converted once, and the list is captured by value, so the handler can still
        // use it after this call returns.
        QList<QPair<int, QString>> m;
        for (const auto& p : map)
            m.append({p.first, QString::fromLatin1(p.second)});
        // A null item, as when the selection is cleared, leaves the edits as they are.
        connect(t, &QTreeWidget::currentItemChanged, this, [this, m](QTreeWidgetItem* it) {
            if (!it)
                return;
            for (const auto& [col, edit] : m)
                if (auto* e = tabs_->findChild<QLineEdit*>(edit))
                    e->setText(it->text(col));
        });
    };
    // Picking an establishment row copies its four columns into the matching edits.
    rowToEdits("ListView_BD", {{0, "Edit_PREDPR"}, {1, "Edit_ZAVED"}, {2, "Edit_INN"}, {3, "Edit_ADR"}});
    // ListView4 (staff) is driven by the staff page, which never shows a password.
    rowToEdits("ListView_DKS", {{0, "Calc_SkidNarDK1"}});
    // The second column goes to the spin box separately, because the helper fills only line edits.
    // Text that is not a number shows as 0.
    if (auto* t = tabs_->findChild<QTreeWidget*>(QStringLiteral("ListView_DKS")))
        connect(t, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* it) {
            if (auto* s = tabs_->findChild<QSpinBox*>(QStringLiteral("SpinEdit_SkidNarDK2")); s && it)
                s->setValue(it->text(1).toInt());
        });
    if (auto* t = tabs_->findChild<QTreeView*>(QStringLiteral("ListView_DK")))
        connect(t->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& cur) {
            const int row = cur.isValid() ? cur.row() : -1;
            // No current row, or a row outside the station's list, leaves the fields as they are.
            if (row < 0 || row >= station_.Settings.CardHolderList.size())
                return;
            const records::AListKlSkid& k = station_.Settings.CardHolderList[row];
            const QPair<const char*, QString> fields[] = {{"Edit_FIOKientDK", k.FIO},
                                                          {"Edit_AdresKientDK", k.Adres},
                                                          {"Edit_TelKientDK", k.Tel},
                                                          {"Edit_EmailKientDK", k.Email},
                                                          {"Edit_KodKientDK", k.Kod},
                                                          {"Edit_FotoKientDK", k.Foto},
                                                          {"CalcEdit_PredoplKientDK", money::FormatMoney(k.Avans)}};
            for (const auto& [name, text] : fields)
                if (auto* e = tabs_->findChild<QLineEdit*>(QString::fromLatin1(name)))
                    e->setText(text);
            if (auto* s = tabs_->findChild<QSpinBox*>(QStringLiteral("SpinEdit_SkidKientDK")))
                s->setValue(k.Skidka);
            // A day number under 10000 shows the field's minimum date.
            if (auto* d = tabs_->findChild<QDateEdit*>(QStringLiteral("DateEdit_DRKientDK")))
                d->setDate(k.DR >= 10000 ? FromDayNumber(k.DR).date() : d->minimumDate());
        });
}

void SettingsPages::ChooseFile(const char* editName, const QString& title, const QString& filter)
{
    auto* edit = tabs_->findChild<QLineEdit*>(QString::fromLatin1(editName));
    if (!edit)
        return;
    const QString data = station_.DataFolder;
    const QString current = edit->text().trimmed();
    QString start = data;
    // The dialog opens at the current file: an absolute path as given, a relative one by its file
    // name inside the data folder. An empty field opens the data folder.
    if (!current.isEmpty()) {
        const QFileInfo fi(current);
        start = QFileInfo(current).isAbsolute() ? current : QDir(data).filePath(fi.fileName());
    }
    const QString picked = QFileDialog::getOpenFileName(tabs_, title, start, filter);
    // A cancelled dialog, or a path that is not a regular file, changes nothing.
    if (picked.isEmpty() || !QFileInfo(picked).isFile())
        return;
    const QFileInfo fi(picked);
    // A file directly in the data folder is stored by name alone, compared without regard to case.
    // With data folder D:/Data, D:/data/chek.xml becomes chek.xml, while a file in a subfolder
    // keeps its full native path.
    const bool inData
        = QDir::cleanPath(fi.absolutePath()).compare(QDir::cleanPath(QDir(data).absolutePath()), Qt::CaseInsensitive)
        == 0;
    edit->setText(inData ? fi.fileName() : QDir::toNativeSeparators(fi.absoluteFilePath()));
}

void SettingsPages::ChooseFolder(const char* editName, const QString& title)
{
    auto* edit = tabs_->findChild<QLineEdit*>(QString::fromLatin1(editName));
    if (!edit)
        return;
    // The dialog starts at the folder in the field, and a cancel returns an empty string that
    // keeps the field as it is.
    const QString picked = QFileDialog::getExistingDirectory(tabs_, title, edit->text());
    if (!picked.isEmpty())
        edit->setText(QDir::toNativeSeparators(picked));
}

void SettingsPages::ChooseFont(bool upper)
{
    // The font is edited in held_, not in the stored settings, so it reaches them only through
    // ReadValues on apply.
    records::TFon& f = upper ? held_.FontUpper : held_.FontLower;
    // An empty family starts from the default font, and a size of 0 or less keeps the default
    // size.
    QFont font(f.Na.isEmpty() ? QFont().family() : f.Na);
    if (f.Si > 0)
        font.setPointSize(f.Si);
    font.setBold(f.St.testFlag(records::FontStyle::Bold));
    font.setItalic(f.St.testFlag(records::FontStyle::Italic));
    font.setUnderline(f.St.testFlag(records::FontStyle::Underline));
    font.setStrikeOut(f.St.testFlag(records::FontStyle::StrikeOut));
    auto* button = tabs_->findChild<QPushButton*>(QString::fromLatin1(upper ? "Button_FonVDv" : "Button_FonVDn"));
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, tabs_, button ? button->text() : QString());
    if (!ok)
        return;
    f.Na = chosen.family();
    // A pixel-sized font reports a point size of -1, so the previous size is kept.
    f.Si = chosen.pointSize() > 0 ? chosen.pointSize() : f.Si;
    // He stores the pixel line height of the chosen font.
    f.He = QFontMetrics(chosen).height();
    f.Pi = chosen.fixedPitch() ? records::FontPitch::Fixed : records::FontPitch::Default;
    // Style flags are rebuilt from scratch, so a flag the dialog turned off is cleared.
    records::FontStyles st;
    st.setFlag(records::FontStyle::Bold, chosen.bold());
    st.setFlag(records::FontStyle::Italic, chosen.italic());
    st.setFlag(records::FontStyle::Underline, chosen.underline());
    st.setFlag(records::FontStyle::StrikeOut, chosen.strikeOut());
    f.St = st;
    ShowFontButton(upper ? "Button_FonVDv" : "Button_FonVDn", f);
}

void SettingsPages::ChooseColor(const char* name)
{
    auto* b = tabs_->findChild<QPushButton*>(QString::fromLatin1(name));
    if (!b)
        return;
    // The dialog starts at the colour the button holds. A cancel returns an invalid colour and
    // changes nothing.
    const QColor c = QColorDialog::getColor(FromBgr(b->property("kirvoColor").toInt()), tabs_, GetTextN(285));
    if (!c.isValid())
        return;
    // The new colour is stored in the same red-in-low-byte order that ShowValues and ReadValues
    // use.
    b->setProperty("kirvoColor", ToBgr(c));
    b->setStyleSheet(QStringLiteral("background-color: %1; color: %2;")
                         .arg(c.name(), qGray(c.rgb()) > 110 ? QStringLiteral("black") : QStringLiteral("white")));
}

void SettingsPages::ChoosePrinter(bool receipt)
{
    // Like the fonts, the printer goes into held_ and reaches the settings only on apply.
    QString& name = receipt ? held_.ReceiptPrinter : held_.ReportPrinter;
    // The qualified name calls the free printer chooser rather than this member.
    name = ::kirvo::ui::ChoosePrinter(name, tabs_);
    if (auto* pb
        = tabs_->findChild<QPushButton*>(QString::fromLatin1(receipt ? "Button_PrinterChek" : "Button_PrinterOtchet")))
        pb->setToolTip(name);
}

void SettingsPages::TestConnection()
{
    auto text = [this](const char* n) {
        auto* e = tabs_->findChild<QLineEdit*>(QString::fromLatin1(n));
        return e ? e->text().trimmed() : QString();
    };
    // The typed file and server address are tested, not the stored ones. Without a link a message
    // is shown instead, and without dialogs nothing happens.
    if (station_.Db) {
        station_.Db->TestConnection(text("Edit_FileBD"), text("Edit_IPServer"));
    } else if (station_.dialogs) {
        station_.dialogs->ShowMsg(GetTextN(335));
    }
}

void SettingsPages::CheckEstablishment()
{
    // The rows of ZAVED belong to the shared database; only the names are
    // checked and the settings marked changed.
    auto text = [this](const char* n) {
        auto* e = tabs_->findChild<QLineEdit*>(QString::fromLatin1(n));
        return e ? e->text() : QString();
    };
    // settingsChanged is emitted only when the names pass the check.
    if (app::CheckEstablishmentNames(text("Edit_PREDPR"), text("Edit_ZAVED"), station_.dialogs))
        emit settingsChanged();
}

void SettingsPages::SwitchEstablishment()
{
    auto* t = tabs_->findChild<QTreeWidget*>(QStringLiteral("ListView_BD"));
    if (!t || !t->currentItem() || !station_.Db)
        return;
    // The ID comes from the item data set by FillEstablishments.
    const int id = t->currentItem()->data(0, Qt::UserRole).toInt();
    // When the ID is no longer in the database list only the ID is passed on; otherwise the full
    // row goes, the last match winning.
    db::AListZav row;
    row.ID = id;
    for (const db::AListZav& z : station_.Db->establishments())
        if (z.ID == id)
            row = z;
    app::SwitchEnv env;
    env.link = station_.Db;
    env.dbSettings = dbSettings_;
    env.dialogs = station_.dialogs;
    app::SwitchEstablishment(row, station_.Settings, env);
    const Settings& s = station_.Settings;
    // The firm's name fields are refreshed from the settings the switch wrote. The list is then
    // rebuilt so the new current row is marked.
    const QPair<const char*, QString> edits[] = {{"Edit_Name_Firm", s.Edit_Name_Firm},
                                                 {"Edit_Name_Zavd", s.Edit_Name_Zavd},
                                                 {"Edit_INN_Zavd", s.Edit_INN_Zavd},
                                                 {"Edit_Adr_Zavd", s.Edit_Adr_Zavd}};
    for (const auto& [name, value] : edits)
        if (auto* e = tabs_->findChild<QLineEdit*>(QString::fromLatin1(name)))
            e->setText(value);
    FillEstablishments();
    emit settingsChanged();
}

void SettingsPages::ShowPhotoLog()
{
    auto* e = tabs_->findChild<QLineEdit*>(QStringLiteral("Edit_FotoLogMesto"));
    const QString folder = records::PhotoLogFolderFor(station_.DataFolder, e ? e->text() : QString());
    // Only .jpg files count. The first photo in name order opens in the system viewer, and an
    // empty or missing folder opens nothing.
    const QStringList photos = QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    if (!photos.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(QDir(folder).filePath(photos.first())));
}

} // namespace kirvo::ui
