"""A private CUPS scheduler on loopback for the printer tests.

  cups_fixture.py start DIR   writes a configuration under DIR with one raw
                              default queue "capture" whose jobs land in
                              DIR/out/job-N (N counting from 1), starts cupsd
                              and writes its address to DIR/server
  cups_fixture.py stop DIR    ends that cupsd

Without cupsd, or without the rights it needs, start writes no server file
and the tests that need it skip."""

import os
import shutil
import signal
import socket
import subprocess
import sys
import time

BACKEND = """#!/bin/sh
# Each job's data into the next numbered file of the folder the URI names.
if [ $# -eq 0 ]; then echo 'direct capture "Unknown" "Capture"'; exit 0; fi
dir="${DEVICE_URI#capture:}"
n=1
while [ -e "$dir/job-$n" ]; do n=$((n + 1)); done
if [ -n "$6" ]; then cat "$6" > "$dir/.part"; else cat > "$dir/.part"; fi && mv "$dir/.part" "$dir/job-$n"
"""


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def start(root):
    shutil.rmtree(root, ignore_errors=True)
    for d in ("etc", "spool", "tmp", "cache", "state", "log", "out", "bin/backend", "bin/daemon"):
        os.makedirs(os.path.join(root, d))
    cupsd = shutil.which("cupsd") or "/usr/sbin/cupsd"
    execer = "/usr/lib/cups/daemon/cups-exec"
    if not os.path.exists(cupsd) or not os.path.exists(execer) or os.geteuid() != 0:
        print("no cupsd to start (or not root): the CUPS tests skip")
        return
    for d in ("out", "tmp", "spool"):
        os.chmod(os.path.join(root, d), 0o777)
    shutil.copy(execer, os.path.join(root, "bin/daemon/cups-exec"))
    backend = os.path.join(root, "bin/backend/capture")
    with open(backend, "w") as f:
        f.write(BACKEND)
    os.chmod(backend, 0o700)  # run as root, never as another user
    port = free_port()
    etc = os.path.join(root, "etc")
    with open(os.path.join(etc, "cupsd.conf"), "w") as f:
        f.write("Listen 127.0.0.1:%d\nServerName 127.0.0.1\nLogLevel warn\nBrowsing No\n"
                "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n" % port)
    with open(os.path.join(etc, "cups-files.conf"), "w") as f:
        for key, sub in (("ServerRoot", "etc"), ("RequestRoot", "spool"), ("TempDir", "tmp"), ("CacheDir", "cache"),
                         ("StateDir", "state"), ("ServerBin", "bin")):
            f.write("%s %s\n" % (key, os.path.join(root, sub)))
        for key in ("ErrorLog", "AccessLog", "PageLog"):
            f.write("%s %s\n" % (key, os.path.join(root, "log", key.lower())))
    with open(os.path.join(etc, "printers.conf"), "w") as f:
        f.write("<DefaultPrinter capture>\nInfo test queue\nDeviceURI capture:%s\nState Idle\nAccepting Yes\n"
                "Shared No\n</DefaultPrinter>\n" % os.path.join(root, "out"))
    process = subprocess.Popen([cupsd, "-f", "-c", os.path.join(etc, "cupsd.conf"), "-s",
                                os.path.join(etc, "cups-files.conf")],
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    with open(os.path.join(root, "pid"), "w") as f:
        f.write(str(process.pid))
    server = "127.0.0.1:%d" % port
    env = dict(os.environ, CUPS_SERVER=server)
    for _ in range(300):  # until the scheduler answers (30 s at most)
        r = subprocess.run(["lpstat", "-d"], env=env, capture_output=True, text=True)
        if r.returncode == 0 and "capture" in r.stdout:
            with open(os.path.join(root, "server"), "w") as f:
                f.write(server)
            return
        if process.poll() is not None:
            break
        time.sleep(0.1)
    print("cupsd did not answer: the CUPS tests skip")
    stop(root)


def stop(root):
    try:
        with open(os.path.join(root, "pid")) as f:
            pid = int(f.read())
        os.kill(pid, signal.SIGTERM)
    except (OSError, ValueError):
        pass


if __name__ == "__main__":
    {"start": start, "stop": stop}[sys.argv[1]](sys.argv[2])
