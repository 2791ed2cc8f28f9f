#include "child_process.h"

#include "kernel_handle.h"
#include "wide_text.h"

#include <mutex>
#include <thread>

namespace {

// Inheritable handles are inherited by every child started while they
// exist. Starting children one at a time, and closing the parent's copy of
// each child's pipe ends before the next starts, keeps one child from
// holding another's pipes open (which would keep its reader from ever
// seeing the end of the output).
std::mutex g_startLock;

struct Pipe {
    KernelHandle read;  // the parent's end, not inherited
    KernelHandle write; // the child's end, inherited
};

bool CreateOutputPipe(Pipe &pipe)
{
    SECURITY_ATTRIBUTES security = {sizeof(security), nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!CreatePipe(&read, &write, &security, 0))
        return false;
    pipe.read.reset(read);
    pipe.write.reset(write);
    return SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0) != 0;
}

KernelHandle OpenInheritableNul()
{
    SECURITY_ATTRIBUTES security = {sizeof(security), nullptr, TRUE};
    return KernelHandle(CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &security,
                                    OPEN_EXISTING, 0, nullptr));
}

// A job whose processes all end when the job's last handle closes: even a
// parent that is itself killed takes its children along.
KernelHandle CreateKillOnCloseJob()
{
    KernelHandle job(CreateJobObjectA(nullptr, nullptr));
    if (!job)
        return job;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    return job;
}

void ReadAll(HANDLE pipe, std::string &text)
{
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof(buffer), &got, nullptr) && got != 0)
        text.append(buffer, got);
}

struct StartedChild {
    KernelHandle process;
    KernelHandle job;
    KernelHandle outRead;
    KernelHandle errRead;
};

bool StartChild(const std::string &commandLine, const std::string &workingFolder, StartedChild &child,
                std::string &error)
{
    const std::lock_guard<std::mutex> lock(g_startLock);
    Pipe out;
    Pipe err;
    KernelHandle input = OpenInheritableNul();
    if (!CreateOutputPipe(out) || !CreateOutputPipe(err) || !input) {
        error = "cannot create the pipes for a child process (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = out.write.get();
    startup.hStdError = err.write.get();
    PROCESS_INFORMATION info = {};
    std::wstring mutableLine = WideText(commandLine);
    // Suspended until it sits in its job, so that nothing it starts escapes.
    const std::wstring folder = WideText(workingFolder);
    if (!CreateProcessW(nullptr, &mutableLine[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        error = "cannot start " + commandLine + " (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    child.process.reset(info.hProcess);
    KernelHandle thread(info.hThread);
    child.job = CreateKillOnCloseJob();
    if (child.job && !AssignProcessToJobObject(child.job.get(), info.hProcess))
        child.job.reset(); // a system that refuses nested jobs: the child alone can still be ended
    ResumeThread(thread.get());
    child.outRead = std::move(out.read);
    child.errRead = std::move(err.read);
    return true;
}

void EndChild(const StartedChild &child)
{
    if (child.job)
        TerminateJobObject(child.job.get(), 1);
    else
        TerminateProcess(child.process.get(), 1);
    WaitForSingleObject(child.process.get(), INFINITE);
}

} // namespace

std::string CurrentProgramPath()
{
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return Utf8Text(path);
}

std::string QuoteArgument(const std::string &argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos)
        return argument;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count double only before a quote.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

std::string BuildCommandLine(const std::string &program, const std::vector<std::string> &arguments)
{
    std::string line = QuoteArgument(program);
    for (const std::string &argument : arguments)
        line += " " + QuoteArgument(argument);
    return line;
}

ChildResult RunChildProcess(const std::string &commandLine, DWORD timeoutMs, const std::string &workingFolder)
{
    ChildResult result;
    StartedChild child;
    if (!StartChild(commandLine, workingFolder, child, result.error))
        return result;
    result.started = true;
    std::thread outReader(ReadAll, child.outRead.get(), std::ref(result.out));
    std::thread errReader(ReadAll, child.errRead.get(), std::ref(result.err));
    result.timedOut = WaitForSingleObject(child.process.get(), timeoutMs) == WAIT_TIMEOUT;
    // Ending the job also ends what a child that finished left running,
    // which would otherwise hold its pipes open: the readers end only when
    // every writer has gone.
    EndChild(child);
    outReader.join();
    errReader.join();
    GetExitCodeProcess(child.process.get(), &result.exitCode);
    return result;
}
