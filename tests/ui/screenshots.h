#pragma once
// Pictures of windows for people to look at: always written to
// <build>/screenshots/, never into the source tree.
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QWidget>

namespace kirvo::test {

// The folder (created when missing). The test programs live in <build>/tests.
inline QString ScreenshotFolder()
{
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// Saves `w` as <build>/screenshots/<name>.png; returns the file's path, or
// an empty text when it could not be written.
inline QString SaveScreenshot(QWidget& w, const QString& name)
{
    const QString path = ScreenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
    return w.grab().save(path) ? path : QString();
}

} // namespace kirvo::test
