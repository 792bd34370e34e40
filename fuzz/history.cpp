// Arbitrary bytes as an order history image (what the program reads after
// decompression). Nothing may crash; what loads must survive writing and
// reading again, and the JSON form of the file must pack back to the same
// bytes.
#include "records/history.h"
#include "records/lzss.h"
#include "records/recordjson.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

using namespace kirvo;
using namespace kirvo::records;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray image(reinterpret_cast<const char*>(data), qsizetype(size));

    History h;
    int32_t number = 1;
    const bool whole = ReadHistoryImage(image, h, number);
    if (whole) {
        const QByteArray again = BuildHistoryImage(h, number);
        History back;
        int32_t n2 = 0;
        if (!ReadHistoryImage(again, back, n2) || n2 != number || back.OrderHistory.size() != h.OrderHistory.size()
            || back.ClosingList.size() != h.ClosingList.size())
            std::abort();
    }
    ApplyHistoryRetention(h, 45000.5, int(size % 200));

    const QByteArray file = lzss::EncodeForFile(image);
    QJsonObject o;
    QString err;
    if (DumpHistoryFile(file, o, &err)) {
        const QJsonObject text = QJsonDocument::fromJson(QJsonDocument(o).toJson()).object();
        QByteArray packed;
        // A text longer than its field is refused by name; anything else
        // must pack back to the same bytes.
        if (PackHistoryFile(text, packed, &err) ? packed != file : !err.contains(QLatin1String("longer than")))
            std::abort();
    }
    return 0;
}
