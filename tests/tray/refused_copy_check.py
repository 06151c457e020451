#!/usr/bin/env python3
"""The copy on a Wayland compositor without the clipboard tool protocol that
does not take it: weston, headless, which has no seat to hold a clipboard.
The copy must fail as "Cannot open clipboard" and keep the face, never pass
for done.

    refused_copy_check.py PROBE
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

STEP = 15


def main():
    probe_path = sys.argv[1]
    runtime = tempfile.mkdtemp(prefix="tovinex-weston-")
    os.chmod(runtime, 0o700)
    environment = {name: value for name, value in os.environ.items()
                   if name not in ("DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER")}
    # No session bus: nothing of a desktop beside the compositor.
    environment.update(XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY="wayland-tovinex",
                       DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(runtime, "no-bus"))
    with open(os.path.join(runtime, "weston.log"), "wb") as log:
        weston = subprocess.Popen(["weston", "--backend=headless-backend.so", "--shell=kiosk-shell.so",
                                   "--socket=wayland-tovinex", "--idle-time=0"], env=environment, stdout=log,
                                  stderr=subprocess.STDOUT)
    probe = None
    try:
        deadline = time.monotonic() + STEP
        while not os.path.exists(os.path.join(runtime, "wayland-tovinex")):
            if time.monotonic() > deadline or weston.poll() is not None:
                print("FAILED: weston did not come up")
                return 1
            time.sleep(0.05)
        environment["QT_QPA_PLATFORM"] = "wayland"
        probe = subprocess.Popen([probe_path], env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 text=True, bufsize=1)
        probe.stdin.write("balloon 5 <nick> цитата\ncopy\nquit\n")
        probe.stdin.flush()
        reports = [line.strip() for line in probe.communicate(timeout=STEP)[0].splitlines()]
        copies = [r for r in reports if r.startswith(("COPIED", "REFUSED"))]
        # Image 1 is the laughing face of the new quote.
        if copies != ["REFUSED 1 Cannot open clipboard"]:
            print("FAILED: the copy on weston gave %r; reported %r" % (copies, reports))
            return 1
        print("ok: on weston the copy is refused as \"Cannot open clipboard\" and the face stays")
        return 0
    finally:
        for process in (probe, weston):
            if process and process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
