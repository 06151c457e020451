#!/usr/bin/env python3
"""The end of the desktop session under a real session manager.

Debian's xsm runs on a private virtual desktop (scripts/with-desktop.sh) and
starts copies of the program, each in a folder of its own, where its settings
file would appear. The test drives xsm's own window with xdotool, as a user
would, and answers the program's question:

1. Two programs: at the shutdown the first answers Yes and the second No. The
   shutdown is cancelled and both go on running, having saved nothing.
2. The one that said Yes is then closed by hand: it asks again, and after Yes
   saves its settings as at any other exit.
3. A second shutdown, answered Yes, ends the session: the other program ends,
   asked once, and writes its settings as at any other exit.
4. The question already up from a close by hand when a shutdown comes: the
   shutdown waits for its answer, with no second question. No refuses the
   shutdown and the close alike; Yes to the next such question ends the
   session and the program, which writes its settings once.
5. Two programs, each with the question of a close by hand up, at a
   shutdown: xsm lets one ask, the other waits for its turn. The waiting
   one answered first, then the asking one, both Yes: the waiting one takes
   its answer at once when its turn comes, and the session ends. The asking
   one Yes and then the other No: the shutdown is cancelled, and the Yes,
   given to a close, still closes its program and writes its settings.
6. Yes at a shutdown where the settings file cannot be written: the program
   ends all the same, and says why on its standard error.
7. A shutdown that allows no questions (xsm's answer to SIGTERM) ends the
   program unasked and without a settings file.

xsm listens on TCP as well, so the test runs in a network namespace of its
own; where none can be had, xsm is refused IPv4 and IPv6 sockets instead.

    session_end_test.py --program TOVINEX --desktop with-desktop.sh --no-inet LIBRARY
"""

import argparse
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "desktop"))

from desktop import Failure, activate, active_window, instance_name, managed, press, run, wait_for, wait_gone, window_ids, window_name

STEP_TIMEOUT = 20  # seconds for any one step
TAKE_OVER = 2  # seconds for a program to take xsm's leave to ask, on a busy machine too
CLOSE_RETRY = 4  # seconds to wait for xsm's dialog before closing its window again
RUN_TIMEOUT = 270  # seconds for the whole run
ISOLATE = ["unshare", "--net", "--map-root-user"]


class Program:
    """A copy of the program in a folder of its own, started by the session.

    RESOURCE_NAME gives its windows an instance name of their own, so that the
    question of one copy can be told from the other's."""

    def __init__(self, root, name, executable):
        self.name = name
        self.folder = os.path.join(root, name)
        os.mkdir(self.folder)
        shutil.copy2(executable, os.path.join(self.folder, "Tovinex"))
        self.settings = os.path.join(self.folder, "Tovinex.ini")
        self.launcher = os.path.join(self.folder, "start")
        with open(self.launcher, "w", encoding="utf-8") as launcher:
            launcher.write(
                "#!/bin/sh\n"
                f"cd {shlex.quote(self.folder)} || exit 1\n"
                f"RESOURCE_NAME={name} env -u LD_PRELOAD ./Tovinex >output 2>&1 &\n"
                "echo $! >pid\n"
                "wait $!\n"
                "echo $? >status\n"
            )
        os.chmod(self.launcher, 0o755)

    def _read(self, file):
        try:
            with open(os.path.join(self.folder, file), encoding="utf-8") as f:
                return f.read().strip() or None
        except FileNotFoundError:
            return None

    def exit_status(self):
        """None while it runs."""
        return self._read("status")

    def main_window(self):
        found = [
            w for w in window_ids("--classname", f"^{self.name}$") if window_name(w) == "Tovinex" and managed(w)
        ]
        return found[0] if found else None

    def question(self):
        for window in window_ids("--name", "^Confirm$"):
            if instance_name(window) == self.name:
                return window
        return None

    def stop(self):
        pid = self._read("pid")
        if pid and self.exit_status() is None:
            try:
                os.kill(int(pid), signal.SIGKILL)
            except ProcessLookupError:
                pass

    def diagnostics(self):
        return f"--- {self.name}: exit status {self.exit_status()}, output:\n{self._read('output') or ''}"


