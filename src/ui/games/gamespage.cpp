/*
 * Builds the games settings page inside a tab: a single-selection list of the station's game
 * catalogue above a form of fields and buttons. Add, edit, delete and search read the form through
 * FormValues, pass it with the selected row to the app::GamesEditor member, and when the editor
 * reports success the list is rebuilt from station_.Games by Refill, which reselects the returned
 * row and loads it into the form. The filling_ flag mutes the list's selection and check signals
 * while Refill rebuilds it, so a rebuild never loads a row or changes a game's used state. Sync
 * runs before editor calls so the editor sees the station's current dialogs and data folder; test
 * start, preview and printing go to the hooks.
 */
#include "ui/games/gamespage.h"

#include "app/station.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "records/settings.h"
#include "ui/games/videolength.h"
#include "ui/input/numericpaddialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kirvo::ui {

using app::GameForm;
using app::GameFormField;

namespace {

// The Russian captions of ListView_Igri; the caption pass replaces them.
const char* const kColumnCaptions[app::kGameColumnCount] = {
    "",          "Наименование", "Дата добавления", "Количество запусков", "Последний запуск",  "Рейтинг",
    "Файл игры", "Файл видео",   "Время игры",      "Время задержки",      "Стоимость времени", "Стоимость игры",
    "Оплачено",  "Примечание",   "Горячая клавиша",
};

// Upper bound of both price spin boxes; with two decimals a box holds any amount from 0 up to this
// value.
constexpr double kMaxPrice = 999999999.99;

// Turns the UTF-8 source literals, such as the Russian captions, into QString; object names are
// plain ASCII and use QLatin1String instead.
QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// Labels, buttons and edits carry object names, so the caption pass can find and retitle them by
// name.
QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption)
{
    auto* l = new QLabel(U(caption), parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(U(caption), parent);
    b->setObjectName(QLatin1String(name));
    // The button never becomes a default button on getting focus.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QDoubleSpinBox* MakeAmount(QWidget* parent, const char* name)
{
    auto* c = new QDoubleSpinBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setDecimals(2);
    c->setRange(0, kMaxPrice);
    // No arrow buttons: amounts are typed, or entered through the numeric pad on a touch station
    // (see PriceFieldClick).
    c->setButtonSymbols(QAbstractSpinBox::NoButtons);
    c->setAlignment(Qt::AlignRight);
    return c;
}

// Range 0..max with a starting value; playTime_ starts at 30 and delay_ at 0 until a game is
// loaded.
QSpinBox* MakeSpin(QWidget* parent, const char* name, int max, int value)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(0, max);
    s->setValue(value);
    return s;
}

QString DefaultOpenFile(QWidget* parent, const QString& title, const QString& filter, const QString& startPath)
{
    // Returns an empty string when cancelled; a start path that ends in a file name proposes that
    // file.
    return QFileDialog::getOpenFileName(parent, title, startPath, filter);
}

QString DefaultChooseFolder(QWidget* parent, const QString& title, const QString& folder)
{
    // Returns an empty string when cancelled.
    return QFileDialog::getExistingDirectory(parent, title, folder);
}

} // namespace

