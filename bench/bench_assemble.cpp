// Assembles a large generated source and reports the time it took.
//
//   bench_assemble [line_count]     (default 200000)
//
// The source mixes labels, local labels, equates, instructions of several
// address modes, branches and data directives; a new bank is started every
// thousand blocks so that no bank overflows. The run is quiet and its console
// output is discarded.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

#include "app/run_main.h"

namespace fs = std::filesystem;

namespace {

constexpr int blocks_per_bank = 1000;

// One block of 20 lines around the labels L<n>, S<n>, T<n> and N<n>.
void write_block(std::ostream& out, int n) {
    std::string id = std::to_string(n);
    out << "* Block " << id << "\n"
        << "L" << id << "      LDA   #$1234         ; immediate\n"
        << "          STA   PTR\n"
        << "          LDA   (PTR),Y\n"
        << "          LDX   #COUNT\n"
        << ":LP       DEX\n"
        << "          BNE   :LP\n"
        << "          LDA   T" << id << ",X\n"
        << "          JSR   S" << id << "\n"
        << "          BRA   N" << id << "\n"
        << "S" << id << "      RTS\n"
        << "T" << id << "      DA    L" << id << ",$1234\n"
        << "          DFB   1,2,3,4\n"
        << "          HEX   0102030405\n"
        << "          ASC   'TEXT'\n"
        << "N" << id << "      NOP\n"
        << "          JSL   $012345\n"
        << "          DS    4\n"
        << "          LDA   [PTR],Y\n"
        << "          STA   $1234,X        ; absolute indexed\n";
}

// Writes at least `line_count` lines; returns the number written.
long write_source(const fs::path& path, long line_count) {
    std::ofstream out(path);
    out << "* Generated benchmark source\n"
        << "          ORG   $1000\n"
        << "          MX    %00\n"
        << "PTR       EQU   $20\n"
        << "COUNT     =     $10\n";
    long lines = 5;
    for (int n = 0; lines < line_count; ++n) {
        if (n > 0 && n % blocks_per_bank == 0) {
            out << "          ORG   $" << std::hex << (n / blocks_per_bank) << "0000" << std::dec << "\n";
            ++lines;
        }
        write_block(out, n);
        lines += 20;
    }
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    long line_count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 200000;
    if (line_count <= 0) {
        std::cerr << "usage: " << argv[0] << " [line_count]\n";
        return 1;
    }
    fs::path folder = fs::temp_directory_path() / ("asm816_bench_" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::path source = folder / "bench.s";
    long lines = write_source(source, line_count);

    string_output discard;
    auto start = std::chrono::steady_clock::now();
    int exit_code = run_main({"asm816", "-Q", source.string()}, discard);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::uintmax_t object_size = 0;
    std::error_code ignored;
    if (fs::exists(folder / "bench")) object_size = fs::file_size(folder / "bench", ignored);
    fs::remove_all(folder, ignored);

    std::cout << "lines: " << lines << "\n"
              << "exit code: " << exit_code << "\n"
              << "object bytes: " << object_size << "\n"
              << "elapsed: " << seconds << " s\n"
              << "lines per second: " << (seconds > 0 ? static_cast<long>(lines / seconds) : 0) << "\n";
    return exit_code;
}
