/*
 * Keeps the current text table and the texts derived from it in one process-wide state, built
 * either from a language file or from a built-in table registered as Qt resources. BuildTextTable
 * resolves the file setting against the data folder and parses UTF-16LE lines. If no file is used,
 * it takes the built-in table of the chosen index, or Russian's when that one is empty. It then
 * runs a caption pass that takes lines in order and stops at the first one that is empty or too
 * long. The look-ups read that state, and ResetTextState puts back the Russian defaults.
 */
#include "i18n/texts.h"

#include "i18n/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <array>

// The built-in tables are resources of this static library; they must be
// registered before the first look-up.
static void InitLanguageResources()
{
    // A function-local static is initialised once, so the resources are registered only on the
    // first call, however many look-ups follow.
    static const bool done = [] {
        Q_INIT_RESOURCE(lang);
        return true;
    }();
    (void)done;
}

namespace kirvo {

namespace {

// One row per language; a row's position in kLanguages is the index used by LanguageSelectorItems,
// yazik.txt and BuildTextTable.
struct LanguageInfo {
    const char* table;     // resource name, after the built-in memo of the window
    const char* name;      // line 0 of the table (UTF-8)
    const char* frc;       // report-designer language file, nullptr: none
    bool russianDialogKit; // dialog-kit string set
    // Qt's own translation of its standard dialogs ("" for Qt's English):
    // the language itself where Qt is translated into it, else the language
    // of the dialog-kit set.
    const char* qt;
    // Words the text table does not hold (UTF-8): the US English layout of
    // the on-screen keyboard, and the five skins.
    const char* englishLayout;
    std::array<const char*, kSkinCount> skins;
};

// Row order is the language index: 0 is Russian, 1 English, 9 and 10 have no report-designer file
// and use Qt's English dialogs.
const std::array<LanguageInfo, kLanguageCount> kLanguages = {{
    {"rus",
     "Russian ( Русский )",
     "Russian.frc",
     true,
     "ru",
     "Английская",
     {"Стандартный", "Тёмный", "Синий", "Зелёный", "Графит"}},
    {"eng",
     "English ( Английский )",
     "English.frc",
     false,
     "",
     "English",
     {"Standard", "Dark", "Blue", "Green", "Graphite"}},
    {"bel",
     "Belarussian ( Беларускi )",
     "Russian.frc",
     true,
     "ru",
     "Англійская",
     {"Стандартны", "Цёмны", "Сіні", "Зялёны", "Графіт"}},
    {"mongol",
     "Mongolian ( Монгол хэл )",
     "English.frc",
     false,
     "",
     "Англи",
     {"Стандарт", "Бараан", "Цэнхэр", "Ногоон", "Бал чулуу"}},
    {"pl",
     "Polska ( Polski )",
     "Polish.frc",
     false,
     "pl",
     "Angielska",
     {"Standardowy", "Ciemny", "Niebieski", "Zielony", "Grafitowy"}},
    {"uzb", "Uzbek ( Ўзбекча )", "Russian.frc", true, "ru", "Инглизча", {"Стандарт", "Тўқ", "Кўк", "Яшил", "Графит"}},
    {"ukr",
     "Ukraine ( Український )",
     "Ukrainian.frc",
     false,
     "uk",
     "Англійська",
     {"Стандартний", "Темний", "Синій", "Зелений", "Графіт"}},
    {"bg",
     "Български ( Bulgarian )",
     "Bulgarian.frc",
     false,
     "bg",
     "Английска",
     {"Стандартен", "Тъмен", "Син", "Зелен", "Графит"}},
    {"kz",
     "Kazakh ( Қазақ )",
     "Russian.frc",
     true,
     "ru",
     "Ағылшынша",
     {"Стандартты", "Күңгірт", "Көк", "Жасыл", "Графит"}},
    {"az",
     "Azerbaijani ( Azərbaycanca )",
     nullptr,
     false,
     "",
     "İngiliscə",
     {"Standart", "Tünd", "Mavi", "Yaşıl", "Qrafit"}},
    {"ge",
     "Georgian ( ქართული )",
     nullptr,
     false,
     "",
     "ინგლისური",
     {"სტანდარტული", "მუქი", "ლურჯი", "მწვანე", "გრაფიტი"}},
}};

// Guards every look-up into kLanguages; callers answer an empty value, or fall back to row 0, for
// an index out of range.
bool ValidIndex(int index)
{
    return index >= 0 && index < kLanguageCount;
}

// The single process-wide state of this file, reached only through state().
struct TextState {
    QStringList table;
    DerivedTexts derived;
    QString reportLanguageFile;
    DialogKitStrings dialogKit;
    int interfaceLanguage = 0; // the index of the last build from a built-in table
};

// The defaults used before any table is built: Russian month names in the genitive, weekdays from
// Monday, and the visitor counter split from its sample.
DerivedTexts RussianDerivedTexts()
{
    DerivedTexts d;
    d.monthNames
        = {QStringLiteral("января"),   QStringLiteral("февраля"), QStringLiteral("марта"),  QStringLiteral("апреля"),
           QStringLiteral("мая"),      QStringLiteral("июня"),    QStringLiteral("июля"),   QStringLiteral("августа"),
           QStringLiteral("сентября"), QStringLiteral("октября"), QStringLiteral("ноября"), QStringLiteral("декабря")};
    d.weekdayNames = {QStringLiteral("понедельник"), QStringLiteral("вторник"), QStringLiteral("среда"),
                      QStringLiteral("четверг"),     QStringLiteral("пятница"), QStringLiteral("суббота"),
                      QStringLiteral("воскресенье")};
    // In this sample the '1' is at index 11, so before is "Посетитель " and between is " из ", the
    // text between the 1 and the 5.
    SplitVisitorCounter(QStringLiteral("Посетитель 1 из 5"), d.visitorBefore, d.visitorBetween);
    return d;
}

// Also what ResetTextState restores; the table starts empty, so GetTextN answers empty until a
// build or SetCurrentTextTable fills it.
TextState FreshState()
{
    TextState s;
    s.derived = RussianDerivedTexts();
    s.dialogKit = DialogKitFor(0);
    return s;
}

TextState& state()
{
    static TextState s = FreshState();
    return s;
}

// Blanks and control characters, as the setting is trimmed of them.
bool IsTrimmed(QChar c)
{
    // Everything at or below U+0020 counts: the space, tab, CR, LF and the other control codes.
    return c.unicode() <= 0x20;
}

} // namespace

// ---- The current table ----

QString GetTextN(int n)
{
    const QStringList& t = state().table;
    // A negative or past-the-end index gives an empty string, so an empty table answers empty for
    // every n.
    if (n < 0 || n >= t.size())
        return {};
    return t.at(n);
}

QString GetTextOr(int n, const char* russian)
{
    const QString t = GetTextN(n);
    // A line that is absent, empty or only an em dash falls back to the given Russian text.
    return t.isEmpty() || t == QStringLiteral("\u2014") ? QString::fromUtf8(russian) : t;
}

void SetCurrentTextTable(const QStringList& lines)
{
    state().table = lines;
}

const QStringList& CurrentTextTable()
{
    return state().table;
}

QString FileLineErrorMessage(int line)
{
    const QString n = QString::number(line);
    // Russian then English, joined by a carriage return and 15 blanks; line is 1-based, which is
    // why callers pass n + 1.
    return QStringLiteral("Ошибка доступа к файлу. Строка ") + n + QLatin1Char('\r') + QString(15, QLatin1Char(' '))
        + QStringLiteral("The error of the access to file. Line ") + n;
}

QString GetTextMax(int n, int max, Dialogs& dialogs)
{
    const QString t = GetTextN(n);
    // The line is returned only when it has at most max characters; a longer one is reported with
    // its 1-based number and replaced by an empty string, which stops a CaptionPass.
    if (t.size() <= max)
        return t;
    dialogs.ShowMsg(FileLineErrorMessage(n + 1));
    return {};
}

QString GetTextMaxKeep(int n, int max, Dialogs& dialogs)
{
    const QString t = GetTextN(n);
    // Same check, but the overlong text is kept, so only an empty or absent line stops the pass.
    if (t.size() > max)
        dialogs.ShowMsg(FileLineErrorMessage(n + 1));
    return t;
}

QString CenterCaption(const QString& text, int width)
{
    // trunc of a negative half goes toward zero: a text one longer than the
    // width still gets k = 0 and one blank on each side.
    const int k = (width - static_cast<int>(text.size())) / 2;
    if (k < 0)
        return text;
    // For example, width 10 and a 6-character text give k = 2, so 3 blanks on each side, 12
    // characters in all; a 12-character text gives k = -1 and comes back unpadded.
    const QString pad(k + 1, QLatin1Char(' '));
    return pad + text + pad;
}

// ---- Derived texts ----

const DerivedTexts& CurrentDerivedTexts()
{
    return state().derived;
}

QString MonthNameGenitive(int month)
{
    const QStringList& m = state().derived.monthNames;
    // month is 1-based; outside 1 to the number of names it gives an empty string.
    if (month < 1 || month > m.size())
        return {};
    return m.at(month - 1);
}

QString WeekdayName(int dayOfWeek)
{
    const QStringList& w = state().derived.weekdayNames;
    // dayOfWeek is 1-based from Monday, as QDate::dayOfWeek counts; outside that range it gives an
    // empty string.
    if (dayOfWeek < 1 || dayOfWeek > w.size())
        return {};
    return w.at(dayOfWeek - 1);
}

void SplitVisitorCounter(const QString& sample, QString& before, QString& between)
{
    const qsizetype one = sample.indexOf(QLatin1Char('1'));
    // Without a '1' both parts are cleared; without a '5' after the '1', the whole rest of the
    // sample becomes between.
    if (one < 0) {
        before.clear();
        between.clear();
        return;
    }
    before = sample.left(one);
    const qsizetype five = sample.indexOf(QLatin1Char('5'), one + 1);
    between = five < 0 ? sample.mid(one + 1) : sample.mid(one + 1, five - one - 1);
}

QString VisitorCounterText(int visitor, int visitors)
{
    const DerivedTexts& d = state().derived;
    // With the default Russian parts, 2 and 7 give "Посетитель 2 из 7".
    return d.visitorBefore + QString::number(visitor) + d.visitorBetween + QString::number(visitors);
}

QString DateInWords(const QDate& date)
{
    if (!date.isValid())
        return {};
    // The day has no leading zero, the month is the genitive name, and the year is padded to four
    // digits and followed by a blank; day 5 of month 3 starts "5 марта ".
    QString s = QString::number(date.day()) + QLatin1Char(' ') + MonthNameGenitive(date.month()) + QLatin1Char(' ')
        + QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + QLatin1Char(' ');
    const QString year = GetTextN(276);
    if (year.size() <= 8)
        s += year;
    return s;
}

// ---- Language files ----

LanguageText ParseLanguageText(const QByteArray& bytes)
{
    LanguageText out;
    qsizetype pos = 0;
    // A leading FF FE byte-order mark is skipped; without it the bytes are still read as UTF-16
    // little-endian.
    if (bytes.size() >= 2 && static_cast<uchar>(bytes[0]) == 0xFF && static_cast<uchar>(bytes[1]) == 0xFE)
        pos = 2;
    // An odd last byte is no code unit and is dropped.
    const qsizetype units = (bytes.size() - pos) / 2;
    const uchar* p = reinterpret_cast<const uchar*>(bytes.constData()) + pos;

    QString line;
    auto finishLine = [&] {
        // Only the first bad line is recorded, 1-based, and later lines are still collected; a
        // line that is empty or longer than kMaxTextLength is bad.
        if (out.badLine == 0 && (line.isEmpty() || line.size() > kMaxTextLength))
            out.badLine = static_cast<int>(out.lines.size()) + 1;
        out.lines.append(line);
        line.clear();
    };
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u = qFromLittleEndian<quint16>(p + 2 * i);
        // CR, LF and CR LF each end one line, so a CR LF pair does not add an empty line, which
        // would count as bad.
        if (u == u'\r') {
            finishLine();
            if (i + 1 < units && qFromLittleEndian<quint16>(p + 2 * (i + 1)) == u'\n')
                ++i;
        } else if (u == u'\n') {
            finishLine();
        } else {
            line.append(QChar(u));
        }
    }
    // A last line without a terminator is kept, and a trailing terminator adds no empty line.
    if (!line.isEmpty())
        finishLine();
    // No line at all: the language name in line 1 is missing.
    if (out.lines.isEmpty())
        out.badLine = 1;
    return out;
}

