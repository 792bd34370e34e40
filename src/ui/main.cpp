// Kirvo 2.17: the station program.
#include "app/datafolder.h"
#include "app/singleinstance.h"
#include "mainwindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kirvo 2.17"));

    // A second copy ends at once, before it touches any file.
    kirvo::app::SingleInstance instance;
    if (!instance.TryAcquire()) {
        QMessageBox::information(nullptr, QStringLiteral("Kirvo 2.17"), kirvo::app::AlreadyRunningMessage());
        return 0;
    }

    const QString dataFolder = kirvo::app::ResolveDataFolder(
        app.arguments(), QCoreApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    Q_UNUSED(dataFolder);

    kirvo::ui::TAForm1 w;
    w.show();
    return app.exec();
}
