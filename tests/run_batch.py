#!/usr/bin/env python3
"""Runs a batch of GoogleTest cases in one process and reports each by name.

Start-up of a GUI test process (wxWidgets, GTK and the sanitizers) costs
seconds, so ctest runs a batch of cases per process instead of one. What a
process per case gave is kept here:
- every case's result is printed by its own name, and the batch fails when
  any of them failed;
- a case that crashes the process is named, and the cases after it are run in
  a fresh process;
- a case that runs longer than --case-timeout is named as hung, its process
  killed, and the cases after it run in a fresh process;
- a failure after the last case (a leak found at exit, say) fails the batch.
Each case's result and time are appended to --results (one line each:
status, milliseconds, name) for the summary of the test command.

Usage: run_batch.py --cases A.b:C.d [--case-timeout S] [--results FILE]
                    -- COMMAND...
"""

import argparse
import os
import re
import selectors
import signal
import subprocess
import sys
import time

RUN = re.compile(r"^\[ RUN      \] (\S+)")
END = re.compile(r"^\[ +(OK|FAILED|SKIPPED) +\] ([^\s,]+)(?:.*\((\d+) ms\))?")


def run_process(command, cases, case_timeout, results):
    """Runs `cases` in one process. Returns (exit code, finished cases,
    the case that was running when the process ended or was killed, hung)."""
    args = command + ["--gtest_filter=" + ":".join(cases)]
    proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            start_new_session=True)
    selector = selectors.DefaultSelector()
    selector.register(proc.stdout, selectors.EVENT_READ)
    finished = {}
    running = None
    started = time.monotonic()
    hung = False
    pending = b""
    while True:
        remaining = case_timeout - (time.monotonic() - started) if running else case_timeout
        if running and remaining <= 0:
            hung = True
            os.killpg(proc.pid, signal.SIGKILL)
            break
        events = selector.select(timeout=max(remaining, 0.05))
        if not events:
            continue
        chunk = os.read(proc.stdout.fileno(), 65536)
        if not chunk:
            break
        sys.stdout.buffer.write(chunk)
        sys.stdout.flush()
        pending += chunk
        *lines, pending = pending.split(b"\n")
        for raw in lines:
            line = raw.decode("utf-8", "replace")
            m = RUN.match(line)
            if m:
                running = m.group(1)
                started = time.monotonic()
                continue
            m = END.match(line)
            if m and m.group(2) == running:
                ms = int(m.group(3)) if m.group(3) else int((time.monotonic() - started) * 1000)
                finished[running] = (m.group(1), ms)
                results.append((m.group(1), ms, running))
                running = None
                started = time.monotonic()
    proc.stdout.close()
    code = proc.wait()
    return code, finished, running, hung


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cases", required=True)
    parser.add_argument("--case-timeout", type=float, default=120.0)
    parser.add_argument("--results")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    opts = parser.parse_args()
    command = opts.command[1:] if opts.command[:1] == ["--"] else opts.command
    todo = [c for c in opts.cases.split(":") if c]

    results = []
    problems = []
    while todo:
        code, finished, running, hung = run_process(command, todo, opts.case_timeout, results)
        if hung:
            problems.append(f"HUNG     {running} (no result after {opts.case_timeout:.0f} s)")
            results.append(("HUNG", int(opts.case_timeout * 1000), running))
        elif running is not None:
            problems.append(f"CRASHED  {running} (exit code {code})")
            results.append(("CRASHED", 0, running))
        elif code != 0 and not any(s == "FAILED" for s, _ in finished.values()):
            problems.append(f"FAILED   after the last case (exit code {code}): "
                            "see the sanitizer report above")
        done = set(finished) | ({running} if running else set())
        left = [c for c in todo if c not in done]
        if running is None and left:
            # gtest ended without running them: a filter that matches nothing
            problems.extend(f"NOT RUN  {c}" for c in left)
            left = []
        todo = left

    failed = [name for status, _, name in results if status == "FAILED"]
    problems = [f"FAILED   {name}" for name in failed] + problems
    if opts.results:
        with open(opts.results, "a", encoding="utf-8") as out:
            for status, ms, name in results:
                out.write(f"{status}\t{ms}\t{name}\n")
    if problems:
        print("\n==== cases of this batch that did not pass:")
        for p in problems:
            print("  " + p)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
