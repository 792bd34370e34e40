#pragma once
// The games list report ("Список" on the games page): one row per game of
// the catalogue in catalogue order.
#include "report/report.h"

namespace kirvo {
class Dialogs;
}
namespace kirvo::records {
class GameCatalogue;
struct Settings;
} // namespace kirvo::records

namespace kirvo::app {

inline constexpr char kGamesListReport[] = "frxReport_SpisIgri";
inline constexpr char kGamesListDataSet[] = "frxUserDataSet_SpisIgri";

// frxUserDataSet_SpisIgri: the fields of one game as the list shows them.
class GamesListDataSet : public report::ReportDataSet {
public:
    explicit GamesListDataSet(const records::GameCatalogue& games)
        : games_(games)
    {
    }
    int rowCount() const override;
    QString value(int row, const QString& field) override;

private:
    const records::GameCatalogue& games_;
};

// Loads the games list layout into `report`, binds `dataSet`, and sets the
// common variables, the report name (text 1336) and "DatZ" = `now` as
// "dd.mm.yyyy  hh:nn:ss".
void PrepareGamesListReport(report::Report& report, GamesListDataSet& dataSet, const records::Settings& settings,
                            double now);

// Button_Igri_SpisokClick: with an empty catalogue text 674 through
// `dialogs`; otherwise the report is prepared and shown in the preview.
// True when the report was shown.
bool ShowGamesList(const records::GameCatalogue& games, const records::Settings& settings, Dialogs& dialogs);

} // namespace kirvo::app
