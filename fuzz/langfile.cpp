// Language file reading and the table build on any content.
#include "i18n/dialogs.h"
#include "i18n/texts.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

// Each input is checked by the parser and then put through the whole text build, so any content of
// a language file gets exercised both ways.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kirvo;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const LanguageText t = ParseLanguageText(bytes);
    // The parse must agree with itself: ok() holds exactly when badLine is 0, and a text that
    // parses ok has at least one line.
    if (t.ok() != (t.badLine == 0) || (t.ok() && t.lines.isEmpty()))
        __builtin_trap();
    // Encoding the parsed lines and parsing them again must give the same lines.
    if (t.ok() && ParseLanguageText(EncodeLanguageText(t.lines)).lines != t.lines)
        __builtin_trap();

    // The whole build over the file: table, caption pass, derived texts.
    static QTemporaryDir dir;
    // The folder and the path are made once per process and shared by every input; each run
    // overwrites the same file.
    static const QString path = dir.filePath(QStringLiteral("fuzz.lng"));
    {
        QFile f(path);
        // An input that cannot be written is skipped rather than counted as a failure.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }
    RecordingDialogs dialogs;
    QString setting = QStringLiteral("fuzz.lng");
    // The first byte picks a table index from 0 to 12, so the build runs with different indexes.
    const int index = size > 0 ? data[0] % 13 : 0;
    BuildTextTable(index, setting, dir.path(), dialogs);
    // These calls read the table just built, so they run only after BuildTextTable.
    DateInWords(QDate(2024, 1, 5));
    VisitorCounterText(1, 5);
    CenterCaption(GetTextN(146), 20);
    return 0;
}