class SessionManager:
    """xsm with a home of its own whose .xsmstartup starts the programs."""

    def __init__(self, root, name, programs, environment):
        self.name = name
        home = os.path.join(root, f"home-{name}")
        os.mkdir(home)
        with open(os.path.join(home, ".xsmstartup"), "w", encoding="utf-8") as startup:
            startup.writelines(shlex.quote(program.launcher) + "\n" for program in programs)
        self.log_path = os.path.join(root, f"xsm-{name}.log")
        with open(self.log_path, "w", encoding="utf-8") as log:
            self.process = subprocess.Popen(
                ["stdbuf", "-oL", "xsm", "-verbose"],
                stdout=log,
                stderr=subprocess.STDOUT,
                cwd=home,
                env=dict(os.environ, HOME=home, **environment),
            )
        try:
            self.check_off_network()
            self.wait_for_clients(programs)
        except BaseException:
            self.stop()
            raise

    def log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as log:
            return log.read()

    def wait_for_clients(self, programs):
        # Registered, with the first save done: from then on a shutdown reaches them.
        wait_for(
            lambda: self.log().count("sent REGISTER CLIENT REPLY") == len(programs)
            and self.log().count("received SAVE YOURSELF DONE") >= len(programs),
            STEP_TIMEOUT,
            "registration of every program with xsm",
        )
        for program in programs:
            wait_for(program.main_window, STEP_TIMEOUT, f"main window of {program.name}")

    def check_off_network(self):
        match = wait_for(lambda: re.search(r"setenv SESSION_MANAGER (\S+)", self.log()), STEP_TIMEOUT, "address of xsm")
        transports = {address.split("/", 1)[0] for address in match.group(1).split(",")}
        if transports - {"local", "unix"} and not only_loopback_interface():
            raise Failure(f"xsm listens on the network: {match.group(1)}")

    def shutdown(self, session_name=""):
        """Shutdown with a checkpoint: closing xsm's window opens its Shutdown
        dialog, whose defaults save Both and allow Any interaction."""
        xsm_window = wait_for(lambda: window_ids("--name", "^xsm: "), STEP_TIMEOUT, "xsm window")[0]

        def closed_to_dialog():
            # Once in a dozen runs of the suite the key was lost: the dialog
            # stayed down though xsm's window was active. Closing again only
            # brings up the same dialog.
            press(xsm_window, "alt+F4")
            try:
                return wait_for(lambda: window_ids("--name", "^Shutdown$"), CLOSE_RETRY, "Shutdown dialog")
            except Failure:
                return None

        dialog = wait_for(closed_to_dialog, STEP_TIMEOUT, "Shutdown dialog of xsm on alt+F4 at its window")[0]
        activate(dialog)
        # A key typed sooner went to the window that had the keyboard before.
        wait_for(lambda: active_window() == dialog, STEP_TIMEOUT, "Shutdown dialog taking the keyboard")
        if session_name:
            run("xdotool", "type", session_name, check=False)
        run("xdotool", "key", "Return", check=False)

    def wait_for_end(self):
        try:
            status = self.process.wait(timeout=STEP_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure(f"xsm ({self.name}) did not end with the session") from None
        if status != 0:
            raise Failure(f"xsm ({self.name}) ended with status {status}")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def only_loopback_interface():
    with open("/proc/net/dev", encoding="utf-8") as devices:
        names = {line.split(":")[0].strip() for line in devices.readlines()[2:]}
    return names <= {"lo"}


def answer(program, key, what):
    window = wait_for(program.question, STEP_TIMEOUT, what)
    press(window, key)
    wait_gone(window, STEP_TIMEOUT, what)


def expect_ended(program, why):
    status = wait_for(program.exit_status, STEP_TIMEOUT, f"end of {program.name} ({why})")
    if status != "0":
        raise Failure(f"{program.name} ended with status {status} ({why})")


def expect_settings(program, written):
    if os.path.exists(program.settings) != written:
        state = "no settings file" if written else f"a settings file: {program.settings}"
        raise Failure(f"{program.name} left {state}")


def refused_then_accepted(root, executable, environment, started):
    alpha, beta = Program(root, "alpha", executable), Program(root, "beta", executable)
    started += [alpha, beta]
    xsm = SessionManager(root, "asked", [alpha, beta], environment)
    started.append(xsm)

    xsm.shutdown("tovinex")
    # xsm lets one client ask at a time; whichever asks first answers Yes.
    first = wait_for(
        lambda: next((p for p in (alpha, beta) if p.question()), None), STEP_TIMEOUT, "question at the shutdown"
    )
    second = beta if first is alpha else alpha
    answer(first, "y", f"question of {first.name}")
    answer(second, "n", f"question of {second.name}, after {first.name}'s Yes")
    wait_for(lambda: "sent SHUTDOWN CANCELLED" in xsm.log(), STEP_TIMEOUT, "cancelled shutdown in xsm's log")
    # Having refused, the program reports the save as failed, and xsm says so.
    notice = wait_for(lambda: window_ids("--name", "^Save Failure$"), STEP_TIMEOUT, "Save Failure notice of xsm")[0]
    press(notice, "Return")
    wait_gone(notice, STEP_TIMEOUT, "Save Failure notice")
    for program in (alpha, beta):
        if program.exit_status() is not None:
            raise Failure(f"{program.name} ended though the shutdown was refused")
        expect_settings(program, written=False)

    # The session went on, so closing by hand asks and saves as ever.
    press(wait_for(first.main_window, STEP_TIMEOUT, f"main window of {first.name}"), "alt+F4")
    answer(first, "y", f"question when {first.name} is closed by hand after the refused shutdown")
    expect_ended(first, "closed by hand")
    expect_settings(first, written=True)

    xsm.shutdown()
    answer(second, "y", f"question of {second.name} at the second shutdown")
    expect_ended(second, "the session ended")
    xsm.wait_for_end()
    expect_settings(second, written=True)


def open_question_answers_the_shutdown(root, executable, environment, started):
    delta = Program(root, "delta", executable)
    started.append(delta)
    xsm = SessionManager(root, "waiting", [delta], environment)
    started.append(xsm)

    for key, shutdown_ends in (("n", False), ("y", True)):
        press(wait_for(delta.main_window, STEP_TIMEOUT, "main window of delta"), "alt+F4")
        question = wait_for(delta.question, STEP_TIMEOUT, "question of delta on alt+F4")
        leaves = xsm.log().count("sent INTERACT")
        xsm.shutdown("waiting")  # a new session's first shutdown needs a name
        wait_for(lambda: xsm.log().count("sent INTERACT") > leaves, STEP_TIMEOUT, "xsm's leave for delta to ask")
        time.sleep(TAKE_OVER)
        if "received INTERACT DONE" in xsm.log().split("sent INTERACT")[-1]:
            raise Failure("delta answered the shutdown before its open question was answered")
        if window_ids("--name", "^Confirm$") != [question]:
            raise Failure("the shutdown left the questions %s up, not delta's one" % window_ids("--name", "^Confirm$"))
        press(question, key)
        wait_gone(question, STEP_TIMEOUT, "question of delta")
        if shutdown_ends:
            expect_ended(delta, "the session ended")
            xsm.wait_for_end()
            expect_settings(delta, written=True)
        else:
            wait_for(lambda: "sent SHUTDOWN CANCELLED" in xsm.log(), STEP_TIMEOUT, "cancelled shutdown in xsm's log")
            notice = wait_for(lambda: window_ids("--name", "^Save Failure$"), STEP_TIMEOUT, "Save Failure notice")[0]
            press(notice, "Return")
            wait_gone(notice, STEP_TIMEOUT, "Save Failure notice")
            if delta.exit_status() is not None or delta.question():
                raise Failure("after No, delta ended (%s) or asked again" % delta.exit_status())
            expect_settings(delta, written=False)


def asking_and_waiting(root, executable, environment, started, name):
    """Two programs with the question of a close up at a shutdown; returns
    (the one xsm lets ask, the one waiting for its turn) once both are so."""
    programs = [Program(root, f"{name}{n}", executable) for n in (1, 2)]
    started += programs
    xsm = SessionManager(root, name, programs, environment)
    started.append(xsm)
    questions = {}
    for program in programs:
        press(wait_for(program.main_window, STEP_TIMEOUT, f"main window of {program.name}"), "alt+F4")
        questions[program.name] = wait_for(program.question, STEP_TIMEOUT, f"question of {program.name} on alt+F4")
    xsm.shutdown(name)
    wait_for(lambda: "sent INTERACT" in xsm.log(), STEP_TIMEOUT, "xsm's leave for one program to ask")
    time.sleep(TAKE_OVER)  # for the other to ask for its turn
    # The one asking brings its open question forward.
    asking = next((p for p in programs if active_window() == questions[p.name]), None)
    if asking is None:
        raise Failure("neither program brought its open question forward at the shutdown")
    waiting = programs[1] if asking is programs[0] else programs[0]
    return xsm, asking, waiting


def answered_while_waiting_for_the_turn(root, executable, environment, started):
    xsm, asking, waiting = asking_and_waiting(root, executable, environment, started, "turn")
    answer(waiting, "y", f"question of {waiting.name}, waiting for its turn")
    answer(asking, "y", f"question of {asking.name}, asking")
    for program in (asking, waiting):
        expect_ended(program, "the session ended")
        expect_settings(program, written=True)
    xsm.wait_for_end()


def yes_to_a_close_outlives_a_cancelled_shutdown(root, executable, environment, started):
    xsm, asking, waiting = asking_and_waiting(root, executable, environment, started, "cancel")
    answer(asking, "y", f"question of {asking.name}, asking")
    answer(waiting, "n", f"question of {waiting.name} in its turn")
    wait_for(lambda: "sent SHUTDOWN CANCELLED" in xsm.log(), STEP_TIMEOUT, "cancelled shutdown in xsm's log")
    expect_ended(asking, "Yes to its close, the shutdown cancelled")
    expect_settings(asking, written=True)
    if waiting.exit_status() is not None:
        raise Failure(f"{waiting.name} ended though it answered No")
    expect_settings(waiting, written=False)
    # Its session goes on; the next one's xsm must be the only one.
    waiting.stop()
    xsm.stop()


def unwritable_settings_at_the_end(root, executable, environment, started):
    eta = Program(root, "eta", executable)
    started.append(eta)
    # Not even root writes a file where a folder of its name stands.
    os.mkdir(eta.settings)
    xsm = SessionManager(root, "unwritable", [eta], environment)
    started.append(xsm)
    xsm.shutdown("unwritable")
    answer(eta, "y", "question of eta at the shutdown")
    expect_ended(eta, "the session ended with its settings refused")
    xsm.wait_for_end()
    said = eta.diagnostics()
    if "Unable to write to " + eta.settings not in said:
        raise Failure("eta did not say why its settings were not written:\n" + said)


def ended_unasked(root, executable, environment, started):
    gamma = Program(root, "gamma", executable)
    started.append(gamma)
    xsm = SessionManager(root, "unasked", [gamma], environment)
    started.append(xsm)

    xsm.process.send_signal(signal.SIGTERM)

    def ended():
        if gamma.question():
            raise Failure("gamma asked at a session end that allows no questions")
        return gamma.exit_status()

    wait_for(ended, STEP_TIMEOUT, "end of gamma at a session end without questions")
    expect_ended(gamma, "the session ended")
    xsm.wait_for_end()
    expect_settings(gamma, written=False)


def inner(args):
    environment = {"LD_PRELOAD": args.no_inet} if args.no_inet else {}
    # A short path: xsm keeps the path of .xsmstartup in 128 bytes.
    root = tempfile.mkdtemp(prefix="tovinex-session-", dir="/tmp")
    started = []
    try:
        refused_then_accepted(root, args.program, environment, started)
        open_question_answers_the_shutdown(root, args.program, environment, started)
        answered_while_waiting_for_the_turn(root, args.program, environment, started)
        yes_to_a_close_outlives_a_cancelled_shutdown(root, args.program, environment, started)
        unwritable_settings_at_the_end(root, args.program, environment, started)
        ended_unasked(root, args.program, environment, started)
    except (Failure, subprocess.TimeoutExpired) as failure:
        screenshot = os.path.join(root, "screen.png")
        run("import", "-window", "root", screenshot, check=False)
        for item in started:
            if isinstance(item, Program):
                print(item.diagnostics())
            else:
                print(f"--- xsm ({item.name}) log:\n{item.log()}")
        print(f"FAILED: {failure}\nscreenshot and files kept in {root}")
        return 1
    finally:
        for item in started:
            item.stop()
    shutil.rmtree(root)
    print("session end: asked, refused, asked again by hand, accepted once with the settings written, answered by "
          "the question already up, answered before its turn, a Yes to a close kept through a cancelled shutdown, "
          "ended with its settings refused, and unasked without questions")
    return 0


def outer(args):
    isolated = subprocess.run([*ISOLATE, "true"], capture_output=True, check=False).returncode == 0
    command = [args.desktop, sys.executable, os.path.abspath(__file__), "--inner", "--program", args.program]
    if isolated:
        command = [*ISOLATE, *command]
        print("in a network namespace of its own")
    else:
        command += ["--no-inet", args.no_inet]
        print("no network namespace to be had: xsm is refused IPv4 and IPv6 sockets")
    sys.stdout.flush()
    process = subprocess.Popen(command, start_new_session=True)
    try:
        return process.wait(timeout=RUN_TIMEOUT)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        print(f"FAILED: no end within {RUN_TIMEOUT} s")
        return 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the built program")
    parser.add_argument("--desktop", help="scripts/with-desktop.sh")
    parser.add_argument("--no-inet", help="library that refuses IPv4 and IPv6 sockets")
    parser.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    if args.no_inet:
        args.no_inet = os.path.abspath(args.no_inet)
    return inner(args) if args.inner else outer(args)


if __name__ == "__main__":
    sys.exit(main())
