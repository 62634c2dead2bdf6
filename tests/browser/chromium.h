// tests/browser/chromium.h -- finding the headless browser and taking one
// screenshot with it, bounded in time so that a hung browser fails the test
// instead of hanging the run.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"

// The browser to use: the path in STATMILL_CHROMIUM, else "chromium" on PATH;
// "" when there is none.
inline std::string find_chromium()
{
    const char *given = getenv("STATMILL_CHROMIUM");
    if (given != nullptr && given[0] != '\0')
        return access(given, X_OK) == 0 ? std::string(given) : std::string();
    const char *path = getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string cand = (dir.empty() ? std::string(".") : dir) + "/chromium";
        struct stat st;
        if (stat(cand.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(cand.c_str(), X_OK) == 0)
            return cand;
        start = end + 1;
    }
    return "";
}

// With STATMILL_BROWSER_TESTS=1 a missing browser fails the test; otherwise
// it is skipped.
inline bool browser_required()
{
    const char *req = getenv("STATMILL_BROWSER_TESTS");
    return req != nullptr && std::string(req) == "1";
}

#define REQUIRE_CHROMIUM(var)                                                              \
    std::string var = find_chromium();                                                     \
    if (var.empty()) {                                                                     \
        if (browser_required())                                                            \
            FAIL() << "STATMILL_BROWSER_TESTS=1 but no chromium on PATH "                  \
                      "(or STATMILL_CHROMIUM is not an executable)";                       \
        GTEST_SKIP() << "chromium not found on PATH; install it or set STATMILL_CHROMIUM " \
                        "(STATMILL_BROWSER_TESTS=1 turns this skip into a failure)";       \
    }

struct shot_result {
    bool ok = false;     // the browser ended by itself with status 0 and wrote the file
    bool timed_out = false;
    std::string log;     // the browser's console output, for the failure message
};

// Runs the headless browser on url with the extra arguments, in a fresh
// profile and home under work, its standard output going to out_path and
// its standard error to work/browser.log (both to the log when out_path is
// empty). Killed with all its helpers after timeout_s seconds. Returns true
// when it ended by itself with status 0.
inline bool run_headless(const std::string &browser, const std::vector<std::string> &extra,
                         const std::string &url, const std::string &work,
                         const std::string &out_path, int timeout_s, shot_result *res)
{
    std::string profile = work + "/profile";
    std::string log = work + "/browser.log";
    mkdir(work.c_str(), 0700);
    mkdir(profile.c_str(), 0700);
    std::vector<std::string> args = {
        browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--disable-dev-shm-usage", "--hide-scrollbars", "--force-device-scale-factor=1",
        "--force-color-profile=srgb", "--user-data-dir=" + profile};
    args.insert(args.end(), extra.begin(), extra.end());
    // The sandbox stays on for everyone but root, where Chromium refuses to
    // start with it.
    if (geteuid() == 0)
        args.push_back("--no-sandbox");
    args.push_back(url);

    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);  // its own group, so a hung browser goes with all its helpers
        FILE *err = freopen(log.c_str(), "w", stderr);
        FILE *out = out_path.empty() ? (dup2(2, 1) < 0 ? nullptr : stdout)
                                     : freopen(out_path.c_str(), "w", stdout);
        if (err == nullptr || out == nullptr)
            _exit(126);
        setenv("HOME", work.c_str(), 1);
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(browser.c_str(), argv.data());
        _exit(127);
    }
    if (pid < 0)
        return false;
    setpgid(pid, pid);
    int st = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
    pid_t done = 0;
    while ((done = waitpid(pid, &st, WNOHANG)) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            res->timed_out = true;
            kill(-pid, SIGKILL);
            waitpid(pid, &st, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-pid, SIGKILL);  // helpers the browser left behind, if any
    res->log = read_file(log);
    return !res->timed_out && done == pid && WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// Renders url in a 1024x2000 window into png. work is a scratch folder for
// the browser's profile and home, fresh for each shot.
inline shot_result take_screenshot(const std::string &browser, const std::string &url,
                                   const std::string &png, const std::string &work,
                                   int timeout_s = 60)
{
    shot_result res;
    unlink(png.c_str());
    bool ended = run_headless(browser, {"--screenshot=" + png, "--window-size=1024,2000"}, url,
                              work, "", timeout_s, &res);
    struct stat sb;
    res.ok = ended && stat(png.c_str(), &sb) == 0 && sb.st_size > 0;
    return res;
}

// The page at url as the browser parsed it (--dump-dom): the document's
// markup after decoding, in UTF-8, so its text shows what a reader sees.
struct dom_result {
    shot_result run;   // ok when the browser ended well and printed a document
    std::string dom;
};

inline dom_result dump_dom(const std::string &browser, const std::string &url,
                           const std::string &work, int timeout_s = 60)
{
    dom_result res;
    std::string out = work + ".dom";
    unlink(out.c_str());
    bool ended = run_headless(browser, {"--dump-dom"}, url, work, out, timeout_s, &res.run);
    res.dom = read_file(out);
    res.run.ok = ended && res.dom.find("<html") != std::string::npos;
    return res;
}
