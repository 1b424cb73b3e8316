// In-process fuzz target: the fuzzed bytes become the master file of a run,
// either a source (FUZZ_LINK_FILE 0) with a macro folder and a small include
// beside it, or a link file (FUZZ_LINK_FILE 1) with two small segment
// sources beside it. Every run starts from a fresh work folder below the
// current folder, so that no output of one input is seen by the next.
//
// The target writes wherever the fuzzed DSK, RMO or PUT lines point: run it
// only through fuzz/run.sh, which makes everything outside its scratch
// folder read-only first.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/run_main.h"

#ifndef FUZZ_LINK_FILE
#define FUZZ_LINK_FILE 0
#endif

namespace fs = std::filesystem;

namespace {

fs::path work_folder;

const char* const macro_file =
    "* macros used through USE Lib.Macs\n"
    "PUTC     MAC\n"
    "         LDA   #]1\n"
    "         STA   $0400+]2\n"
    "         <<<\n"
    "TWICE    MAC\n"
    "         PUTC  ]1;]2\n"
    "         PUTC  ]1;]2+1\n"
    "         EOM\n";

const char* const include_file =
    "* included with PUT inc.s\n"
    "shared   LDA   #$12\n"
    "         RTS\n"
    "table    DA    shared,*\n";

const char* const first_segment =
    "* first segment: calls the second\n"
    "far      EXT\n"
    "start    ENT\n"
    "         JSR   far\n"
    "         BRA   start\n"
    "         DS    4\n";

const char* const second_segment =
    "* second segment\n"
    "start    EXT\n"
    "far      ENT\n"
    "         LDA   #$01\n"
    "         JMP   start\n"
    "         RTS\n";

void write_text(const fs::path& path, const char* text) { std::ofstream(path, std::ios::binary) << text; }

void write_bytes(const fs::path& path, const uint8_t* data, size_t size) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The files beside the master, laid anew for every input: a fuzzed run may
// have replaced any of them.
void lay_work_folder() {
    std::error_code ignored;
    fs::remove_all(work_folder, ignored);
    fs::create_directories(work_folder / "mac");
    write_text(work_folder / "mac" / "Lib.Macs.s", macro_file);
    write_text(work_folder / "inc.s", include_file);
    write_text(work_folder / "first.s", first_segment);
    write_text(work_folder / "second.s", second_segment);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // One folder per process: with -fork several processes share the cwd.
    std::string name = FUZZ_LINK_FILE ? "work-link-" : "work-source-";
    work_folder = fs::current_path() / (name + std::to_string(::getpid()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lay_work_folder();
    const char* master = FUZZ_LINK_FILE ? "link.s" : "prog.s";
    write_bytes(work_folder / master, data, size);

    fs::path previous = fs::current_path();
    fs::current_path(work_folder);
    string_output out, err;
    std::tm clock{};  // a fixed date for DAT, so that a run can be repeated
    clock.tm_year = 2026 - 1900;
    // Every option that makes the run do more: listings, a definition,
    // warnings, GNU diagnostics, the symbol and dependency files.
    run_main({"asm816", "-V", "-D", "LEVEL=2", "-W", "-Wunused", "--diagnostics=gnu", "--symbols", "symbols.txt", "-M",
              "deps.d", "mac", master},
             out, &clock, &err);
    fs::current_path(previous);
    return 0;
}
