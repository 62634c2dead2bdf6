// bench/format_log.cpp -- a combined log on standard input written out in
// another format on standard output (bench/format_log.h):
//
//   format_log NAME < access.log > access.NAME.log
//   format_log --reference NAME < access.log > access.NAME.ref.log
//   format_log --setting NAME     the -F value that reads the format
//
// NAME is one of format_log::formats(); --reference writes the combined log
// whose figures the written one gives.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "format_log.h"

int main(int argc, char **argv)
{
    int reference = argc == 3 && strcmp(argv[1], "--reference") == 0;
    int setting = argc == 3 && strcmp(argv[1], "--setting") == 0;
    if (argc != 2 && !reference && !setting) {
        fprintf(stderr, "usage: format_log [--reference|--setting] NAME < combined.log\n");
        return 2;
    }
    std::string name = argv[argc - 1];
    for (const format_log::format &f : format_log::formats()) {
        if (name != f.name)
            continue;
        if (setting) {
            printf("%s\n", f.setting);
            return 0;
        }
        std::ios::sync_with_stdio(false);
        if (!reference)
            std::cout << format_log::header(name);
        for (std::string line; std::getline(std::cin, line);)
            std::cout << (reference ? format_log::reference_line(name, line)
                                    : format_log::line_in(name, line));
        return 0;
    }
    fprintf(stderr, "format_log: no format %s\n", name.c_str());
    return 2;
}
