/*
 * Runs the card entry dialog by passing each control event and timer tick to cards::CardEntry.
 * Sync then copies the entry's title, holder fields, amounts and photo back into the form, arms
 * the auto-close and countdown timers, and closes the window once the entry reports closed. done
 * sends every exit through the entry, so the dialog's result matches the entry's confirmed flag;
 * it also stops the timers and unloads the reader. A process-wide runner replaces exec() when one
 * is set. The two Ask functions build the station's environment, run the dialog and read the
 * outcome from the entry.
 */
#include "ui/cards/carddialog.h"

#include "app/station.h"
#include "cards/photo/cardphoto.h"
#include "db/dblink.h"
#include "money/amounts.h"
#include "ui/input/screenkeyboard.h"
#include "ui/shell/dialogs.h"
#include "ui_carddialog.h"

#include <QKeyEvent>
#include <QPixmap>
#include <QTimer>

namespace kirvo::ui {

namespace {

// A function-local static, so the runner exists before its first use; an empty runner means exec()
// is used.
CardDialogRunner& Runner()
{
    static CardDialogRunner runner;
    return runner;
}

int Run(CardEntryDialog& dialog)
{
    // When a runner is set, it produces the result instead of the modal loop. Either way, callers
    // read the outcome from the entry, not from this return value.
    return Runner() ? Runner()(dialog) : dialog.exec();
}

} // namespace

// Counts live dialog objects. It rises in the constructor and falls in the destructor, so AnyOpen
// stays true until the object is destroyed, not just until it is closed.
int CardEntryDialog::openCount_ = 0;

void SetCardDialogRunner(CardDialogRunner runner)
{
    Runner() = std::move(runner);
}

CardEntryDialog::CardEntryDialog(records::Settings& s, int use, records::AListOplIIgri& order, Dialogs& dialogs,
                                 CardDialogEnv env, QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::CardEntryForm>())
    , s_(s)
    , env_(std::move(env))
{
    ++openCount_;
    ui_->setupUi(this);
    cards::CardEntryEnv ce;
    ce.db = env_.db;
    ce.photoFolder = env_.photoFolder;
    // The on-screen keyboard is offered only when both the touch screen option and the screen
    // keyboard option are on.
    ce.touchKeyboard = s.CheckBox_IspSensor && s.CheckBox_EkranKL;
    // The entry works on the settings' holder list and on the caller's order directly.
    entry_ = std::make_unique<cards::CardEntry>(s, use, s.CardHolderList, order, dialogs, ce);

    // The captions of the table; an overlong text stops the labelling, the
    // rest keep the form's own.
    QWidget* captioned[]
        = {ui_->Label_KodDK,          ui_->Label_FIOKientDK, ui_->Label_TelKientDK, ui_->Label_SkidKientDK,
           ui_->Label_PredoplKientDK, ui_->Button_OK,        ui_->Button_Cansel};
    const QStringList labels = entry_->Labels();
    // Labels go to the widgets in array order, the i-th label to the i-th widget. Labels beyond
    // the seventh are ignored, and a shorter list leaves the remaining widgets with the form's
    // text.
    for (int i = 0; i < labels.size() && i < int(std::size(captioned)); ++i) {
        if (auto* l = qobject_cast<QLabel*>(captioned[i]))
            l->setText(labels[i]);
        else if (auto* b = qobject_cast<QPushButton*>(captioned[i]))
            b->setText(labels[i]);
    }
    // The staff form has no phone, discount or advance fields, so only the code and name rows stay
    // visible.
    if (entry_->staffForm())
        for (QWidget* w :
             {static_cast<QWidget*>(ui_->Label_TelKientDK), static_cast<QWidget*>(ui_->Edit_TelKientDK),
              static_cast<QWidget*>(ui_->Label_SkidKientDK), static_cast<QWidget*>(ui_->SpinEdit_SkidKientDK),
              static_cast<QWidget*>(ui_->Label_PredoplKientDK), static_cast<QWidget*>(ui_->CalcEdit_PredoplKientDK)})
            w->hide();
    if (!entry_->codeEnabled()) {
        ui_->Label_KodDK->hide();
        ui_->PasswordEdit_KodDK->hide();
    }
    ui_->Button_OK->setVisible(entry_->okVisible());
    // ShowPhoto, run from Sync, decides whether this label or the no-photo placeholder is shown.
    ui_->Image_B->hide();

    autoClose_ = new QTimer(this);
    autoClose_->setObjectName(QStringLiteral("Timer_AutoClose"));
    // Single shot: Sync starts it only while it is inactive, so later Syncs never postpone a
    // running close.
    autoClose_->setSingleShot(true);
    countdown_ = new QTimer(this);
    countdown_->setObjectName(QStringLiteral("Timer_Countdown"));
    countdown_->setInterval(1000);
    readerTimer_ = new QTimer(this);
    readerTimer_->setObjectName(QStringLiteral("Timer_RFID"));
    // Polls the reader library every 700 ms. It is started only in showEvent, and only when the
    // entry uses the reader.
    readerTimer_->setInterval(700);
    connect(autoClose_, &QTimer::timeout, this, &CardEntryDialog::AutoCloseFired);
    connect(countdown_, &QTimer::timeout, this, &CardEntryDialog::CountdownTick);
    connect(readerTimer_, &QTimer::timeout, this, &CardEntryDialog::ReaderTick);

    connect(ui_->PasswordEdit_KodDK, &QLineEdit::textChanged, this, &CardEntryDialog::CodeEdited);
    connect(ui_->Edit_FIOKientDK, &QLineEdit::textEdited, this, [this](const QString& t) { entry_->NameChanged(t); });
    connect(ui_->Edit_TelKientDK, &QLineEdit::textEdited, this, [this](const QString& t) { entry_->PhoneChanged(t); });
    connect(ui_->Button_OK, &QPushButton::clicked, this, &CardEntryDialog::Confirm);
    connect(ui_->Button_Cansel, &QPushButton::clicked, this, &CardEntryDialog::reject);
    // The code, name and phone fields open the on-screen input on a touch
    // screen.
    AttachScreenInput(this, s_);
    // The first Sync puts the entry's starting state on the form. If the entry is already closed,
    // done runs before the dialog is ever shown.
    Sync();
    ui_->PasswordEdit_KodDK->setFocus();
}

CardEntryDialog::~CardEntryDialog()
{
    reader_.Unload();
    --openCount_;
}

void CardEntryDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Stays on top when the main window does.
    if (QWidget* top = parentWidget() ? parentWidget()->window() : nullptr;
        top && (top->windowFlags() & Qt::WindowStaysOnTopHint) && !(windowFlags() & Qt::WindowStaysOnTopHint)) {
        // Changing window flags hides a widget, so show() is called again to bring the dialog
        // back.
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        show();
    }
    // The active timer marks that the library is already loaded, so later show events do not load
    // it again.
    if (entry_->usesReader() && !readerTimer_->isActive()) {
        reader_.Load(env_.readerLibrary);
        readerTimer_->start();
    }
}

