// Kirvo 2.17: the station program.
//
// Options (kirvo --help): --data-dir DIR, --demo-if-empty (scripts/run on
// first use), --help, --version.
// Hidden options for tests and measurements:
//   --exit-after-show  prints "kirvo: shown" once the window has been shown
//                      and its first-show steps ran, then closes normally
//   --print-messages   message boxes print their text to standard error and
//                      take their default answer instead of waiting
#include "app/commandline.h"
#include "app/datafolder.h"
#include "app/demodata.h"
#include "app/singleinstance.h"
#include "app/startup.h"
#include "cashdesk/democlub.h"
#include "i18n/texts.h"
#include "ui/games/videolength.h"
#include "ui/report/reportpreview.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>
#include <cstdio>

namespace {

// Whether the program can write its data folder: what it needs the rights
// of its user for.
bool DataFolderWritable(const QString& folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/.kirvo-rights-XXXXXX"));
    return probe.open();
}

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    // The help and the version are answered before anything starts: no
    // display is needed and no folder is written.
    {
        QStringList raw;
        for (int i = 0; i < argc; ++i)
            raw << QString::fromLocal8Bit(argv[i]);
        if (kirvo::app::AsksHelpOrVersion(raw)) {
            const kirvo::app::CommandLine c = kirvo::app::ParseCommandLine(raw);
            std::fputs(qPrintable(c.help || !c.version ? kirvo::app::UsageText() : kirvo::app::VersionText()), stdout);
            return 0;
        }
    }
    QApplication app(argc, argv);
    // Qt's own options (-platform, -style, ...) are gone from here on.
    const QStringList args = app.arguments();
    const kirvo::app::CommandLine line = kirvo::app::ParseCommandLine(args);
    if (!line.error.isEmpty()) {
        std::fprintf(stderr, "kirvo: %s\n%s", qPrintable(line.error), qPrintable(kirvo::app::UsageText()));
        return 2;
    }
    kirvo::ui::PrepareMediaBackend();
    kirvo::ui::InstallReportWindows();

    if (line.printMessages) {
        kirvo::ui::SetMessageBoxRunner([](QMessageBox& box) {
            std::fprintf(stderr, "kirvo: message %s: %s\n", qPrintable(box.objectName()),
                         qPrintable(box.text().trimmed()));
            std::fflush(stderr);
            return int(box.defaultButton()
                           ? box.standardButton(box.defaultButton())
                           : (box.standardButtons() & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok));
        });
    }

    // A second copy ends at once, before it touches any file.
    kirvo::app::SingleInstance instance;
    if (!instance.TryAcquire()) {
        kirvo::ui::ShowPlainMessage(kirvo::app::AlreadyRunningMessage());
        return 0;
    }

    // The application and its main window.
    QApplication::setApplicationName(QString::fromLatin1(kirvo::app::kProgramTitle));
    const QString dataFolder
        = kirvo::app::ResolveDataFolder(args, QCoreApplication::applicationDirPath(),
                                        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));

    if (line.demoIfEmpty && !QFileInfo::exists(dataFolder + QStringLiteral("/Posl.k17"))) {
        std::fprintf(stderr, "kirvo: first start: filling %s with a demo club\n", qPrintable(dataFolder));
        kirvo::app::DemoSize demo;
        demo.games = 7;
        demo.media = true;
        demo.progress = [](const QString& step) {
            std::fprintf(stderr, "kirvo: %s\n", qPrintable(step));
            std::fflush(stderr);
        };
        QString error;
        if (!kirvo::cashdesk::CreateDemoClub(dataFolder, demo, &error))
            std::fprintf(stderr, "kirvo: demo data not written: %s\n", qPrintable(error));
    }

    kirvo::ui::MainWindow w;
    kirvo::ui::StartOptions options;
    options.dataFolder = dataFolder;
    if (!w.Start(options))
        return 0;

    // yazik.txt once more: it wins over the stored language for this run.
    w.ReapplyStartLanguage();

    // The program needs to write its data folder; without that right the
    // operator is warned before the window shows.
    if (!DataFolderWritable(dataFolder)) {
        kirvo::ui::PlaySystemSound(kirvo::ui::SystemSound::Warning);
        QMessageBox box(QMessageBox::Warning, kirvo::GetTextN(15), kirvo::app::FramedMessage(kirvo::GetTextN(889)),
                        QMessageBox::Ok);
        box.setObjectName(QStringLiteral("RightsWarning"));
        kirvo::ui::RunMessageBox(box);
    }

    if (line.exitAfterShow) {
        w.afterFirstShow = [&w, &sinceStart] {
            std::printf("kirvo: shown %lld ms\n", static_cast<long long>(sinceStart.elapsed()));
            std::fflush(stdout);
            w.close();
        };
    }

    // The message loop; the first show runs the first-show steps.
    w.show();
    return app.exec();
}
