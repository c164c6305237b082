#!/usr/bin/env python3
"""Runs a batch of GoogleTest cases in one process and reports each by name.

Start-up of a GUI test process (wxWidgets, GTK and the sanitizers) costs
seconds, so ctest runs a batch of cases per process instead of one. What a
process per case gave is kept here:
- every case's result is printed by its own name, and the batch fails when
  any of them failed; the verdicts come from gtest's JSON report, never from
  the output, which a case can write anything into;
- a case that crashes the process is named, and the other cases are run
  again in a fresh process (a crashed process writes no report);
- a case that runs longer than --case-timeout is named as hung, its process
  killed, and the other cases run again in a fresh process;
- a failure after the last case (a leak found at exit, say) fails the batch.
Each case's result and time are appended to --results (one line each:
status, milliseconds, name) for the summary of the test command.

Usage: run_batch.py --cases A.b:C.d [--case-timeout S] [--results FILE]
                    -- COMMAND...
"""

import argparse
import json
import os
import re
import selectors
import shutil
import signal
import subprocess
import sys
import tempfile
import time

RUN = re.compile(r"^\[ RUN      \] (\S+)")
END = re.compile(r"^\[ +(OK|FAILED|SKIPPED) +\] ([^\s,]+)")


class Run:
    """What one process of a batch left: its exit code, the verdicts of
    gtest's own report (None when the process ended before gtest wrote it:
    a crash, a kill, an exit in the middle of a case), the cases it started,
    in order, and whether the last of them hung."""

    def __init__(self, code, verdicts, started, hung):
        self.code = code
        self.verdicts = verdicts
        self.started = started
        self.hung = hung


def read_report(path):
    """{case: (status, ms)} from gtest's JSON report, or None if none was
    written. The verdicts are gtest's own: a line of the case's output that
    looks like gtest's cannot change them."""
    try:
        with open(path, encoding="utf-8") as f:
            report = json.load(f)
    except (OSError, ValueError):
        return None
    verdicts = {}
    for suite in report.get("testsuites", []):
        for case in suite.get("testsuite", []):
            if case.get("status") != "RUN":
                continue  # disabled
            if case.get("failures"):
                status = "FAILED"
            elif case.get("result") == "SKIPPED":
                status = "SKIPPED"
            else:
                status = "OK"
            seconds = float(str(case.get("time", "0s")).rstrip("s") or 0)
            verdicts[suite["name"] + "." + case["name"]] = (status, int(round(seconds * 1000)))
    return verdicts


def run_process(command, cases, case_timeout):
    """Runs `cases` in one process and returns its Run. The output is passed
    through as it comes; its "[ RUN ]" lines tell which case is running, to
    name a crash or hang."""
    folder = tempfile.mkdtemp(prefix="lorvane-batch-")
    report = os.path.join(folder, "report.json")
    args = command + ["--gtest_filter=" + ":".join(cases), "--gtest_output=json:" + report]
    proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            start_new_session=True)
    selector = selectors.DefaultSelector()
    selector.register(proc.stdout, selectors.EVENT_READ)
    started = []
    # Since the last line that began or ended a case. A case's own output
    # cannot stop the clock: once a case has begun, the process is killed as
    # hung whenever no case begins or ends for case_timeout.
    since = time.monotonic()
    hung = False
    pending = b""
    while True:
        remaining = case_timeout - (time.monotonic() - since)
        if started and remaining <= 0:
            hung = True
            os.killpg(proc.pid, signal.SIGKILL)
            break
        events = selector.select(timeout=max(remaining, 0.05) if started else case_timeout)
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
                started.append(m.group(1))
                since = time.monotonic()
            elif END.match(line):
                since = time.monotonic()
    proc.stdout.close()
    code = proc.wait()
    verdicts = None if hung else read_report(report)
    shutil.rmtree(folder, ignore_errors=True)
    return Run(code, verdicts, started, hung)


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
        run = run_process(command, todo, opts.case_timeout)
        if run.verdicts is not None:
            for case in todo:
                if case in run.verdicts:
                    status, ms = run.verdicts[case]
                    results.append((status, ms, case))
                else:
                    # gtest ended without running it: a filter that matches nothing
                    problems.append(f"NOT RUN  {case}")
            if run.code != 0 and not any(s == "FAILED" for s, _ in run.verdicts.values()):
                problems.append(f"FAILED   after the last case (exit code {run.code}): "
                                "see the sanitizer report above")
            break
        # A line of a case's output may look like gtest's "[ RUN ]" of a case
        # of another batch; only this batch's cases are named.
        started = [c for c in run.started if c in todo]
        if not started:
            problems.append(f"CRASHED  before the first case (exit code {run.code})")
            problems.extend(f"NOT RUN  {c}" for c in todo)
            break
        # No report: the case that began last ended the process. Those
        # before it ran, but only gtest's report gives their verdicts: they
        # run again, with the cases not reached, in a fresh process.
        culprit = started[-1]
        if run.hung:
            problems.append(f"HUNG     {culprit} (no result after {opts.case_timeout:.0f} s)")
            results.append(("HUNG", int(opts.case_timeout * 1000), culprit))
        else:
            problems.append(f"CRASHED  {culprit} (exit code {run.code})")
            results.append(("CRASHED", 0, culprit))
        todo = [c for c in todo if c != culprit]
        if todo:
            print(f"\n==== {culprit} ended its process: the other {len(todo)} cases run "
                  "again in a new one", flush=True)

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
