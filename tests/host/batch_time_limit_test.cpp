// A batch always ends: without --timeout each file gets the batch's default
// limit, passed on to its workers; --timeout 0 asks for none, and a single run
// keeps having none by default.
#include "cli/batch_worker.h"
#include "cli/command_line.h"
#include "cli/request_json.h"

#include <gtest/gtest.h>

namespace {

TEST(BatchTimeLimit, EachFileOfABatchHasALimitUnlessAskedForNone)
{
    const struct {
        const char *name;
        std::vector<std::string> args;
        unsigned seconds;
    } cases[] = {
        {"a batch by default", {"run", "p.dll", "F", "a.bmp", "-O", "out"}, kBatchTimeoutSeconds},
        {"a batch with --timeout 0", {"run", "p.dll", "F", "a.bmp", "-O", "out", "--timeout", "0"}, 0},
        {"a batch with --timeout 7", {"run", "p.dll", "F", "a.bmp", "-O", "out", "--timeout", "7"}, 7},
        {"a single run by default", {"run", "p.dll", "F", "a.bmp", "-o", "b.bmp"}, 0},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<std::string> args = test.args;
        args.insert(args.begin(), "kelhost");
        std::vector<char *> argv;
        for (std::string &arg : args)
            argv.push_back(&arg[0]);
        HostRequest request;
        int exitCode = -1;
        ASSERT_TRUE(ParseCommandLine(int(argv.size()), argv.data(), request, exitCode));
        EXPECT_EQ(request.timeoutSeconds, test.seconds);
        if (request.action != HostAction::Batch)
            continue;
        HostRequest worker;
        std::string error;
        ASSERT_TRUE(RequestFromJson(BatchWorkerRequest(request), worker, error)) << error;
        EXPECT_EQ(worker.timeoutSeconds, test.seconds);
    }
}

} // namespace
