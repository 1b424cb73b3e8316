#!/bin/bash
# make_run_order.sh -- makes tools/run_order.ld again from traces of typical
# runs of today's code (see tools/run_order.py for what the list does).
#
# usage, from the project folder:  tools/make_run_order.sh [WORK] [GENERATORS]
#   WORK        a folder of its own for the builds and traces (default
#               /tmp/run-order-$USER; it is emptied first)
#   GENERATORS  the folder of gen_bench.py and perf_shapes.py (default
#               ../shared/bench beside the project, as for bench/bench.py)
#
# Needs valgrind (callgrind, lackey), python3 and a C compiler. Takes a few
# minutes; the traces run four at a time (PARALLEL=n for another number).
# It writes tools/run_order.ld twice (the second time with the data that
# moved); then rebuild (make build) and see what a run maps with
# tools/resident_text.sh.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${1:-/tmp/run-order-${USER:-me}}
GEN=$(cd "${2:-$ROOT/../shared/bench}" && pwd)
PARALLEL=${PARALLEL:-4}
# The folder is emptied only when an earlier run of this script made it.
if [ -e "$WORK" ] && [ ! -e "$WORK/.run-order" ]; then
    echo "make_run_order.sh: $WORK is not a folder of this script; name another" >&2
    exit 1
fi
rm -rf "$WORK"
mkdir -p "$WORK/runs" "$WORK/traces"
touch "$WORK/.run-order"

# The program with a link map, linked with the present list (where each
# section lies does not matter: the map says it).
build() { # folder
    cmake -S "$ROOT" -B "$1" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
          -DCMAKE_EXE_LINKER_FLAGS="-Wl,-Map=$1/asm816.map" >/dev/null
    cmake --build "$1" -j "$PARALLEL" --target asm816 >"$1.log" 2>&1 || { cat "$1.log"; exit 1; }
}
build "$WORK/first"
BIN=$WORK/first/asm816
cc -O2 -o "$WORK/trace_run" "$ROOT/tools/trace_run.c"

# The runs, each in a folder of its own: NAME:OPTION:SOURCE. A name ending
# in "+" is the run again in a folder holding what the first run wrote (the
# usual case when working on a program: the files are replaced).
R=$WORK/runs
mkdir -p "$R/empty" "$R/blank" "$R/error" "$R/g25q" "$R/g25v" "$R/link"
printf ' nop\n' >"$R/empty/e.s"                         # a one-line source
printf '\n' >"$R/blank/e.s"                             # an empty file: no link file, an error
printf ' lda missing\n' >"$R/error/e.s"                 # an assembly error (the unwinder)
python3 "$GEN/gen_bench.py" --lines 25000 --syntax target --out "$R/g25q/prog.s" >/dev/null 2>&1
cp "$R/g25q/prog.s" "$R/g25v/"
python3 "$GEN/gen_bench.py" --lines 200000 --syntax target --out "$R/link/prog.s" \
        --max-lines-per-file 25000 >/dev/null 2>&1
RUNS="empty:-Q:e.s empty+:-Q:e.s g25q:-Q:prog.s g25q+:-Q:prog.s g25v:-V:prog.s g25v+:-V:prog.s"
RUNS="$RUNS link:-V:prog.s link+:-V:prog.s"
for shape in $(python3 "$GEN/perf_shapes.py" --list); do
    main=$(python3 "$GEN/perf_shapes.py" --shape "$shape" --n 300 --out "$R/$shape" | tail -1)
    RUNS="$RUNS $shape:-V:$(basename "$main")"
done
RUNS="$RUNS blank:-Q:e.s error:-V:e.s"

# One callgrind profile per run; the start-up outside valgrind (the vDSO
# set-up) by single steps; the data read by the short runs and the
# 25,000-line program. Each run works on a copy of its folder.
T=$WORK/traces
run_copy() { # name flag main program -> a copy of the run's folder, run once for a "+" name
    local d=$T/$1.dir base=${1%%.*}
    rm -rf "$d" && cp -r "$R/${base%+}" "$d"
    if [ "${base%+}" != "$base" ]; then (cd "$d" && "$4" "$2" "$3" >/dev/null 2>&1 || true); fi
    echo "$d"
}
callgrind() { # name flag main
    local d; d=$(run_copy "$1.cg" "$2" "$3" "$BIN")
    (cd "$d" && valgrind -q --tool=callgrind --dump-instr=yes --callgrind-out-file="$T/$1.cg" \
        "$BIN" "$2" "$3" >/dev/null 2>&1 || true)
}
data_trace() { # name flag main program map-name
    local d; d=$(run_copy "$1.$5" "$2" "$3" "$4")
    (cd "$d" && valgrind --tool=lackey --trace-mem=yes --log-fd=3 "$4" "$2" "$3" 3>&1 >/dev/null 2>/dev/null |
        sed -n 's/^ [LMS] 00\([4-9a-f][0-9a-f]\{5\}\),.*/0x\1 1/p' | sort -u >"$T/$1.$5" || true)
}
jobs_wait() { while [ "$(jobs -rp | wc -l)" -ge "$PARALLEL" ]; do wait -n; done; }
(d=$(run_copy empty.step -Q e.s "$BIN") && cd "$d" && "$WORK/trace_run" "$T/empty.step" "$BIN" -Q e.s) &
for run in $RUNS; do
    IFS=: read -r name flag main <<<"$run"
    jobs_wait; callgrind "$name" "$flag" "$main" &
done
DATA="empty:-Q:e.s g25q:-Q:prog.s g25q+:-Q:prog.s g25v:-V:prog.s blank:-Q:e.s error:-V:e.s"
for run in $DATA; do
    IFS=: read -r name flag main <<<"$run"
    jobs_wait; data_trace "$name" "$flag" "$main" "$BIN" data &
done
wait

profiles=("$WORK/first/asm816.map" "$T/empty.step")
for run in $RUNS; do profiles+=("$T/${run%%:*}.cg"); done
for run in $DATA; do profiles+=("$T/${run%%:*}.data"); done
python3 "$ROOT/tools/run_order.py" "${profiles[@]}" >"$WORK/run_order.ld"

# Equal strings of several files are kept once, and which file keeps the
# copy depends on the layout: the data read by a program linked with the
# new list, with that program's map, adds what moved.
cp "$WORK/run_order.ld" "$ROOT/tools/run_order.ld"
build "$WORK/second"
for run in $DATA; do
    IFS=: read -r name flag main <<<"$run"
    jobs_wait; data_trace "$name" "$flag" "$main" "$WORK/second/asm816" moved &
done
wait
profiles+=("$WORK/second/asm816.map")
for run in $DATA; do profiles+=("$T/${run%%:*}.moved"); done
python3 "$ROOT/tools/run_order.py" "${profiles[@]}" >"$ROOT/tools/run_order.ld"
echo "tools/run_order.ld: $(grep -c '^    \*' "$ROOT/tools/run_order.ld") sections"
