// Says whether a handle value that its parent passes on the command line is
// open in this process on the file named: "seen" when it is, "not seen"
// when the value is no handle here or another object's. A child inherits a
// handle under the parent's value, so this tells whether it was inherited.
//   handle_seen HANDLE PATH
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool SameFile(HANDLE a, HANDLE b)
{
    BY_HANDLE_FILE_INFORMATION first = {};
    BY_HANDLE_FILE_INFORMATION second = {};
    return GetFileInformationByHandle(a, &first) && GetFileInformationByHandle(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: handle_seen HANDLE PATH\n");
        return 2;
    }
    const HANDLE value = reinterpret_cast<HANDLE>(std::strtoul(argv[1], nullptr, 10));
    const HANDLE named = CreateFileA(argv[2], FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    if (named == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot open %s (Windows error %lu)\n", argv[2], GetLastError());
        return 2;
    }
    const bool seen = SameFile(value, named);
    CloseHandle(named);
    _setmode(_fileno(stdout), _O_BINARY); // a line that ends as on every other system
    std::printf("%s\n", seen ? "seen" : "not seen");
    return 0;
}
