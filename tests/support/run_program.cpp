// tests/support/run_program.cpp -- see run_program.h.
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// Gives tests scratch directories and runs a program inside one, collecting what it printed and
// left behind. run_program makes a temp_dir and passes a folder inside it to run_in, which writes
// the input files and forks. The child redirects its streams to files, sets up environment, links
// and limits, and execs the program; the parent waits for it and only then reads the files back. A
// child whose chdir or execv fails exits with 127, one whose symlink fails with 126.
temp_dir::temp_dir()
{
    char tmpl[] = "/tmp/statmill-test-XXXXXX";
    char *p = mkdtemp(tmpl);
    // An empty path marks a directory that could not be made; the destructor then removes nothing.
    path = p ? p : "";
}

temp_dir::~temp_dir()
{
    if (!path.empty()) {
        std::error_code ec;
        // A test may have taken permissions away. The top directory gets the owner's back first,
        // as it must be readable to be walked.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        for (auto &e : std::filesystem::recursive_directory_iterator(path, ec))
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
}

in_temp_dir::in_temp_dir()
{
    if (getcwd(old_cwd, sizeof old_cwd) == nullptr)
        old_cwd[0] = '\0';
    EXPECT_FALSE(dir.path.empty());
    EXPECT_EQ(chdir(dir.path.c_str()), 0) << dir.path;
}

// This body runs before the member dir is destroyed, so the process has left the directory by the
// time it is removed.
in_temp_dir::~in_temp_dir()
{
    if (old_cwd[0] != '\0' && chdir(old_cwd) != 0)
        ADD_FAILURE() << "cannot return to " << old_cwd;
}

std::string read_file(const std::string &path)
{
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const std::string &path, const std::string &content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string fixture(const std::string &name)
{
    return read_file(std::string(FIXTURE_DIR) + "/" + name);
}

run_result run_in(const std::string &dir, const std::string &bin,
                  const std::vector<std::string> &args, const run_options &opt)
{
    run_result res;
    std::filesystem::create_directories(dir);
    for (auto &f : opt.files)
        write_file(dir + "/" + f.first, f.second);
    std::string io = dir + ".io";
    std::filesystem::create_directories(io);
    write_file(io + "/stdin", opt.input);

    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        int in = open((io + "/stdin").c_str(), O_RDONLY);
        int out = open((io + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open((io + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // The C locale unless the test names another, so that what the German
        // build prints does not depend on the locale of whoever runs the tests.
        setenv("LC_ALL", "C", 1);
        for (auto &e : opt.env)
            setenv(e.first.c_str(), e.second.c_str(), 1);
        for (auto &l : opt.pid_links) {
            char name[512];
            snprintf(name, sizeof name, l.first.c_str(), (long)getpid());
            if (symlink(l.second.c_str(), name) != 0)
                _exit(126);
        }
        if (opt.file_size_limit != 0) {
            // The signal as a shell leaves it: the program itself must make
            // writes beyond the limit fail with EFBIG instead of dying.
            signal(SIGXFSZ, SIG_DFL);
            struct rlimit lim = {opt.file_size_limit, opt.file_size_limit};
            setrlimit(RLIMIT_FSIZE, &lim);
        }
        if (opt.alarm_seconds != 0)
            alarm(opt.alarm_seconds);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(bin.c_str()));
        for (auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    res.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    res.out = read_file(io + "/stdout");
    res.err = read_file(io + "/stderr");
    res.dir = dir;
    std::error_code ec;
    for (auto &e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file())
            res.files[e.path().filename().string()] = read_file(e.path().string());
    std::filesystem::remove_all(io, ec);
    return res;
}

run_result run_program(const std::string &bin, const std::vector<std::string> &args,
                       const run_options &opt)
{
    temp_dir t;
    return run_in(t.path + "/work", bin, args, opt);
}

size_t count_of(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}
