#!/usr/bin/env python3
"""Turns the output of `make bench` (the qel_bench table) into docs/performance.md and a chart.

    make bench | tee build/bench.txt
    scripts/bench_report.py build/bench.txt ["a sentence on how and when the runs were made"]

Several runs of qel_bench (say one per profile) may be given one after the other in the file.

The page gets the references of each run (the limit and the streaming rate), one table of every
measured rate with its share, and docs/performance.svg: the shares as bars, one group a routine.
"""
import html
import os
import re
import sys
from collections import OrderedDict

ROW = re.compile(r"^(?P<name>.+?)\s+(?P<profile>\S+)\s+(?P<type>-?\d+)\s+(?P<threads>\d+)\s+"
                 r"(?P<rate>[0-9.]+ (?:GFLOP/s|GB/s|ns/call))\s+(?P<share>\d+%|-)\s*$")
REF = re.compile(r"^(?P<profile>\S+)\s+(?P<type>-?\d+)\s+(?P<threads>\d+)\s+(?P<limit>[0-9.]+)\s+"
                 r"(?P<stream>[0-9.]+)\s*$")
COLOURS = ["#4c72b0", "#dd8452", "#55a868", "#c44e52", "#8172b3", "#937860", "#da8bc3", "#8c8c8c"]


def parse(lines):
    refs, rows, header = [], [], []
    in_rows = False
    for line in lines:
        line = line.rstrip("\n")
        if line.startswith("routine/size"):
            in_rows = True
            continue
        if line.startswith("Best of"):  # the next of several runs, one after the other
            in_rows = False
        if not in_rows:
            if (line.startswith("Best of") or line.startswith("stream:")) and line not in header:
                header.append(line)
            m = REF.match(line)
            if m:
                refs.append(m.groupdict())
            continue
        m = ROW.match(line)
        if m:
            rows.append(m.groupdict())
    return header, refs, rows


def chart(rows, path):
    shared = [r for r in rows if r["share"] != "-"]
    runs = list(OrderedDict.fromkeys((r["profile"], r["threads"]) for r in shared))
    names = list(OrderedDict.fromkeys(r["name"] for r in shared))
    value = {(r["name"], r["profile"], r["threads"]): int(r["share"].rstrip("%")) for r in shared}
    bar, gap, left, width = 9, 8, 230, 420
    height = 40 + sum(gap + bar * sum((n, p, t) in value for p, t in runs) for n in names) + 20 * len(runs)
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{left + width + 60}" height="{height}" '
           'font-family="sans-serif" font-size="10">']
    y = 30
    for pct in (0, 25, 50, 75, 100):
        x = left + width * pct / 100
        out.append(f'<line x1="{x}" y1="20" x2="{x}" y2="{height - 20 * len(runs) - 10}" stroke="#ddd"/>')
        out.append(f'<text x="{x}" y="15" text-anchor="middle">{pct}%</text>')
    for n in names:
        first = True
        for i, (p, t) in enumerate(runs):
            v = value.get((n, p, t))
            if v is None:
                continue
            if first:
                out.append(f'<text x="{left - 6}" y="{y + bar - 1}" text-anchor="end">{html.escape(n)}</text>')
                first = False
            w = width * min(v, 120) / 100
            out.append(f'<rect x="{left}" y="{y}" width="{w:.1f}" height="{bar - 1}" '
                       f'fill="{COLOURS[i % len(COLOURS)]}"/>')
            y += bar
        y += gap
    for i, (p, t) in enumerate(runs):
        ly = height - 20 * (len(runs) - i)
        out.append(f'<rect x="{left}" y="{ly}" width="10" height="10" fill="{COLOURS[i % len(COLOURS)]}"/>')
        out.append(f'<text x="{left + 14}" y="{ly + 9}">{html.escape(p)}, {t} thread(s)</text>')
    out.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def page(header, refs, rows, path, chart_name, note):
    out = ["# Performance", "",
           "Measured by `make bench` (the program `build/bench/bench/qel_bench`) and turned into this page",
           "by `scripts/bench_report.py`:", "", "```sh",
           "make bench | tee build/bench.txt && scripts/bench_report.py build/bench.txt", "```", "",
           "The file may also hold several runs of `qel_bench` one after the other (say one per profile,",
           "`qel_bench --profiles=type1 --threads=8`). Each run measures the references at its start",
           "(the table below) and again right after each routine; a share is of the latter, so that on",
           "a shared machine, whose rates drift over minutes, it compares rates taken seconds apart.", ""]
    if note:
        out += [note, ""]
    out += [h + "  " for h in header]
    out += ["", "## References", "", "| profile | CPU type | threads | limit (GFLOP/s) | stream (GB/s) |",
            "| --- | --- | --- | --- | --- |"]
    out += [f"| {r['profile']} | {r['type']} | {r['threads']} | {r['limit']} | {r['stream']} |" for r in refs]
    # Shares: one row a routine and size, one column a run (profile and thread count).
    runs = list(OrderedDict.fromkeys((r["profile"], r["threads"]) for r in rows))
    names = list(OrderedDict.fromkeys(r["name"] for r in rows))
    cell = {(r["name"], r["profile"], r["threads"]): r for r in rows}
    out += ["", "## Shares", "", f"![shares of the limit or the stream]({chart_name})", "",
            "Each share is of the limit (GFLOP/s) or of the stream (GB/s) measured right after the routine; "
            "- where the routine is timed per call.", "",
            "| routine/size | " + " | ".join(f"{p} ×{t}" for p, t in runs) + " |",
            "| --- |" + " --- |" * len(runs)]
    for n in names:
        out.append(f"| {n} | " + " | ".join(cell[(n, p, t)]["share"] if (n, p, t) in cell else ""
                                          for p, t in runs) + " |")
    out += ["", "## Rates", "", "| routine/size | profile | threads | rate | share |",
            "| --- | --- | --- | --- | --- |"]
    out += [f"| {r['name']} | {r['profile']} | {r['threads']} | {r['rate']} | {r['share']} |" for r in rows]
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip())
        return 2
    with open(sys.argv[1]) as f:
        header, refs, rows = parse(f)
    if not rows:
        print("no rates found in", sys.argv[1])
        return 1
    docs = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs")
    chart(rows, os.path.join(docs, "performance.svg"))
    page(header, refs, rows, os.path.join(docs, "performance.md"), "performance.svg",
         sys.argv[2] if len(sys.argv) == 3 else "")
    print(f"{len(rows)} rates from {len(refs)} runs: docs/performance.md, docs/performance.svg")
    return 0


if __name__ == "__main__":
    sys.exit(main())
