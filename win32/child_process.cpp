#include "win32/child_process.h"

#include "win32/inherited_handles.h"
#include "win32/kernel_handle.h"
#include "win32/wide_text.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace {

// Each child is given exactly its own pipe ends (see inherited_handles.h),
// so children given a list of them start side by side: under Wine each
// start waits until the new process is under way, and a batch's workers
// started one at a time took some 40 ms each. Where no list can be made, a
// child inherits every inheritable handle that exists while it starts:
// such a start holds the lock alone, from making its pipes until the
// parent has closed its copy of their child ends, which keeps one child
// from holding another's pipes open (which would keep its reader from ever
// seeing the end of the output).
std::shared_mutex g_startLock;

struct Pipe {
    KernelHandle read;
    KernelHandle write;
};

// The parent's end is not inherited: the one it reads from, or for a
// child's input the one it writes to.
enum class Direction { FromChild, ToChild };

bool CreateChildPipe(Pipe &pipe, Direction direction)
{
    SECURITY_ATTRIBUTES security = {sizeof(security), nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!CreatePipe(&read, &write, &security, 0))
        return false;
    pipe.read.reset(read);
    pipe.write.reset(write);
    return SetHandleInformation(direction == Direction::FromChild ? read : write, HANDLE_FLAG_INHERIT, 0) != 0;
}

// A pipe from the child whose parent end reads with a time limit of its
// own (an overlapped read waited for), so that a live child's lines are
// read in the thread that waits for them. An anonymous pipe cannot be read
// that way, and a thread reading it for the waiter cost some five requests
// to the Wine server for each answer.
bool CreateOverlappedPipeFromChild(Pipe &pipe)
{
    static std::atomic<unsigned> count{0};
    const std::wstring name = L"\\\\.\\pipe\\kelhost-child-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++count);
    pipe.read.reset(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                     PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                     4096, 4096, 0, nullptr));
    if (!pipe.read)
        return false;
    SECURITY_ATTRIBUTES security = {sizeof(security), nullptr, TRUE};
    pipe.write.reset(CreateFileW(name.c_str(), GENERIC_WRITE, 0, &security, OPEN_EXISTING, 0, nullptr));
    return static_cast<bool>(pipe.write);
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
    KernelHandle errRead; // none when stderr shares stdout's pipe
    KernelHandle inWrite; // none when stdin is NUL
};

// A live child talks through its standard input, and writes both its
// outputs into one pipe, so that their lines stay in the order written. A
// fed child reads its input from a pipe, the others from NUL.
enum class ChildPipes { OutputsApart, FedWithOutputsApart, TalkingWithOutputsTogether };

