// The station program's command line, run as a process: the help and the
// version start nothing and write no folder; a wrong argument is refused
// before any file is touched.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Resolves the program relative to the test binary's folder, so the built program is expected one
// level up, under src/ui.
QString ProgramPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../src/ui/kirvo"));
}

// An exit code of -1 stays when the program timed out or did not exit normally, so a hang or a
// crash can never pass for 0 or 2.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Without a display and without the offscreen platform: the help must not
// need one.
Outcome Kirvo(const QStringList& args, const QString& runtime, bool withPlatform)
{
    QProcess p;
    // The display variables are removed so that no display server can be reached, and the runtime
    // folder points into the test's own temporary folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    if (withPlatform)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    else
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(ProgramPath(), args);
    Outcome r;
    // After 20 seconds the program is killed and the empty Outcome is returned, with no output
    // read.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

TEST(CommandLineProcess, HelpAndVersionWriteNothingAndWrongArgumentsAreRefused)
{
    ASSERT_TRUE(QFileInfo(ProgramPath()).isExecutable()) << "the program is not built";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Qt expects the runtime folder to be owner-only (0700), so the folder given as
    // XDG_RUNTIME_DIR gets these permissions.
    QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The test never creates this folder; each run checks afterwards that the program did not
    // create it either.
    const QString data = tmp.filePath(QStringLiteral("data"));

    const Outcome help = Kirvo({QStringLiteral("--help"), QStringLiteral("--data-dir"), data}, tmp.path(), false);
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("--data-dir"))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("--demo-if-empty")));
    EXPECT_FALSE(QFileInfo::exists(data));

    const Outcome version
        = Kirvo({QStringLiteral("--version"), QStringLiteral("--demo-if-empty"), QStringLiteral("--data-dir"), data},
                tmp.path(), false);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.trimmed(), QStringLiteral("Kirvo 2.17"));
    EXPECT_FALSE(QFileInfo::exists(data));

    // The offscreen platform is given here so that the refusal, exit code 2, comes from the
    // unknown argument and not from the missing display.
    const Outcome wrong = Kirvo({QStringLiteral("--data-dir"), data, QStringLiteral("--demo")}, tmp.path(), true);
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("unknown argument: --demo"))) << wrong.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(data));
}
