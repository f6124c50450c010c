#!/usr/bin/env python3
"""Turns Google Benchmark JSON reports into a table on stdout and merges them into bench/RESULTS.md.

A benchmark declares a target with state.SetLabel("target<=100us") (units ns, us, µs, ms, s) or a
counter named target_ns; the report compares the wall time per iteration with it (ok / OVER).
A benchmark that stopped with an error is recorded as such, named on stderr, and makes the exit
status 1 (after RESULTS.md is written).
"""
import argparse
import datetime
import json
import math
import re
import sys

COLUMNS = ["Program", "Benchmark", "Time", "CPU", "Iterations", "Target", "Status", "Cores", "Date"]
HEADER = """# Benchmark results

Written by `./benchmark` (tools/bench-report.py); do not edit by hand. Time is wall time per
iteration, CPU is CPU time per iteration; a benchmark's target comes from its label
(`target<=100us`) and Status says whether the wall time meets it. Rows keep the core count and
date of the run that measured them.

"""
UNIT_NS = {"ns": 1.0, "us": 1e3, "µs": 1e3, "ms": 1e6, "s": 1e9}
TARGET_RE = re.compile(r"target\s*<=\s*([0-9]*\.?[0-9]+)\s*(ns|us|µs|ms|s)\b")


def fail(message):
    print(f"bench-report: {message}", file=sys.stderr)
    sys.exit(2)


def format_ns(ns):
    if ns is None or math.isnan(ns):
        return "-"
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3g} {unit}"
    return f"{ns:.3g} ns"


def target_of(entry):
    match = TARGET_RE.search(entry.get("label", ""))
    if match:
        return float(match.group(1)) * UNIT_NS[match.group(2)]
    if isinstance(entry.get("target_ns"), (int, float)):
        return float(entry["target_ns"])
    return None


def rows_from_report(program, path, cores, date):
    try:
        with open(path, encoding="utf-8") as f:
            report = json.load(f)
    except (OSError, json.JSONDecodeError) as e:
        fail(f"{path}: cannot read the report of {program}: {e}")
    entries = report.get("benchmarks")
    if not isinstance(entries, list):
        fail(f"{path}: no 'benchmarks' list in the report of {program}")

    # With repetitions, the mean stands for the benchmark and the single runs are left out.
    with_aggregates = {e.get("run_name") for e in entries if e.get("run_type") == "aggregate"}
    run_iterations = {e.get("run_name"): e.get("iterations") for e in entries
                      if e.get("run_type") == "iteration"}
    rows = []
    for e in entries:
        if e.get("run_type") == "aggregate":
            if e.get("aggregate_name") != "mean":
                continue
            name = e.get("run_name", e.get("name", "?"))
        elif e.get("run_name") in with_aggregates:
            continue
        else:
            name = e.get("name", "?")
        row = {"Program": program, "Benchmark": name, "Cores": str(cores), "Date": date}
        if e.get("error_occurred"):
            row.update(Time="-", CPU="-", Iterations="-", Target="-",
                       Status="error: " + str(e.get("error_message", "")))
            rows.append(row)
            continue
        scale = UNIT_NS.get(e.get("time_unit", "ns"), 1.0)
        real_ns = float(e.get("real_time", float("nan"))) * scale
        cpu_ns = float(e.get("cpu_time", float("nan"))) * scale
        target = target_of(e)
        iterations = str(e.get("iterations", "-"))
        if e.get("run_type") == "aggregate":
            iterations = f"{run_iterations.get(name, '-')} (mean of {e.get('repetitions', '?')})"
        row.update(Time=format_ns(real_ns), CPU=format_ns(cpu_ns), Iterations=iterations)
        if target is None:
            row.update(Target="-", Status="-")
        else:
            row.update(Target="<= " + format_ns(target), Status="ok" if real_ns <= target else "OVER")
        rows.append(row)
    return rows


def escape(cell):
    return cell.replace("|", "\\|")


def split_row(line):
    cells = re.split(r"(?<!\\)\|", line.strip())[1:-1]
    return [c.strip().replace("\\|", "|") for c in cells]


