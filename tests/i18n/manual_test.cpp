// The manual the help button opens (docs/Kirvo_help17.html): the chapters
// an owner needs, every caption it quotes is one the program shows, and
// every picture is one the tests photograph.
#include "i18n/texts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace kirvo;

namespace {

QString SourceRoot()
{
    return QDir::cleanPath(QStringLiteral(KIRVO_TEST_DATA "/../.."));
}

QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString Manual()
{
    return ReadText(SourceRoot() + QStringLiteral("/docs/Kirvo_help17.html"));
}

// Every file of a folder whose name ends in one of `suffixes`, joined.
QString Sources(const QString& folder, const QStringList& suffixes)
{
    QString all;
    QDirIterator it(SourceRoot() + QLatin1Char('/') + folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        for (const QString& s : suffixes)
            if (path.endsWith(s))
                all += ReadText(path);
    }
    return all;
}

QString Simplified(const QString& text)
{
    return text.simplified();
}

} // namespace

TEST(Manual, HasTheOwnersChapters)
{
    const QString manual = Manual();
    ASSERT_FALSE(manual.isEmpty());
    struct Chapter {
        const char* id;
        const char* mustSay; // a word the chapter cannot do without
    };
    const Chapter chapters[] = {
        {"payment", "«Способ оплаты»"},
        {"cards", "«Использовать Дисконтные Карты»"},
        {"cashdesk", "«Закрытие кассового дня»"},
        {"drivers", "driver=simulator"},
        {"mail", "tls_trust_store"},
        {"photolog", "«Производить запись видео с экрана»"},
        {"server", "«серверную»"},
    };
    for (const Chapter& c : chapters) {
        SCOPED_TRACE(c.id);
        const QString head = QStringLiteral("<h2 id=\"%1\">").arg(QLatin1String(c.id));
        const qsizetype at = manual.indexOf(head);
        ASSERT_GE(at, 0) << "no chapter";
        qsizetype end = manual.indexOf(QStringLiteral("<h2"), at + head.size());
        if (end < 0)
            end = manual.size();
        EXPECT_TRUE(Simplified(manual.mid(at, end - at)).contains(QString::fromUtf8(c.mustSay)));
    }
    // How to set up a training station on the simulators, step by step.
    const qsizetype training = manual.indexOf(QStringLiteral("<h3>Учебная станция на тренажёрах</h3>"));
    ASSERT_GE(training, 0);
    const QString steps = manual.mid(training, manual.indexOf(QStringLiteral("</ol>"), training) - training);
    for (const char* word :
         {"[fiscal]", "[terminal]", "driver=simulator", "fiscal-journal.txt", "terminal-journal.txt"})
        EXPECT_TRUE(steps.contains(QString::fromLatin1(word))) << word;
    // The address for inquiries of the status bar.
    EXPECT_TRUE(manual.contains(QStringLiteral("<code>[support]</code>")));
}

// A caption in «» is the Russian table's text or a designed caption of the
// program's sources; «a … b» quotes two texts around a value.
TEST(Manual, QuotesOnlyCaptionsTheProgramShows)
{
    const QString manual = Manual();
    ASSERT_FALSE(manual.isEmpty());
    const QSet<QString> table(BuiltInTable(0).begin(), BuiltInTable(0).end());
    ASSERT_GT(table.size(), 400);
    const QString sources = Sources(QStringLiteral("src"), {QStringLiteral(".cpp"), QStringLiteral(".ui")});
    ASSERT_FALSE(sources.isEmpty());
    static const QRegularExpression quote(QStringLiteral("«([^»]*)»"));
    int quotes = 0;
    for (auto it = quote.globalMatch(manual); it.hasNext();) {
        const QString q = Simplified(it.next().captured(1));
        for (const QString& part : q.split(QStringLiteral(" … "))) {
            // A key's sign («+», «−») is no caption.
            if (part.size() == 1 && !part.at(0).isLetter())
                continue;
            ++quotes;
            const bool shown = table.contains(part) || sources.contains(QLatin1Char('"') + part + QLatin1Char('"'))
                || sources.contains(QLatin1Char('>') + part + QLatin1Char('<'));
            EXPECT_TRUE(shown) << "«" << part.toStdString() << "» is no caption of the program";
        }
    }
    EXPECT_GT(quotes, 100);
}

// The pictures are the windows the tests photograph (<build>/screenshots,
// linked beside the manual), each with a caption for a build without them.
TEST(Manual, PicturesAreTheTestsScreenshots)
{
    const QString manual = Manual();
    const QString tests = Sources(QStringLiteral("tests/ui"), {QStringLiteral(".cpp")});
    static const QRegularExpression img(
        QStringLiteral("<img src=\"screenshots/([A-Za-z0-9_]+)\\.png\" alt=\"([^\"]*)\""));
    int pictures = 0;
    for (auto it = img.globalMatch(manual); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ++pictures;
        const QString name = m.captured(1);
        EXPECT_FALSE(m.captured(2).trimmed().isEmpty()) << name.toStdString();
        // Named whole, or as the mode shot "shell_<mode>_<language>".
        const bool made = tests.contains(QLatin1Char('"') + name + QLatin1Char('"'))
            || (name.startsWith(QStringLiteral("shell_")) && tests.contains(QStringLiteral("shell_%2_%3.png"))
                && tests.contains(QLatin1Char('"') + name.section(QLatin1Char('_'), 1, 1) + QLatin1Char('"')));
        EXPECT_TRUE(made) << name.toStdString() << " is made by no test";
    }
    EXPECT_EQ(manual.count(QStringLiteral("<img ")), pictures) << "every picture is a screenshot with a caption";
    EXPECT_GE(pictures, 5);
}
