/*
 * Connects the card holder tab's widgets, found by object name under root, to cards::CardRegister
 * for the holder list and to cards::ThresholdEditor for the discount threshold table. Button
 * handlers read the edit fields into HolderFields, call the register or the editor, and apply the
 * result they return: refresh and reselect, clear the fields, move focus, show a photo. SyncEnv
 * copies the station's photo folder, database mode and link into the register's environment before
 * register calls, because these settings can change between calls. Changes are announced through
 * the changed signal. An event filter makes the holder and threshold buttons follow the card
 * options, and PollReader copies a code read by the main window into the holder code field.
 */
#include "ui/cards/cardtab.h"

#include "ui/cards/cardholdermodel.h"

#include "app/station.h"
#include "cards/listreport.h"
#include "cards/photo/cardphoto.h"
#include "cards/resets.h"
#include "db/dblink.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/datetime.h"
#include "report/reportoutput.h"
#include "report/reporttemplate.h"
#include "ui/cards/carddialog.h"
#include "ui/cards/pictureviewer.h"
#include "ui/input/screenkeyboard.h"
#include "ui/shell/dialogs.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTreeView>
#include <QTreeWidget>

namespace kirvo::ui {

namespace {

// Buttons of the holder list, on while cards are in use.
const char* const kHolderButtons[]
    = {"Button_AddKlientDK", "Button_RedKlientDK", "Button_UdalKlientDK", "Button_PoiskDK",
       "Button_SpisDK",      "Button_FotoKientDK", "Button_TestEmailDK"};
// Buttons of the threshold table and the reset, on with the progressive kind.
const char* const kTableButtons[]
    = {"Button_AddNarSkidDK", "Button_RedNarSkidDK", "Button_UdalNarSkidDK", "Button_SbrosNarDK"};

// The holder edit fields.
const char* const kHolderEdits[]
    = {"Edit_FIOKientDK", "Edit_AdresKientDK",       "Edit_TelKientDK", "Edit_EmailKientDK",
       "Edit_KodKientDK", "CalcEdit_PredoplKientDK", "Edit_FotoKientDK"};

// An amount field with its sign: ParseAmount reads the amount without it.
// A text that is no number counts as 0 (the fields take numbers only).
double SignedAmount(const QString& text)
{
    // Example: " -12.50" is trimmed and loses its sign; if ParseAmount reads 12.5 from the rest,
    // the result is -12.5. The max clamps any negative parse to 0 before the sign is applied.
    QString t = text.trimmed();
    const bool negative = t.startsWith(u'-');
    if (negative)
        t.remove(0, 1);
    const double v = std::max(0.0, money::ParseAmount(t));
    return negative ? -v : v;
}

} // namespace

CardTab::CardTab(QWidget* root, app::Station& station, Dialogs& dialogs, QObject* parent)
    : QObject(parent)
    , root_(root)
    , st_(station)
    , dialogs_(dialogs)
{
    // The register edits the settings' holder list in place. Its environment gets the photo
    // helpers and the change callback here, and the rest in SyncEnv.
    register_ = std::make_unique<cards::CardRegister>(station.Settings.CardHolderList, dialogs, cards::RegisterEnv{});
    cards::RegisterEnv& env = register_->env();
    env.storePhoto
        = [](const QString& source, const QString& target) { return cards::StorePhotoScaled(source, target); };
    env.blobIsPicture = [](const QByteArray& blob) { return !cards::PhotoFromBlob(blob).isNull(); };
    // The register and the threshold editor both report changes through the changed signal.
    env.settingsChanged = [this] { emit changed(); };
    thresholds_
        = std::make_unique<cards::ThresholdEditor>(station.Settings.NarSkidList, dialogs, [this] { emit changed(); });
    // Without a root there are no widgets. The register and editor still exist, and handlers that
    // check list_ return at once.
    if (!root)
        return;
    list_ = root->findChild<QTreeView*>(QStringLiteral("ListView_DK"));
    table_ = root->findChild<QTreeWidget*>(QStringLiteral("ListView_DKS"));
    photo_ = root->findChild<QLabel*>(QStringLiteral("Image_B"));
    noPhoto_ = root->findChild<QLabel*>(QStringLiteral("Image_NotFoto_B"));
    // Without the holder list nothing is wired: no models, buttons, filters or validators are set
    // up.
    if (!list_) {
        list_ = nullptr;
        return;
    }

    // The list gets its own model over the register; the captions the form
    // (or the caption pass) gave the columns, and their widths, stay.
    QStringList headers;
    QList<int> widths;
    // Captions and widths are read from the current model before it is replaced, because setModel
    // resets the header.
    QAbstractItemModel* old = list_->model();
    for (int c = 0; c < cards::kCardColumnCount; ++c) {
        headers << (old ? old->headerData(c, Qt::Horizontal).toString() : QString());
        widths << list_->header()->sectionSize(c);
    }
    // A model of this type already on the view is reused. Otherwise the replaced selection model
    // is deleted, since setModel does not delete the old one.
    model_ = dynamic_cast<CardHolderListModel*>(old);
    if (!model_) {
        QItemSelectionModel* oldSelection = list_->selectionModel();
        model_ = new CardHolderListModel(station.Settings.CardHolderList, headers, list_);
        list_->setModel(model_);
        delete oldSelection;
    }
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sorting is done by the register through SortByColumn, not by the view.
    list_->setSortingEnabled(false);
    for (int c = 0; c < widths.size(); ++c)
        list_->header()->resizeSection(c, widths[c]);
    list_->header()->setSectionsClickable(true);
    connect(list_->header(), &QHeaderView::sectionClicked, this, &CardTab::SortByColumn);
    connect(list_, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { RowClicked(i.row()); });
    // Keyboard moves change the current row without a click. Checking shownRow_ skips a row that
    // is already shown, such as one Refresh has just selected.
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& cur) {
        if (cur.isValid() && cur.row() != shownRow_)
            RowClicked(cur.row());
    });

    // Maps button object names to slots. A button the form lacks is simply not connected.
    const struct {
        const char* name;
        void (CardTab::*slot)();
    } buttons[] = {{"Button_AddKlientDK", &CardTab::AddHolder},
                   {"Button_RedKlientDK", &CardTab::EditHolder},
                   {"Button_UdalKlientDK", &CardTab::DeleteHolder},
                   {"Button_PoiskDK", &CardTab::Search},
                   {"Button_SpisDK", &CardTab::ListReport},
                   {"Button_FotoKientDK", &CardTab::ChoosePhoto},
                   {"Button_AddNarSkidDK", &CardTab::AddThreshold},
                   {"Button_RedNarSkidDK", &CardTab::EditThreshold},
                   {"Button_UdalNarSkidDK", &CardTab::DeleteThreshold},
                   {"Button_SbrosNarDK", &CardTab::ResetCounters}};
    for (const auto& b : buttons)
        if (auto* btn = root->findChild<QAbstractButton*>(QString::fromLatin1(b.name)))
            connect(btn, &QAbstractButton::clicked, this, b.slot);
    // The enabling of the pages switches these buttons off; they follow the
    // card options instead.
    QStringList watched;
    for (const char* n : kHolderButtons)
        watched << QString::fromLatin1(n);
    for (const char* n : kTableButtons)
        watched << QString::fromLatin1(n);
    for (const QString& n : watched)
        if (auto* btn = root->findChild<QAbstractButton*>(n)) {
            // The filter sees this button's EnabledChange events and restores the state the card
            // options call for.
            btn->installEventFilter(this);
            buttons_.append(btn);
        }
    // After the pages' own enabling, which runs on every option.
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (b->isCheckable())
            connect(b, &QAbstractButton::toggled, this, &CardTab::UpdateEnabling);

    // The amount fields take numbers only; a threshold has no sign.
    const QPair<const char*, const char*> amountFields[]
        = {{"CalcEdit_PredoplKientDK", "\\s*-?\\d{0,12}([.,]\\d{0,2})?\\s*"},
           {"Calc_SkidNarDK1", "\\s*\\d{0,12}([.,]\\d{0,2})?\\s*"}};
    // A validator already set by the form is kept. The patterns allow up to 12 integer digits and
    // 2 decimals after a dot or comma, e.g. "-150,5" for the advance; the threshold sum has no
    // minus.
    for (const auto& [name, pattern] : amountFields)
        if (auto* e = root->findChild<QLineEdit*>(QString::fromLatin1(name)); e && !e->validator())
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern)), e));
    if (table_) {
        // Selecting a threshold row copies its sum and percent into the edit fields. The index is
        // checked against NarSkidList, which RefreshThresholds mirrors row for row.
        connect(table_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* it) {
            const int row = it ? table_->indexOfTopLevelItem(it) : -1;
            const QList<records::AListNarSkid>& rows = st_.Settings.NarSkidList;
            if (row < 0 || row >= rows.size())
                return;
            if (auto* e = root_->findChild<QLineEdit*>(QStringLiteral("Calc_SkidNarDK1")))
                e->setText(money::FormatMoney(rows[row].Summa));
            if (auto* s = root_->findChild<QSpinBox*>(QStringLiteral("SpinEdit_SkidNarDK2")))
                s->setValue(rows[row].Skidka);
        });
    }
    // A double click on the placeholder chooses a file; on the photo it
    // opens the viewer.
    for (QLabel* l : {photo_.data(), noPhoto_.data()})
        if (l)
            l->installEventFilter(this);
    Refresh();
    UpdateEnabling();
}

