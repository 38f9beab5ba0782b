"""Runs the player program headless on publication bytes and gathers what it
showed: frames (with their times and titles), the trace and the exit status."""

import os
import subprocess
import tempfile

from cleanroom.pngread import read_png


def player_path():
    path = os.environ.get("RK_PLAYER")
    if path:
        return path
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.join(here, "..", "..", "build", "player", "player")


class Run:
    def __init__(self, status, stderr, frames, trace):
        self.status = status
        self.stderr = stderr
        self.frames = frames  # list of (time_ms, (w, h), title, png path)
        self.trace = trace

    def image(self, index):
        return read_png(self.frames[index][3])

    def pixel(self, index, x, y):
        return self.image(index)[2][y][x]


def run_player(publication, events=("1000 quit",), timeout=120, workdir=None, files=None, audio=False, env=None):
    """events: lines of scripted input (TIME_MS what ...); files: name ->
    bytes written beside the publication; audio: record what the mixer
    plays (Run.audio is then the WAVE file's path); env: variables added
    to the player's environment."""
    extra_env = env
    work = workdir or tempfile.mkdtemp(prefix="cleanroom-", dir=os.environ.get("TEST_TMPDIR"))
    plx = os.path.join(work, "pub.plx")
    with open(plx, "wb") as f:
        f.write(publication)
    frames_dir = os.path.join(work, "frames")
    os.makedirs(frames_dir, exist_ok=True)
    with open(os.path.join(work, "input.txt"), "w") as f:
        f.write("\n".join(events) + "\n")
    for name, data in (files or {}).items():
        with open(os.path.join(work, name), "wb") as f:
            f.write(data)
    trace = os.path.join(work, "trace.txt")
    env = dict(os.environ, RK_DISPLAY="headless", RK_FRAMES=frames_dir,
               RK_INPUT=os.path.join(work, "input.txt"), RK_TRACE=trace)
    env.pop("RK_AUDIO", None)
    env.update(extra_env or {})
    if audio:
        env["RK_AUDIO"] = os.path.join(work, "audio.wav")
    p = subprocess.run([player_path(), plx], env=env, capture_output=True, timeout=timeout, cwd=work)
    frames = []
    listing = os.path.join(frames_dir, "frames.txt")
    if os.path.exists(listing):
        with open(listing, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        for line in lines:
            parts = line.rstrip("\n").split(" ", 3)
            if len(parts) < 3:
                continue
            w, h = parts[2].split("x")
            frames.append((int(parts[1]), (int(w), int(h)), parts[3] if len(parts) > 3 else "",
                           os.path.join(frames_dir, parts[0] + ".png")))
    text = ""
    if os.path.exists(trace):
        with open(trace, encoding="latin-1") as f:
            text = f.read()
    run = Run(p.returncode, p.stderr.decode("utf-8", "replace"), frames, text)
    run.audio = env.get("RK_AUDIO")
    run.workdir = work
    return run
