// Runs the reference host as a separate process, the way a user runs it, and
// collects its exit status and output. Also a scratch folder for its files.
// Paths are UTF-8, as kelhost takes them.
#pragma once

#include <string>
#include <vector>

struct ProcessResult {
    unsigned long exitCode = 0;
    bool timedOut = false;
    std::string out;
    std::string err;
};

// kelhost with these arguments (each quoted as needed), its standard input NUL.
ProcessResult RunHost(const std::vector<std::string> &args, unsigned long timeoutMs = 60000);
// The same with `input`, any bytes, on its standard input (otherwise NUL);
// `out` holds the bytes it wrote, as they came.
ProcessResult RunHostWithInput(const std::vector<std::string> &args, const std::string &input,
                               unsigned long timeoutMs = 60000);
// Any program, started in `workingFolder`: a copy of kelhost elsewhere, say.
ProcessResult RunProgramIn(const std::string &workingFolder, const std::string &program,
                           const std::vector<std::string> &args, unsigned long timeoutMs = 60000);

// One of the test plug-ins with a deliberate fault, by its name: "fault_crash".
std::string TestPluginPath(const std::string &name);

// kelhost run PLUGIN FILTER INPUT -o OUTPUT OPTIONS..., with the plug-in under test.
ProcessResult RunFilterInHost(const std::string &filter, const std::string &input, const std::string &output,
                              const std::vector<std::string> &options = {}, unsigned long timeoutMs = 60000);

// A fresh, empty folder for one test, removed with everything in it, folders too.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    std::string path(const std::string &name) const { return dir_ + name; }
    // The names of the files in it (not of folders), sorted.
    std::vector<std::string> files() const;
    // Removes the folder `name` in it, with everything in it, so that a
    // test can use the name again.
    void removeFolder(const std::string &name) const;

private:
    std::string dir_;
};

// What a program printed, a line each, without the line ends.
std::vector<std::string> OutputLines(const std::string &text);

bool FileExists(const std::string &path);
// Files are written and read whole through handles that no child process
// inherits: a test that writes its inputs on one thread while another starts
// kelhost must not leave them open, and locked, in the child.
// False when the file cannot be written.
bool WriteFileBytes(const std::string &path, const std::string &bytes);
void WriteTextFile(const std::string &path, const std::string &text);
// The whole file; empty when it is missing.
std::string FileBytes(const std::string &path);
