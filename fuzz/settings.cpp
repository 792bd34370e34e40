// Arbitrary bytes as a settings image (what the program reads after
// decompression) and as a whole Posl.k17 (what the support tool reads).
// Nothing may crash; what loads must survive writing and reading again.
#include "records/settings.h"
#include "i18n/dialogs.h"
#include "records/recordjson.h"
#include "records/settingsfields.h"

#include <cstdlib>
#include <cstring>

using namespace kirvo;
using namespace kirvo::records;

namespace {

bool SameFields(const Settings& a, const Settings& b)
{
    for (const FieldDesc& d : SettingsFields()) {
        const FieldValue x = d.get(a), y = d.get(b);
        if (x.i != y.i || x.s != y.s || std::memcmp(&x.f, &y.f, sizeof(double)) != 0)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    RecordingDialogs dialogs(size % 2 == 0);
    SettingsEnv env;
    env.dataFolder = QStringLiteral("/nonexistent/kirvo-fuzz");
    env.screenWidth = 1920;
    env.screenHeight = 1080;
    env.dialogs = &dialogs;

    Settings s;
    const LoadSettingsResult r = LoadSettingsFromImage(bytes, s, env);
    if (r.state == SettingsFileState::Read && !r.endProgram) {
        // Loading what was saved gives the same record again.
        const QByteArray again = EncodeSettingsImage(s);
        Settings t;
        const LoadSettingsResult r2 = LoadSettingsFromImage(again, t, env);
        if (r2.state != SettingsFileState::Read || !SameFields(s, t)
            || t.CardHolderList.size() != s.CardHolderList.size() || t.StaffList.size() != s.StaffList.size())
            std::abort();
    }

    SettingsImage img;
    if (ReadSettingsImage(bytes, img, nullptr)) {
        SettingsImage back;
        if (!ReadSettingsImage(WriteSettingsImage(img), back, nullptr))
            std::abort();
    }

    QJsonObject o;
    if (DumpSettingsFile(bytes, o, nullptr)) {
        QByteArray file;
        (void)PackSettingsFile(o, file, nullptr);
    }
    return 0;
}
