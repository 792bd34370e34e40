// Arbitrary bytes as a game catalogue image (what the program reads after
// decompression). Nothing may crash; what loads must survive writing and
// reading again, and the JSON form of the file must pack back to the same
// bytes.
#include "records/games.h"
#include "records/lzss.h"
#include "records/recordjson.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <cstring>

using namespace kirvo;
using namespace kirvo::records;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray image(reinterpret_cast<const char*>(data), qsizetype(size));

    GameCatalogue cat;
    (void)ReadGameImage(image, cat);
    GameLoadOptions opt;
    opt.now = 45000.5;
    opt.Check_KolHit = true;
    opt.Spin_KolHitI = int(size % 11);
    opt.fileExists = [](const QString& p) { return p.size() % 2 == 0; };
    ApplyLoadRules(cat, opt);

    if (!cat.empty()) {
        const QByteArray again = BuildGameImage(cat);
        GameCatalogue back;
        if (!ReadGameImage(again, back) || back.size() != cat.size() || back.reserved != cat.reserved)
            std::abort();
        for (qsizetype i = 0; i < cat.size(); ++i)
            if (back.at(i).Name != cat.at(i).Name || back.at(i).PutVideo != cat.at(i).PutVideo)
                std::abort();
    }

    const QByteArray file = lzss::EncodeForFile(image);
    QJsonObject o;
    QString err;
    if (DumpGamesFile(file, o, &err)) {
        const QJsonObject text = QJsonDocument::fromJson(QJsonDocument(o).toJson()).object();
        QByteArray packed;
        // A text longer than its field is refused by name; anything else
        // must pack back to the same bytes.
        if (PackGamesFile(text, packed, &err) ? packed != file : !err.contains(QLatin1String("longer than")))
            std::abort();
    }
    return 0;
}