CardTab::~CardTab() = default;

void CardTab::SyncEnv()
{
    const records::Settings& s = st_.Settings;
    cards::RegisterEnv& env = register_->env();
    env.photoFolder
        = st_.PhotoFolder.isEmpty() ? QDir(st_.DataFolder).filePath(QStringLiteral("foto")) : st_.PhotoFolder;
    env.dbMode = s.DbMode;
    env.photosFromDatabase = s.CheckBox_FotoBD != 0;
    if (s.DbMode == db::kDbServer && injectedDb_) {
        env.db = injectedDb_;
    } else if (s.DbMode == db::kDbServer && st_.Db) {
        if (!db_)
            db_ = std::make_unique<cards::LinkCardDatabase>(*st_.Db);
        env.db = db_.get();
    } else {
        env.db = nullptr;
    }
}

bool CardTab::WantedEnabled(QAbstractButton* b) const
{
    auto on = [this](const char* name) {
        auto* w = root_->findChild<QAbstractButton*>(QString::fromLatin1(name));
        return w && w->isChecked();
    };
    // Holder buttons follow CheckBox_IspDK alone; threshold buttons also need RadioBox_SkidDK2 to
    // be checked.
    const bool cards = on("CheckBox_IspDK");
    for (const char* n : kTableButtons)
        if (b->objectName() == QLatin1String(n))
            return cards && on("RadioBox_SkidDK2");
    return cards;
}

