// tests/support/run_program.h -- run a built program the way a user would.
// Each run gets a fresh temporary directory with a "work" folder as the
// current directory; the result holds the console output, the exit code and
// every file the program left in the work folder.
#pragma once

#include <map>
#include <string>
#include <vector>

struct run_result {
    std::string out;                           // standard output
    std::string err;                           // standard error
    int status = -1;                           // exit code, or -1 when killed
    std::string dir;                           // the work folder (removed by the destructor of temp_dir)
    std::map<std::string, std::string> files;  // name -> content, of the work folder
};

struct run_options {
    std::string input;                         // standard input
    std::vector<std::pair<std::string, std::string>> env;  // extra environment; LC_ALL is C unless set here
    std::map<std::string, std::string> files;  // files to create in the work folder first
    // Symbolic links made in the work folder by the child right before it
    // starts the program: {name, target}, where a "%ld" in the name stands
    // for the program's process id (which the exec keeps).
    std::vector<std::pair<std::string, std::string>> pid_links = {};
    unsigned long file_size_limit = 0;  // RLIMIT_FSIZE in bytes (a full disk); 0 = none
    unsigned alarm_seconds = 0;         // the program is killed after this long; 0 = never
};

// A temporary directory removed with its content at the end of the scope.
struct temp_dir {
    std::string path;
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir &) = delete;
    temp_dir &operator=(const temp_dir &) = delete;
};

// The current directory moved into a fresh temporary directory for the
// scope, and moved back at its end; a failure either way fails the test.
struct in_temp_dir {
    temp_dir dir;
    char old_cwd[4096];
    in_temp_dir();
    ~in_temp_dir();
    in_temp_dir(const in_temp_dir &) = delete;
    in_temp_dir &operator=(const in_temp_dir &) = delete;
};

// Runs bin with args in dir (created when missing); files of dir are read back.
run_result run_in(const std::string &dir, const std::string &bin,
                  const std::vector<std::string> &args, const run_options &opt = {});
// Runs bin in a fresh temporary work folder that lives as long as the result's dir does
// not matter: the files are read back before it is removed.
run_result run_program(const std::string &bin, const std::vector<std::string> &args,
                       const run_options &opt = {});

std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &content);
// Reads a fixture from tests/fixtures.
std::string fixture(const std::string &name);
// How often what stands in text (counted from each place found on, so
// overlapping ones too).
size_t count_of(const std::string &text, const std::string &what);