QByteArray EncodeLanguageText(const QStringList& lines)
{
    QByteArray out;
    // Writes the form ParseLanguageText reads: byte-order mark, little-endian units, and CR LF
    // after every line including the last, so lines without CR or LF parse back unchanged.
    out.append('\xFF').append('\xFE');
    for (const QString& l : lines) {
        for (QChar c : l) {
            const quint16 u = c.unicode();
            out.append(static_cast<char>(u & 0xFF)).append(static_cast<char>(u >> 8));
        }
        // CR and LF as 16-bit little-endian units; the length 4 is given because the literal holds
        // nul bytes.
        out.append("\r\0\n\0", 4);
    }
    return out;
}

QString ResolveLanguageFile(const QString& setting, const QString& dataFolder)
{
    qsizetype b = 0;
    qsizetype e = setting.size();
    while (b < e && IsTrimmed(setting.at(b)))
        ++b;
    while (e > b && IsTrimmed(setting.at(e - 1)))
        --e;
    const QString name = setting.mid(b, e - b);
    if (name.isEmpty())
        return {};
    // A slash, a backslash or a drive colon in the second position makes the setting a path used
    // as it stands.
    const bool hasFolder = name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || (name.size() >= 2 && name.at(1) == QLatin1Char(':'));
    if (hasFolder)
        return name;
    QString folder = dataFolder;
    // A bare name is joined to the folder with a slash added if needed; " my.lng " with folder
    // "data" becomes "data/my.lng".
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder + name;
}

