// Loading and saving Posl.k17 with 5 000 card holders (each with a photo
// name that loading checks in the photo folder).
#include "records/settings.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace kirvo::records;

namespace {

// Each holder has a photo name, and Folder creates files for half of them.
constexpr int kHolders = 5000;

Settings BigRecord()
{
    Settings s;
    s.Edit_Name_Zavd = QStringLiteral("Клуб виртуальной реальности «Вершина»");
    s.Edit_Adr_Zavd = QStringLiteral("г. Москва, ул. Тверская, д. 7");
    s.NarSkidList = {{0, 1000, 3, 0}, {0, 5000, 5, 0}, {0, 20000, 10, 0}};
    s.CardHolderList.reserve(kHolders);
    for (int i = 0; i < kHolders; ++i) {
        AListKlSkid k;
        // Dates step by 0.37 from 44000, so holder 100 gets 44037.
        k.DatS = 44000 + i * 0.37;
        k.FIO = QStringLiteral("Посетитель %1 Иванович").arg(i);
        k.Adres = QStringLiteral("ул. Садовая, д. %1, кв. %2").arg(i % 200).arg(i % 97);
        // The name matches the files Folder creates for even i, so loading finds half the photos.
        k.Foto = QStringLiteral("foto_%1.jpg").arg(i);
        k.Tel = QStringLiteral("+7 900 %1").arg(1000000 + i);
        k.Email = QStringLiteral("guest%1@example.org").arg(i);
        // Codes step by 7 and never repeat: holder 3 gets 10000021.
        k.Kod = QString::number(10000000 + i * 7);
        k.Avans = (i % 13) * 50.0;
        // Skidka runs from 0 to 14 and DR from 30000 to 38999.
        k.Skidka = uint8_t(i % 15);
        k.SmSkid = i * 1.25;
        k.DR = 30000 + i % 9000;
        k.Summa = i * 10.5;
        k.UtogSm = i * 21.0;
        s.CardHolderList.append(k);
    }
    s.StaffList = {{1, QStringLiteral("Оператор Кравцова Е."), QStringLiteral("1234"), false},
                   {2, QStringLiteral("Администратор Лебедев"), QStringLiteral("98765"), false}};
    return s;
}

// Holds the temporary data folder together with the SettingsEnv that points at it, so both live as
// long as one benchmark.
struct Folder {
    QTemporaryDir dir;
    SettingsEnv env;
    Folder()
    {
        env.dataFolder = dir.path();
        env.screenWidth = 1920;
        env.screenHeight = 1080;
        // The photo subfolder must exist before the empty photo files are created.
        QDir(dir.path()).mkpath(QStringLiteral("foto"));
        // Half of the photos exist.
        for (int i = 0; i < kHolders; i += 2)
            QFile(dir.filePath(QStringLiteral("foto/foto_%1.jpg").arg(i))).open(QIODevice::WriteOnly);
    }
};

void BM_SaveSettings(benchmark::State& state)
{
    Folder f;
    Settings s = BigRecord();
    for (auto _ : state) {
        // Every iteration writes the whole record again to the same settings file.
        const bool ok = SaveSettings(s, f.env, false, false);
        benchmark::DoNotOptimize(ok);
    }
    // file_bytes is the size of the file on disk and image_bytes the size of the raw image, so
    // their ratio shows the codec's effect.
    state.counters["file_bytes"] = double(QFileInfo(SettingsFilePath(f.env)).size());
    state.counters["image_bytes"] = double(EncodeSettingsImage(s).size());
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMillisecond);

void BM_LoadSettings(benchmark::State& state)
{
    Folder f;
    Settings s = BigRecord();
    // Saved once, so every iteration reads the same file.
    SaveSettings(s, f.env, false, false);
    for (auto _ : state) {
        Settings t;
        const LoadSettingsResult r = LoadSettings(t, f.env);
        benchmark::DoNotOptimize(r.state);
        // All 5000 holders must come back, or the run is marked as errored.
        if (t.CardHolderList.size() != kHolders)
            state.SkipWithError("card holders lost");
    }
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMillisecond);

// The image alone, without the codec and the disk.
void BM_EncodeSettingsImage(benchmark::State& state)
{
    Settings s = BigRecord();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeSettingsImage(s));
}
BENCHMARK(BM_EncodeSettingsImage)->Unit(benchmark::kMillisecond);

void BM_LoadSettingsFromImage(benchmark::State& state)
{
    // The folder still supplies env, so the photo names are checked against the files Folder made
    // even though no file is read.
    Folder f;
    Settings s = BigRecord();
    const QByteArray image = EncodeSettingsImage(s);
    for (auto _ : state) {
        Settings t;
        benchmark::DoNotOptimize(LoadSettingsFromImage(image, t, f.env).state);
    }
}
BENCHMARK(BM_LoadSettingsFromImage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
