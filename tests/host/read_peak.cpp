// Reads one image file the way kelhost does and prints how far the read
// raised the process's peak working set above its working set before, then
// the bytes of the picture it made, both in bytes: "GROWTH PICTURE". Under
// Wine a process's memory counters are visible to itself alone, and a job
// object's memory limit is not enforced, so a test measures a read here.
#include "image_io/image_files.h"

#include <windows.h>

#include <psapi.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_peak IMAGE\n");
        return 2;
    }
    PROCESS_MEMORY_COUNTERS before = {};
    GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof(before));
    LoadedImage loaded;
    std::string error;
    SectionView view;
    if (!LoadImageFile(argv[1], loaded, error) || !ViewSection(loaded.image.get(), view)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    PROCESS_MEMORY_COUNTERS after = {};
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof(after));
    std::printf("%lu %llu\n", static_cast<unsigned long>(after.PeakWorkingSetSize - before.WorkingSetSize),
                static_cast<unsigned long long>(view.pixelBytes()));
    return 0;
}
