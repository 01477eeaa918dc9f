#!/usr/bin/env python3
"""ParticleBench beside its LÖVE peer as interleaved pairs on one pinned core: each round runs
the engine's cases, then the peer's, so both see the machine as it is at that moment. Prints
every pair's ratio (> 1: the engine is faster) and the median of each case's ratios.

    tests/bench/peer/particles/pairs.py <build>/tests/bench/ParticleBench [rounds] [core]
"""
import os
import re
import statistics
import subprocess
import sys

PEER = os.path.dirname(os.path.abspath(__file__))
SECONDS = "0.3"

# case: (engine benchmark, engine figure, peer arguments, peer figure, higher is better)
CASES = {
    "burst 10k": ("BM_AnimationPass/particles:10000/statements:0/columns:1$", "updates_per_second",
                  ["10000"], "updates_per_second", True),
    "steady 1k": ("BM_SteadyEmitter/per_second:1000$", "updates_per_second",
                  ["steady", "1000"], "updates_per_second", True),
    "steady 10k": ("BM_SteadyEmitter/per_second:10000$", "updates_per_second",
                   ["steady", "10000"], "updates_per_second", True),
    "steady 100k": ("BM_SteadyEmitter/per_second:100000$", "updates_per_second",
                    ["steady", "100000"], "updates_per_second", True),
    "fx menumotes": ("BM_EffectScript/script:0$", "cpu_us", ["fx", "menumotes"], "us_per_update", False),
    "fx sparks": ("BM_EffectScript/script:1$", "cpu_us", ["fx", "sparks"], "us_per_update", False),
    "fx hog": ("BM_EffectScript/script:2$", "cpu_us", ["fx", "hog"], "us_per_update", False),
    "fx hinttrail": ("BM_EffectScript/script:3$", "cpu_us", ["fx", "hinttrail"], "us_per_update", False),
}
SCALE = {"": 1, "k": 1e3, "M": 1e6, "G": 1e9}


def engine(bench, core, filter_):
    out = subprocess.run(["taskset", "-c", core, bench, "--benchmark_filter=" + filter_,
                          "--benchmark_min_time=" + SECONDS],
                         capture_output=True, text=True, env=dict(os.environ, SDL_VIDEODRIVER="offscreen")).stdout
    line = next(l for l in out.splitlines() if l.startswith("BM_"))
    figures = {"cpu_us": float(line.split()[3])}
    for name, value, scale in re.findall(r"(\w+)=([\d.]+)([kMG]?)", line):
        figures[name] = float(value) * SCALE[scale]
    return figures


def peer(core, args):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", PEER_UPDATE_SECONDS=SECONDS, PEER_DRAW_SECONDS="0")
    out = subprocess.run(["taskset", "-c", core, "love", PEER] + args, capture_output=True, text=True,
                         env=env).stdout
    return {name: float(value) for name, value in re.findall(r"(\w+)=([\d.]+)", out.splitlines()[-1])}


def main():
    bench = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    core = sys.argv[3] if len(sys.argv) > 3 else "3"
    ratios = {case: [] for case in CASES}
    for r in range(rounds):
        for case, (filter_, figure, args, peer_figure, higher) in CASES.items():
            mine = engine(bench, core, filter_)[figure]
            theirs = peer(core, args)[peer_figure]
            ratio = mine / theirs if higher else theirs / mine
            ratios[case].append(ratio)
            print(f"round {r + 1} {case}: engine {mine:.4g} peer {theirs:.4g} ratio {ratio:.2f}", flush=True)
    print()
    for case, values in ratios.items():
        print(f"{case}: median ratio {statistics.median(values):.2f} over {len(values)} pairs")


main()