// One start, under g_startLock. Unless `alone`, it gives up before starting
// anything when no list of the handles can be made, setting `unlisted`.
bool StartChildLocked(const std::string &commandLine, const std::string &workingFolder, ChildPipes pipes, bool alone,
                      StartedChild &child, std::string &error, bool &unlisted)
{
    const bool talking = pipes == ChildPipes::TalkingWithOutputsTogether;
    const bool fed = pipes != ChildPipes::OutputsApart;
    Pipe out;
    Pipe err;
    Pipe in;
    KernelHandle nul = fed ? KernelHandle() : OpenInheritableNul();
    if (!(talking ? CreateOverlappedPipeFromChild(out) : CreateChildPipe(out, Direction::FromChild)) ||
        (!talking && !CreateChildPipe(err, Direction::FromChild)) ||
        (fed ? !CreateChildPipe(in, Direction::ToChild) : !nul)) {
        error = "cannot create the pipes for a child process (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    const HANDLE input = fed ? in.read.get() : nul.get();
    const HANDLE output = out.write.get();
    const HANDLE errors = talking ? out.write.get() : err.write.get();
    const InheritedHandles inherited({input, output, errors});
    if (!inherited.listed() && !alone) {
        unlisted = true;
        return false;
    }
    STARTUPINFOEXW startup = inherited.Startup();
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input;
    startup.StartupInfo.hStdOutput = output;
    startup.StartupInfo.hStdError = errors;
    PROCESS_INFORMATION info = {};
    std::wstring mutableLine = WideText(commandLine);
    // Suspended until it sits in its job, so that nothing it starts escapes.
    const std::wstring folder = WideText(workingFolder);
    if (!CreateProcessW(nullptr, &mutableLine[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED | inherited.CreationFlags(),
                        nullptr, folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &info)) {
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
    child.inWrite = std::move(in.write);
    return true;
}

bool StartChild(const std::string &commandLine, const std::string &workingFolder, ChildPipes pipes,
                StartedChild &child, std::string &error)
{
    bool unlisted = false;
    {
        const std::shared_lock<std::shared_mutex> together(g_startLock);
        const bool started = StartChildLocked(commandLine, workingFolder, pipes, false, child, error, unlisted);
        if (!unlisted)
            return started;
    }
    const std::lock_guard<std::shared_mutex> alone(g_startLock);
    return StartChildLocked(commandLine, workingFolder, pipes, true, child, error, unlisted);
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

namespace {

// Writes all of `input` and closes the pipe, which ends the child's input;
// a child that stops reading ends the writing early.
void FeedAll(KernelHandle pipe, const std::string &input)
{
    const char *bytes = input.data();
    size_t left = input.size();
    DWORD written = 0;
    while (left != 0 && WriteFile(pipe.get(), bytes, static_cast<DWORD>(std::min<size_t>(left, 1u << 16)), &written,
                                  nullptr)) {
        bytes += written;
        left -= written;
    }
}

// A child run to its end; `input`, when given, is its standard input.
ChildResult RunToEnd(const std::string &commandLine, const std::string *input, DWORD timeoutMs,
                     const std::string &workingFolder)
{
    ChildResult result;
    StartedChild child;
    const ChildPipes pipes = input != nullptr ? ChildPipes::FedWithOutputsApart : ChildPipes::OutputsApart;
    if (!StartChild(commandLine, workingFolder, pipes, child, result.error))
        return result;
    result.started = true;
    std::thread outReader(ReadAll, child.outRead.get(), std::ref(result.out));
    std::thread errReader(ReadAll, child.errRead.get(), std::ref(result.err));
    std::thread feeder;
    if (input != nullptr)
        feeder = std::thread(FeedAll, std::move(child.inWrite), std::cref(*input));
    result.timedOut = WaitForSingleObject(child.process.get(), timeoutMs) == WAIT_TIMEOUT;
    // Ending the job also ends what a child that finished left running,
    // which would otherwise hold its pipes open: the readers end only when
    // every writer has gone.
    EndChild(child);
    if (feeder.joinable())
        feeder.join();
    outReader.join();
    errReader.join();
    GetExitCodeProcess(child.process.get(), &result.exitCode);
    return result;
}

} // namespace

ChildResult RunChildProcess(const std::string &commandLine, DWORD timeoutMs, const std::string &workingFolder)
{
    return RunToEnd(commandLine, nullptr, timeoutMs, workingFolder);
}

ChildResult RunChildProcessWithInput(const std::string &commandLine, const std::string &input, DWORD timeoutMs,
                                     const std::string &workingFolder)
{
    return RunToEnd(commandLine, &input, timeoutMs, workingFolder);
}

struct LiveChild::State {
    StartedChild child;
    KernelHandle readDone{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    OVERLAPPED reading = {};
    bool readUnderWay = false; // into `buffer`, through `reading`
    char buffer[4096];
    std::string pending; // read, not yet taken as lines
    bool ended = false;  // the output pipe closed: every writer has gone
};

LiveChild::LiveChild() = default;

LiveChild::~LiveChild()
{
    if (state_)
        End();
}

bool LiveChild::Start(const std::string &commandLine, std::string &error)
{
    state_ = std::make_unique<State>();
    if (!state_->readDone) {
        error = "cannot create an event (Windows error " + std::to_string(GetLastError()) + ")";
        state_.reset();
        return false;
    }
    if (!StartChild(commandLine, std::string(), ChildPipes::TalkingWithOutputsTogether, state_->child, error)) {
        state_.reset();
        return false;
    }
    return true;
}

bool LiveChild::WriteLine(const std::string &line)
{
    const std::string text = line + "\n";
    DWORD written = 0;
    return WriteFile(state_->child.inWrite.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

LiveChild::Read LiveChild::ReadLine(std::string &line, ULONGLONG deadline)
{
    State &state = *state_;
    const HANDLE out = state.child.outRead.get();
    for (;;) {
        const size_t end = state.pending.find('\n');
        if (end != std::string::npos) {
            line = state.pending.substr(0, end);
            state.pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return Read::Line;
        }
        if (state.ended) {
            line = std::move(state.pending); // a last line without its end
            state.pending.clear();
            return line.empty() ? Read::Ended : Read::Line;
        }
        DWORD got = 0;
        if (!state.readUnderWay) {
            state.reading = {};
            state.reading.hEvent = state.readDone.get();
            if (ReadFile(out, state.buffer, sizeof(state.buffer), &got, &state.reading)) {
                state.pending.append(state.buffer, got);
                continue;
            }
            state.readUnderWay = GetLastError() == ERROR_IO_PENDING;
            state.ended = !state.readUnderWay; // the pipe is broken: every writer has gone
            continue;
        }
        const ULONGLONG now = GetTickCount64();
        if (deadline != kNoDeadline && now >= deadline)
            return Read::TimedOut;
        const DWORD wait = deadline == kNoDeadline ? INFINITE
                                                   : static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, INFINITE - 1));
        if (WaitForSingleObject(state.readDone.get(), wait) == WAIT_TIMEOUT)
            continue; // the read stays under way, for the next call or for End
        state.readUnderWay = false;
        if (GetOverlappedResult(out, &state.reading, &got, FALSE))
            state.pending.append(state.buffer, got);
        else
            state.ended = true;
    }
}

DWORD LiveChild::End()
{
    EndChild(state_->child);
    // The buffer and its OVERLAPPED must outlive a read under way.
    DWORD got = 0;
    if (state_->readUnderWay && CancelIoEx(state_->child.outRead.get(), &state_->reading))
        GetOverlappedResult(state_->child.outRead.get(), &state_->reading, &got, TRUE);
    else if (state_->readUnderWay)
        WaitForSingleObject(state_->readDone.get(), INFINITE); // it has just completed
    DWORD exitCode = 0;
    GetExitCodeProcess(state_->child.process.get(), &exitCode);
    state_.reset();
    return exitCode;
}

DWORD LiveChild::WaitAndEnd()
{
    // Its output has ended, so it is ending: a little while at most.
    WaitForSingleObject(state_->child.process.get(), 10000);
    return End();
}
