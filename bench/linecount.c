/* bench/linecount.c -- counts the line feeds of a file with read() and memchr.
 *
 *   linecount FILE
 *
 * Reads FILE in 1 MiB blocks and counts its line feeds with memchr, one call
 * per line, as a program that visits every line must at least do; prints the
 * count as wc -l does. bench/run times it beside wc -l, which counts with a
 * tighter loop, and cat, which does not look at the bytes at all: the three
 * bound from below what reading a log line by line costs on the machine.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { BLOCK = 1 << 20 };

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: linecount FILE\n");
        return 2;
    }
    int fd = open(argv[1], O_RDONLY);
    if (fd < 0) {
        perror(argv[1]);
        return 1;
    }
    char *block = malloc(BLOCK);
    if (block == NULL) {
        fprintf(stderr, "linecount: no memory\n");
        return 1;
    }
    unsigned long long lines = 0;
    for (;;) {
        ssize_t n = read(fd, block, BLOCK);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            perror(argv[1]);
            return 1;
        }
        if (n == 0)
            break;
        const char *p = block, *end = block + n;
        while ((p = memchr(p, '\n', (size_t)(end - p))) != NULL) {
            lines++;
            p++;
        }
    }
    close(fd);
    free(block);
    printf("%llu %s\n", lines, argv[1]);
    return 0;
}
