/* trace_run: runs a program step by step and writes each distinct
 * instruction address it executes (one "0x... 1" line per address) to OUT,
 * for tools/run_order.py. Unlike a profile taken under valgrind, it sees the
 * start-up as it happens outside one (the vDSO set-up, for instance). Slow:
 * for short runs only. Build: cc -O2 -o /tmp/trace_run tools/trace_run.c */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: trace_run OUT PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const unsigned long base = 0x400000, span = 1ul << 27; /* the text of a static program */
    unsigned char* seen = calloc(span / 8, 1);
    FILE* out = fopen(argv[1], "w");
    if (!seen || !out) return 1;
    pid_t child = fork();
    if (child == 0) {
        ptrace(PTRACE_TRACEME, 0, 0, 0);
        dup2(open("/dev/null", O_WRONLY), 1);
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status;
    waitpid(child, &status, 0);
    while (!WIFEXITED(status) && !WIFSIGNALED(status)) {
        struct user_regs_struct regs;
        ptrace(PTRACE_GETREGS, child, 0, &regs);
        unsigned long at = regs.rip - base;
        if (regs.rip >= base && at < span && !(seen[at >> 3] & (1 << (at & 7)))) {
            seen[at >> 3] |= (unsigned char)(1 << (at & 7));
            fprintf(out, "0x%llx 1\n", regs.rip);
        }
        ptrace(PTRACE_SINGLESTEP, child, 0, 0);
        waitpid(child, &status, 0);
    }
    return fclose(out) == 0 ? 0 : 1;
}
