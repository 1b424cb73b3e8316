#!/bin/bash
# resident_text.sh -- what a run has resident of the program when it ends.
#
# usage: tools/resident_text.sh PROGRAM ARGUMENT...   (in the run's folder)
#
# Runs the program under strace, which holds it at exit_group (no
# breakpoint touches its text), and prints the resident kB of each kind of
# mapping of the program file (r-xp: the text, r--p: the read-only data)
# and the process's whole resident set at that moment.
set -euo pipefail
PROGRAM=$(readlink -f "$1")
shift
strace -qq -o /dev/null -e trace=exit_group -e inject=exit_group:delay_enter=3000000 \
       "$PROGRAM" "$@" >/dev/null 2>&1 &
TRACER=$!
child=""
for _ in $(seq 200); do
    child=$(cat "/proc/$TRACER/task/$TRACER/children" 2>/dev/null | awk '{print $1}')
    if [ -n "$child" ] && [ "$(cut -d' ' -f1 "/proc/$child/syscall" 2>/dev/null)" = 231 ]; then
        break
    fi
    sleep 0.02
done
awk -v program="$PROGRAM" '
    /^[0-9a-f]+-[0-9a-f]+ / { kind = ($6 == program) ? $2 : "" }
    /^Rss:/ && kind != "" { rss[kind] += $2 }
    END { for (k in rss) printf "%s %d kB\n", k, rss[k] }' "/proc/$child/smaps" | sort
grep '^Rss' "/proc/$child/smaps_rollup"
wait "$TRACER" || true
