#pragma once
// The card holder register of the discount card tab without its widgets:
// adding, editing and deleting holders with their checks, messages and
// focus, the photo copied into the photo folder, the fourteen columns of
// ListView_DK, sorting by a column and the search with its position.
//
// The window side moves the edit fields and the selected row between its
// controls and this class; every change that marks the settings changed
// runs `settingsChanged`, where the station writes the settings file, so a
// changed register is on the disk before the next operator action.
#include "records/settings.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace kirvo {
class Dialogs;
}

namespace kirvo::cards {

class CardDatabase;

// Columns of ListView_DK.
enum CardColumn {
    kColNumber = 0,
    kColDate,
    kColFio,
    kColPhoto,
    kColBirthday,
    kColAddress,
    kColPhone,
    kColEmail,
    kColCode,
    kColPercent,
    kColAdvance,
    kColSumma,
    kColDiscounts,
    kColTotal,
    kCardColumnCount
};

// The edit fields of the tab.
struct HolderFields {
    QString fio;        // Edit_FIOKientDK
    QString address;    // Edit_AdresKientDK
    QString phone;      // Edit_TelKientDK
    QString email;      // Edit_EmailKientDK
    QString code;       // Edit_KodKientDK
    QDate birthday;     // DateEdit_DRKientDK; invalid when not given
    int percent = 0;    // SpinEdit_SkidKientDK
    double advance = 0; // CalcEdit_PredoplKientDK
    QString photoPath;  // Edit_FotoKientDK
};

struct RegisterEnv {
    QString photoFolder;             // the "foto" folder of the data folder
    int dbMode = 0;                  // DbMode
    bool photosFromDatabase = false; // CheckBox_FotoBD
    CardDatabase* db = nullptr;      // server mode: photo blobs
    // Time of registration; ServerNow when unset.
    std::function<double()> now;
    // Copies a picture into the photo folder scaled and as JPEG (see
    // cards/photo/cardphoto.h); false when it could not.
    std::function<bool(const QString& source, const QString& target)> storePhoto;
    // Whether a database blob is a picture to show (wider than 10 pixels).
    std::function<bool(const QByteArray& blob)> blobIsPicture;
    // Action log entry; records::LogAction when unset.
    std::function<void(int action, int table, int id, const QString& context)> logAction;
    // The settings were marked changed (the station saves them there).
    std::function<void()> settingsChanged;
};

struct RegisterResult {
    bool done = false;        // the register changed
    int selected = -1;        // row to select afterwards; -1 none
    QString focus;            // control that gets the focus on a refusal
    bool clearFields = false; // the edit fields are emptied
};

// What shows for a holder: a database blob, a file, or (both empty) the
// placeholder picture.
struct HolderPhoto {
    QByteArray blob;
    QString file;
    bool placeholder() const { return blob.isEmpty() && file.isEmpty(); }
};

// The text of one cell of ListView_DK.
QString CardCellText(const QList<records::AListKlSkid>& holders, int row, int column);

class CardRegister {
public:
    CardRegister(QList<records::AListKlSkid>& holders, Dialogs& dialogs, RegisterEnv env);

    const QList<records::AListKlSkid>& holders() const { return holders_; }
    RegisterEnv& env() { return env_; }

    // Button_AddKlientDK.
    RegisterResult Add(const HolderFields& f);
    // Button_RedKlientDK: the selected row, the first when none.
    RegisterResult Edit(int selected, const HolderFields& f);
    // Button_UdalKlientDK.
    RegisterResult Delete(int selected);

    // The edit fields filled from a holder (a row click); the photo field
    // holds the stored bare name.
    HolderFields FieldsOf(int row) const;
    // The photo of a holder as the row click shows it; a photo that cannot
    // be found is cleared in memory.
    HolderPhoto PhotoOf(int row);

    // A click on a column header: the sort column again flips the
    // direction, another column sorts ascending. Returns the row of the
    // holder that was selected (found by name), -1 when none; column 0
    // sorts nothing and returns `selected`.
    int SortByColumn(int column, int selected);
    int sortColumn() const { return sortColumn_; }
    bool sortAscending() const { return ascending_; }

    // Button_PoiskDK. At position 0 `askText` is asked for the search text
    // (given the previous one; nullopt when cancelled). Returns the row to
    // select, -1 when none.
    int Search(const std::function<std::optional<QString>(const QString& previous)>& askText);
    // Any click on the list starts the search from the top.
    void RestartSearch() { searchPos_ = 0; }
    int searchPosition() const { return searchPos_; }

private:
    bool Validate(const HolderFields& f, int skip, RegisterResult& r, QString* fio, QString* code);
    // The replace question for a photo path whose file name is already in
    // the photo folder; false when the operator said No.
    bool ConfirmPhotoReplace(const QString& path);
    // Copies the photo; the bare name stored, empty when not copied.
    QString CopyPhoto(const QString& path);
    bool SameFileAsStored(const QString& path) const;
    void Log(int action, const records::AListKlSkid& k);
    void Changed();
    double Now() const;

    QList<records::AListKlSkid>& holders_;
    Dialogs& dialogs_;
    RegisterEnv env_;
    int sortColumn_ = -1;
    bool ascending_ = true;
    int searchPos_ = 0;
    QString searchText_;
};

} // namespace kirvo::cards
