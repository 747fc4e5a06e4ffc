#!/usr/bin/env python3
"""A school day under faults: zvonar-sim under a faked clock running fast, a driver that
injects faults at random moments from a printed seed, and at the end the independent checker
(check.py) over what the simulator printed.

Usage: soak.py ZVONAR-SIM ZVONAR-NEWDB [--hours 24] [--rate 60] [--seed N] [--out DIR]

Faults, one at a time, with random gaps: another process holding a write lock on Baza.db for
longer than the busy timeout; the data folder read-only; a full disk (the data folder is a
small tmpfs; root only); "Записать" pressed through the window (xdotool under Xvfb); port box
changes; a second copy started and stopped; SIGTERM during a ring, then a restart. Every
"Записать" first types a new minute into the last slot, which never rings, so the file shows
whether that save reached it.

Exit status: 0 when the checker finds nothing wrong, 1 when it does, 2 when the harness itself
could not run (no display server, the window not found ...).
"""
import argparse
import datetime as dt
import json
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
LIBFAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"

# Where the controls stand in the main window (its position is fixed by the program; there
# is no window manager under Xvfb). Measured on a screenshot of the window.
BUTTON1 = (366, 482)      # "Записать"
LAST_MINUTE = (622, 352)  # Edit80, the minute of slot 40
PORT_BOX = (672, 43)      # the edit field of ComboBox1
PORT_TEXTS = ["$3BC", "$378", "$278", "$3bc"]
MARKER_SLOT = 40          # never enabled; each save gives it a new minute
MARKER_HOUR = 5


class HarnessError(Exception):
    pass


def log(*parts):
    print("soak:", *parts, flush=True)


class Clock:
    """The simulated time, as every program the driver starts is told it."""

    def __init__(self, start, rate):
        self.start = start
        self.rate = rate
        self.t0 = time.monotonic()

    def now(self):
        return self.start + dt.timedelta(seconds=(time.monotonic() - self.t0) * self.rate)

    def real(self, simulated_seconds):
        return simulated_seconds / self.rate


