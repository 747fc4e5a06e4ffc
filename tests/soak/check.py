#!/usr/bin/env python3
"""Judges a soak from what the simulator printed, independently of the program's code: for
every enabled slot that fell due while a copy was running, did the bell line go on at its
second, and off at the stop tick its time text gives; did any ring start without a slot; was
the line clear after every end. Also judges the saves, the second copies and the ends that
the driver recorded.

Usage: check.py SOAK-FOLDER   (exit status 1 when anything is wrong)
"""
import datetime as dt
import json
import os
import re
import statistics
import sys

LINE = re.compile(r"^(\d\d):(\d\d):(\d\d)\.(\d{3}) (\$\w{3}) 0x([0-9A-F]{2}) -> 0x([0-9A-F]{2})$")
LATE_MS = 500  # a tick this far behind its second has lost most of its margin
GROWTH_KIB_PER_HOUR = 1024
PORTS = {"$3BC": "$3BC", "$378": "$378"}  # any other text names $278


def parse_time(text):
    return dt.datetime.fromisoformat(text)


def stop_second(start):
    """The first tick after a ring begun at `start` whose time text has "1" as its seventh
    character (texts as the C locale writes them)."""
    t = start
    for _ in range(120):
        t += dt.timedelta(seconds=1)
        if t.strftime("%H:%M:%S")[6] == "1":
            return t
    raise ValueError(start)


def read_changes(path, launched):
    """The register changes of one run, with dates, as (time, port, old, new)."""
    changes = []
    day = launched.date()
    previous = launched - dt.timedelta(seconds=1)
    with open(path) as f:
        for line in f:
            m = LINE.match(line.strip())
            if not m:
                continue
            h, mi, s, ms = map(int, m.groups()[:4])
            t = dt.datetime.combine(day, dt.time(h, mi, s, ms * 1000))
            if (previous - t).total_seconds() > 12 * 3600:
                day += dt.timedelta(days=1)
                t += dt.timedelta(days=1)
            previous = t
            changes.append((t, m.group(5), int(m.group(6), 16), int(m.group(7), 16)))
    return changes


def occurrences(text, begin, end):
    h, m, s = map(int, text.split(":"))
    t = dt.datetime.combine(begin.date(), dt.time(h, m, s))
    while t < end:
        if t >= begin:
            yield t
        t += dt.timedelta(days=1)


