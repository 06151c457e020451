#!/usr/bin/env python3
"""The copy through the clipboard tool protocol never holds up the program, on
the Wayland compositor of WAYLAND_DISPLAY (which must offer the protocol; the
copies are read back with wl-paste):

- another program copies while a copy of ours is posted, so that the copy
  reads the compositor's news before the event loop handles the socket's
  readiness: the event loop must go on at once, not wait for the next change
  of the clipboard;
- a compositor that stops answering gets the copy refused as
  "Cannot open clipboard", with the event loop going on.

    data_control_check.py PROBE
"""
import os
import select
import signal
import socket
import struct
import subprocess
import sys
import time

STEP = 15


class Failed(Exception):
    pass


class Probe:
    def __init__(self, path):
        environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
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


def pasted():
    return subprocess.run(["wl-paste", "--no-newline"], capture_output=True, text=True, timeout=STEP).stdout


def wait_for_clipboard(text):
    deadline = time.monotonic() + STEP
    while pasted() != text:
        if time.monotonic() > deadline:
            raise Failed("the clipboard holds %r, not %r" % (pasted(), text))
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
        probe.expect("copy четыре", "REFUSED Cannot open clipboard", seconds=10)
        probe.expect("ping", "PONG")
    finally:
        os.kill(pid, signal.SIGCONT)
    probe.expect("copy пять", "COPIED")
    wait_for_clipboard("пять")
    print("ok: a compositor that stops answering gets the copy refused, and the event loop goes on")


def main():
    # Ended from outside, it still lets a stopped compositor go on.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    probe = Probe(sys.argv[1])
    try:
        check_race(probe)
        check_stopped_compositor(probe)
        probe.send("quit")
        return probe.process.wait(timeout=STEP)
    except Failed as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        probe.end()


if __name__ == "__main__":
    sys.exit(main())