GamesPage::GamesPage(QWidget* tab, app::Station& station)
    : QWidget(tab)
    , station_(station)
    , editor_(station.Games, station.dialogs, station.DataFolder)
{
    // The dialog hooks are set before Build and can be replaced at any time after construction;
    // the page then puts itself into the tab's layout, creating a zero-margin vertical one when
    // the tab has none, and fills the list with no row selected.
    setObjectName(QStringLiteral("GamesPage"));
    // The lambdas capture this, so the dialogs open with the page as their parent.
    openFile = [this](const QString& title, const QString& filter, const QString& startPath) {
        return DefaultOpenFile(this, title, filter, startPath);
    };
    chooseFolder
        = [this](const QString& title, const QString& folder) { return DefaultChooseFolder(this, title, folder); };
    // Uses the default timeout of VideoLengthSeconds.
    videoSeconds = [](const QString& path) { return VideoLengthSeconds(path); };
    Build();
    if (tab) {
        QLayout* layout = tab->layout();
        if (!layout) {
            layout = new QVBoxLayout(tab);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(this);
    }
    FillSettingsPage();
}

void GamesPage::Build()
{
    // The list takes all spare height (stretch 1); below it a five-row grid of fields stands
    // beside a column of catalogue buttons.
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(6, 6, 6, 6);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("ListView_Igri"));
    list_->setColumnCount(app::kGameColumnCount);
    QStringList headers;
    for (const char* c : kColumnCaptions)
        headers << U(c);
    list_->setHeaderLabels(headers);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSortingEnabled(false); // the catalogue itself is reordered
    // Header sections stay clickable so ListView_IgriColumnClick can sort the catalogue itself and
    // rebuild the rows.
    list_->header()->setSectionsClickable(true);
    // The last column is not stretched, so every section keeps the width set from the settings.
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionsMovable(false);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    top->addWidget(list_, 1);

    auto* bottom = new QHBoxLayout;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);

    name_ = MakeEdit(this, "Edit_NameIgri");
    exe_ = MakeEdit(this, "Edit_PutEXE");
    video_ = MakeEdit(this, "Edit_PutVideo");
    note_ = MakeEdit(this, "Edit_PrimIgri");
    // Play time 0..9999, default 30; delay 0..999, default 0.
    playTime_ = MakeSpin(this, "SpinEdit_VremIgr", 9999, 30);
    delay_ = MakeSpin(this, "SpinEdit_VremZad", 999, 0);
    timePrice_ = MakeAmount(this, "Calc_CenaVrem");
    gamePrice_ = MakeAmount(this, "Calc_CenaIgri");
    hotKey_ = new QComboBox(this);
    hotKey_->setObjectName(QStringLiteral("Combo_GKIgri"));
    // Index 0 is the empty entry (no hot key) and indices 1..12 are F1..F12, so the combo index
    // itself is the stored hot key number.
    hotKey_->addItem(QString());
    for (int k = 1; k <= 12; ++k)
        hotKey_->addItem(QStringLiteral("F%1").arg(k));

    auto* pickExe = MakeButton(this, "Button_PutEXE", "Фаил");
    auto* pickVideo = MakeButton(this, "Button_PutVideo", "Фаил");
    auto* start = MakeButton(this, "Button_ZapIgru", "Запустить");
    auto* show = MakeButton(this, "Button_PokVideoIgru", "Показать");

    // Grid columns: 0 label, 1 edit (stretches), 2 file button, 3 label, 4 value (at least 110
    // px). Name and note span columns 1 and 2 because they have no file button.
    grid->addWidget(MakeLabel(this, "Label_NameIgri", "Наименование"), 0, 0);
    grid->addWidget(name_, 0, 1, 1, 2);
    grid->addWidget(MakeLabel(this, "Label_GKIgri", "Горячая клавиша"), 0, 3);
    grid->addWidget(hotKey_, 0, 4);
    grid->addWidget(MakeLabel(this, "Label_PutEXE", "Файл игры"), 1, 0);
    grid->addWidget(exe_, 1, 1);
    grid->addWidget(pickExe, 1, 2);
    grid->addWidget(MakeLabel(this, "Label_VremIgr", "Время игры"), 1, 3);
    grid->addWidget(playTime_, 1, 4);
    grid->addWidget(MakeLabel(this, "Label_PutVideo", "Файл видео"), 2, 0);
    grid->addWidget(video_, 2, 1);
    grid->addWidget(pickVideo, 2, 2);
    grid->addWidget(MakeLabel(this, "Label_VremZad", "Время задержки"), 2, 3);
    grid->addWidget(delay_, 2, 4);
    grid->addWidget(MakeLabel(this, "Label_PrimIgri", "Примечание"), 3, 0);
    grid->addWidget(note_, 3, 1, 1, 2);
    grid->addWidget(MakeLabel(this, "Label_StoimVrem", "Стоимость времени"), 3, 3);
    grid->addWidget(timePrice_, 3, 4);
    // The test start and preview buttons share row 4 under the path fields.
    auto* tryRow = new QHBoxLayout;
    tryRow->addWidget(start);
    tryRow->addWidget(show);
    tryRow->addStretch(1);
    grid->addLayout(tryRow, 4, 1, 1, 2);
    grid->addWidget(MakeLabel(this, "Label_StoimIgri", "Стоимость игры"), 4, 3);
    grid->addWidget(gamePrice_, 4, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(4, 110);
    bottom->addLayout(grid, 1);

    auto* buttons = new QVBoxLayout;
    auto* add = MakeButton(this, "Button_Igri_Dobav", "Добавить");
    auto* edit = MakeButton(this, "Button_Igri_Korrk", "Редактировать");
    auto* del = MakeButton(this, "Button_Igri_Udal", "Удалить");
    auto* search = MakeButton(this, "Button_Igri_Poisk", "Поиск");
    auto* print = MakeButton(this, "Button_Igri_Spisok", "Список");
    // All five catalogue buttons get the same minimum width; search and print sit apart from add,
    // edit and delete after a 12 px gap.
    for (QPushButton* b : {add, edit, del, search, print})
        b->setMinimumWidth(130);
    for (QPushButton* b : {add, edit, del})
        buttons->addWidget(b);
    buttons->addSpacing(12);
    buttons->addWidget(search);
    buttons->addWidget(print);
    buttons->addStretch(1);
    bottom->addSpacing(12);
    bottom->addLayout(buttons);
    top->addLayout(bottom);

    connect(add, &QPushButton::clicked, this, &GamesPage::Button_Igri_DobavClick);
    connect(edit, &QPushButton::clicked, this, &GamesPage::Button_Igri_KorrkClick);
    connect(del, &QPushButton::clicked, this, &GamesPage::Button_Igri_UdalClick);
    connect(search, &QPushButton::clicked, this, &GamesPage::Button_Igri_PoiskClick);
    connect(print, &QPushButton::clicked, this, &GamesPage::Button_Igri_SpisokClick);
    connect(pickExe, &QPushButton::clicked, this, &GamesPage::Button_PutEXEClick);
    connect(pickVideo, &QPushButton::clicked, this, &GamesPage::Button_PutVideoClick);
    connect(start, &QPushButton::clicked, this, &GamesPage::Button_ZapIgruClick);
    connect(show, &QPushButton::clicked, this, &GamesPage::Button_PokVideoIgruClick);
    connect(list_->header(), &QHeaderView::sectionClicked, this, &GamesPage::ListView_IgriColumnClick);
    // A selection change loads the selected game into the form, except during Refill, which loads
    // the row itself once the list is complete.
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!filling_)
            LoadRow(SelectedRow());
    });
    // itemChanged also fires for text changes, so only the check column counts; the row index
    // equals the catalogue index because the view itself never sorts.
    connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (!filling_ && column == app::kColUsed)
            RowChecked(list_->indexOfTopLevelItem(item), item->checkState(app::kColUsed) == Qt::Checked);
    });
    // A double click on a row goes through the same hook as the preview button.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { Button_PokVideoIgruClick(); });
    // Double clicks on the path fields are caught in eventFilter: the program path test-starts the
    // game, the video path shows its preview.
    exe_->installEventFilter(this);
    video_->installEventFilter(this);
    // A click lands on the line edit inside a spin box.
    for (QDoubleSpinBox* price : {timePrice_, gamePrice_}) {
        // Both the spin box and its inner line edit are watched; PriceFieldOf maps either one back
        // to the spin box.
        price->installEventFilter(this);
        for (QLineEdit* inner : price->findChildren<QLineEdit*>())
            inner->installEventFilter(this);
    }
}