void CardTab::UpdateEnabling()
{
    // Setting the state only when it differs keeps the filter from answering its own EnabledChange
    // in an endless loop.
    for (const auto& b : buttons_)
        if (b && b->isEnabled() != WantedEnabled(b))
            b->setEnabled(WantedEnabled(b));
}

bool CardTab::eventFilter(QObject* watched, QEvent* e)
{
    // The test e-mail button is switched off while its mail is on the way;
    // it is set only when the options change.
    if (e->type() == QEvent::EnabledChange)
        if (auto* b = qobject_cast<QAbstractButton*>(watched);
            b && b->objectName() != u"Button_TestEmailDK" && b->isEnabled() != WantedEnabled(b))
            QMetaObject::invokeMethod(
                this, [this] { UpdateEnabling(); }, Qt::QueuedConnection);
    if (e->type() == QEvent::MouseButtonDblClick) {
        // The placeholder opens the file chooser only while it is enabled.
        if (watched == noPhoto_.data() && noPhoto_->isEnabled()) {
            ChoosePhoto();
            return true;
        }
        if (watched == photo_.data()) {
            ShowPicture();
            return true;
        }
    }
    return QObject::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------
// The holder list.

int CardTab::SelectedHolder() const
{
    // Returns -1 when there is no selection; a current index whose row is not selected, for
    // example after a reset, also gives -1.
    if (!list_ || !list_->selectionModel())
        return -1;
    const QModelIndex i = list_->currentIndex();
    if (!i.isValid() || !list_->selectionModel()->isRowSelected(i.row(), {}))
        return -1;
    return i.row();
}

void CardTab::Refresh(int select)
{
    if (!list_)
        return;
    SyncEnv();
    model_->Reset();
    if (select >= 0 && select < model_->rowCount()) {
        const QModelIndex i = model_->index(select, 0);
        // Set before setCurrentIndex, so the currentRowChanged handler does not reload the fields
        // of the same row.
        shownRow_ = select;
        list_->setCurrentIndex(i);
        list_->selectionModel()->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        list_->scrollTo(i);
    } else {
        // With no row marked as shown, the next change of the current row loads its fields.
        shownRow_ = -1;
    }
    UpdateEnabling();
}

cards::HolderFields CardTab::Fields() const
{
    cards::HolderFields f;
    auto text = [this](const char* name) {
        auto* e = root_->findChild<QLineEdit*>(QString::fromLatin1(name));
        return e ? e->text() : QString();
    };
    f.fio = text("Edit_FIOKientDK");
    f.address = text("Edit_AdresKientDK");
    f.phone = text("Edit_TelKientDK");
    f.email = text("Edit_EmailKientDK");
    f.code = text("Edit_KodKientDK");
    f.advance = SignedAmount(text("CalcEdit_PredoplKientDK"));
    f.photoPath = text("Edit_FotoKientDK");
    if (auto* s = root_->findChild<QSpinBox*>(QStringLiteral("SpinEdit_SkidKientDK")))
        f.percent = s->value();
    // The lowest date of the field stands for "not given".
    if (auto* d = root_->findChild<QDateEdit*>(QStringLiteral("DateEdit_DRKientDK")))
        if (d->date().isValid() && d->date() > d->minimumDate())
            f.birthday = d->date();
    return f;
}

void CardTab::ShowFields(const cards::HolderFields& f)
{
    const QPair<const char*, QString> texts[] = {{"Edit_FIOKientDK", f.fio},
                                                 {"Edit_AdresKientDK", f.address},
                                                 {"Edit_TelKientDK", f.phone},
                                                 {"Edit_EmailKientDK", f.email},
                                                 {"Edit_KodKientDK", f.code},
                                                 {"Edit_FotoKientDK", f.photoPath},
                                                 {"CalcEdit_PredoplKientDK", money::FormatMoney(f.advance)}};
    for (const auto& [name, text] : texts)
        if (auto* e = root_->findChild<QLineEdit*>(QString::fromLatin1(name)))
            e->setText(text);
    if (auto* s = root_->findChild<QSpinBox*>(QStringLiteral("SpinEdit_SkidKientDK")))
        s->setValue(f.percent);
    if (auto* d = root_->findChild<QDateEdit*>(QStringLiteral("DateEdit_DRKientDK")))
        d->setDate(f.birthday.isValid() ? f.birthday : d->minimumDate());
}

void CardTab::ClearFields()
{
    for (const char* n : kHolderEdits)
        if (auto* e = root_->findChild<QLineEdit*>(QString::fromLatin1(n)))
            e->clear();
    // Resets to the spin box's minimum, not to 0.
    if (auto* s = root_->findChild<QSpinBox*>(QStringLiteral("SpinEdit_SkidKientDK")))
        s->setValue(s->minimum());
    if (auto* d = root_->findChild<QDateEdit*>(QStringLiteral("DateEdit_DRKientDK")))
        d->setDate(d->minimumDate());
}

void CardTab::FocusControl(const QString& name)
{
    if (name.isEmpty())
        return;
    if (auto* w = root_->findChild<QWidget*>(name))
        w->setFocus(Qt::OtherFocusReason);
}

// Order matters: Refresh reselects before the fields are cleared, and a photo is shown only when
// the result keeps the fields filled.
void CardTab::ApplyResult(const cards::RegisterResult& r)
{
    if (r.done)
        Refresh(r.selected);
    if (r.clearFields)
        ClearFields();
    FocusControl(r.focus);
    if (r.done && r.selected >= 0 && !r.clearFields)
        ShowPhotoOf(r.selected);
}

void CardTab::AddHolder()
{
    if (!list_)
        return;
    SyncEnv();
    ApplyResult(register_->Add(Fields()));
}

void CardTab::EditHolder()
{
    if (!list_)
        return;
    SyncEnv();
    ApplyResult(register_->Edit(SelectedHolder(), Fields()));
}

void CardTab::DeleteHolder()
{
    if (!list_)
        return;
    SyncEnv();
    // After a delete, the row the register selected is loaded into the fields and photo.
    const cards::RegisterResult r = register_->Delete(SelectedHolder());
    ApplyResult(r);
    if (r.done && r.selected >= 0)
        RowClicked(r.selected);
}

void CardTab::RowClicked(int row)
{
    // Out-of-range rows are ignored, including the -1 that means no selection.
    if (row < 0 || row >= st_.Settings.CardHolderList.size())
        return;
    shownRow_ = row;
    SyncEnv();
    ShowFields(register_->FieldsOf(row));
    ShowPhotoOf(row);
    register_->RestartSearch();
}

void CardTab::ShowPhotoOf(int row)
{
    if (!photo_ || !noPhoto_)
        return;
    const cards::HolderPhoto p = register_->PhotoOf(row);
    QPixmap pic;
    // A picture stored in the database takes precedence over a file path.
    if (!p.blob.isEmpty())
        pic = QPixmap::fromImage(cards::PhotoFromBlob(p.blob));
    else if (!p.file.isEmpty())
        pic.load(p.file);
    if (pic.isNull()) {
        photo_->clear();
        photo_->hide();
        noPhoto_->show();
        // A photo that was not found is cleared in memory.
        if (auto* e = root_->findChild<QLineEdit*>(QStringLiteral("Edit_FotoKientDK")))
            e->setText(st_.Settings.CardHolderList.value(row).Foto);
        return;
    }
    photo_->setPixmap(pic.scaled(photo_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The path is kept on the label for CurrentPicture, which falls back to it when no holder row
    // is shown.
    photo_->setProperty("kirvoPicturePath", p.file);
    noPhoto_->hide();
    photo_->show();
}

void CardTab::ShowPicturePath(const QString& path)
{
    if (!photo_ || !noPhoto_)
        return;
    QPixmap pic(path);
    photo_->setVisible(!pic.isNull());
    noPhoto_->setVisible(pic.isNull());
    if (!pic.isNull())
        photo_->setPixmap(pic.scaled(photo_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Stored even when loading failed, so the viewer later tries the same path.
    photo_->setProperty("kirvoPicturePath", path);
}

void CardTab::SortByColumn(int column)
{
    // Clicks on columns up to kColNumber do not sort.
    if (!list_ || column <= cards::kColNumber)
        return;
    // The list is disabled while it is sorted.
    list_->setEnabled(false);
    // The register returns the new position of the previously selected holder, so Refresh keeps
    // that holder selected.
    const int selected = register_->SortByColumn(column, SelectedHolder());
    list_->header()->setSortIndicatorShown(true);
    list_->header()->setSortIndicator(column, register_->sortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    Refresh(selected);
    list_->setEnabled(true);
}

void CardTab::Search()
{
    if (!list_)
        return;
    // The text comes from the test hook, from the screen keyboard when both touch options are on,
    // or from an input dialog. nullopt means the operator cancelled.
    auto ask = [this](const QString& previous) -> std::optional<QString> {
        if (askSearchText)
            return askSearchText(previous);
        const records::Settings& s = st_.Settings;
        if (s.CheckBox_IspSensor && s.CheckBox_EkranKL) {
            QString text = previous;
            if (!ShowScreenKeyboard(list_->window(), text, st_.Settings))
                return std::nullopt;
            return text;
        }
        bool ok = false;
        const QString text
            = QInputDialog::getText(list_->window(), GetTextOr(404, "Поиск"), GetTextOr(405, "Результат поиска:"),
                                    QLineEdit::Normal, previous, &ok);
        if (!ok)
            return std::nullopt;
        return text;
    };
    // A negative row means nothing was found or the search was cancelled, and the list is left as
    // it is.
    const int row = register_->Search(ask);
    if (row >= 0) {
        Refresh(row);
        ShowFields(register_->FieldsOf(row));
        ShowPhotoOf(row);
    }
}

void CardTab::ListReport()
{
    const QList<records::AListKlSkid>& holders = st_.Settings.CardHolderList;
    // An empty list is reported through dialogs by CardListHasRows and stops the report.
    if (!cards::CardListHasRows(holders, dialogs_))
        return;
    report::Report r;
    if (!report::LoadBuiltInReport(QString::fromLatin1(cards::kCardListReport), r))
        return;
    r.title = GetTextOr(1111, "Список Дисконтных Карт");
    // One server time serves as both ends of the report's period and for the list variables.
    const double now = ServerNow();
    report::SetCommonReportVariables(r, st_.Settings, now, now);
    const QMap<QString, QString> vars = cards::CardListVariables(holders, now);
    for (auto it = vars.begin(); it != vars.end(); ++it)
        r.setVariable(it.key(), it.value());
    // Rows are produced on demand from the holder list; the list and the data set must live until
    // PreviewReport returns.
    report::FunctionDataSet rows(int(holders.size()), [&holders](int row, const QString& field) {
        return cards::CardListField(holders, row, field);
    });
    r.setDataSet(QString::fromLatin1(cards::kCardListDataSet), &rows);
    report::PreviewReport(r);
}

void CardTab::ChoosePhoto()
{
    auto* edit = root_->findChild<QLineEdit*>(QStringLiteral("Edit_FotoKientDK"));
    if (!edit)
        return;
    QString start = edit->text();
    // The folder of the last chosen file takes precedence over the field's current path.
    if (!lastPhotoFolder_.isEmpty())
        start = lastPhotoFolder_;
    QString chosen;
    if (choosePhotoFile) {
        chosen = choosePhotoFile(start);
    } else {
        chosen = QFileDialog::getOpenFileName(
            root_->window(), QStringLiteral("Открыть фото"), start,
            QStringLiteral("Все (*.bmp *.jpg *.jpeg);;Bitmaps (*.bmp);;JPEG (*.jpg);;JPEG (*.jpeg)"));
    }
    // Cancelling the chooser clears the photo field instead of keeping the old path.
    if (chosen.isEmpty()) {
        edit->clear();
        return;
    }
    edit->setText(chosen);
    lastPhotoFolder_ = QFileInfo(chosen).absolutePath();
    ShowPicturePath(chosen);
}

QImage CardTab::CurrentPicture(QString* caption)
{
    // A shown holder row takes precedence; otherwise the path last stored on the label, such as a
    // newly chosen file, is used.
    const int row = shownRow_;
    const QList<records::AListKlSkid>& holders = st_.Settings.CardHolderList;
    if (row >= 0 && row < holders.size()) {
        *caption = holders[row].FIO;
        SyncEnv();
        const cards::HolderPhoto p = register_->PhotoOf(row);
        if (!p.blob.isEmpty())
            return cards::PhotoFromBlob(p.blob);
        if (!p.file.isEmpty())
            return QImage(p.file);
    }
    const QString path = photo_ ? photo_->property("kirvoPicturePath").toString() : QString();
    return path.isEmpty() ? QImage() : QImage(path);
}

void CardTab::ShowPicture()
{
    QString caption;
    const QImage picture = CurrentPicture(&caption);
    // The test hook gets the picture even when it is null.
    if (showPicture) {
        showPicture(picture, caption);
        return;
    }
    if (picture.isNull())
        return;
    QWidget* window = root_->window();
    PictureViewer viewer(picture, caption, window->size(), window);
    if (viewer.hasPicture())
        viewer.exec();
}

// ---------------------------------------------------------------------------
// The threshold table and the reset.

int CardTab::SelectedThreshold() const
{
    if (!table_ || !table_->currentItem())
        return -1;
    return table_->indexOfTopLevelItem(table_->currentItem());
}

void CardTab::RefreshThresholds(int select)
{
    if (!table_)
        return;
    // Signals are blocked so that clearing and refilling do not fire currentItemChanged, which
    // would overwrite the threshold edit fields.
    const QSignalBlocker block(table_);
    table_->clear();
    QList<QTreeWidgetItem*> items;
    for (const records::AListNarSkid& n : st_.Settings.NarSkidList)
        items << new QTreeWidgetItem(cards::ThresholdRowTexts(n));
    table_->addTopLevelItems(items);
    if (select >= 0 && select < items.size())
        table_->setCurrentItem(items[select]);
}

void CardTab::ApplyTableResult(const cards::TableEditResult& r)
{
    if (r.done)
        RefreshThresholds(r.selected);
    FocusControl(r.focus);
}

void CardTab::AddThreshold()
{
    auto* sum = root_->findChild<QLineEdit*>(QStringLiteral("Calc_SkidNarDK1"));
    auto* percent = root_->findChild<QSpinBox*>(QStringLiteral("SpinEdit_SkidNarDK2"));
    // Negative sums become 0; a missing sum widget gives 0 and a missing percent widget gives 0.
    ApplyTableResult(
        thresholds_->Add(sum ? std::max(0.0, money::ParseAmount(sum->text())) : 0, percent ? percent->value() : 0));
}

void CardTab::EditThreshold()
{
    auto* sum = root_->findChild<QLineEdit*>(QStringLiteral("Calc_SkidNarDK1"));
    auto* percent = root_->findChild<QSpinBox*>(QStringLiteral("SpinEdit_SkidNarDK2"));
    ApplyTableResult(thresholds_->Edit(SelectedThreshold(), sum ? std::max(0.0, money::ParseAmount(sum->text())) : 0,
                                       percent ? percent->value() : 0));
}

void CardTab::DeleteThreshold()
{
    ApplyTableResult(thresholds_->Delete(SelectedThreshold()));
}

void CardTab::ResetCounters()
{
    SyncEnv();
    cards::ResetEnv env;
    env.db = register_->env().db;
    env.settingsChanged = [this] { emit changed(); };
    const cards::ResetResult r = cards::ResetCountersByHand(st_.Settings, dialogs_, env);
    if (!r.done)
        return;
    // After a reset, the first holder, if there is one, is selected and loaded into the fields.
    Refresh(st_.Settings.CardHolderList.isEmpty() ? -1 : 0);
    if (!st_.Settings.CardHolderList.isEmpty())
        RowClicked(0);
}

// ---------------------------------------------------------------------------
// The main window's reader.

bool CardTab::PollReader(int clockTick, bool onCardTab, QLineEdit* hiddenField)
{
    // MainWindowPollsReader decides whether this tick reads, from the clock tick, whether a card
    // dialog is open and whether the card tab is shown.
    if (!cards::MainWindowPollsReader(st_.Settings, clockTick, CardEntryDialog::AnyOpen(), onCardTab))
        return false;
    const std::optional<QString> code = reader_.Read();
    // With no card read, the hidden field is cleared so no stale code stays in it.
    if (!code) {
        if (hiddenField)
            hiddenField->clear();
        return false;
    }
    // The code passes through the hidden field, is copied into the holder code field, and the
    // hidden field is then cleared again.
    if (hiddenField)
        hiddenField->setText(*code);
    BeepIfSound(st_.Settings);
    if (auto* e = root_ ? root_->findChild<QLineEdit*>(QStringLiteral("Edit_KodKientDK")) : nullptr)
        e->setText(*code);
    if (hiddenField)
        hiddenField->clear();
    return true;
}

} // namespace kirvo::ui
