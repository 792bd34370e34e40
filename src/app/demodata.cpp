#include "app/demodata.h"

#include "records/datetime.h"
#include "records/games.h"
#include "records/history.h"
#include "records/settings.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kirvo::app {

namespace {

// A program that exists here, so that a demo game can really start.
QString SomeProgram(int i)
{
    const char* candidates[] = {"xeyes", "xclock", "xterm", "xcalc", "sleep"};
    for (int k = 0; k < 5; ++k) {
        const QString p = QStandardPaths::findExecutable(QString::fromLatin1(candidates[(i + k) % 5]));
        if (!p.isEmpty())
            return p;
    }
    return QStringLiteral("/bin/true");
}

} // namespace

bool CreateDemoData(const QString& folder, const DemoSize& size, QString* error)
{
    QDir().mkpath(folder);
    const double now = ToDayNumber(QDateTime::currentDateTime());

    records::GameCatalogue games;
    const char* names[] = {"Гонки", "Космос", "Лабиринт", "Футбол", "Шахматы", "Стрелок", "Квест", "Полёт"};
    for (int i = 0; i < size.games; ++i) {
        records::AListIgri g;
        g.Ispolz = true;
        g.DT_Dob = now - 30 + i % 30;
        g.DT_PosIgr = now - 1;
        g.KolZap = (i * 37) % 200;
        g.Name = size.games <= 8 ? QString::fromUtf8(names[i]) : QStringLiteral("%1 %2").arg(QString::fromUtf8(names[i % 8])).arg(i + 1);
        g.PutEXE = SomeProgram(i);
        g.VremIgr = 600 + 300 * (i % 4);
        g.CenaVrem = 100 + 50 * (i % 5);
        g.CenaIgri = 150 + 25 * (i % 7);
        g.GorKlv = uint8_t(i < 12 ? i + 1 : 0);
        games.append(g);
    }
    QString catalogueError;
    if (size.games > 0 && records::SaveGameCatalogue(folder, games, nullptr) == records::GameSaveResult::Failed) {
        if (error)
            *error = QStringLiteral("Igri.k17 not written");
        return false;
    }

    records::Settings s;
    s.Edit_Name_Firm = QStringLiteral("Демо-клуб");
    s.Edit_Name_Zavd = QStringLiteral("Зал 1");
    s.Edit_Adr_Zavd = QStringLiteral("ул. Примерная, 1");
    s.Check_IspFonMuzk = 0;
    for (int i = 0; i < 3; ++i) {
        records::AListAdm a;
        a.ID = i + 1;
        a.Naim = QStringLiteral("Оператор %1").arg(i + 1);
        a.Parol = QString::number(1000 + i);
        s.StaffList.append(a);
    }
    for (int i = 0; i < size.cardHolders; ++i) {
        records::AListKlSkid k;
        k.ID = i + 1;
        k.DatS = now - i % 365;
        k.FIO = QStringLiteral("Гость %1").arg(i + 1);
        k.Tel = QStringLiteral("+7 900 %1").arg(1000000 + i);
        k.Kod = QStringLiteral("%1").arg(100000 + i);
        k.Skidka = uint8_t(5 + i % 4 * 5);
        k.Summa = 100.0 * (i % 50);
        k.UtogSm = 250.0 * (i % 80);
        k.DR = int32_t(ToDayNumber(QDate(1990 + i % 20, 1 + i % 12, 1 + i % 28)));
        s.CardHolderList.append(k);
    }
    records::SettingsEnv env;
    env.dataFolder = folder;
    if (!records::SaveSettings(s, env, false, false, error))
        return false;

    records::History h;
    for (int i = 0; i < size.orders; ++i) {
        records::AListOplIIgri o;
        o.ID = i + 1;
        o.NChet = i + 1;
        o.DT_Opl = now - double(size.orders - i) / std::max(1, size.orders) * 20;
        o.Stoim = 200 + i % 5 * 50;
        o.StoimItg = o.Stoim;
        o.Nalich = o.Stoim;
        o.ID_Adm = 1;
        o.Naim_Adm = QStringLiteral("Оператор 1");
        records::AListKIgri line;
        line.DT_Zap = o.DT_Opl;
        line.NameIgri = size.games > 0 ? games.at(i % games.size()).Name : QStringLiteral("Игра");
        line.VremIgr = 600;
        line.Kol = 1;
        line.Stoim = o.Stoim;
        o.PLKIgri.push_back(line);
        h.appendOrder(std::move(o));
    }
    records::HistoryOptions ho;
    ho.SpinEdit_IstorZakz = 60;
    if (records::SaveHistory(folder, ho, h, size.orders + 1, error) == records::HistorySaveResult::Failed)
        return false;
    return true;
}

} // namespace kirvo::app
