// Falls while it decodes the input it is given, as a decoder that crashes
// on a damaged file would: kelhost's crash report, installed as kelhost
// installs it, must say the file cannot be read, with an unreadable
// input's status. No decoder kelhost links is known to fall on any file,
// so the fall is made here.
#include "run/crash_report.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: decoder_fault IMAGE\n");
        return 1;
    }
    InstallCrashReport();
    const InputDecoding decoding(argv[1]);
    volatile int *const nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
