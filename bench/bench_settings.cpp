// Start-up with a big picture folder: LoadSettings of a show whose only picture entry is a folder
// of 10,000 or 100,000 empty JPEG files, beside a plain listing of the same folder measured in the
// same run. The goal is 100,000 pictures in under a second, before any window shows.

#include "settings/Settings.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The show folder "show/" with the program "Show" and its settings file, and "pictures/" with
// `count` empty files. Made once per size and kept for later runs.
fs::path ShowFolder(int count)
{
    const fs::path root = fs::temp_directory_path() / ("imagesaver-bench-settings-" + std::to_string(count));
    const fs::path pictures = root / "pictures";
    const fs::path done = root / "complete";
    if (fs::exists(done))
        return root;
    fs::create_directories(pictures);
    fs::create_directories(root / "show");
    char name[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "IMG_%06d.jpg", i);
        std::ofstream(pictures / name);
    }
    std::ofstream(root / "show" / "Show.002") << "[Pictures]\r\n" << pictures.string() << "/=1\r\n";
    std::ofstream(done) << "";
    return root;
}

void BM_LoadSettings(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const fs::path root = ShowFolder(count);
    const TSettingsLocation location{(root / "show" / "Show").string(), nullptr, root.string()};
    for (auto _ : state) {
        LoadSettings(location);
        benchmark::DoNotOptimize(Settings.Pictures.data());
    }
    if (Settings.Pictures.size() != static_cast<size_t>(count))
        state.SkipWithError("the folder did not expand to every picture");
}
BENCHMARK(BM_LoadSettings)
    ->Name("LoadSettings/PictureFolder")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

// The floor: reading the names of the same folder once, with nothing done to them.
void BM_ListFolder(benchmark::State& state)
{
    const fs::path pictures = ShowFolder(static_cast<int>(state.range(0))) / "pictures";
    for (auto _ : state) {
        size_t names = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(pictures)) {
            benchmark::DoNotOptimize(entry.path().filename());
            ++names;
        }
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(BM_ListFolder)->Name("LoadSettings/ListFolderOnly")->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
