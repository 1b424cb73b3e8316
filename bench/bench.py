#!/usr/bin/env python3
"""bench.py -- lines per second and peak memory of asm816, and its ratio to 64tass.

Usage (the Makefile's "bench" target runs it after a build):
    bench.py --asm816 build/asm816 [--sizes 25000 200000] [--runs 5]
             [--generator PATH] [--seed 65816]

For every size the program made by the benchmark generator is written to a
temporary folder in this assembler's syntax (a single source up to 25,000
lines, a link file of several parts above) and, when 64tass is installed,
in 64tass's syntax. Each assembler runs --runs times with its console output
thrown away; the table gives the median wall time, lines per second, the
peak resident set of the process (the largest of the parts for 64tass,
which assembles one part per run) and the peak per source line. "ratio" is
our median over 64tass's (below 1: faster), and "bytes" tells whether our
object files equal 64tass's.

The generator is looked for beside the project, in ../shared/bench/
(--generator names another). Without it, bench_assemble's own source
(built with the project) is timed instead, without a 64tass rendering.

Timing is wall time on a shared machine: compare figures from one run.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DEFAULT_GENERATOR = os.path.join(ROOT, '..', 'shared', 'bench', 'gen_bench.py')


GNU_TIME = '/usr/bin/time'


def run_once(argv, cwd):
    """Wall seconds of one run; raises on failure."""
    start = time.perf_counter()
    code = subprocess.run(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    seconds = time.perf_counter() - start
    if code != 0:
        raise RuntimeError('%s failed with exit code %d in %s' % (' '.join(argv), code, cwd))
    return seconds


def peak_of(argv, cwd):
    """Peak resident set (bytes) of one run. GNU time starts the command from a
    small process; without it the figure comes from wait4 and includes this
    script's own size, since a child's peak counts the memory it had before
    exec."""
    if os.access(GNU_TIME, os.X_OK):
        with tempfile.NamedTemporaryFile('r') as report:
            subprocess.run([GNU_TIME, '-f', '%M', '-o', report.name] + argv, cwd=cwd, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            return int(report.read().split()[-1]) * 1024
    with open(os.devnull, 'wb') as null:
        process = subprocess.Popen(argv, cwd=cwd, stdout=null, stderr=null)
        _, _, usage = os.wait4(process.pid, 0)
    return usage.ru_maxrss * 1024


def measure(commands, cwd, runs):
    """Median total time of a sequence of commands, and the largest peak among them."""
    totals = []
    for _ in range(runs + 1):  # the first run warms the caches and is not counted
        totals.append(sum(run_once(argv, cwd) for argv in commands))
    peak = max(peak_of(argv, cwd) for argv in commands)
    return statistics.median(totals[1:]), peak


def generate(generator, lines, syntax, folder, seed):
    """Writes the program; returns the files written (link file first)."""
    os.makedirs(folder, exist_ok=True)
    ext = 's' if syntax == 'target' else 'asm'
    out = subprocess.run([sys.executable, generator, '--lines', str(lines), '--syntax', syntax,
                          '--seed', str(seed), '--out', os.path.join(folder, 'prog.' + ext)],
                         check=True, capture_output=True, text=True).stdout
    return [line for line in out.splitlines() if line.strip()]


def part_stems(target_files):
    parts = target_files[1:] if len(target_files) > 1 else target_files
    return [os.path.splitext(os.path.basename(p))[0] for p in parts]


def same_bytes(ours_folder, tass_folder, stems):
    for i, stem in enumerate(stems):
        ours = os.path.join(ours_folder, 'PART%02d' % i if len(stems) > 1 else 'prog')
        theirs = os.path.join(tass_folder, stem + '.bin')
        if not (os.path.exists(ours) and os.path.exists(theirs)):
            return False
        with open(ours, 'rb') as a, open(theirs, 'rb') as b:
            if a.read() != b.read():
                return False
    return True


def row(n, tool, seconds, peak, ratio='', same=''):
    mb = peak / (1024 * 1024)
    print('%8d  %-7s %10.1f %12.0f %9.1f %10.0f %7s %6s' %
          (n, tool, seconds * 1e3, n / seconds, mb, peak / n, ratio, same))


def bench_generated(args, work):
    tass = shutil.which('64tass')
    if not tass:
        print('note: 64tass is not installed; no ratio (apt-get install -y 64tass)')
    print('%8s  %-7s %10s %12s %9s %10s %7s %6s' %
          ('lines', 'tool', 'median_ms', 'lines/s', 'peak_MB', 'bytes/line', 'ratio', 'bytes'))
    for n in args.sizes:
        folder = os.path.join(work, 'n%d' % n)
        target = generate(args.generator, n, 'target', os.path.join(folder, 'target'), args.seed)
        ours_dir = os.path.join(folder, 'target')
        ours_time, ours_peak = measure([[args.asm816, '-Q', 'prog.s']], ours_dir, args.runs)
        if not tass:
            row(n, 'asm816', ours_time, ours_peak)
            continue
        tass_dir = os.path.join(folder, '64tass')
        generate(args.generator, n, '64tass', tass_dir, args.seed)
        stems = part_stems(target)
        commands = [[tass, '-q', '--nostart', '-o', s + '.bin', s + '.asm'] for s in stems]
        tass_time, tass_peak = measure(commands, tass_dir, args.runs)
        same = 'equal' if same_bytes(ours_dir, tass_dir, stems) else 'DIFFER'
        row(n, 'asm816', ours_time, ours_peak, '%.2f' % (ours_time / tass_time), same)
        row(n, '64tass', tass_time, tass_peak, '1.00')


def bench_own_source(args, work):
    driver = os.path.join(os.path.dirname(os.path.abspath(args.asm816)), 'bench_assemble')
    print('note: benchmark generator not found at %s; timing bench_assemble\'s own source' % args.generator)
    for n in args.sizes:
        seconds, peak = measure([[driver, str(n)]], work, args.runs)
        print('%8d lines: %.1f ms including writing the source, peak %.1f MB, %.0f bytes per line' %
              (n, seconds * 1e3, peak / (1024 * 1024), peak / n))


def main():
    parser = argparse.ArgumentParser(description='asm816 speed and memory benchmark')
    parser.add_argument('--asm816', required=True)
    parser.add_argument('--sizes', type=int, nargs='+', default=[25000, 200000])
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--generator', default=DEFAULT_GENERATOR)
    parser.add_argument('--seed', type=int, default=65816)
    args = parser.parse_args()
    args.asm816 = os.path.abspath(args.asm816)
    args.generator = os.path.abspath(args.generator)
    with tempfile.TemporaryDirectory(prefix='asm816_bench_') as work:
        if os.path.exists(args.generator):
            bench_generated(args, work)
        else:
            bench_own_source(args, work)


if __name__ == '__main__':
    main()
