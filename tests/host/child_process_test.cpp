// Child processes as the batch runner and the host tests start them: both
// pipes read while the child runs, and a time-out ends the child together
// with what it started.
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"
#include "tests/support/plugin_under_test.h"
#include "win32/child_process.h"

#include "win32/kernel_handle.h"
#include "win32/wide_text.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// A child that fills standard output and standard error far past a pipe's
// buffer: read one after the other, it would wait on one pipe for ever.
TEST(ChildProcess, CollectsLargeOutputOnBothPipes)
{
    ScratchDir scratch;
    const std::string line(99, 'x');
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += line + "\r\n";
    WriteTextFile(scratch.path("big.txt"), text);
    const std::string file = QuoteArgument(scratch.path("big.txt"));
    const ChildResult result = RunChildProcess("cmd.exe /c type " + file + " & type " + file + " 1>&2", 60000);
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.out.size(), text.size());
    EXPECT_EQ(result.err.size(), text.size());
}

// The child (a command interpreter) starts kelhost, whose filter never
// returns; the grandchild holds the pipes too, so the call could only come
// back once the whole job has been ended.
TEST(ChildProcess, ATimeOutEndsTheChildAndWhatItStarted)
{
    ScratchDir scratch;
    WriteGreyImageFile(scratch.path("in.bmp"), 2, 2, [](int, int) { return BYTE(0); });
    const std::string host = BuildCommandLine(
        BuildOutputDir() + "kelhost.exe",
        {"run", TestPluginPath("fault_hang"), "0", scratch.path("in.bmp"), "-o", scratch.path("out.bmp")});
    const ChildResult result = RunChildProcess("cmd.exe /c " + host, 2000);
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(FileExists(scratch.path("out.bmp")));
}

// A live child read with a time limit: a line it has not written yet times
// out without being lost, and comes back once the child writes it; the end
// of its output is seen; and a child ended while a read waits ends cleanly.
TEST(ChildProcess, ALiveChildsSilenceTimesOutAndWhatItWritesLaterStillArrives)
{
    LiveChild child;
    std::string error;
    ASSERT_TRUE(child.Start("cmd.exe /c echo first& set /p answer=& echo second", error)) << error;
    std::string line;
    ASSERT_EQ(child.ReadLine(line, GetTickCount64() + 60000), LiveChild::Read::Line);
    EXPECT_EQ(line, "first");
    EXPECT_EQ(child.ReadLine(line, GetTickCount64() + 300), LiveChild::Read::TimedOut) << line;
    ASSERT_TRUE(child.WriteLine("yes"));
    ASSERT_EQ(child.ReadLine(line, GetTickCount64() + 60000), LiveChild::Read::Line);
    EXPECT_EQ(line, "second");
    EXPECT_EQ(child.ReadLine(line, GetTickCount64() + 60000), LiveChild::Read::Ended) << line;
    EXPECT_EQ(child.WaitAndEnd(), 0u);

    LiveChild silent;
    ASSERT_TRUE(silent.Start("cmd.exe /c set /p answer=", error)) << error;
    EXPECT_EQ(silent.ReadLine(line, GetTickCount64() + 300), LiveChild::Read::TimedOut) << line;
    EXPECT_EQ(silent.End(), 1u) << "ended by the parent";
}

// A file that a thread of its own opens with an inheritable handle, as the
// C runtime opens its files, and holds open until this goes: another part
// of the program writing a file while children are started.
class FileHeldElsewhere {
public:
    explicit FileHeldElsewhere(const std::string &path)
        : holder_([this, path] {
              SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
              KernelHandle file(CreateFileW(WideText(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                            CREATE_ALWAYS, 0, nullptr));
              std::unique_lock<std::mutex> lock(lock_);
              handle_ = file.get();
              opened_ = true;
              changed_.notify_all();
              changed_.wait(lock, [this] { return released_; });
          })
    {
        std::unique_lock<std::mutex> lock(lock_);
        changed_.wait(lock, [this] { return opened_; });
    }
    ~FileHeldElsewhere()
    {
        {
            const std::lock_guard<std::mutex> lock(lock_);
            released_ = true;
        }
        changed_.notify_all();
        holder_.join();
    }

    HANDLE handle() const { return handle_; }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool opened_ = false;
    bool released_ = false;
    HANDLE handle_ = nullptr;
    std::thread holder_;
};

// Each way a child is started, running `commandLine` to its end and giving
// what it printed.
struct StartCase {
    const char *name;
    std::function<std::string(const std::string &commandLine)> run;
};

const StartCase kStartCases[] = {
    {"run to its end", [](const std::string &line) { return RunChildProcess(line, 60000).out; }},
    {"fed its input", [](const std::string &line) { return RunChildProcessWithInput(line, "input\n", 60000).out; }},
    {"kept to talk to",
     [](const std::string &line) {
         LiveChild child;
         std::string error;
         std::string text;
         if (!child.Start(line, error))
             return error;
         child.ReadLine(text, GetTickCount64() + 60000);
         child.WaitAndEnd();
         return text + "\n";
     }},
};

// A child gets its own pipes and nothing else: not the handle that another
// thread holds open on a file, which would keep the file open, and locked
// against its own program, for as long as the child runs.
TEST(ChildProcess, AChildInheritsOnlyItsOwnPipes)
{
    ScratchDir scratch;
    const std::string path = scratch.path("being-written.bmp");
    const FileHeldElsewhere held(path);
    ASSERT_NE(held.handle(), INVALID_HANDLE_VALUE);
    const std::string line = BuildCommandLine(
        BuildOutputDir() + "handle_seen.exe",
        {std::to_string(reinterpret_cast<uintptr_t>(held.handle())), path});
    for (const StartCase &start : kStartCases)
        EXPECT_EQ(start.run(line), "not seen\n") << start.name;
}

TEST(ChildProcess, AProgramThatCannotStartSaysWhy)
{
    const ChildResult result = RunChildProcess("no-such-program-anywhere.exe", 10000);
    EXPECT_FALSE(result.started);
    EXPECT_NE(result.error.find("cannot start no-such-program-anywhere.exe"), std::string::npos) << result.error;
}

} // namespace
