/*
 * Holds the program-wide previewer and font-family provider in function-local statics and fills
 * the variables every report template can use. The window or render side sets the previewer and
 * provider; the preview and variable functions read them. SetCommonReportVariables writes
 * establishment and signature settings, date texts derived from day-number clocks, the period, the
 * report font and the localised column titles into the report. Later calls overwrite earlier
 * values of the same names.
 */
#include "report/reportoutput.h"

#include "i18n/texts.h"
#include "records/datetime.h"
#include "records/settings.h"

#include <QDateTime>

namespace kirvo::report {

namespace {

// The static is created on first use, so setting and reading always reach the same object whatever
// the initialisation order of globals.
ReportPreviewer& Previewer()
{
    static ReportPreviewer previewer;
    return previewer;
}

ReportFontFamilies& FontFamilies()
{
    static ReportFontFamilies families;
    return families;
}

} // namespace

void SetReportPreviewer(ReportPreviewer previewer)
{
    Previewer() = std::move(previewer);
}

const ReportPreviewer& CurrentReportPreviewer()
{
    return Previewer();
}

bool PreviewReport(Report& report)
{
    // An empty std::function means no previewer was installed; calling it would throw
    // std::bad_function_call.
    if (!Previewer())
        return false;
    // An empty print error marks a report asked for on screen.
    Previewer()(report, QString());
    return true;
}

QString ChosenPrinterSetting(const QString& given, bool confirmed, const QString& chosen, const QString& defaultPrinter)
{
    // A confirmed dialog wins even with an empty choice. Otherwise given is used, or the default
    // printer when given is empty. For example, given empty, not confirmed and default P1 gives
    // P1; the result is then cut to 250 characters.
    const QString result = confirmed ? chosen : given.isEmpty() ? defaultPrinter : given;
    return result.left(250);
}

void SetReportFontFamilies(ReportFontFamilies families)
{
    FontFamilies() = std::move(families);
}

QString ReportFontName(int index, const QStringList& families)
{
    // A blank or whitespace-only family counts as none, as does a negative or too large index.
    if (index >= 0 && index < families.size() && !families.at(index).trimmed().isEmpty())
        return families.at(index);
    return QStringLiteral("MS Sans Serif");
}

void SetCommonReportVariables(Report& report, const records::Settings& settings, double periodStart, double periodEnd,
                              double now, double localNow)
{
    report.setVariable(QStringLiteral("Name_Zavd"), settings.Edit_Name_Zavd);
    report.setVariable(QStringLiteral("Name_Firm"), settings.Edit_Name_Firm);
    report.setVariable(QStringLiteral("INN_Zavd"), settings.Edit_INN_Zavd);
    report.setVariable(QStringLiteral("Adr_Zavd"), settings.Edit_Adr_Zavd);
    report.setVariable(QStringLiteral("DOLZN1"), settings.Edit31);
    report.setVariable(QStringLiteral("FIO_DOLZN1"), settings.Edit32);
    report.setVariable(QStringLiteral("DOLZN2"), settings.Edit33);
    report.setVariable(QStringLiteral("FIO_DOLZN2"), settings.Edit34);
    report.setVariable(QStringLiteral("DOLZN3"), settings.Edit35);
    report.setVariable(QStringLiteral("FIO_DOLZN3"), settings.Edit36);

    // The dates come from the server clock, but the time of day in dattimm comes from the local
    // clock.
    const QDateTime server = FromDayNumber(now);
    report.setVariable(QStringLiteral("TekGod"), server.toString(QStringLiteral("yyyy")));
    // BudGod is the following year: a server date in 2024 gives 2025.
    report.setVariable(QStringLiteral("BudGod"), QString::number(server.date().year() + 1));
    report.setVariable(QStringLiteral("TekDen"), server.toString(QStringLiteral("dd")));
    report.setVariable(QStringLiteral("TekMes"), MonthNameGenitive(server.date().month()));
    // Zakr copies the title as it is now, so the title must be set before this call.
    report.setVariable(QStringLiteral("Zakr"), report.title);
    report.setVariable(QStringLiteral("DatZ"),
                       FormatDateTime(periodStart) + QStringLiteral(" - ") + FormatDateTime(periodEnd));
    report.setVariable(QStringLiteral("dattimm"),
                       DateInWords(server.date()) + QStringLiteral("  ")
                           + FromDayNumber(localNow).toString(QStringLiteral("hh:mm:ss")));
    // The currency text stays empty unless its checkbox is on.
    report.setVariable(QStringLiteral("den_ed"), settings.CheckBox_Dob_DE ? settings.Edit_Dob_DES : QString());
    QString font = QStringLiteral("MS Sans Serif");
    // Without installed families the fixed fallback family stays, whatever index the setting
    // holds.
    if (FontFamilies())
        font = ReportFontName(settings.FontComboBox_ShriftOtch, FontFamilies()());
    report.setVariable(QStringLiteral("srrrr"), font);

    // Each entry maps a template variable to a text-table id, and several variables may share one
    // id.
    static const std::pair<const char*, int> titles[] = {
        {"Nk_Kod", 448},    {"Nk_FIO", 150},        {"Nk_DatPrih", 915},   {"Nk_DatUhod", 916},   {"Nk_Vremy", 917},
        {"Nk_Tarif", 908},  {"Nk_Skidka", 61},      {"Nk_Avans", 1083},    {"Nk_BespMin", 1095},  {"Nk_Kol", 45},
        {"Nk_Stoim", 694},  {"Nk_Prim", 297},       {"Nk_Koment", 920},    {"diagram", 119},      {"sumdn", 47},
        {"Nk_dt", 117},     {"Nk_kb", 922},         {"Nk_Pr", 924},        {"Nk_Ush", 925},       {"Nk_sm", 47},
        {"Nk_Adres", 445},  {"Nk_Tel", 446},        {"Nk_DR", 282},        {"Nk_UtSum", 449},     {"Nk_Npt", 18},
        {"Nk_NamTU", 44},   {"Nk_KolTU", 16},       {"srednee", 1049},     {"Nk_StoimTU", 1156},  {"Nk_StoimItg", 449},
        {"nals", 855},      {"beznals", 856},       {"kassa", 125},        {"Nk_DT_Opl", 653},    {"Nk_NChet", 60},
        {"Nk_Oplach", 132}, {"Nk_DT_PosIgr", 1298}, {"Nk_CenaVrem", 1293}, {"Nk_CenaIgri", 1294}, {"Nk_Igri", 1286},
    };
    for (const auto& [name, text] : titles)
        report.setVariable(QLatin1String(name), GetTextN(text));
}

void SetCommonReportVariables(Report& report, const records::Settings& settings, double periodStart, double periodEnd)
{
    // Both clocks are turned into day numbers here, the local one from the current local date and
    // time.
    SetCommonReportVariables(report, settings, periodStart, periodEnd, ServerNow(),
                             ToDayNumber(QDateTime::currentDateTime()));
}

} // namespace kirvo::report