// ---- Built-in tables and language resources ----

QString LanguageName(int index)
{
    return ValidIndex(index) ? QString::fromUtf8(kLanguages[index].name) : QString();
}

QString BuiltInTableName(int index)
{
    return ValidIndex(index) ? QString::fromLatin1(kLanguages[index].table) : QString();
}

QString BuiltInTablePath(int index)
{
    // Index 1, for example, gives ":/kirvo/lang/eng.lng".
    return ValidIndex(index) ? QStringLiteral(":/kirvo/lang/%1.lng").arg(BuiltInTableName(index)) : QString();
}

const QStringList& BuiltInTable(int index)
{
    // Each table is read at most once per process; loaded is set before reading, so a missing
    // resource or a failed open is not retried and the table stays empty.
    static std::array<QStringList, kLanguageCount> tables;
    static std::array<bool, kLanguageCount> loaded{};
    static const QStringList none;
    if (!ValidIndex(index))
        return none;
    if (!loaded[index]) {
        loaded[index] = true;
        InitLanguageResources();
        QFile f(BuiltInTablePath(index));
        if (f.open(QIODevice::ReadOnly)) {
            LanguageText t = ParseLanguageText(f.readAll());
            // The tables are checked by the tests; a bad line here would be a
            // build fault, and the table is still used up to it.
            if (!t.ok())
                t.lines = t.lines.mid(0, t.badLine - 1);
            tables[index] = std::move(t.lines);
        }
    }
    return tables[index];
}

