#pragma once
// The games page without its widgets: the checks of a game typed in by the
// operator (in their order, with the message and the field to focus), adding,
// editing and deleting games, the folder search, sorting the catalogue by a
// list column, the texts of the list, and the path remembered by the file
// pickers. The window side (ui/gamespage.h) only moves values between its
// controls and this class.
#include "records/games.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kirvo {
class Dialogs;
}

namespace kirvo::app {

// Columns of the games list ListView_Igri.
enum GameColumn {
    kColUsed = 0,       // check box only
    kColName = 1,       // "Наименование"
    kColAdded = 2,      // "Дата добавления"
    kColLaunches = 3,   // "Количество запусков"
    kColLastLaunch = 4, // "Последний запуск"
    kColRating = 5,     // "Рейтинг"
    kColProgram = 6,    // "Файл игры"
    kColVideo = 7,      // "Файл видео"
    kColPlayTime = 8,   // "Время игры"
    kColDelay = 9,      // "Время задержки"
    kColTimePrice = 10, // "Стоимость времени"
    kColGamePrice = 11, // "Стоимость игры"
    kColPaid = 12,      // "Оплачено"
    kColNote = 13,      // "Примечание"
    kColHotKey = 14,    // "Горячая клавиша"
    kGameColumnCount = 15
};

// The values of the page's input fields as the operator left them.
struct GameForm {
    QString Edit_NameIgri;
    QString Edit_PutEXE;
    QString Edit_PutVideo;
    int SpinEdit_VremIgr = 30; // 0 to 9999
    double Calc_CenaVrem = 0;
    int SpinEdit_VremZad = 0; // 0 to 999
    double Calc_CenaIgri = 0;
    QString Edit_PrimIgri;
    int Combo_GKIgri = 0; // item index: 0 none, 1..12 = F1..F12
};

// The field that gets the input focus after a refused check.
enum class GameFormField { None, Name, ProgramPath, VideoPath, PlayTime, HotKey };

struct GameCheck {
    int text = 0;    // number of the (first) text of the message; 0 = passed
    QString message; // the message shown
    GameFormField focus = GameFormField::None;
    bool ok() const { return text == 0; }
};

using FileExistsFn = std::function<bool(const QString& path)>;

// The checks of a new game, in their order; the first that fails is
// returned. `fileExists` is the file system when not set.
GameCheck CheckNewGame(const records::GameCatalogue& games, const GameForm& form, const FileExistsFn& fileExists = {});
// The checks of an edited game (entry `index`), in their order.
GameCheck CheckEditedGame(const records::GameCatalogue& games, qsizetype index, const GameForm& form,
                          const FileExistsFn& fileExists = {});

// Copies the fields a form sets (name, paths, times, prices, note, hot key)
// into a game: name and note cleaned, paths kept as chosen (blanks around
// them dropped), prices rounded by the current rounding step.
void FormToGame(const GameForm& form, records::AListIgri& game);
// The form showing a game (prices as rounded amounts).
GameForm GameToForm(const records::AListIgri& game);

// The texts of the list columns 0 to 14 of one game (column 0 is empty: its
// check box shows Ispolz).
QStringList GameRowTexts(const records::AListIgri& game);

// The value of a field of the games list report (data set rows: DT_Dob,
// DT_PosIgr, KolZap, Name, VremIgr, CenaVrem, CenaIgri, Oplach, VremZad,
// Prim); empty for an unknown field name.
QString GameReportValue(const records::AListIgri& game, const QString& field);

// Sorts the catalogue by a list column (1 to 14), ascending or descending.
// Texts (name, paths, note) compare upper-cased; the hot key compares its
// number with "none" counting as 128.
void SortGames(records::GameCatalogue& games, int column, bool descending);

// The folder part of a path (up to its last '/' or '\'), or the path itself
// when it names an existing folder.
QString FolderOfPath(const QString& path);

struct GameEditResult {
    bool done = false;
    qsizetype row = -1;                        // the row to select and load afterwards, -1 none
    GameFormField focus = GameFormField::None; // where the input focus goes
};

// The games page's logic on one catalogue. Messages go through `dialogs`;
// adding, editing and deleting are logged (actions 101, 102, 103).
class GamesEditor {
public:
    GamesEditor(records::GameCatalogue& games, Dialogs* dialogs, QString dataFolder);

    // Time stamp of added games; ServerNow when not set.
    std::function<double()> now;
    // Whether a file exists; the file system when not set.
    FileExistsFn fileExists;

    records::GameCatalogue& games() { return games_; }
    // The dialogs and the data folder may be set after the editor is made
    // (the window builds its pages before the start-up finds the folder).
    void setDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    void setDataFolder(const QString& folder) { dataFolder_ = folder; }

    // "Добавить": checks, appends, logs 101. On a refused check the message
    // is shown and `focus` names the field.
    GameEditResult Add(const GameForm& form);
    // "Редактировать" on `selectedRow` (row 0 when none is selected); nothing
    // on an empty catalogue. Logs 102.
    GameEditResult Edit(qsizetype selectedRow, const GameForm& form);
    // "Удалить": asks, logs 103 and removes the entry. `row` is the row to
    // select afterwards: the new last row when the last one was deleted,
    // otherwise -1.
    GameEditResult Delete(qsizetype selectedRow);
    // The check box of a row: Ispolz.
    void SetUsed(qsizetype row, bool used);

    // A click on the header of a list column: the column clicked last time
    // toggles the order, another column sorts ascending. Columns 1 to 14 on
    // a non-empty catalogue only; returns false when nothing was sorted.
    // `selectedRow` follows its game (found by name) and becomes -1 when it
    // is not found.
    bool SortByColumn(int column, qsizetype& selectedRow);
    int sortColumn() const { return sortColumn_; }
    bool sortDescending() const { return descending_; }

    // The path shared by both file pickers and the folder search; it lives
    // as long as the editor (the program run) and is not stored.
    const QString& rememberedPath() const { return remembered_; }
    // Before a picker opens: the remembered path becomes the folder of
    // `fieldPath`, or of itself when the field is empty, or the data folder.
    // Returns that folder (the dialog starts there).
    QString PickerStartFolder(const QString& fieldPath);
    // After the dialog: `chosen` is the file picked, empty when cancelled.
    // Returns the field's new text: the remembered path when it names an
    // existing file, otherwise empty (and the remembered path is emptied).
    QString PickerFinished(const QString& chosen);
    // The folder the folder search starts in.
    QString SearchStartFolder() const;
    // "Поиск" with a chosen folder: runs the folder search and logs 101 for
    // every game it adds. `videoSeconds` reads a video's play length.
    // Returns the number of games added.
    int SearchFolder(const QString& folder, const std::function<int(const QString&)>& videoSeconds);

private:
    bool exists(const QString& path) const;
    double currentTime() const;

    records::GameCatalogue& games_;
    Dialogs* dialogs_;
    QString dataFolder_;
    QString remembered_;
    int sortColumn_ = -1;
    bool descending_ = false;
};

} // namespace kirvo::app
