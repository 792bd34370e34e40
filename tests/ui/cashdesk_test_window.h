#pragma once
// A station with a few orders in its own data folder and the main window
// started on it in the cash desk mode. Message boxes are recorded and
// answered from a list; every modal dialog that runs through RunPad (the
// input dialogs, the password dialog, the numeric pad, the closing dialog
// AForm13) is answered by a step of the test.
#include "ui/cashdesk/cashdeskpage.h"
#include "ui/input/pads.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/mainwindow.h"

#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/actionlog.h"
#include "records/datetime.h"
#include "records/history.h"
#include "records/settings.h"
#include "report/render/reportlayout.h"
#include "report/render/reportrender.h"
#include "report/reportoutput.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <deque>
#include <functional>
#include <memory>

#include "testutil.h"

#include <gtest/gtest.h>

namespace kirvo::ui::test {

struct ShownBox {
    QString name, title, text;
    QStringList buttons; // the buttons' texts
};

// The text of a PDF file as pdftotext reads it (layout kept); the test
// fails when the tool is missing.
inline QString PdfText(const QString& path)
{
    EXPECT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        << "pdftotext (poppler-utils) is not installed";
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class CashDeskWindow : public ::testing::Test {
protected:
    using Step = std::function<int(QDialog&)>;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(docs.isValid());
        ResetTextState();
        SetMessageBoxRunner([this](QMessageBox& box) {
            QStringList buttons;
            for (const QAbstractButton* b : box.buttons())
                buttons << b->text();
            boxes.append({box.objectName(), box.windowTitle(), box.text(), buttons});
            if (box.objectName() == QLatin1String("AskYesNo")) {
                bool yes = true;
                if (!answers.empty()) {
                    yes = answers.front();
                    answers.pop_front();
                }
                return int(yes ? QMessageBox::Yes : QMessageBox::No);
            }
            return int(QMessageBox::Ok);
        });
        SetSoundPlayer([](SystemSound) {});
        SetPadRunner([this](QDialog& d) {
            dialogsSeen << d.objectName();
            if (steps.empty())
                return int(QDialog::Rejected);
            Step s = std::move(steps.front());
            steps.pop_front();
            return s(d);
        });
        report::SetReportPreviewer([this](report::Report& r, const QString& printError) {
            ++previews;
            previewError = printError;
            report::PreparedReport prepared;
            QString why;
            ASSERT_TRUE(report::PrepareReport(r, &prepared, &why)) << why.toStdString();
            const QString pdf = dir.filePath(QStringLiteral("preview-%1.pdf").arg(previews));
            ASSERT_TRUE(report::ExportPdf(prepared, pdf, &why)) << why.toStdString();
            previewTexts << PdfText(pdf);
        });

        s.Check_IspFonMuzk = 0;
        s.CheckBox_IstorZakz = 1;
        s.SpinEdit_IstorZakz = 100000;
        s.CheckBox_RazrIzyt_Deneg = 1;
        s.CheckBox_PokPedpr = 0;
        s.CheckBox_IspSensor = 0;
        s.CheckBox_IspSposOpl = 1;
        s.CheckBox_ParolZakDen = 0;
        s.Check_IspFisReg = 0;
        s.CheckBox_OtprOtchMail = 0;
        s.Print_N = 1;
        s.RadioBox_ZK = 1;
        s.Edit_Name_Zavd = QStringLiteral("Клуб Орбита");
        s.SpinEdit_NomCheta = 10;
        // No such queue: a paper receipt or report ends in the preview.
        s.ReceiptPrinter = QStringLiteral("kirvo-test-no-such-printer");
        s.ReportPrinter = s.ReceiptPrinter;
        now = ServerNow();
    }

    void TearDown() override
    {
        window.reset();
        SetMessageBoxRunner({});
        SetSoundPlayer({});
        SetPadRunner({});
        report::SetReportPreviewer({});
        records::SetActionLogConfig({});
        ResetTextState();
    }

    // A cash sale paid `daysAgo` before now.
    void Sale(double daysAgo, double price, double cash, const QString& game, const QString& staff = QString())
    {
        records::AListOplIIgri r;
        r.NChet = ++s.SpinEdit_NomCheta;
        r.DT_Opl = now - daysAgo;
        r.Stoim = price;
        r.StoimItg = price;
        r.Nalich = cash;
        r.ID_Adm = staff.isEmpty() ? 0 : 3;
        r.Naim_Adm = staff;
        r.FIO = QStringLiteral("Гость");
        records::AListKIgri line;
        line.DT_Zap = r.DT_Opl;
        line.NameIgri = game;
        line.Kol = 1;
        line.Stoim = price;
        r.PLKIgri.push_back(line);
        history.appendOrder(std::move(r));
    }

    // Three orders today: two cash sales and one cashless; the stored
    // totals are wrong on purpose (the start rebuilds them).
    void FewOrders()
    {
        Sale(0.20, 300, 300, QStringLiteral("Гонки VR"), QStringLiteral("Анна"));
        Sale(0.10, 200, 0, QStringLiteral("Космос"), QStringLiteral("Анна"));
        Sale(0.05, 300, 300, QStringLiteral("Гонки VR"), QStringLiteral("Борис"));
        history.KassaSumma = 12345;
        history.KassaNalich = 999;
    }

    void WriteIni(const QString& text)
    {
        ASSERT_TRUE(kirvo::test::WriteFile(dir.filePath(QStringLiteral("kirvo.ini")), text.toUtf8()));
    }

    // Writes the settings and the history, starts the window and opens the
    // cash desk.
    void Start(const QString& folder = QString(), bool enterCashDesk = true)
    {
        const QString data = folder.isEmpty() ? dir.path() : folder;
        records::SettingsEnv env;
        env.dataFolder = data;
        ASSERT_TRUE(records::SaveSettings(s, env, false, false));
        ASSERT_EQ(records::SaveHistory(data, {0, true, 100000}, history, s.SpinEdit_NomCheta),
                  records::HistorySaveResult::Written);
        Restart(data);
        if (enterCashDesk)
            ASSERT_TRUE(window->EnterCashDesk(false));
        // The notices of the start (no games file here) are not the test's.
        QCoreApplication::processEvents();
        boxes.clear();
    }

    // A new window on the folder as it stands on disk.
    void Restart(const QString& folder = QString())
    {
        window.reset();
        steps.clear();
        window = std::make_unique<MainWindow>();
        window->actionMenu = [this] { return menuChoice; };
        StartOptions o;
        o.dataFolder = folder.isEmpty() ? dir.path() : folder;
        o.yazikPath = QStringLiteral("/nonexistent/yazik.txt");
        o.interactive = false;
        ASSERT_TRUE(window->Start(o));
        page()->documentsFolder = docs.path();
        page()->openDocument = [this](const QString& path) {
            opened << path;
            return desktopHandler;
        };
        window->windowAccess()->powerOff = [this] {
            ++powerOffs;
            return true;
        };
    }

    CashDeskPage* page() { return window->cashDeskPage(); }
    app::Station& st() { return window->station(); }
    void Click(const char* name)
    {
        QToolButton* b = page()->Button(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        b->click();
    }

    // Steps: an input dialog answered with `text`, or cancelled.
    static Step Type(const QString& text)
    {
        return [text](QDialog& d) {
            auto* in = qobject_cast<QInputDialog*>(&d);
            EXPECT_NE(in, nullptr) << d.objectName().toStdString();
            if (!in)
                return int(QDialog::Rejected);
            in->setTextValue(text);
            return int(QDialog::Accepted);
        };
    }
    static Step Cancel()
    {
        return [](QDialog&) { return int(QDialog::Rejected); };
    }
    void Then(Step s) { steps.push_back(std::move(s)); }

    // The notices and questions (not the counting box).
    QStringList Messages() const
    {
        QStringList m;
        for (const ShownBox& b : boxes)
            if (b.name != QLatin1String("MessageBox_Kassa"))
                m << b.text.trimmed();
        return m;
    }
    QString Journal() const
    {
        return QString::fromUtf8(kirvo::test::ReadFile(dir.filePath(QStringLiteral("fiscal-journal.txt"))));
    }
    // The history as a restart reads it.
    records::History OnDisk(const QString& folder = QString()) const
    {
        records::History h;
        int32_t n = 0;
        records::LoadHistory(folder.isEmpty() ? dir.path() : folder, {0, true, 100000}, h, n, ServerNow());
        return h;
    }

    QTemporaryDir dir;
    QTemporaryDir docs;
    records::Settings s;
    records::History history;
    double now = 0;
    std::unique_ptr<MainWindow> window;
    QList<ShownBox> boxes;
    std::deque<bool> answers;
    std::deque<Step> steps;
    QStringList dialogsSeen;
    int previews = 0;
    QString previewError;
    QStringList previewTexts;
    QStringList opened;
    bool desktopHandler = true;
    int menuChoice = 0;
    int powerOffs = 0;
};

} // namespace kirvo::ui::test