// A watched object counts as a price field when it is the spin box or a direct child of it; every
// other object, null included, gives nullptr.
QDoubleSpinBox* GamesPage::PriceFieldOf(QObject* watched) const
{
    for (QDoubleSpinBox* price : {timePrice_, gamePrice_})
        if (watched == price || (watched && watched->parent() == price))
            return price;
    return nullptr;
}

void GamesPage::PriceFieldClick(QDoubleSpinBox* field)
{
    // The pad opens only on touch stations (CheckBox_IspSensor) and only for an enabled, visible
    // field.
    if (!station_.Settings.CheckBox_IspSensor || !field->isEnabled() || !field->isVisible())
        return;
    double amount = field->value();
    if (ShowNumericPad(this, input::PadMode::Price, amount, station_.Settings))
        field->setValue(amount);
}

bool GamesPage::eventFilter(QObject* watched, QEvent* e)
{
    // The pad opens on release of the click; false is returned so the field still gets the event
    // itself.
    if (e->type() == QEvent::MouseButtonRelease) {
        if (QDoubleSpinBox* price = PriceFieldOf(watched)) {
            PriceFieldClick(price);
            return false;
        }
    }
    // Double clicks are not consumed: after the hook runs they pass on to the base filter.
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (watched == exe_)
            Button_ZapIgruClick();
        else if (watched == video_)
            Button_PokVideoIgruClick();
    }
    return QWidget::eventFilter(watched, e);
}