def read_results(path):
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return []
    rows = []
    in_table = False
    for number, line in enumerate(lines, 1):
        if not line.startswith("|"):
            in_table = False
            continue
        cells = split_row(line)
        if cells == COLUMNS:
            in_table = True
        elif in_table and not all(set(c) <= set("-: ") for c in cells):
            if len(cells) != len(COLUMNS):
                fail(f"{path}:{number}: expected {len(COLUMNS)} columns, found {len(cells)}")
            rows.append(dict(zip(COLUMNS, cells)))
    return rows


def later_sections(path):
    """What follows the table from its first "## " heading on (other tools' figures), kept as it is."""
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except FileNotFoundError:
        return ""
    at = text.find("\n## ")
    return "\n" + text[at + 1:] if at >= 0 else ""


def merge(old_rows, new_rows, replace_programs, known_programs):
    run_programs = {r["Program"] for r in new_rows}
    merged = {}
    for row in old_rows:
        if replace_programs and row["Program"] in run_programs:
            continue
        if known_programs is not None and row["Program"] not in known_programs:
            continue
        merged[(row["Program"], row["Benchmark"])] = row
    # A fresh row takes its old row's place; a new benchmark goes after its program's others.
    for row in new_rows:
        merged[(row["Program"], row["Benchmark"])] = row
    return sorted(merged.values(), key=lambda r: r["Program"])


def markdown_table(rows):
    out = ["| " + " | ".join(COLUMNS) + " |",
           "|" + "|".join("---" if c in ("Program", "Benchmark", "Status") else "---:"
                          for c in COLUMNS) + "|"]
    for row in rows:
        out.append("| " + " | ".join(escape(row[c]) for c in COLUMNS) + " |")
    return "\n".join(out) + "\n"


def console_table(rows):
    columns = ["Benchmark", "Time", "CPU", "Iterations", "Target", "Status"]
    cells = [columns] + [[f"{r['Program']}/{r['Benchmark']}" if c == "Benchmark" else r[c]
                          for c in columns] for r in rows]
    widths = [max(len(line[i]) for line in cells) for i in range(len(columns))]
    for line in cells:
        print("  ".join(cell.ljust(widths[i]) if i in (0, 5) else cell.rjust(widths[i])
                        for i, cell in enumerate(line)).rstrip())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--results", required=True, help="the RESULTS.md to merge into")
    parser.add_argument("--cores", required=True, type=int, help="core count of this machine")
    parser.add_argument("--replace-programs", action="store_true",
                        help="a program's new report replaces all its old rows")
    parser.add_argument("--known-programs",
                        help="comma-separated programs that still exist; rows of others are dropped")
    parser.add_argument("reports", nargs="+", metavar="PROGRAM=REPORT.json")
    args = parser.parse_args()

    date = datetime.date.today().isoformat()
    new_rows = []
    for item in args.reports:
        program, sep, path = item.partition("=")
        if not sep or not program:
            fail(f"'{item}': expected PROGRAM=REPORT.json")
        new_rows.extend(rows_from_report(program, path, args.cores, date))

    console_table(new_rows)
    over = sum(1 for r in new_rows if r["Status"] == "OVER")
    errors = sum(1 for r in new_rows if r["Status"].startswith("error"))
    print(f"{len(new_rows)} benchmarks, {over} over target, {errors} errors")

    known = set(args.known_programs.split(",")) if args.known_programs is not None else None
    rows = merge(read_results(args.results), new_rows, args.replace_programs, known)
    text = HEADER + f"Last run: {date} on {args.cores} cores.\n\n" + markdown_table(rows) + later_sections(args.results)
    with open(args.results, "w", encoding="utf-8") as f:
        f.write(text)

    # An error is a benchmark that measured nothing: it must not pass for a figure.
    for r in new_rows:
        if r["Status"].startswith("error"):
            print(f"bench-report: {r['Program']}/{r['Benchmark']}: {r['Status']}", file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