void CardEntryDialog::keyPressEvent(QKeyEvent* e)
{
    // Enter goes to the entry instead of the default button, so it can never accept the dialog
    // behind the entry's back.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        entry_->EnterKey();
        Sync();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

// This does not close the window by itself: it cancels the entry, and Sync closes the window once
// the entry reports closed.
void CardEntryDialog::reject()
{
    entry_->Cancel();
    Sync();
}

void CardEntryDialog::done(int r)
{
    // Every way out goes through the entry, so its result is the dialog's.
    if (!entry_->closed()) {
        // A close the entry did not decide, such as a direct call of done, is turned into a cancel
        // with a Rejected result.
        entry_->Cancel();
        r = QDialog::Rejected;
    }
    // Set first, so Sync and reader ticks that arrive during shutdown return at once.
    finished_ = true;
    autoClose_->stop();
    countdown_->stop();
    readerTimer_->stop();
    reader_.Unload();
    QDialog::done(r);
}

void CardEntryDialog::CodeEdited(const QString& text)
{
    // The entry may drop characters. The field is rewritten with what it kept, with signals
    // blocked so this does not re-enter CodeEdited.
    const QString kept = entry_->CodeChanged(text);
    if (kept != text) {
        const QSignalBlocker block(ui_->PasswordEdit_KodDK);
        ui_->PasswordEdit_KodDK->setText(kept);
    }
    Sync();
}

void CardEntryDialog::Confirm()
{
    // A hidden OK button means confirming is not offered. The isVisible check still lets a dialog
    // that is not shown, as in tests, confirm.
    if (!ui_->Button_OK->isVisible() && isVisible())
        return;
    entry_->Confirm();
    Sync();
}

void CardEntryDialog::ReaderTick()
{
    if (finished_)
        return;
    // Only a new card read changes anything. The code is written with signals blocked, so
    // CodeChanged does not run again on the entry's own text.
    if (entry_->ReaderTick(reader_)) {
        {
            const QSignalBlocker block(ui_->PasswordEdit_KodDK);
            ui_->PasswordEdit_KodDK->setText(entry_->codeText());
        }
        BeepIfSound(s_);
        Sync();
    }
}

void CardEntryDialog::CountdownTick()
{
    entry_->CountdownTick();
    Sync();
}

void CardEntryDialog::AutoCloseFired()
{
    entry_->AutoCloseFired();
    Sync();
}

void CardEntryDialog::Sync()
{
    if (finished_)
        return;
    const cards::CardEntry& e = *entry_;
    setWindowTitle(e.title());
    // Texts are set only when they differ, so a field being typed in keeps its cursor position.
    if (ui_->Edit_FIOKientDK->text() != e.nameText())
        ui_->Edit_FIOKientDK->setText(e.nameText());
    if (ui_->Edit_TelKientDK->text() != e.phoneText())
        ui_->Edit_TelKientDK->setText(e.phoneText());
    ui_->Edit_FIOKientDK->setReadOnly(e.holderFieldsReadOnly());
    ui_->Edit_TelKientDK->setReadOnly(e.holderFieldsReadOnly());
    if (e.amountsShown()) {
        ui_->SpinEdit_SkidKientDK->setValue(e.percentShown());
        ui_->CalcEdit_PredoplKientDK->setText(money::FormatMoney(e.advanceShown()));
    }
    ShowPhoto();
    // Closing is checked after the form is updated, so the final state is shown; the return skips
    // re-arming the timers.
    if (e.closed()) {
        done(e.confirmed() ? QDialog::Accepted : QDialog::Rejected);
        return;
    }
    // An autoCloseMs of 0 means no automatic close.
    if (e.autoCloseMs() > 0 && !autoClose_->isActive()) {
        autoClose_->setInterval(e.autoCloseMs());
        autoClose_->start();
    }
    if (e.countdownRunning() && !countdown_->isActive())
        countdown_->start();
}

void CardEntryDialog::ShowPhoto()
{
    const cards::HolderPhoto& p = entry_->photo();
    QPixmap pic;
    // A picture stored in the database takes precedence over a file path.
    if (!p.blob.isEmpty())
        pic = QPixmap::fromImage(cards::PhotoFromBlob(p.blob));
    else if (!p.file.isEmpty())
        pic.load(p.file);
    const bool shown = !pic.isNull();
    if (shown)
        ui_->Image_B->setPixmap(pic.scaled(ui_->Image_B->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    ui_->Image_B->setVisible(shown);
    ui_->Image_NotFoto_B->setVisible(!shown);
}

CardDialogEnv StationCardEnv(app::Station& station, std::unique_ptr<cards::CardDatabase>& db)
{
    CardDialogEnv env;
    // A link is given only in server mode with an open database. Otherwise env.db stays null and
    // the entry works without a database.
    if (station.Settings.DbMode == db::kDbServer && station.Db) {
        // Owned by the caller's db pointer, which must outlive the dialog, since env holds only
        // the raw pointer.
        db = std::make_unique<cards::LinkCardDatabase>(*station.Db);
        env.db = db.get();
    }
    env.photoFolder = station.PhotoFolder;
    env.readerLibrary = cards::ReaderLibraryPath(station.Config.CardReaderLibrary, station.DataFolder);
    return env;
}

bool AskDiscountCard(QWidget* parent, app::Station& station, records::AListOplIIgri& order)
{
    std::unique_ptr<cards::CardDatabase> db;
    RecordingDialogs silent;
    // Without station dialogs, messages go to a local RecordingDialogs, so the entry can still
    // report them without showing anything.
    Dialogs& dialogs = station.dialogs ? *station.dialogs : static_cast<Dialogs&>(silent);
    CardEntryDialog dlg(station.Settings, cards::kUsePayment, order, dialogs, StationCardEnv(station, db), parent);
    Run(dlg);
    // The outcome is taken from the entry, not from Run's return value.
    return dlg.entry().confirmed();
}

std::optional<QString> AskStaffCard(QWidget* parent, app::Station& station)
{
    std::unique_ptr<cards::CardDatabase> db;
    RecordingDialogs silent;
    Dialogs& dialogs = station.dialogs ? *station.dialogs : static_cast<Dialogs&>(silent);
    // The staff dialog fills an order of its own; nobody pays here.
    records::AListOplIIgri order;
    CardEntryDialog dlg(station.Settings, cards::kUseStaff, order, dialogs, StationCardEnv(station, db), parent);
    Run(dlg);
    if (!dlg.entry().confirmed())
        return std::nullopt;
    // The code the staff member entered or read, as the entry holds it.
    return dlg.entry().enteredCode();
}

} // namespace kirvo::ui