bool HasBuiltInTable(int index)
{
    // An empty table, from a missing resource or a bad first line, counts as no table.
    return !BuiltInTable(index).isEmpty();
}

QString ReportDesignerLanguageFile(int index)
{
    if (!ValidIndex(index) || kLanguages[index].frc == nullptr)
        return {};
    return QString::fromLatin1(kLanguages[index].frc);
}

DialogKitStrings DialogKitFor(int index)
{
    // Only rows flagged false get the English set; an invalid index gets the Russian set, like
    // index 0.
    if (ValidIndex(index) && !kLanguages[index].russianDialogKit)
        return {QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("OK"), QStringLiteral("Cancel"), false};
    return {QStringLiteral("&Да"), QStringLiteral("&Нет"), QStringLiteral("OK"), QStringLiteral("Отмена"), true};
}

QList<LanguageItem> LanguageSelectorItems()
{
    // Display order of the selector, which differs from the index order; each caption carries its
    // kLanguages index.
    return {
        {QStringLiteral("  Русский"), 0},   {QStringLiteral("  English"), 1},    {QStringLiteral("  Azərbaycanca"), 9},
        {QStringLiteral("  Беларускi"), 2}, {QStringLiteral("  Български"), 7},  {QStringLiteral("  ქართული"), 10},
        {QStringLiteral("  Қазақ"), 8},     {QStringLiteral("  Монгол хэл"), 3}, {QStringLiteral("  Polski"), 4},
        {QStringLiteral("  Ўзбекча"), 5},   {QStringLiteral("  Український"), 6}};
}

int ReadLanguageIndexFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray b = f.read(4);
    if (b.size() != 4)
        return -1;
    // The first four bytes are read as a little-endian 32-bit index; an unreadable file, a shorter
    // file or an index out of range gives -1.
    const qint32 v = qFromLittleEndian<qint32>(b.constData());
    return ValidIndex(v) ? v : -1;
}

int ReadStartLanguageIndex()
{
    // The file is looked up in the current working directory, not in the data folder.
    return ReadLanguageIndexFile(QDir::current().filePath(QStringLiteral("yazik.txt")));
}

// ---- Building the table ----

QString CaptionPass::Take(int n, int max)
{
    // Once stopped, every further take answers empty without reading or showing a message, so only
    // the first failure is reported.
    if (stopped_)
        return {};
    const QString t = GetTextMax(n, max, dialogs_);
    if (t.isEmpty())
        stopped_ = true;
    return t;
}

QString CaptionPass::TakeKeep(int n, int max)
{
    if (stopped_)
        return {};
    const QString t = GetTextMaxKeep(n, max, dialogs_);
    if (t.isEmpty())
        stopped_ = true;
    return t;
}

void TakeWelcomeCaptions(CaptionPass& pass)
{
    // Because the pass stops at the first failure, the lines after a failed one are not read.
    pass.Take(10, 40);
    pass.Take(11, 40);
    pass.Take(12, 50);
    pass.Take(883, 50);
}

namespace {

// The derived texts: months 22 to 33, weekdays 34 to 40, the visitor counter
// 906. Each is taken over as soon as it is fetched, as the captions are.
void TakeDerivedTexts(CaptionPass& pass)
{
    // Each entry is written into the live state as it is taken, so a stop leaves the entries
    // before it from this table and the rest from the defaults or the previous build.
    DerivedTexts& d = state().derived;
    for (int i = 0; i < 12; ++i) {
        const QString t = pass.Take(22 + i, 30);
        // Testing stopped rather than t keeps the old name once this or an earlier take has
        // stopped the pass.
        if (pass.stopped())
            return;
        d.monthNames[i] = t;
    }
    for (int i = 0; i < 7; ++i) {
        const QString t = pass.Take(34 + i, 30);
        if (pass.stopped())
            return;
        d.weekdayNames[i] = t;
    }
    const QString visitor = pass.Take(906, 40);
    if (pass.stopped())
        return;
    SplitVisitorCounter(visitor, d.visitorBefore, d.visitorBetween);
}

} // namespace

