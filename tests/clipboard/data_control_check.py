#!/usr/bin/env python3
"""The copy through the clipboard tool protocol never holds up the program, on
the Wayland compositor of WAYLAND_DISPLAY (which must offer the protocol; the
copies are read back with wl-paste):

- another program copies while a copy of ours is posted, so that the copy
  reads the compositor's news before the event loop handles the socket's
  readiness: the event loop must go on at once, not wait for the next change
  of the clipboard;
- a compositor that stops answering gets the copy refused as
  "Cannot open clipboard", with the event loop going on, and once it goes on
  the clipboard does not hold the refused text;
- a compositor of its own (a headless sway) that ends and starts again: the
  copy while it is gone is refused, the next one after its restart connects
  afresh and is taken.

    data_control_check.py PROBE
"""
import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

STEP = 15


class Failed(Exception):
    pass


class Probe:
    def __init__(self, path, **environment):
        environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", **environment)
        self.process = subprocess.Popen([path], env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, bufsize=1)
        self.pending = b""

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def answer(self, what, seconds=STEP):
        """The probe's next line, which must come within seconds."""
        deadline = time.monotonic() + seconds
        output = self.process.stdout.fileno()
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            chunk = os.read(output, 4096) if left > 0 and select.select([output], [], [], left)[0] else b""
            if not chunk:
                raise Failed("no answer from the probe to %s within %d s: its event loop is held up"
                             % (what, seconds))
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode()

    def expect(self, command, wanted, seconds=STEP):
        self.send(command)
        got = self.answer(command, seconds)
        if got != wanted:
            raise Failed("%r gave %r, not %r" % (command, got, wanted))

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


def pasted(environment=None):
    return subprocess.run(["wl-paste", "--no-newline"], capture_output=True, text=True, timeout=STEP,
                          env=environment).stdout


def offered():
    """The clipboard's text, or None when nothing is offered: kwin then tells
    a reader nothing at all, and wl-paste waits."""
    try:
        return subprocess.run(["wl-paste", "--no-newline"], capture_output=True, text=True, timeout=1).stdout
    except subprocess.TimeoutExpired:
        return None


def wait_for_clipboard(text, environment=None):
    deadline = time.monotonic() + STEP
    while pasted(environment) != text:
        if time.monotonic() > deadline:
            raise Failed("the clipboard holds %r, not %r" % (pasted(environment), text))
        time.sleep(0.05)


def compositor_pid():
    display = os.environ["WAYLAND_DISPLAY"]
    path = display if display.startswith("/") else os.path.join(os.environ["XDG_RUNTIME_DIR"], display)
    with socket.socket(socket.AF_UNIX) as connection:
        connection.connect(path)
        credentials = connection.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i"))
    return struct.unpack("3i", credentials)[0]


def stopped(pid):
    with open("/proc/%d/stat" % pid) as stat:
        return stat.read().rsplit(")", 1)[1].split()[0] == "T"


def check_race(probe):
    probe.expect("copy раз", "COPIED")
    wait_for_clipboard("раз")
    probe.expect("race три", "HOLDING")
    # wl-copy serves its text from a process of its own, which it leaves.
    subprocess.run(["wl-copy", "два"], check=True, timeout=STEP)
    # Once a reader sees it, the compositor has told every clipboard tool.
    wait_for_clipboard("два")
    probe.send("go")
    if probe.answer("the posted copy") != "COPIED":
        raise Failed("the posted copy was not taken")
    # Before anything reads the clipboard: a reader's request would wake a
    # program that waits on the compositor.
    probe.expect("ping", "PONG")
    wait_for_clipboard("три")
    probe.expect("ping", "PONG")
    print("ok: a copy posted while another program copied is taken, and the event loop goes on")


def check_stopped_compositor(probe):
    pid = compositor_pid()
    os.kill(pid, signal.SIGSTOP)
    try:
        deadline = time.monotonic() + STEP
        while not stopped(pid):
            if time.monotonic() > deadline:
                raise Failed("the compositor did not stop")
            time.sleep(0.01)
        try:
            probe.expect("copy четыре", "REFUSED Cannot open clipboard", seconds=10)
        except Failed as failure:
            # Something else may have let it go on: then the fault is not the probe's.
            raise Failed("%s, with the compositor %s" % (failure, "stopped" if stopped(pid) else "going on again"))
        probe.expect("ping", "PONG")
    finally:
        try:
            os.kill(pid, signal.SIGCONT)
        except ProcessLookupError:
            raise Failed("the compositor was ended while it was stopped, by something other than this check")
    # What was refused is not offered once the compositor has read its news.
    probe.expect("ping", "PONG")
    for _ in range(5):
        if offered() == "четыре":
            raise Failed("the clipboard holds the copy refused while the compositor was stopped")
        time.sleep(0.05)
    probe.expect("copy пять", "COPIED")
    wait_for_clipboard("пять")
    print("ok: a compositor that stops answering gets the copy refused, the event loop goes on, and the refused "
          "text is not offered once it answers again")


class OwnCompositor:
    """A headless sway of the check's own in a runtime folder of its own, so
    that it comes back on the same socket when started again."""

    def __init__(self, folder):
        self.folder = folder
        self.environment = dict(os.environ, XDG_RUNTIME_DIR=folder, WAYLAND_DISPLAY="wayland-1")
        self.config = os.path.join(folder, "sway.conf")
        with open(self.config, "w") as config:
            config.write("xwayland disable\n")
        self.process = None

    def start(self):
        self.process = subprocess.Popen(
            ["sway", "-c", self.config], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env=dict(self.environment, WLR_BACKENDS="headless", WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1",
                     XDG_SESSION_TYPE="wayland", WAYLAND_DISPLAY=""))
        deadline = time.monotonic() + STEP
        while not self.answers():
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise Failed("the check's own sway did not start")
            time.sleep(0.05)

    def answers(self):
        try:
            with socket.socket(socket.AF_UNIX) as connection:
                connection.connect(os.path.join(self.folder, "wayland-1"))
            return True
        except OSError:
            return False

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=STEP)


def check_compositor_restart(probe_path):
    folder = tempfile.mkdtemp(prefix="tovinex-restart-")
    os.chmod(folder, 0o700)
    compositor = OwnCompositor(folder)
    probe = None
    try:
        compositor.start()
        probe = Probe(probe_path, XDG_RUNTIME_DIR=folder, WAYLAND_DISPLAY="wayland-1")
        probe.expect("copy шесть", "COPIED")
        wait_for_clipboard("шесть", compositor.environment)
        compositor.stop()
        probe.expect("copy семь", "REFUSED Cannot open clipboard")
        compositor.start()
        probe.expect("copy восемь", "COPIED")
        wait_for_clipboard("восемь", compositor.environment)
        probe.send("quit")
        probe.process.wait(timeout=STEP)
    finally:
        if probe:
            probe.end()
        compositor.stop()
        shutil.rmtree(folder, ignore_errors=True)
    print("ok: with its compositor gone the copy is refused, and after its restart the next copy connects afresh")


def main():
    # Ended from outside, it still lets a stopped compositor go on.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    probe = Probe(sys.argv[1])
    try:
        check_race(probe)
        check_stopped_compositor(probe)
        probe.send("quit")
        if probe.process.wait(timeout=STEP):
            return 1
        check_compositor_restart(sys.argv[1])
        return 0
    except Failed as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        probe.end()


if __name__ == "__main__":
    sys.exit(main())
