#!/usr/bin/env bash
# `make fuzz`: builds the two fuzz targets (clang, libFuzzer, address and
# undefined-behaviour sanitizers) and runs both side by side for
# FUZZ_SECONDS (default 120). Any crash, leak, sanitizer report or timeout
# fails the run; the input that found it is kept in the artifacts folder.
#
# A fuzzed DSK, RMO or PUT line can name any path, so the targets run in a
# mount namespace in which every mount is read-only except the scratch
# folder; the run is refused when no such namespace can be made.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${FUZZ_SECONDS:-120}
workers=${FUZZ_WORKERS:-1}
build=$root/${FUZZ_BUILD:-build-fuzz}
scratch=$build/scratch
artifacts=$scratch/artifacts/${FUZZ_RUN:-$(date -u +%Y%m%d-%H%M%S)}

# Every mount read-only, with its other flags kept (a user namespace may not
# drop them), then the scratch folder writable again.
make_outside_read_only() {
    local mount_point options
    while read -r _ _ _ _ mount_point options _; do
        mount -o "remount,bind,${options/#rw/ro}" "$mount_point" 2>/dev/null || true
    done </proc/self/mountinfo
    mount --bind "$scratch" "$scratch"
    mount -o remount,bind,rw "$scratch"
    if touch "$build/.sandbox-probe" 2>/dev/null; then
        rm -f "$build/.sandbox-probe"
        echo "fuzz: the folders outside $scratch are still writable; not fuzzing" >&2
        exit 1
    fi
}

run_target() {
    local kind=$1 fork=()
    # Fork mode would otherwise go on past timeouts and memory exhaustion.
    [ "$workers" -gt 1 ] && fork=(-fork="$workers" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0)
    (cd "$scratch" && "$build/fuzz_$kind" "${fork[@]}" -max_total_time="$seconds" -timeout=25 \
        -rss_limit_mb=2048 -dict="$root/fuzz/asm816.dict" -artifact_prefix="$artifacts/$kind-" \
        -print_final_stats=1 "$scratch/corpus-$kind" >"$scratch/log-$kind.txt" 2>&1)
}

report() {
    local kind=$1 result=$2 runs
    # A single process ends with its stats; fork mode's progress lines count
    # the executions of every worker.
    runs=$(grep -h 'stat::number_of_executed_units' "$scratch/log-$kind.txt" | awk '{s += $2} END {print s + 0}')
    [ "$workers" -gt 1 ] && runs=$(grep -ho '^#[0-9]*' "$scratch/log-$kind.txt" | tail -1 | tr -d '#')
    local line
    line="$(date -u '+%Y-%m-%d %H:%M') fuzz_$kind ${seconds}s workers=$workers executions=$runs result=$result"
    echo "$line" | tee -a "$scratch/history.txt"
}

# Inside the sandbox: both targets side by side.
fuzz_in_sandbox() {
    make_outside_read_only
    export TMPDIR=$scratch/tmp
    export ASAN_OPTIONS=detect_leaks=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    run_target source & source_pid=$!
    run_target link & link_pid=$!
    failed=0
    wait "$source_pid" && report source ok || { report source FAILED; failed=1; }
    wait "$link_pid" && report link ok || { report link FAILED; failed=1; }
    if [ "$failed" -ne 0 ]; then
        echo "fuzz: faults found; inputs in $artifacts, logs in $scratch/log-*.txt" >&2
        ls "$artifacts" >&2 || true
        return 1
    fi
}

main() {
    if [ "${ASM816_FUZZ_SANDBOX:-}" = 1 ]; then
        fuzz_in_sandbox
        return
    fi
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DASM816_FUZZ=ON >/dev/null
    cmake --build "$build" -j "${JOBS:-2}"

    rm -rf "$scratch"/work-* "$scratch/tmp"
    mkdir -p "$scratch"/{corpus-source,corpus-link,tmp} "$artifacts"
    # Seeds: every source and link file of the golden fixtures, and our own.
    while IFS= read -r -d '' seed; do
        name=$(sha1sum "$seed" | cut -c1-16)
        cp -n "$seed" "$scratch/corpus-source/$name" 2>/dev/null || true
        cp -n "$seed" "$scratch/corpus-link/$name" 2>/dev/null || true
    done < <(find tests/golden fuzz -type f -name '*.s' -not -path '*/expect/*' -print0)

    sandbox=(unshare --mount --propagation private)
    [ "$(id -u)" -ne 0 ] && sandbox=(unshare --mount --map-root-user --propagation private)
    if ! "${sandbox[@]}" true 2>/dev/null; then
        echo "fuzz: no mount namespace can be made here; not fuzzing outside a sandbox" >&2
        return 1
    fi
    ASM816_FUZZ_SANDBOX=1 FUZZ_SECONDS=$seconds FUZZ_WORKERS=$workers FUZZ_RUN=${artifacts##*/} "${sandbox[@]}" bash "$root/fuzz/run.sh"
}

# One line, so that editing this file while it runs changes nothing.
main "$@"; exit $?
