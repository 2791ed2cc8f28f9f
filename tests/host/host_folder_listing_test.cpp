// `kelhost list FOLDER`: every DLL in the folder, in name order, each listed
// as a single file would be, and one that is not a plug-in, or never loads,
// is one entry that says why, not the end of the listing.
#include "tests/support/host_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <windows.h>

namespace {

// Runs kelhost list against scratch folders and checks its text, its JSON and its failure. Each of
// the first two tests builds its own PluginFolder, whose constructor fills the folder before the
// host starts, and both expect the same four entries in the same order. The last test uses a
// folder holding only a picture, so the whole command fails rather than one entry.
struct PluginFolder {
    ScratchDir dir;
    PluginFolder()
    {
        // The files are made in an order other than the expected one (host_test, hangs,
        // bad_descriptor, notes against bad_descriptor, hangs, host_test, notes), so a listing in
        // order of creation fails both tests.
        CopyFileA(TestPluginPath("host_test_plugin").c_str(), dir.path("host_test.dll").c_str(), FALSE);
        CopyFileA(TestPluginPath("fault_hang_on_load").c_str(), dir.path("hangs.dll").c_str(), FALSE);
        CopyFileA(TestPluginPath("fault_null_id").c_str(), dir.path("bad_descriptor.dll").c_str(), FALSE);
        WriteTextFile(dir.path("notes.dll"), "not a DLL at all");
        WriteTextFile(dir.path("readme.txt"), "not listed: not a .dll");
    }
};

TEST(HostFolderListing, ListsEveryDllInNameOrderWithOneLineForEachThatIsNoPlugin)
{
    const PluginFolder folder;
    // The one-second limit bounds the wait for hangs.dll, and the expected text names it as 1 s,
    // so the two change together.
    const ProcessResult result = RunHost({"list", folder.dir.path(""), "--timeout", "1"});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string &out = result.out;
    // The first entry has to start at offset 0; the later patterns begin with two newlines, which
    // also pins the blank line between entries.
    const size_t bad = out.find("bad_descriptor.dll\nnot listed: ");
    const size_t hangs = out.find("\n\nhangs.dll\nnot listed: it did not load within 1 s\n");
    const size_t plugin = out.find("\n\nhost_test.dll\nKELPO host test plug-in\n");
    const size_t notes = out.find("\n\nnotes.dll\nnot listed: cannot load");
    EXPECT_EQ(bad, 0u) << out;
    EXPECT_NE(hangs, std::string::npos) << out;
    EXPECT_NE(plugin, std::string::npos) << out;
    EXPECT_NE(notes, std::string::npos) << out;
    EXPECT_TRUE(bad < hangs && hangs < plugin && plugin < notes) << out;
    EXPECT_NE(out.find("2\tHOSTTEST_PLAIN"), std::string::npos) << "the plug-in's whole listing: " << out;
    EXPECT_EQ(out.find("readme.txt"), std::string::npos) << out;
}

TEST(HostFolderListing, JsonHasAnEntryPerFileWithItsListingOrItsError)
{
    const PluginFolder folder;
    const ProcessResult result = RunHost({"list", folder.dir.path(""), "--timeout", "1", "--json"});
    ASSERT_EQ(result.exitCode, 0u) << result.err;
    const nlohmann::json entries = nlohmann::json::parse(result.out);
    // Listing readme.txt would make it five; the indexes below need all four entries, so a wrong
    // count stops the test here.
    ASSERT_EQ(entries.size(), 4u) << result.out;
    const char *files[] = {"bad_descriptor.dll", "hangs.dll", "host_test.dll", "notes.dll"};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_EQ(entries[i]["file"], files[i]);
        const bool isPlugin = std::string(files[i]) == "host_test.dll";
        EXPECT_EQ(entries[i].contains("error"), !isPlugin) << entries[i].dump();
        EXPECT_EQ(entries[i].contains("filters"), isPlugin) << entries[i].dump();
    }
    EXPECT_EQ(entries[2]["plugin"]["name"], "KELPO host test plug-in");
    EXPECT_EQ(entries[2]["filters"].size(), 3u);
    EXPECT_EQ(entries[2]["filters"][1]["id"], "HOSTTEST_HOOKS");
}

TEST(HostFolderListing, AFolderWithoutDllsIsAnError)
{
    ScratchDir empty;
    WriteTextFile(empty.path("picture.bmp"), "BM");
    const ProcessResult result = RunHost({"list", empty.path("")});
    EXPECT_EQ(result.exitCode, 2u);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("holds no DLL"), std::string::npos) << result.err;
}

} // namespace
