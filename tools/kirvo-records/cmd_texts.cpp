// kirvo-records texts check FILE.lng: reads a language file the way the
// program does and reports the first line that would make it refuse the file.
#include "commands.h"

#include "i18n/texts.h"

#include <QFile>
#include <QTextStream>

namespace kirvo::tool {

// Exactly two arguments, the word "check" and the file.
int CmdTexts(const QStringList& args)
{
    if (args.size() != 2 || args[0] != QLatin1String("check"))
        return UsageError(QStringLiteral("texts: expected: texts check FILE.lng"));
    QFile f(args[1]);
    if (!f.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << args[1] << ": cannot open: " << f.errorString() << "\n";
        return 1;
    }
    const LanguageText t = ParseLanguageText(f.readAll());
    QTextStream out(stdout);
    if (!t.ok()) {
        // `badLine` counts from 1, so the text index is one less. When the bad line lies past the
        // last line read, `line` stays empty and the message says "empty line".
        const QString line = t.badLine <= t.lines.size() ? t.lines[t.badLine - 1] : QString();
        out << args[1] << ": refused at line " << t.badLine << " (text " << t.badLine - 1 << "): "
            << (line.isEmpty() ? QStringLiteral("empty line")
                               : QStringLiteral("%1 characters, at most %2").arg(line.size()).arg(kMaxTextLength))
            << "\n";
        out << "the program would show: " << FileLineErrorMessage(t.badLine).replace('\r', ' ') << "\n";
        return 1;
    }
    out << args[1] << ": ok, " << t.lines.size() << " lines, line 0 \"" << t.lines[0] << "\"\n";
    // When the file has fewer lines than the table, the texts at index `lines.size()` and above
    // have no line, so they will be empty.
    if (t.lines.size() < kTextTableLines)
        out << "note: fewer than " << kTextTableLines << " lines; texts " << t.lines.size()
            << " and above will be empty\n";
    return 0;
}

} // namespace kirvo::tool
