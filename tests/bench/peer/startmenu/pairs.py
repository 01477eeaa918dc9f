#!/usr/bin/env python3
"""The game's start to its main menu beside this LÖVE scene, as interleaved pairs on pinned cores:
every round runs, on each display set-up and each audio set-up, the game and the peer one after
the other (the peer first every other round), so both see the machine as it is then. Both start
alike: full screen over the display, their 1024 x 768 picture scaled onto it. Each program is
timed as GameStartBench times it: from its spawn to its first buffer swap (headless, where the
engine swaps nothing, to the glFinish it ends its frame with), reported from inside it by the
SwapTimes library. Prints every pair and each set-up's medians; the ratio is the peer's time
over the game's (> 1: the game is first; the goal is 1 or more in every set-up).

    tests/bench/peer/startmenu/pairs.py [--returning] <build> [rounds] [cores] [set-up ...]

<build> is a build tree made with -DHV50_BENCH=ON (GameStartBench built in it). <cores> is a
taskset list ("3" or "3,4"). A set-up is "headless" (SDL's offscreen driver) or a name and an X
display, such as "openbox=:41"; start the X server (and a window manager) yourself. The audio
set-ups are GameStartBench's: the machine's default, and drivers that play nothing. The game
starts on a fresh player folder each run, as on its first start (it makes its preferences
first); with --returning, on the folder a first run left, as a returning player's game does.
"""
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

PEER = os.path.dirname(os.path.abspath(__file__))
SWAP_TIMES_FD = 517
AUDIO = {"default": {}, "dummy": {"SDL_AUDIODRIVER": "dummy", "ALSOFT_DRIVERS": "null"}}


def environment(display, audio, data):
    env = {name: value for name, value in os.environ.items()
           if name not in ("SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "ALSOFT_DRIVERS", "DISPLAY", "WAYLAND_DISPLAY")}
    env.update(AUDIO[audio], XDG_DATA_HOME=data, HV50_SWAP_TIMES_FD=str(SWAP_TIMES_FD))
    if display is None:
        env["SDL_VIDEODRIVER"] = "offscreen"
    else:
        env["DISPLAY"] = display
    return env


def first_frame_ms(command, core, env, swap_times, fresh=True):
    """Milliseconds from the spawn to the first frame; None when the program failed."""
    data = env["XDG_DATA_HOME"]
    if fresh:
        shutil.rmtree(data, ignore_errors=True)
        os.makedirs(data)
    reader, writer = os.pipe()
    os.dup2(writer, SWAP_TIMES_FD)
    os.close(writer)
    start = time.monotonic()
    process = subprocess.Popen(["taskset", "-c", core] + command, env=dict(env, LD_PRELOAD=swap_times),
                               pass_fds=(SWAP_TIMES_FD,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(SWAP_TIMES_FD)
    code = process.wait()
    moments = b""
    while chunk := os.read(reader, 4096):
        moments += chunk
    os.close(reader)
    # LÖVE's process writes runs of zero bytes into the pipe too: the first moment is the first
    # value that is not zero.
    first = next((value for (value,) in struct.iter_unpack("<q", moments[:len(moments) // 8 * 8]) if value), 0)
    if code != 0 or first == 0:
        return None
    return (first * 1e-9 - start) * 1000


def main():
    arguments = [a for a in sys.argv[1:] if a != "--returning"]
    fresh = len(arguments) == len(sys.argv) - 1
    build = os.path.abspath(arguments[0])
    rounds = int(arguments[1]) if len(arguments) > 1 else 9
    core = arguments[2] if len(arguments) > 2 else "3"
    setups = [(s, None) if s == "headless" else tuple(s.split("=", 1)) for s in arguments[3:] or ["headless"]]
    pictures = os.path.join(build, "tools/enginehello/assets/pictures")
    game = [os.path.join(build, "game/app/vellumar/vellumar"), "options=quitframes=2&quitcode=0"]
    peer = ["love", PEER, os.path.join(pictures, "menu_backdrop.png"), os.path.join(pictures, "button_up.png")]
    swap_times = os.path.join(build, "tests/bench/libSwapTimes.so")
    results = {}
    with tempfile.TemporaryDirectory(prefix="hv50-start-pairs") as folder:
        data = os.path.join(folder, "data")
        if not fresh:
            # The returning player's folder: what a first start leaves.
            first_frame_ms(game, core, environment(setups[0][1], "dummy", data), swap_times)
        for r in range(rounds):
            for name, display in setups:
                for audio in AUDIO:
                    env = environment(display, audio, data)
                    # Every other round the peer goes first, so that neither side always follows
                    # the other's kind of run.
                    if r % 2 == 0:
                        mine = first_frame_ms(game, core, env, swap_times, fresh)
                        theirs = first_frame_ms(peer, core, env, swap_times, fresh)
                    else:
                        theirs = first_frame_ms(peer, core, env, swap_times, fresh)
                        mine = first_frame_ms(game, core, env, swap_times, fresh)
                    if mine is None or theirs is None:
                        sys.exit(f"{name} {audio}: {'the game' if mine is None else 'the peer'} showed no frame")
                    results.setdefault((name, audio), []).append((mine, theirs))
                    print(f"round {r + 1} {name} audio:{audio}: game {mine:.0f} ms, peer {theirs:.0f} ms, "
                          f"ratio {theirs / mine:.2f}", flush=True)
    print()
    print("player folder:", "fresh each run" if fresh else "kept from the first run")
    for (name, audio), pairs in results.items():
        print(f"{name} audio:{audio}: game {statistics.median(m for m, _ in pairs):.0f} ms, "
              f"peer {statistics.median(t for _, t in pairs):.0f} ms, "
              f"median ratio {statistics.median(t / m for m, t in pairs):.2f} over {len(pairs)} pairs")


main()