def make_timetable(rng, start, hours):
    """Whole-minute slots in the soak's window, at least 3 minutes apart; about one in six is
    left silent. Slot 40 is the save marker and silent."""
    first = start + dt.timedelta(minutes=10)
    span = int(hours * 60) - 15
    used = min(39, span // 3)
    minutes = sorted(rng.sample(range(0, span, 3), used))
    times, flags = [], []
    for m in minutes:
        t = (first + dt.timedelta(minutes=m)).replace(second=0, microsecond=0)
        times.append(t.strftime("%H:%M:%S"))
        flags.append(rng.random() > 1 / 6)
    for k in range(used, 39):  # a short soak: the rest silent, outside its window
        times.append(f"{MARKER_HOUR:02d}:{k:02d}:00")
        flags.append(False)
    times.append(f"{MARKER_HOUR:02d}:00:00")
    flags.append(False)
    return times, flags


class X:
    """xdotool against the soak's own display."""

    def __init__(self, display):
        self.env = dict(os.environ, DISPLAY=display)

    def run(self, *args, check=False):
        r = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                           timeout=20)
        if check and r.returncode != 0:
            raise HarnessError(f"xdotool {' '.join(args)}: {r.stderr.strip()}")
        return r.stdout

    def windows(self, pid, name=None):
        """Visible windows of a process, as (id, name, x, y, width, height)."""
        found = []
        for w in self.run("search", "--onlyvisible", "--pid", str(pid), "--name", ".").split():
            title = self.run("getwindowname", w).strip()
            geometry = self.run("getwindowgeometry", "--shell", w)
            g = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
            if name is None or title == name:
                found.append((w, title, int(g["X"]), int(g["Y"]), int(g["WIDTH"]),
                              int(g["HEIGHT"])))
        return found

    def click(self, window, x, y):
        self.run("mousemove", "--window", window, str(x), str(y), "click", "1")

    def type_into(self, window, x, y, text):
        self.click(window, x, y)
        self.run("key", "ctrl+a")
        self.run("type", "--delay", "20", text)

    def press_enter_on(self, w):
        wid, _, x, y, width, height = w
        self.run("mousemove", str(x + width // 2), str(y + height - 20))
        self.run("windowfocus", wid)
        self.run("key", "Return")


class Run:
    """One process of the simulator, its output read line by line into its own log."""

    def __init__(self, soak, index, role):
        self.soak = soak
        self.index = index
        self.role = role
        self.log_path = os.path.join(soak.out, f"{role}-{index:03d}.log")
        self.launched = soak.clock.now()
        env = dict(os.environ, LC_ALL="C", QT_QPA_PLATFORM="xcb", DISPLAY=soak.display,
                   HOME=soak.home, XDG_RUNTIME_DIR=soak.runtime)
        # The faked clock for the program alone, not for the tool that changes its user.
        faked = ["env", "LD_PRELOAD=" + LIBFAKETIME, "FAKETIME_DISABLE_SHM=1",
                 "FAKETIME=@" + self.launched.strftime("%Y-%m-%d %H:%M:%S") + f" x{soak.rate}"]
        command = soak.as_user + faked + [soak.sim]
        self.proc = subprocess.Popen(command, cwd=soak.data, env=env, stdout=subprocess.PIPE,
                                     stderr=open(self.log_path + ".err", "w"), text=True,
                                     bufsize=1)
        self.lines = []
        self.on = {}  # port -> bell line set, from the printed changes
        self.ring_started = threading.Event()
        self.sigterm_at_ring = False
        self.ended = None
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        with open(self.log_path, "w") as out:
            for line in self.proc.stdout:
                out.write(line)
                out.flush()
                self.lines.append(line)
                parts = line.split()
                if len(parts) == 5 and parts[3] == "->":
                    port, new = parts[1], int(parts[4], 16)
                    was = self.on.get(port, False)
                    self.on[port] = bool(new & 4)
                    if self.on[port] and not was:
                        if self.sigterm_at_ring:
                            self.sigterm_at_ring = False
                            # Well inside the ten seconds of the ring.
                            time.sleep(self.soak.clock.real(2))
                            self.soak.event("sigterm", run=self.index)
                            self.proc.send_signal(signal.SIGTERM)
                        self.ring_started.set()

    def rss_kib(self):
        try:
            with open(f"/proc/{self.proc.pid}/status") as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def wait(self, timeout):
        try:
            status = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.soak.event("hung", run=self.index, role=self.role)
            self.proc.kill()
            status = self.proc.wait()
        self.reader.join(timeout=5)
        self.ended = self.soak.clock.now()
        return status


class Soak:
    def __init__(self, args):
        self.sim = os.path.abspath(args.sim)
        self.newdb = os.path.abspath(args.newdb)
        self.rate = args.rate
        self.hours = args.hours
        self.seed = args.seed if args.seed is not None else random.SystemRandom().randrange(10**6)
        self.rng = random.Random(self.seed)
        self.out = os.path.abspath(args.out or tempfile.mkdtemp(prefix="zvonar-soak."))
        os.makedirs(self.out, exist_ok=True)
        os.chmod(self.out, 0o755)
        self.root = os.geteuid() == 0
        self.data = os.path.join(self.out, "data")
        self.home = os.path.join(self.out, "home")
        self.runtime = os.path.join(self.out, "runtime")
        self.events = open(os.path.join(self.out, "events.jsonl"), "w")
        self.clock = None
        self.xvfb = None
        self.display = None
        self.main = None
        self.runs = 0
        self.faults = {}
        self.skipped = []
        self.lock = threading.Lock()
        self.as_user = []
        self.mounted = False

    def event(self, kind, **fields):
        record = {"kind": kind, "sim": self.clock.now().isoformat(timespec="milliseconds")}
        record.update(fields)
        with self.lock:
            self.events.write(json.dumps(record, ensure_ascii=False) + "\n")
            self.events.flush()

    # --- set-up -------------------------------------------------------------------------
    def setup(self):
        start = dt.datetime(2024, 3, 5, 6, 0, 0)
        self.clock = Clock(start, self.rate)
        for d in (self.data, self.home, self.runtime):
            os.makedirs(d, exist_ok=True)
        if self.root:
            # The program runs as an ordinary user, as an operator does, so that a read-only
            # folder means something; its folder is a small disk that can be filled.
            self.mounted = subprocess.run(
                ["mount", "-t", "tmpfs", "-o", "size=1m,mode=0755", "zvonar-soak", self.data],
                stderr=subprocess.DEVNULL).returncode == 0
            self.as_user = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
        if not self.mounted:
            self.skipped.append("full disk: needs root and a tmpfs mount")
        subprocess.run([self.newdb], cwd=self.data, check=True, capture_output=True)
        times, flags = make_timetable(self.rng, start, self.hours)
        with sqlite3.connect(os.path.join(self.data, "Baza.db")) as db:
            db.execute("UPDATE zvon SET " + ", ".join(f"z{k} = ?" for k in range(1, 41)), times)
            db.execute("UPDATE vkl SET " + ", ".join(f"r{k} = ?" for k in range(1, 41)),
                       [int(f) for f in flags])
        with open(os.path.join(self.out, "timetable.json"), "w") as f:
            json.dump({"times": times, "flags": flags}, f, indent=1)
        if self.root:
            for d in (self.data, self.home, self.runtime):
                shutil.chown(d, "nobody", "nogroup")
            shutil.chown(os.path.join(self.data, "Baza.db"), "nobody", "nogroup")
            os.chmod(self.runtime, 0o700)
        if self.as_user:
            # A clone in root's home is out of nobody's reach: the simulator runs from a copy.
            os.makedirs(os.path.join(self.out, "bin"), mode=0o755, exist_ok=True)
            self.sim = shutil.copy2(self.sim, os.path.join(self.out, "bin"))
        if self.as_user and subprocess.run(self.as_user + ["test", "-w", self.data]).returncode:
            raise HarnessError(f"nobody cannot reach {self.data}: give its folders o+x")
        self.start_display()
        self.x = X(self.display)

    def start_display(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        number = os.read(read, 16).decode().strip()
        os.close(read)
        if not number:
            raise HarnessError("Xvfb did not start")
        self.display = ":" + number

    def teardown(self):
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()
        if self.mounted:
            subprocess.run(["umount", "-l", self.data])

    # --- the program ----------------------------------------------------------------------
    def launch(self, role="run"):
        self.runs += 1
        run = Run(self, self.runs, role)
        self.event("launch", run=run.index, role=role, pid=run.proc.pid,
                   faked_start=run.launched.isoformat(timespec="milliseconds"))
        return run

    def start_main(self):
        self.main = self.launch()
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            w = self.x.windows(self.main.proc.pid, "Подача звонков")
            if w:
                self.window = w[0][0]
                time.sleep(0.3)
                self.event("ready", run=self.main.index, rss_kib=self.main.rss_kib())
                return
            if self.main.proc.poll() is not None:
                break
            time.sleep(0.1)
        with open(self.main.log_path + ".err") as err:
            raise HarnessError("the main window did not appear:\n" + err.read()[-2000:])

    def end_main(self, reason):
        run = self.main
        rss = run.rss_kib()
        if run.proc.poll() is None:
            run.proc.send_signal(signal.SIGTERM)
        status = run.wait(10)
        self.event("end", run=run.index, reason=reason, status=status, rss_kib=rss)
        self.main = None
        return status

    def close_boxes(self, pid):
        """Presses OK on every error box the process has open; returns how many."""
        boxes = [w for w in self.x.windows(pid) if w[1] != "Подача звонков"
                 and not w[1].startswith("Порты LPT") and w[4] > 1]
        for b in boxes:
            self.x.press_enter_on(b)
        return len(boxes)

    # --- saves -----------------------------------------------------------------------------
    def stored_marker(self):
        try:
            with sqlite3.connect(f"file:{self.data}/Baza.db?mode=ro", uri=True, timeout=30) as db:
                return db.execute(f"SELECT z{MARKER_SLOT} FROM zvon").fetchone()[0]
        except sqlite3.Error as e:
            return f"<{e}>"

    def press_save(self, condition):
        """Types a new minute into the marker slot and presses "Записать"; returns what the
        file shows afterwards and how many boxes came."""
        before = self.stored_marker()
        minute = self.rng.choice([m for m in range(60) if f":{m:02d}:" not in before])
        self.x.type_into(self.window, *LAST_MINUTE, str(minute))
        self.x.click(self.window, *BUTTON1)
        time.sleep(0.6)
        boxes = self.close_boxes(self.main.proc.pid)
        self.event("save", condition=condition, minute=minute, boxes=boxes,
                   before=before)
        return before, minute, boxes

    def check_saved(self, condition, before, minute, boxes):
        after = self.stored_marker()
        wrote = after != before
        expected = f"{MARKER_HOUR:02d}:{minute:02d}:00"
        self.event("save_result", condition=condition, wrote=wrote, after=after,
                   ok=(after == expected and boxes == 0) if condition == "none"
                   else (not wrote and boxes == 1))

    # --- faults ---------------------------------------------------------------------------
    def fault_save(self):
        self.check_saved("none", *self.press_save("none"))

    def refused_save_under(self, condition, begin, finish, hold):
        begin()
        try:
            pressed = [self.press_save(condition)]
            time.sleep(hold)
            if self.rng.random() < 0.5:
                pressed.append(self.press_save(condition))
        finally:
            finish()
        # Ticks after the fault: a refused save must not reach the file by itself later.
        time.sleep(self.clock.real(30))
        for p in pressed:
            self.check_saved(condition, p[0], p[1], p[2])
            # Each refused save is judged against the file as it stood before it.
        self.fault_save()

    def fault_lock(self):
        holder = {}

        def begin():
            db = sqlite3.connect(os.path.join(self.data, "Baza.db"), timeout=30,
                                 isolation_level=None)
            db.execute("BEGIN IMMEDIATE")
            holder["db"] = db
            self.event("lock_taken")

        def finish():
            holder["db"].execute("ROLLBACK")
            holder["db"].close()
            self.event("lock_released")

        # Longer than the 3 s busy timeout, in real seconds as well as faked ones.
        self.refused_save_under("lock", begin, finish, self.rng.uniform(4, 8))

    def fault_readonly(self):
        def begin():
            os.chmod(self.data, 0o555)
            self.event("readonly")

        def finish():
            os.chmod(self.data, 0o755)
            self.event("writable")

        self.refused_save_under("readonly", begin, finish, self.rng.uniform(1, 4))

    def fault_full_disk(self):
        filler = os.path.join(self.data, "filler")

        def begin():
            fd = os.open(filler, os.O_WRONLY | os.O_CREAT, 0o644)
            try:
                while os.write(fd, b"\0" * 4096) > 0:
                    pass
            except OSError:
                pass
            os.close(fd)
            self.event("disk_full")

        def finish():
            os.remove(filler)
            self.event("disk_free")

        self.refused_save_under("full", begin, finish, self.rng.uniform(1, 4))

    def quiet_for(self, seconds):
        """Waits until no enabled slot is due within the next simulated seconds."""
        while True:
            now = self.clock.now()
            soon = [t for t in self.enabled
                    if -20 <= (self.at_today(t, now) - now).total_seconds() <= seconds]
            if not soon:
                return
            time.sleep(self.clock.real(10))

    @staticmethod
    def at_today(text, now):
        h, m, s = map(int, text.split(":"))
        t = now.replace(hour=h, minute=m, second=s, microsecond=0)
        if (t - now).total_seconds() < -12 * 3600:
            t += dt.timedelta(days=1)
        return t

    def fault_port(self):
        self.quiet_for(60)
        text = self.rng.choice(PORT_TEXTS)
        self.x.type_into(self.window, *PORT_BOX, text)
        self.x.click(self.window, *LAST_MINUTE)  # leave the box
        self.event("port", run=self.main.index, text=text)

    def fault_second_copy(self):
        second = self.launch("second")
        time.sleep(1.5)
        boxes = self.close_boxes(second.proc.pid)
        status = second.wait(10)
        self.event("second_copy", run=second.index, status=status, boxes=boxes,
                   port_writes=sum(1 for line in second.lines if "->" in line))

    def fault_sigterm(self):
        if self.rng.random() < 0.5:
            # Also the first ring of a fresh copy, before it has switched any line off, and
            # an end outside a ring.
            self.end_main("sigterm")
            self.start_main()
        self.main.ring_started.clear()
        self.main.sigterm_at_ring = True
        deadline = min(self.clock.now() + dt.timedelta(hours=2),
                       self.end - dt.timedelta(minutes=1))
        while self.main.proc.poll() is None and self.clock.now() < deadline:
            time.sleep(0.05)
        self.main.sigterm_at_ring = False
        status = self.end_main("sigterm")
        self.start_main()
        return status

    def kinds(self):
        kinds = {"lock": self.fault_lock, "readonly": self.fault_readonly, "save": self.fault_save,
                 "port": self.fault_port, "second": self.fault_second_copy,
                 "sigterm": self.fault_sigterm}
        if self.mounted:
            kinds["full"] = self.fault_full_disk
        return kinds

    def sample_memory(self):
        """The program's resident memory every simulated ten minutes."""
        while True:
            time.sleep(self.clock.real(600))
            run = self.main
            if run is not None and run.proc.poll() is None:
                self.event("rss", run=run.index, rss_kib=run.rss_kib())

    # --- the day --------------------------------------------------------------------------
    def run(self):
        log(f"seed {self.seed}; {self.hours} simulated hours at x{self.rate}; output {self.out}")
        self.setup()
        for note in self.skipped:
            log("skipped:", note)
        with open(os.path.join(self.out, "timetable.json")) as f:
            table = json.load(f)
        self.enabled = [t for t, on in zip(table["times"], table["flags"]) if on]
        end = self.end = self.clock.start + dt.timedelta(hours=self.hours)
        self.event("soak", seed=self.seed, rate=self.rate, hours=self.hours, root=self.root,
                   skipped=self.skipped)
        self.start_main()
        threading.Thread(target=self.sample_memory, daemon=True).start()
        kinds = self.kinds()
        order = []
        # Gaps so that every kind comes several times in a short soak.
        mean_gap = max(self.clock.real(20 * 60), 1.0) if self.hours >= 12 else 2.0
        while self.clock.now() < end - dt.timedelta(minutes=5):
            time.sleep(self.rng.expovariate(1 / mean_gap))
            if self.clock.now() >= end - dt.timedelta(minutes=5):
                break
            if not order:
                order = list(kinds)
                self.rng.shuffle(order)
            kind = order.pop()
            self.event("fault", name=kind)
            self.faults[kind] = self.faults.get(kind, 0) + 1
            kinds[kind]()
            if self.main.proc.poll() is not None:
                # Not one of ours: the program ended by itself.
                self.event("unexpected_end", run=self.main.index,
                           status=self.main.proc.returncode)
                self.end_main("unexpected")
                self.start_main()
        while self.clock.now() < end:
            time.sleep(0.2)
        self.end_main("end of soak")
        self.event("done")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("sim")
    parser.add_argument("newdb")
    parser.add_argument("--hours", type=float, default=24)
    parser.add_argument("--rate", type=int, default=60)
    parser.add_argument("--seed", type=int)
    parser.add_argument("--out")
    args = parser.parse_args()
    # Stopped from outside: still stop the simulator and the display, and unmount.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    soak = Soak(args)
    try:
        soak.run()
    except HarnessError as e:
        log("harness:", e)
        return 2
    finally:
        if soak.main is not None and soak.main.proc.poll() is None:
            soak.main.proc.kill()
        soak.teardown()
        soak.events.close()
    log("faults:", json.dumps(soak.faults))
    r = subprocess.run([sys.executable, os.path.join(HERE, "check.py"), soak.out])
    log(f"seed {soak.seed}; output {soak.out}")
    return 0 if r.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
