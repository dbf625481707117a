#!/usr/bin/env python3
"""Lists the library code that a coverage run never reached.

Run after `cmake --preset coverage && cmake --build --preset coverage -j3 && ctest --preset coverage`.
Reads every object's notes and counts under build/coverage/src through `gcov --json-format`, merges
them across translation units (a header's lines and functions appear in every object that uses
them) and prints the functions never called and the stretches of never-run lines inside functions
that did run. Objects that no test ran have notes but no counts; gcov then reports all zeros.

    scripts/coverage.py [--min-lines N] [--skip PREFIX ...]
"""
import argparse
import collections
import json
import os
import subprocess
import sys


def collect(build, src):
    funcs = collections.defaultdict(lambda: [0, 0, 0])  # (file, name) -> [calls, first, last]
    lines = collections.defaultdict(int)  # (file, line) -> count
    for folder, _, names in os.walk(os.path.join(build, "src")):
        for note in (n for n in names if n.endswith(".gcno")):
            out = subprocess.run(["gcov", "--json-format", "--stdout", "-o", folder, os.path.join(folder, note)],
                                 capture_output=True, text=True, cwd=build).stdout
            for doc in filter(str.strip, out.splitlines()):
                data = json.loads(doc)
                cwd = data.get("current_working_directory", "")
                for f in data["files"]:
                    path = os.path.normpath(os.path.join(cwd, f["file"]))
                    if not path.startswith(src):
                        continue
                    rel = path[len(src):]
                    for fn in f["functions"]:
                        entry = funcs[(rel, fn["demangled_name"])]
                        entry[0] += fn["execution_count"]
                        entry[1], entry[2] = fn["start_line"], fn["end_line"]
                    for ln in f["lines"]:
                        lines[(rel, ln["line_number"])] += ln["count"]
    return funcs, lines


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--min-lines", type=int, default=6, help="shortest never-run stretch to list")
    ap.add_argument("--skip", nargs="*", default=[], help="source paths under src/ to leave out")
    args = ap.parse_args()
    build, src = os.path.join(root, "build", "coverage"), os.path.join(root, "src") + os.sep
    if not os.path.isdir(build):
        sys.exit("no build/coverage: configure and build the coverage preset first")
    funcs, lines = collect(build, src)
    keep = lambda f: not any(f.startswith(s) for s in args.skip)

    # A function whose every line ran elsewhere (another instance of a template, or a copy inlined
    # into its caller) is not listed: only code that never ran at all.
    print("Functions never called (file:first-last name):")
    seen = set()
    for (f, name), (calls, first, last) in sorted(funcs.items()):
        if calls or not keep(f) or (f, first) in seen:
            continue
        counts = [lines[(f, l)] for l in range(first, last + 1) if (f, l) in lines]
        if any(counts):
            continue
        seen.add((f, first))
        print(f"  {f}:{first}-{last} {name}")

    print(f"\nNever-run stretches of {args.min_lines} or more lines inside functions that ran:")
    ran = sorted({(f, first, last) for (f, _), (calls, first, last) in funcs.items() if calls and keep(f)})
    listed = set()
    for f, first, last in ran:
        stretch = []
        for l in list(range(first, last + 1)) + [None]:
            if l is not None and (f, l) not in lines:
                continue
            if l is not None and lines[(f, l)] == 0:
                stretch.append(l)
                continue
            if len(stretch) >= args.min_lines and (f, stretch[0]) not in listed:
                listed.add((f, stretch[0]))
                print(f"  {f}:{stretch[0]}-{stretch[-1]}")
            stretch = []

    total = sum(1 for (f, _) in lines if keep(f))
    unrun = sum(1 for (f, _), c in lines.items() if keep(f) and c == 0)
    print(f"\n{unrun} of {total} executable lines never ran.")


if __name__ == "__main__":
    main()
