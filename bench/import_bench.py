#!/usr/bin/env python3
"""Times qlimport on generated networks of growing size through telvane.

usage: import_bench.py [--build DIR] [--peer DIR] [--seed N] [--sizes 1000,2000,...]
                       [--cases tree,...] [--keep]

For each size, bench/gen_network.py writes a network of that many pipes;
telvane imports it into a copy of examples/drawings/site.json as a new
network (the import), then runs qlimport again on the saved drawing, which
finds every item and updates it in place (the update). Each run is timed
as a whole (start-up, drawing load and save included); the host calls of
the command alone are counted with telvane's host.calls before and after
it and given per imported item (pipes plus structures). The growth
exponent is the least-squares slope of log(time) over log(pipes); the
peak resident memory of each telvane run is printed beside its time.

The cases are shapes of network that the drawing index must keep fast:
tree (the plain dendritic network), accented (pipe prefix "B\u00C9"),
accented-manholes (manhole names beginning with "\u00C9"), far (coordinates
beyond 1e15), star (every pipe into one manhole) and twin (every pipe
between two points, two manholes per pipe). With --peer, a second build
(for instance one of main) runs the same files in the same run, on its own
copies of the drawing, and its times and peaks are printed beside. Run it
from any directory; the build directory defaults to build-rel (a Release
build with telvane and Halvorn.tvx)."""
import argparse
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

IMPORT_DIALOG = """browse {file}
select 105 Concrete
select 111 Storm
select 112 Manhole
press ok
"""
UPDATE_DIALOG = """browse {file}
press ok
"""


def run_qlimport(telvane, drawing, dialog_text, scratch, label):
    dialog = os.path.join(scratch, label + ".dialog")
    with open(dialog, "w") as f:
        f.write(dialog_text)
    cmd = [telvane, "--registry", "examples/registry/halvorn.reg",
           "--registry", "examples/registry/civil.reg", "--drawing", drawing,
           "--dialog", dialog, "host.calls", "qlimport", "host.calls", "civil.summary"]
    out_path = os.path.join(scratch, label + ".out")
    with open(out_path, "w") as out:
        start = time.monotonic()
        child = subprocess.Popen(cmd, cwd=ROOT, stdout=out, stderr=subprocess.STDOUT)
        # wait4 gives this child's own peak resident set (in KiB on Linux).
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.monotonic() - start
        child.returncode = os.waitstatus_to_exitcode(status)
    with open(out_path) as f:
        stdout = f.read()
    if child.returncode != 0:
        sys.exit(f"import_bench.py: telvane failed ({label}, status {child.returncode}); "
                 f"see {out_path}")
    calls = [int(c) for c in re.findall(r"^Host calls: (\d+)$", stdout, re.M)]
    if len(calls) != 2:
        sys.exit(f"import_bench.py: no host call counts in {out_path}")
    return wall, calls[1] - calls[0], usage.ru_maxrss / 1024.0


# Arguments of gen_network.py per case, and the items (pipes plus manholes)
# of a network of n pipes.
CASES = {
    "tree": ([], lambda n: 2 * n + 1),
    "accented": (["--prefix", "B\u00C9"], lambda n: 2 * n + 1),
    "accented-manholes": (["--manhole-prefix", "\u00C9"], lambda n: 2 * n + 1),
    "far": (["--offset", "1e15"], lambda n: 2 * n + 1),
    "star": (["--shape", "star"], lambda n: 2 * n + 1),
    "twin": (["--shape", "twin"], lambda n: 3 * n),
}


def fit_exponent(sizes, times):
    xs = [math.log(s) for s in sizes]
    ys = [math.log(t) for t in times]
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    sxx = sum((x - mx) ** 2 for x in xs)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx if sxx > 0 else float("nan")


