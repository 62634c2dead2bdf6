/* bench/maxrss.c -- runs a command and writes its peak resident set size.
 *
 *   maxrss OUTFILE COMMAND [ARG...]
 *
 * Runs COMMAND with its standard streams untouched, then writes the peak
 * resident set size of the child in kilobytes ("maxrss_kb N") to OUTFILE and
 * exits with the child's exit status (128 + signal when it was killed).
 * bench/run uses it where /usr/bin/time is not installed.
 */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: maxrss OUTFILE COMMAND [ARG...]\n");
        return 2;
    }
    pid_t pid = fork();
    if (pid < 0) {
        perror("maxrss: fork");
        return 2;
    }
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        perror("maxrss: exec");
        _exit(127);
    }
    int status = 0;
    struct rusage ru;
    if (wait4(pid, &status, 0, &ru) < 0) {
        perror("maxrss: wait");
        return 2;
    }
    FILE *out = fopen(argv[1], "w");
    if (out == NULL) {
        perror("maxrss: open");
        return 2;
    }
    fprintf(out, "maxrss_kb %ld\n", ru.ru_maxrss);
    fclose(out);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
