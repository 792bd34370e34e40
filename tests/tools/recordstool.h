#pragma once
// Runs the kirvo-records support tool as a process, as an operator would.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kirvo::test {

// The tool is built next to the tests: <build>/tools/kirvo-records/.
inline QString RecordsToolPath()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("../tools/kirvo-records/kirvo-records"));
}

struct ToolRun {
    int code = -1; // -1: it did not finish or crashed
    QString out;
    QString err;
};

inline ToolRun RunRecordsTool(const QStringList& args)
{
    QProcess p;
    p.start(RecordsToolPath(), args);
    ToolRun r;
    if (!p.waitForFinished(30000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace kirvo::test