void GamesPage::Sync()
{
    editor_.setDialogs(station_.dialogs);
    editor_.setDataFolder(station_.DataFolder);
}

void GamesPage::FillSettingsPage()
{
    Sync();
    // -1 clears the selection, and since LoadRow is not called the form keeps whatever it showed.
    Refill(-1);
}

void GamesPage::ApplyColumnWidths(const records::Settings& s)
{
    // A negative stored width becomes 0, hiding the column; the settings array is indexed by
    // column number.
    for (int i = 0; i < app::kGameColumnCount; ++i)
        list_->header()->resizeSection(i, std::max(0, s.ListView_Igri_Widths[size_t(i)]));
}

void GamesPage::StoreColumnWidths(records::Settings& s) const
{
    // Stores the current width of every section, including widths the operator dragged.
    for (int i = 0; i < app::kGameColumnCount; ++i)
        s.ListView_Igri_Widths[size_t(i)] = list_->header()->sectionSize(i);
}

qsizetype GamesPage::SelectedRow() const
{
    const QList<QTreeWidgetItem*> items = list_->selectedItems();
    // With single selection the first selected item is the only one; its top-level index is the
    // catalogue index.
    return items.isEmpty() ? -1 : list_->indexOfTopLevelItem(items.first());
}

void GamesPage::SelectRow(qsizetype row)
{
    // topLevelItem gives null past the end, so a negative or too large row clears the selection;
    // otherwise the row becomes current, selected and scrolled into view.
    QTreeWidgetItem* item = row >= 0 ? list_->topLevelItem(int(row)) : nullptr;
    if (!item) {
        list_->clearSelection();
        return;
    }
    list_->setCurrentItem(item);
    item->setSelected(true);
    list_->scrollToItem(item);
}

GameForm GamesPage::FormValues() const
{
    GameForm f;
    f.Edit_NameIgri = name_->text();
    f.Edit_PutEXE = exe_->text();
    f.Edit_PutVideo = video_->text();
    f.SpinEdit_VremIgr = playTime_->value();
    f.Calc_CenaVrem = timePrice_->value();
    f.SpinEdit_VremZad = delay_->value();
    f.Calc_CenaIgri = gamePrice_->value();
    f.Edit_PrimIgri = note_->text();
    // An empty combo (-1) is reported as 0, the no-hot-key entry.
    f.Combo_GKIgri = std::max(0, hotKey_->currentIndex());
    return f;
}