BuildResult BuildTextTable(int languageIndex, QString& languageFile, const QString& dataFolder, Dialogs& dialogs,
                           CaptionWriter* writer)
{
    TextState& s = state();
    BuildResult result;
    // Cleared first, so a build that gets neither a good file nor a valid index leaves an empty
    // table.
    s.table.clear();

    // languageFile is in-out: it is cleared when the file is missing, cannot be opened or has a
    // bad line.
    const QString path = ResolveLanguageFile(languageFile, dataFolder);
    if (!path.isEmpty()) {
        QFile f(path);
        // A file that cannot be opened (missing, a folder, no permission) is
        // treated as missing: without it the table would stay empty.
        if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
            languageFile.clear();
        } else {
            LanguageText t = ParseLanguageText(f.readAll());
            // A file with any bad line is rejected whole and the built-in table is used instead;
            // the message gives the number of the bad line.
            if (t.ok()) {
                s.table = std::move(t.lines);
                result.fromFile = true;
            } else {
                result.badLine = t.badLine;
                dialogs.ShowMsg(FileLineErrorMessage(t.badLine));
                languageFile.clear();
            }
        }
    }

    // The report-designer file, the dialog kit and the interface language change only on a build
    // from a built-in table; a build from a file keeps the earlier ones.
    if (!result.fromFile) {
        if (!ValidIndex(languageIndex))
            return result;
        s.table = BuiltInTable(languageIndex);
        // A language without its own table in this build falls back to Russian.
        if (s.table.isEmpty())
            s.table = BuiltInTable(0);
        const QString frc = ReportDesignerLanguageFile(languageIndex);
        if (!frc.isEmpty())
            s.reportLanguageFile = frc;
        s.dialogKit = DialogKitFor(languageIndex);
        s.interfaceLanguage = languageIndex;
    }

    result.captionPass = true;
    CaptionPass pass(dialogs);
    // A writer replaces the default welcome takes with its own; window captions are written only
    // by a writer, and only if nothing stopped the pass.
    if (writer)
        writer->WriteWelcomeCaptions(pass);
    else
        TakeWelcomeCaptions(pass);
    TakeDerivedTexts(pass);
    if (writer && !pass.stopped())
        writer->WriteWindowCaptions(pass);
    return result;
}

QString CurrentReportDesignerLanguageFile()
{
    return state().reportLanguageFile;
}

DialogKitStrings CurrentDialogKit()
{
    return state().dialogKit;
}

int CurrentInterfaceLanguage()
{
    return state().interfaceLanguage;
}

QString QtTranslationName(int index)
{
    return ValidIndex(index) ? QString::fromLatin1(kLanguages[index].qt) : QString();
}

QString EnglishLayoutCaption(int index)
{
    // An invalid index falls back to row 0 rather than to an empty string, unlike
    // QtTranslationName.
    return QString::fromUtf8(kLanguages[ValidIndex(index) ? index : 0].englishLayout);
}

QString SkinName(int index, int skin)
{
    if (skin < 0 || skin >= kSkinCount)
        return {};
    // Same fallback for the language; a skin outside 0 to kSkinCount - 1 gives an empty string.
    return QString::fromUtf8(kLanguages[ValidIndex(index) ? index : 0].skins[size_t(skin)]);
}

void ResetTextState()
{
    // Restores the defaults, including the empty table and interface language 0; the tables
    // already cached in BuildInTable's statics stay loaded.
    state() = FreshState();
}

} // namespace kirvo