def main():
    parser = argparse.ArgumentParser(description="Times qlimport on generated networks.")
    parser.add_argument("--build", default=os.path.join(ROOT, "build-rel"))
    parser.add_argument("--peer", help="build directory of a telvane to compare with")
    parser.add_argument("--seed", type=int, default=20261218)
    parser.add_argument("--sizes", default="1000,2000,5000,10000,20000")
    parser.add_argument("--cases", default="tree",
                        help="comma-separated: " + ", ".join(CASES))
    parser.add_argument("--keep", action="store_true", help="keep the scratch directory")
    args = parser.parse_args()
    telvane = os.path.join(os.path.abspath(args.build), "telvane")
    if not os.access(telvane, os.X_OK):
        sys.exit(f"import_bench.py: no {telvane} (build it first)")
    peer = os.path.join(os.path.abspath(args.peer), "telvane") if args.peer else None
    if peer and not os.access(peer, os.X_OK):
        sys.exit(f"import_bench.py: no {peer} (build it first)")
    sizes = [int(s) for s in args.sizes.split(",")]
    cases = args.cases.split(",")
    for case in cases:
        if case not in CASES:
            sys.exit(f"import_bench.py: unknown case '{case}' (one of {', '.join(CASES)})")
    scratch = tempfile.mkdtemp(prefix="import_bench.")
    try:
        for case in cases:
            bench_case(case, sizes, telvane, peer, scratch, args.seed)
    finally:
        if args.keep:
            print(f"scratch: {scratch}")
        else:
            shutil.rmtree(scratch, ignore_errors=True)


def import_and_update(telvane, network, pipes, case, scratch, label):
    """The import into a fresh copy of the site drawing, then the update."""
    drawing = os.path.join(scratch, f"site_{label}_{case}_{pipes}.json")
    shutil.copyfile(os.path.join(ROOT, "examples", "drawings", "site.json"), drawing)
    imp = run_qlimport(telvane, drawing, IMPORT_DIALOG.format(file=network), scratch,
                       f"import_{label}_{case}_{pipes}")
    upd = run_qlimport(telvane, drawing, UPDATE_DIALOG.format(file=network), scratch,
                       f"update_{label}_{case}_{pipes}")
    return imp, upd


def bench_case(case, sizes, telvane, peer, scratch, seed):
    gen_args, count_items = CASES[case]
    rows = []
    print(f"case {case}")
    header = (f"{'pipes':>6} {'items':>6} {'import s':>9} {'peak MB':>8} {'calls/item':>10} "
              f"{'update s':>9} {'peak MB':>8} {'calls/item':>10}")
    if peer:
        header += f" | peer: {'import s':>9} {'peak MB':>8} {'update s':>9} {'peak MB':>8}"
    print(header, flush=True)
    for pipes in sizes:
        network = os.path.join(scratch, f"network_{case}_{pipes}.qlx")
        subprocess.run([sys.executable, os.path.join(ROOT, "bench", "gen_network.py"),
                        "--seed", str(seed), *gen_args, str(pipes), network], check=True)
        items = count_items(pipes)
        imp, upd = import_and_update(telvane, network, pipes, case, scratch, "this")
        rows.append((pipes, imp[0], upd[0]))
        line = (f"{pipes:>6} {items:>6} {imp[0]:>9.2f} {imp[2]:>8.0f} {imp[1] / items:>10.1f} "
                f"{upd[0]:>9.2f} {upd[2]:>8.0f} {upd[1] / items:>10.1f}")
        if peer:
            pimp, pupd = import_and_update(peer, network, pipes, case, scratch, "peer")
            line += f" |       {pimp[0]:>9.2f} {pimp[2]:>8.0f} {pupd[0]:>9.2f} {pupd[2]:>8.0f}"
        print(line, flush=True)
    if len(rows) > 1:
        sizes_done = [r[0] for r in rows]
        print(f"growth exponent {sizes_done[0]}..{sizes_done[-1]} pipes: "
              f"import {fit_exponent(sizes_done, [r[1] for r in rows]):.2f}, "
              f"update {fit_exponent(sizes_done, [r[2] for r in rows]):.2f}")


if __name__ == "__main__":
    main()