void GamesPage::SetFormValues(const GameForm& f)
{
    name_->setText(f.Edit_NameIgri);
    exe_->setText(f.Edit_PutEXE);
    video_->setText(f.Edit_PutVideo);
    // The spin boxes clamp to their ranges, e.g. a stored delay of 1500 shows as 999.
    playTime_->setValue(f.SpinEdit_VremIgr);
    timePrice_->setValue(f.Calc_CenaVrem);
    delay_->setValue(f.SpinEdit_VremZad);
    gamePrice_->setValue(f.Calc_CenaIgri);
    note_->setText(f.Edit_PrimIgri);
    // A hot key outside 0..12 shows as the empty entry.
    hotKey_->setCurrentIndex(f.Combo_GKIgri >= 0 && f.Combo_GKIgri <= 12 ? f.Combo_GKIgri : 0);
}

QWidget* GamesPage::FieldWidget(GameFormField field) const
{
    // Only these fields map to widgets; None and any other value give nullptr, so Focus then does
    // nothing.
    switch (field) {
    case GameFormField::Name: return name_;
    case GameFormField::ProgramPath: return exe_;
    case GameFormField::VideoPath: return video_;
    case GameFormField::PlayTime: return playTime_;
    case GameFormField::HotKey: return hotKey_;
    case GameFormField::None: break;
    }
    return nullptr;
}

void GamesPage::Focus(GameFormField field)
{
    if (QWidget* w = FieldWidget(field))
        w->setFocus(Qt::OtherFocusReason);
}

