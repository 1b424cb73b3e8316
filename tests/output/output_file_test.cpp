// Output files are all or nothing: a new file beside the target replaces it
// only when every byte is written. The full-disk cases mount a small tmpfs,
// which needs root; they are skipped otherwise.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include "app/run_main.h"
#include "output/output_file.h"
#include "output_fixture.h"

namespace output_test {
namespace {

class output_file : public scratch_folder {
protected:
    ~output_file() override {
        if (mounted) ::umount2(small_disk.c_str(), MNT_DETACH);
    }
    // A file system of 32 KiB at small_disk; false when it cannot be made.
    bool mount_small_disk() {
        fs::create_directory(small_disk);
        mounted = ::getuid() == 0 && ::mount("tmpfs", small_disk.c_str(), "tmpfs", 0, "size=32k") == 0;
        return mounted;
    }
    // The names of the files in `where`, sorted.
    static std::vector<std::string> names_in(const fs::path& where) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(where)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path small_disk = folder / "disk";
    bool mounted = false;
};

TEST_F(output_file, replaces_the_earlier_file_keeping_its_permissions) {
    write_file(folder / "game", "earlier content");
    fs::permissions(folder / "game", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(3, write_whole_file(output_folder() + "game", "new", false));
    EXPECT_EQ("new", read_file(folder / "game"));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
              fs::status(folder / "game").permissions());
    EXPECT_EQ(std::vector<std::string>{"game"}, names_in(folder));
}

// A link keeps pointing at its file, which gets the new bytes.
TEST_F(output_file, writes_through_a_link_to_a_file) {
    fs::create_directory(folder / "real");
    write_file(folder / "real" / "game", "earlier");
    fs::create_symlink(folder / "real" / "game", folder / "game");
    EXPECT_EQ(3, write_whole_file(output_folder() + "game", "new", false));
    EXPECT_TRUE(fs::is_symlink(folder / "game"));
    EXPECT_EQ("new", read_file(folder / "real" / "game"));
    EXPECT_EQ(std::vector<std::string>{"game"}, names_in(folder / "real"));
}

TEST_F(output_file, a_folder_in_place_of_the_target_is_left_alone) {
    write_file(folder / "game" / "inside", "kept");
    EXPECT_EQ(-1, write_whole_file(output_folder() + "game", "new", false));
    EXPECT_FALSE(can_write_file(output_folder() + "game"));
    EXPECT_EQ("kept", read_file(folder / "game" / "inside"));
    EXPECT_EQ(std::vector<std::string>{"game"}, names_in(folder));
    EXPECT_EQ(-1, write_whole_file(output_folder() + "no/such/folder/game", "new", false));
    EXPECT_FALSE(can_write_file(output_folder() + "no/such/folder/game"));
    EXPECT_TRUE(can_write_file(output_folder() + "other"));
    EXPECT_EQ(std::vector<std::string>{"game"}, names_in(folder));
}

TEST_F(output_file, a_full_disk_leaves_the_earlier_file_and_no_other) {
    if (!mount_small_disk()) GTEST_SKIP() << "a tmpfs can only be mounted by root";
    write_file(small_disk / "game", "earlier");
    const std::string big(256 * 1024, 'x');
    int64_t written = write_whole_file(small_disk.string() + "/game", big, false);
    EXPECT_GE(written, 0);
    EXPECT_LT(written, static_cast<int64_t>(big.size()));
    EXPECT_EQ("earlier", read_file(small_disk / "game"));
    written = write_whole_file(small_disk.string() + "/fresh", big, false);
    EXPECT_LT(written, static_cast<int64_t>(big.size()));
    EXPECT_EQ(std::vector<std::string>{"game"}, names_in(small_disk));
}

// Whole runs on a full disk: the object file of a single source and the ROM
// of a link project fail the run, and the files of the earlier run stay.
TEST_F(output_file, runs_on_a_full_disk_keep_the_earlier_outputs) {
    if (!mount_small_disk()) GTEST_SKIP() << "a tmpfs can only be mounted by root";
    write_file(small_disk / "prog.s", "         ORG   $1000\n         LDA   #$01\n         DS    60000\n");
    write_file(small_disk / "prog", "earlier object");
    write_file(small_disk / "link.s",
               " MAP BIG $000000 $03FFFF\n RMO game.rom\n DSK CODE\n ORG $1000\n ROM BIG\n ASM code.s\n");
    write_file(small_disk / "code.s", " NOP\n");
    write_file(small_disk / "game.rom", "earlier rom");
    const auto before = names_in(small_disk);
    struct full_case {
        const char* master;
        const char* message;
    };
    for (const full_case& c : {full_case{"prog.s", "    Error : Can't write Object file '"},
                               full_case{"link.s", "    Error : Can't write ROM file '"}}) {
        string_output out;
        std::tm clock{};
        int exit_code = run_main({"asm816", "-Q", small_disk.string() + "/" + c.master}, out, &clock);
        EXPECT_EQ(1, exit_code) << out.str();
        EXPECT_NE(std::string::npos, out.str().find(c.message)) << out.str();
    }
    EXPECT_EQ("earlier object", read_file(small_disk / "prog"));
    EXPECT_EQ("earlier rom", read_file(small_disk / "game.rom"));
    auto after = names_in(small_disk);
    after.erase(std::remove(after.begin(), after.end(), "_FileInformation.txt"), after.end());
    EXPECT_EQ(before, after);
}

}  // namespace
}  // namespace output_test
