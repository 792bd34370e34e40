#pragma once
// The current text table: line n is "text n". Every text the program shows
// comes from it; it is built from a built-in table or from a language file.
// Everything here runs on the user-interface thread only.
#include <QDate>
#include <QString>
#include <QStringList>

namespace kirvo {

class Dialogs;

// Lines of a complete built-in table (0 to 1368); the Georgian one has more.
constexpr int kTextTableLines = 1369;
constexpr int kGeorgianTableLines = 1375;
// A line of a table or language file holds 1 to 120 characters.
constexpr int kMaxTextLength = 120;
// Built-in languages, language index 0 to 10.
constexpr int kLanguageCount = 11;
constexpr int kLanguageGeorgian = 10;

// Line n of the current table, or an empty string beyond it.
QString GetTextN(int n);
// Line n, or `russian` when the table has no text there (empty or the
// placeholder dash), for captions that must never be blank.
QString GetTextOr(int n, const char* russian);

// Replaces the current table (the language build and tests use it).
void SetCurrentTextTable(const QStringList& lines);
const QStringList& CurrentTextTable();

// The fixed two-language message about line `line` (1-based) of a language
// file; it never comes from the table.
QString FileLineErrorMessage(int line);

// Text n as GetTextN gives it; a text longer than max characters is reported
// with FileLineErrorMessage(n + 1). The clearing variant then returns an empty
// string, the keeping variant the long text unchanged.
QString GetTextMax(int n, int max, Dialogs& dialogs);
QString GetTextMaxKeep(int n, int max, Dialogs& dialogs);

// k = trunc((width - length) / 2); for k >= 0 the text framed by k + 1 blanks
// on each side, else the text unchanged. Used for settings tab captions.
QString CenterCaption(const QString& text, int width);

// "5 января 2024 года": day without a leading zero, the genitive month name of
// the last build, the four-digit year, a blank, then text 276 when it has at
// most 8 characters.
QString DateInWords(const QDate& date);

// Texts taken from the table by the caption pass and kept until the next
// build that reaches them. Before any build they hold the Russian words.
struct DerivedTexts {
    QStringList monthNames;   // 12 genitive month names (texts 22 to 33)
    QStringList weekdayNames; // 7 weekday names from Monday (texts 34 to 40)
    QString visitorBefore;    // text 906 up to its first "1"
    QString visitorBetween;   // text 906 between that "1" and the next "5"
};
const DerivedTexts& CurrentDerivedTexts();
// The month name (1 to 12) and weekday name (1 = Monday to 7) of the last build.
QString MonthNameGenitive(int month);
QString WeekdayName(int dayOfWeek);
// "Посетитель 2 из 5": first piece, the visitor's number, second piece, count.
QString VisitorCounterText(int visitor, int visitors);
// Splits a visitor counter sample ("Посетитель 1 из 5") into its two pieces.
void SplitVisitorCounter(const QString& sample, QString& before, QString& between);

// ---- Language files ----

// A language file or built-in table as read: its lines and the first bad
// line (1-based; 0 when every line holds 1 to 120 characters).
struct LanguageText {
    QStringList lines;
    int badLine = 0;
    bool ok() const { return badLine == 0; }
};

// Reads the language file format: UTF-16LE, an optional FF FE at the start,
// lines ending with CR LF, a lone CR or a lone LF; text after the last line
// end is one more line. Every line is checked from the first. A file without
// any line is refused at line 1. Never fails on any content.
LanguageText ParseLanguageText(const QByteArray& bytes);

// Writes lines in the language file format (FF FE, UTF-16LE, CR LF after
// every line); ParseLanguageText reads it back unchanged.
QByteArray EncodeLanguageText(const QStringList& lines);

// The file named by the language file setting: empty when the setting,
// trimmed of blanks and control characters, is empty; the setting itself
// when it has a folder part; else the name in the data folder.
QString ResolveLanguageFile(const QString& setting, const QString& dataFolder);

// ---- Built-in tables and language resources ----

// Line 0 of the built-in table of a language index ("Russian ( Русский )").
QString LanguageName(int index);
// Resource name of the built-in table, e.g. "rus" for ":/kirvo/lang/rus.lng".
QString BuiltInTableName(int index);
QString BuiltInTablePath(int index);
// The built-in table of a language index, empty for an index outside 0 to 10
// (or when its resource is not in the build).
const QStringList& BuiltInTable(int index);
bool HasBuiltInTable(int index);

// The report engine's language file of an index ("Russian.frc"), empty when
// the index has none and the previous choice stays.
QString ReportDesignerLanguageFile(int index);

// Button captions of the standard dialogs of the dialog kit.
struct DialogKitStrings {
    QString yes, no, ok, cancel;
    bool russian = true;
    bool operator==(const DialogKitStrings&) const = default;
};
DialogKitStrings DialogKitFor(int index);

// The items of the language selector on the main settings page, in their
// order: caption (beginning with two blanks) and language index.
struct LanguageItem {
    QString caption;
    int index;
};
QList<LanguageItem> LanguageSelectorItems();

// The language index in "yazik.txt" (four bytes, signed 32-bit
// little-endian) when the file opens and holds 0 to 10; -1 otherwise.
int ReadLanguageIndexFile(const QString& path);
// "yazik.txt" in the current directory.
int ReadStartLanguageIndex();

// ---- Building the table ----

// Hands out the texts of the caption pass in its fixed order. Once a fetch
// gives an empty text (missing, or overlong in the clearing form) the pass
// has stopped and every later fetch gives an empty text without a message.
class CaptionPass {
public:
    explicit CaptionPass(Dialogs& dialogs)
        : dialogs_(dialogs)
    {
    }
    QString Take(int n, int max);     // clearing fetch
    QString TakeKeep(int n, int max); // keeping fetch (entries marked to keep)
    bool stopped() const { return stopped_; }

private:
    Dialogs& dialogs_;
    bool stopped_ = false;
};

// The main window's side of the caption pass. The welcome page entries come
// first (10, 11, 12, 883), then the derived texts that this module keeps,
// then every other caption of the window.
class CaptionWriter {
public:
    virtual ~CaptionWriter() = default;
    virtual void WriteWelcomeCaptions(CaptionPass& pass) = 0;
    virtual void WriteWindowCaptions(CaptionPass& pass) = 0;
};

// Fetches the welcome page entries without writing them anywhere; used when
// there is no window (tools, tests) so the derived texts stop where the
// window's pass would.
void TakeWelcomeCaptions(CaptionPass& pass);

struct BuildResult {
    bool fromFile = false;    // the table is the language file
    int badLine = 0;          // the language file was refused at this line
    bool captionPass = false; // the caption pass ran (it may have stopped)
};

// Builds the current table from the language file setting (cleared when its
// file is missing or refused) and the language index, then runs the caption
// pass. The file-line message goes through `dialogs`.
BuildResult BuildTextTable(int languageIndex, QString& languageFile, const QString& dataFolder, Dialogs& dialogs,
                           CaptionWriter* writer = nullptr);

// The report engine's language file and the dialog kit chosen by the last
// build that used a built-in table.
QString CurrentReportDesignerLanguageFile();
DialogKitStrings CurrentDialogKit();

// The language index of the last build that used a built-in table (a
// language file keeps the one before it): the language of the program's own
// words that the table does not hold, and of Qt's standard dialogs.
int CurrentInterfaceLanguage();
// The name of Qt's translation for the standard dialogs of a language
// ("ru" for the file qt_ru.qm); empty for Qt's own English.
QString QtTranslationName(int index);
// "Английская" of the on-screen keyboard in a language.
QString EnglishLayoutCaption(int index);
// The names of the skins the skin choice offers, in a language.
inline constexpr int kSkinCount = 5;
QString SkinName(int index, int skin);

// Back to the state before any build (tests).
void ResetTextState();

} // namespace kirvo
