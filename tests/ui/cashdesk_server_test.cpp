// The cash desk page of a station in server mode, against a Firebird server
// of the test's own (scripts/firebird-test-server): the closing dialog's
// cash day is checked with the bound ZAKDEN queries of the link the station
// uses at the moment of the closing. A server that does not start fails
// the test.
#include "ui/cashdesk/cashdeskpage.h"
#include "ui/cashdesk/closingdialog.h"
#include "ui/input/pads.h"

#include "cashdesk/dayclosing.h"
#include "db/dbtestutil.h"
#include "i18n/texts.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::ui;

TEST(CashDeskServer, ClosingDialogAsksTheServersClosings)
{
    db::test::NumberedTexts texts;
    db::test::PrivateServer server;
    QString error;
    ASSERT_TRUE(server.Start(&error)) << "the Firebird test server does not start: " << error.toStdString();
    db::DbSettings dbs;
    dbs.dbMode = db::kDbServer;
    dbs.fileBD = server.env.db;
    dbs.ipServer = server.env.host;
    dbs.port = server.env.port;
    db::DbConfig config;
    config.user = server.env.user;
    config.password = server.env.password;
    db::test::OrderedDialogs linkDialogs{true};
    db::DbLink link(dbs, config, &linkDialogs, [] {});
    ASSERT_EQ(link.OpenForSettings(), db::DbLink::OpenResult::Connected);
    {
        QSqlQuery q(QSqlDatabase::database(link.connectionName(), false));
        ASSERT_TRUE(q.prepare(QStringLiteral("insert into ZAKDEN (COMP, KASDEN) values (?, ?)")));
        q.addBindValue(cashdesk::kStationNumber);
        q.addBindValue(45700);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    app::Station st;
    db::test::OrderedDialogs dialogs{true};
    st.dialogs = &dialogs;
    st.Settings.DbMode = db::kDbServer;
    st.Settings.Panel_IspDanAdm = 0;
    st.History.KassaSumma = 150;
    QWidget window;
    auto* page = new QWidget(&window);
    new QVBoxLayout(page);
    CashDeskPage desk(page, st, dialogs, nullptr, &window);

    // The link is given to the station only now: the page takes the one in
    // use when the closing starts.
    st.Db = &link;
    int32_t proposed = -1;
    QStringList afterEachOk;
    SetPadRunner([&](QDialog& d) {
        auto* dlg = qobject_cast<ClosingDialog*>(&d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        proposed = dlg->Day();
        dlg->Edit1()->setText(QStringLiteral("Anna"));
        for (const int32_t day : {45700, 45699, 45750}) {
            dlg->DateEditZD()->setDate(DateOfDay(day));
            dlg->Button_OK()->click();
            afterEachOk << dialogs.events.join(QLatin1Char('|'));
            if (dlg->result() == QDialog::Accepted)
                break;
        }
        return dlg->result();
    });
    const cashdesk::ClosingResult r = desk.Zakrit_KassaClick();
    SetPadRunner({});
    ASSERT_TRUE(r.closed());
    EXPECT_EQ(proposed, 0);
    EXPECT_EQ(afterEachOk,
              (QStringList{QStringLiteral("ask:text 497|msg:text 509"),
                           QStringLiteral("ask:text 497|msg:text 509|msg:text 510"),
                           QStringLiteral("ask:text 497|msg:text 509|msg:text 510")}));
    ASSERT_EQ(st.History.ClosingList.size(), 1u);
    EXPECT_EQ(st.History.ClosingList[0]->KasDen, 45750);
    EXPECT_DOUBLE_EQ(st.History.KassaSumma, 0);
}
