#!/usr/bin/env python3
"""Puts screenshots through the program's Redact and says, per page, which
personal items can still be read in the redacted page and which plain lines
Redact damaged.

    bench/redaction/score.py [--bench PROGRAM] [--save FOLDER] ITEMS.tsv SHOT.png...

ITEMS.tsv lists what the pages show, a line per item: a place (a cell, a line
number), "personal" or "plain", and the text (a header line first). Each shot
goes through the redaction bench's --picture mode, which redacts it as the
editor's Redact does, reads the page before and after, and saves the redacted
page. An item counts as read where a line of the reading holds its text with
at most a fifth of its characters wrong (spaces ignored, case ignored):
  - a personal item read in the redacted page is readable after;
  - a plain item read before but not after is damaged (covered or cut).
Prints a table, then the items behind each figure.
"""

import argparse
import os
import subprocess
import sys


def norm(text):
    return "".join(text.lower().split())


def near_substring_distance(needle, hay):
    """The fewest edits turning needle into some stretch of hay."""
    if not needle:
        return 0
    previous = [0] * (len(hay) + 1)
    for i, n in enumerate(needle, 1):
        current = [i] + [0] * len(hay)
        for j, h in enumerate(hay, 1):
            current[j] = min(previous[j - 1] + (n != h), previous[j] + 1, current[j - 1] + 1)
        previous = current
    return min(previous)


def found_in(item, lines):
    needle = norm(item)
    allowed = len(needle) // 5
    return any(near_substring_distance(needle, norm(line)) <= allowed for line in lines)


def read_items(path):
    items = []
    with open(path, encoding="utf-8") as f:
        next(f)
        for row in f:
            row = row.rstrip("\n")
            if not row:
                continue
            place, kind, text = row.split("\t", 2)
            items.append((place, kind, text))
    return items


def redact(bench, shot, save):
    """The lines read before and after Redact, from the bench's output."""
    command = [bench, "--picture", shot] + (["--save", save] if save else [])
    result = subprocess.run(command, capture_output=True, text=True,
                            env=dict(os.environ, OMP_THREAD_LIMIT="1"))
    if result.returncode != 0:
        raise RuntimeError(f"{shot}: {result.stderr.strip()}")
    if save:
        name = os.path.splitext(os.path.basename(shot))[0]
        with open(os.path.join(save, f"{name} lines.txt"), "w", encoding="utf-8") as f:
            f.write(result.stdout)
    before, after, effects = [], [], 0
    part = None
    for line in result.stdout.splitlines():
        if line.startswith("== "):
            part = before
            effects = int(line.rsplit(":", 1)[1].split()[0])
        elif line.startswith("-- read again"):
            part = after
        elif part is before:
            # "  <kind> <nn>% covered  <text>"
            text = line.split("covered", 1)[1][2:] if "covered" in line else ""
            before.append(text)
        elif part is after:
            after.append(line[11:])
    return before, after, effects


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench", default=os.path.join(os.path.dirname(__file__), "../../build/bench/framelark_bench_redaction_corpus"))
    parser.add_argument("--save")
    parser.add_argument("items")
    parser.add_argument("shots", nargs="+")
    args = parser.parse_args()
    items = read_items(args.items)
    personal = [i for i in items if i[1] == "personal"]
    plain = [i for i in items if i[1] == "plain"]
    rows, details = [], []
    for shot in args.shots:
        before, after, effects = redact(args.bench, shot, args.save)
        readable = [i for i in personal if found_in(i[2], after)]
        read_before = [i for i in plain if found_in(i[2], before)]
        damaged = [i for i in read_before if not found_in(i[2], after)]
        name = os.path.splitext(os.path.basename(shot))[0]
        rows.append((name, effects, len(readable), len(personal), len(damaged), len(read_before)))
        for place, _, text in readable:
            details.append(f"{name}: readable after  {place}  {text}")
        for place, _, text in damaged:
            details.append(f"{name}: plain damaged   {place}  {text}")
    print(f"{'page':<24} {'covers':>6} {'personal readable after':>24} {'plain lines damaged':>20}")
    for name, effects, readable, total, damaged, read in rows:
        print(f"{name:<24} {effects:>6} {f'{readable} of {total}':>24} {f'{damaged} of {read}':>20}")
    if details:
        print()
        print("\n".join(details))
    return 0


if __name__ == "__main__":
    sys.exit(main())