void GamesPage::Refill(qsizetype selectRow)
{
    // Rebuilds every row from station_.Games with filling_ set, so clearing and refilling the list
    // triggers no LoadRow or RowChecked.
    filling_ = true;
    list_->clear();
    const records::GameCatalogue& games = station_.Games;
    QList<QTreeWidgetItem*> items;
    items.reserve(games.size());
    for (qsizetype i = 0; i < games.size(); ++i) {
        const records::AListIgri& g = games.at(i);
        auto* item = new QTreeWidgetItem(app::GameRowTexts(g));
        // Check boxes are added to the default flags; the state is set explicitly so an unused
        // game shows an empty box rather than none.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(app::kColUsed, g.Ispolz ? Qt::Checked : Qt::Unchecked);
        // Counts, times and amounts are right-aligned.
        for (int c : {app::kColLaunches, app::kColRating, app::kColPlayTime, app::kColDelay, app::kColTimePrice,
                      app::kColGamePrice, app::kColPaid})
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    // Items are gathered first and added in one call.
    list_->addTopLevelItems(items);
    SelectRow(selectRow);
    filling_ = false;
    // filling_ is already reset here; the form is loaded only for a valid row, so -1 or an index
    // past the end leaves it as it was.
    if (selectRow >= 0 && selectRow < games.size())
        LoadRow(selectRow);
}

void GamesPage::LoadRow(qsizetype row)
{
    // Out-of-range rows are ignored, e.g. -1 when nothing is selected.
    if (row < 0 || row >= station_.Games.size())
        return;
    SetFormValues(app::GameToForm(station_.Games.at(row)));
}

void GamesPage::RowChecked(qsizetype row, bool checked)
{
    // The check writes straight to the editor; the list is not refilled, so the rest of the row
    // keeps its text.
    editor_.SetUsed(row, checked);
}

void GamesPage::Button_Igri_DobavClick()
{
    Sync();
    // The editor checks and appends the form; on success the list is rebuilt with the returned row
    // selected.
    const app::GameEditResult r = editor_.Add(FormValues());
    if (r.done)
        Refill(r.row);
    // Focus runs on success and failure alike, so a rejected form puts the cursor on the field the
    // editor names.
    Focus(r.focus);
}

void GamesPage::Button_Igri_KorrkClick()
{
    Sync();
    // Edits the selected row, which is -1 when nothing is selected; the editor decides what that
    // gives.
    const app::GameEditResult r = editor_.Edit(SelectedRow(), FormValues());
    if (r.done)
        Refill(r.row);
    Focus(r.focus);
}

void GamesPage::Button_Igri_UdalClick()
{
    Sync();
    // After a deletion the row the editor returns is selected; there is no focus step.
    const app::GameEditResult r = editor_.Delete(SelectedRow());
    if (r.done)
        Refill(r.row);
}

void GamesPage::Button_Igri_PoiskClick()
{
    Sync();
    // searching_ blocks a second search while one runs; a missing chooseFolder or a cancelled
    // dialog ends without change.
    if (searching_ || !chooseFolder)
        return;
    const QString folder = chooseFolder(GetTextN(1347), editor_.SearchStartFolder()); // "Место поиска игр"
    if (folder.isEmpty())
        return;
    // Reading video lengths waits in local event loops: the page takes no
    // clicks meanwhile.
    searching_ = true;
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The editor gets videoSeconds to fill in the play lengths of the videos it finds; the list is
    // rebuilt afterwards with no selection.
    editor_.SearchFolder(folder, videoSeconds);
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    searching_ = false;
    Refill(-1);
}

void GamesPage::Button_Igri_SpisokClick()
{
    // The report engine fills the hook; without it the button does nothing.
    if (!hooks.printList)
        return;
    // An empty catalogue shows a message instead, only when the station has dialogs, and the hook
    // is not called.
    if (station_.Games.empty()) {
        if (station_.dialogs)
            station_.dialogs->ShowMsg(GetTextN(674)); // "Список пуст"
        return;
    }
    hooks.printList();
}

void GamesPage::PickFile(QLineEdit* field, int titleText, const QString& filter)
{
    // The dialog starts in the folder the editor proposes for the current text; a file name
    // already in the field is appended, e.g. text " /old/race.exe " with folder /data starts at
    // /data/race.exe.
    const QString folder = editor_.PickerStartFolder(field->text());
    const QString proposed = QFileInfo(field->text().trimmed()).fileName();
    const QString start = proposed.isEmpty() ? folder : QDir(folder).filePath(proposed);
    const QString chosen = openFile ? openFile(GetTextN(titleText), filter, start) : QString();
    // The chosen path, empty on cancel, goes through PickerFinished, whose result always replaces
    // the field text.
    field->setText(editor_.PickerFinished(chosen));
}

void GamesPage::Button_PutEXEClick()
{
    // Sync first so PickerStartFolder sees the current data folder.
    Sync();
    PickFile(exe_, 1299, QStringLiteral("Game (*.exe);;All files (*)")); // "Открыть файл игры"
}

void GamesPage::Button_PutVideoClick()
{
    Sync();
    PickFile(video_, 1300,
             QStringLiteral("Video (*.avi *.mp4 *.mpg *.wmv);;All files (*)")); // "Открыть файл видео игры"
}

void GamesPage::Button_ZapIgruClick()
{
    const qsizetype row = SelectedRow();
    // Both this and the preview need a selected row; the hook receives its catalogue index.
    if (row >= 0 && hooks.testStart)
        hooks.testStart(row);
}

void GamesPage::Button_PokVideoIgruClick()
{
    const qsizetype row = SelectedRow();
    if (row >= 0 && hooks.showVideo)
        hooks.showVideo(row);
}

void GamesPage::ListView_IgriColumnClick(int column)
{
    qsizetype row = SelectedRow();
    // The row is handed to the editor, which sorts the catalogue itself; false means nothing was
    // sorted and the view stays as it is.
    if (!editor_.SortByColumn(column, row))
        return;
    list_->header()->setSortIndicatorShown(true);
    // The header arrow shows the editor's direction; Refill then reselects the index row holds
    // after the call.
    list_->header()->setSortIndicator(column, editor_.sortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    Refill(row);
}

} // namespace kirvo::ui
