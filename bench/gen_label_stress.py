#!/usr/bin/env python3
"""gen_label_stress.py -- sources whose expansions hold many global labels.

Usage:
    gen_label_stress.py macro [--lines 2000] [--labels 1000] [--calls 4] > macro.s
    gen_label_stress.py lup [--labels 500] [--count 20] > lup.s

"macro" defines one macro of --lines body lines, --labels of them labelled
(each label branched to by the line after it), and calls it --calls times.
"lup" repeats a body of 2 * --labels lines, every other one labelled, --count
times. Every copy's labels get fresh names, so the time spent renaming them
grows with labels times lines of one copy unless the renaming is linear.
"""

import argparse


def macro_source(lines, labels, calls):
    out = ['         ORG   $1000', '         MX    %00', 'BIG      MAC']
    fillers = lines - 2 * labels
    for k in range(labels):
        out.append(f'L{k:<7d} LDA   #{k & 0xFF}')
        out.append(f'         BNE   L{k}')
    for k in range(max(fillers, 0)):
        out.append('         NOP')
    out.append('         <<<')
    for _ in range(calls):
        out.append('         BIG')
    out.append('         RTS')
    return out


def lup_source(labels, count):
    out = ['         ORG   $1000', '         MX    %00', f'         LUP   {count}']
    for k in range(labels):
        out.append(f'K{k:<7d} INX')
        out.append(f'         BNE   K{k}')
    out.append('         --^')
    out.append('         RTS')
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('shape', choices=['macro', 'lup'])
    parser.add_argument('--lines', type=int, default=2000)
    parser.add_argument('--labels', type=int, default=1000)
    parser.add_argument('--calls', type=int, default=4)
    parser.add_argument('--count', type=int, default=20)
    args = parser.parse_args()
    if args.shape == 'macro':
        lines = macro_source(args.lines, args.labels, args.calls)
    else:
        lines = lup_source(args.labels, args.count)
    print('\n'.join(lines))


if __name__ == '__main__':
    main()