def main(folder):
    with open(os.path.join(folder, "timetable.json")) as f:
        table = json.load(f)
    enabled = [t for t, on in zip(table["times"], table["flags"]) if on]
    with open(os.path.join(folder, "events.jsonl")) as f:
        events = [json.loads(line) for line in f]

    figures = {"bells due": 0, "rung": 0, "missed": 0, "late": 0, "stuck": 0,
               "stopped late": 0, "rings without a slot": 0, "on the wrong port": 0,
               "other bits changed": 0, "line set after an end": 0, "bad exit status": 0,
               "unexpected ends": 0}
    problems = []
    offsets = []
    soak = next(e for e in events if e["kind"] == "soak")
    runs = {}
    for e in events:
        if e["kind"] == "launch" and e["role"] == "run":
            runs[e["run"]] = {"launched": parse_time(e["faked_start"]), "ports": [],
                              "end": None, "sigterm": None, "reason": None, "status": None}
        elif e["kind"] == "port":
            runs[e["run"]]["ports"].append((parse_time(e["sim"]), PORTS.get(e["text"], "$278")))
        elif e["kind"] == "sigterm":
            runs[e["run"]]["sigterm"] = parse_time(e["sim"])
        elif e["kind"] == "end" and e["run"] in runs:
            r = runs[e["run"]]
            r["end"], r["reason"], r["status"] = parse_time(e["sim"]), e["reason"], e["status"]
        elif e["kind"] == "unexpected_end":
            figures["unexpected ends"] += 1
            problems.append(f"run {e['run']} ended by itself with status {e['status']}")

    for index, run in sorted(runs.items()):
        changes = read_changes(os.path.join(folder, f"run-{index:03d}.log"), run["launched"])
        presence = [c for c in changes if {c[2], c[3]} & {0x55, 0xAA}]
        ready = presence[-1][0] if presence else run["launched"]
        bell = [c for c in changes if c[0] > ready]
        end = run["sigterm"] or run["end"]
        if end is None:
            problems.append(f"run {index} has no recorded end")
            continue
        state = {}
        ons, offs = [], []
        for t, port, old, new in bell:
            if old ^ new != 4:
                figures["other bits changed"] += 1
                problems.append(f"run {index} {t} {port}: {old:#04x} -> {new:#04x}")
            if new & 4 and not old & 4:
                ons.append((t, port))
            elif old & 4 and not new & 4:
                offs.append((t, port))
            state[port] = new
        if any(v & 4 for v in state.values()):
            figures["line set after an end"] += 1
            problems.append(f"run {index} ({run['reason']}) left D2 set: {state}")
        if run["reason"] in ("sigterm", "end of soak") and run["status"] != 0:
            figures["bad exit status"] += 1
            problems.append(f"run {index} ({run['reason']}) exited with {run['status']}")

        def port_at(t):
            port = "$3BC"
            for when, named in run["ports"]:
                if when <= t:
                    port = named
            return port

        matched = set()
        for text in enabled:
            for due in occurrences(text, ready + dt.timedelta(seconds=2),
                                   end - dt.timedelta(seconds=1)):
                figures["bells due"] += 1
                hit = [o for o in ons if due <= o[0] < due + dt.timedelta(seconds=1)]
                if not hit:
                    figures["missed"] += 1
                    problems.append(f"run {index}: {due} did not ring")
                    continue
                on_time, port = hit[0]
                matched.add(hit[0])
                figures["rung"] += 1
                offset = (on_time - due).total_seconds() * 1000
                offsets.append(offset)
                if offset >= LATE_MS:
                    figures["late"] += 1
                    problems.append(f"run {index}: {due} rang {offset:.0f} ms after its second")
                if port != port_at(on_time):
                    figures["on the wrong port"] += 1
                    problems.append(f"run {index}: {due} rang on {port}, box named "
                                    f"{port_at(on_time)}")
                stop = stop_second(due)
                if stop + dt.timedelta(seconds=1) >= end:
                    continue  # the program ended during the ring: judged by the end above
                off = [o for o in offs if o[1] == port and on_time < o[0]]
                if off and stop <= off[0][0] < stop + dt.timedelta(seconds=1):
                    continue
                if off and off[0][0] < stop + dt.timedelta(seconds=10):
                    figures["stopped late"] += 1
                    problems.append(f"run {index}: {due} stopped at {off[0][0]}, not {stop}")
                else:
                    figures["stuck"] += 1
                    problems.append(f"run {index}: {due} did not stop by {stop}")
        # A slot whose second falls in the moments the checker does not demand (a copy's first
        # two seconds, its last one) may still ring: that ring has a slot.
        edges = [due for text in enabled
                 for window in ((ready - dt.timedelta(seconds=1), ready + dt.timedelta(seconds=2)),
                                (end - dt.timedelta(seconds=1), end))
                 for due in occurrences(text, *window)]
        for o in ons:
            if o not in matched and not any(due <= o[0] < due + dt.timedelta(seconds=1)
                                            for due in edges):
                figures["rings without a slot"] += 1
                problems.append(f"run {index}: a ring at {o[0]} on {o[1]} without a due slot")

    saves = {}
    for e in events:
        if e["kind"] == "save_result":
            s = saves.setdefault(e["condition"], {"pressed": 0, "as expected": 0})
            s["pressed"] += 1
            s["as expected"] += 1 if e["ok"] else 0
            if not e["ok"]:
                problems.append(f"save under {e['condition']} at {e['sim']}: wrote={e['wrote']} "
                                f"file shows {e['after']}")
    seconds = [e for e in events if e["kind"] == "second_copy"]
    refused = [e for e in seconds if e["status"] != 0 and e["port_writes"] == 0]
    for e in seconds:
        if e not in refused:
            problems.append(f"second copy at {e['sim']}: status {e['status']}, "
                            f"{e['port_writes']} port writes")
    faults = {}
    for e in events:
        if e["kind"] == "fault":
            faults[e["name"]] = faults.get(e["name"], 0) + 1
    rss_by_run = {}
    for e in events:
        if e["kind"] in ("ready", "rss", "end") and e.get("rss_kib"):
            rss_by_run.setdefault(e["run"], []).append(e["rss_kib"])
    rss = [r for samples in rss_by_run.values() for r in samples]
    longest = max(rss_by_run.values(), key=len, default=[])
    # Samples come every simulated ten minutes, the first at start. A copy left running all
    # day must not keep growing; its first hour (fonts, the first boxes) is not counted, and
    # a copy that ran less than three hours is not judged.
    growth = None
    if len(longest) >= 19:
        growth = (longest[-2] - longest[6]) / ((len(longest) - 8) / 6)
        if growth > GROWTH_KIB_PER_HOUR:
            problems.append(f"memory grows by {growth:.0f} KiB per simulated hour")

    summary = {"seed": soak["seed"], "simulated hours": soak["hours"], "rate": soak["rate"],
               "skipped": soak["skipped"], "faults": faults, "figures": figures,
               "saves": saves, "second copies": {"started": len(seconds),
                                                 "refused": len(refused)},
               "ring offset ms": {"median": statistics.median(offsets) if offsets else None,
                                  "max": max(offsets) if offsets else None},
               "rss KiB": {"first start": rss[0] if rss else None,
                           "last end": rss[-1] if rss else None,
                           "max": max(rss) if rss else None,
                           "longest run": {"samples": len(longest),
                                           "first": longest[0] if longest else None,
                                           "last": longest[-1] if longest else None,
                                           "growth per hour": growth}},
               "runs": len(runs), "problems": problems}
    with open(os.path.join(folder, "summary.json"), "w") as f:
        json.dump(summary, f, indent=1, ensure_ascii=False)
    print(json.dumps({k: v for k, v in summary.items() if k != "problems"}, ensure_ascii=False,
                     indent=1))
    for p in problems[:50]:
        print("PROBLEM:", p)
    bad = sum(v for v in figures.values()) - figures["bells due"] - figures["rung"]
    bad += sum(s["pressed"] - s["as expected"] for s in saves.values())
    bad += len(seconds) - len(refused)
    bad += 1 if growth is not None and growth > GROWTH_KIB_PER_HOUR else 0
    if figures["bells due"] == 0:
        problems.append("no bell fell due")
        bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
