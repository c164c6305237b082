#!/usr/bin/env python3
"""The batch runner on cases that lie in their output (fake_cases.cpp): what
it records for each case, and whether the batch fails.

Usage: run_batch_test.py RUN_BATCH_PY FAKE_CASES_EXECUTABLE
"""

import os
import subprocess
import sys
import tempfile
import unittest

RUNNER, FAKE = sys.argv[1], sys.argv[2]


def run_batch(cases, case_timeout=60):
    """(exit code, {case: status} from the results file, output)."""
    with tempfile.TemporaryDirectory() as folder:
        results = os.path.join(folder, "results.tsv")
        proc = subprocess.run(
            [sys.executable, RUNNER, "--cases", ":".join("Fake." + c for c in cases),
             "--case-timeout", str(case_timeout), "--results", results, "--",
             # A runner that never kills a hung case must not leave it behind.
             "timeout", "-s", "KILL", "80", FAKE],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=90)
        recorded = {}
        if os.path.exists(results):
            with open(results, encoding="utf-8") as f:
                for line in f:
                    status, ms, name = line.rstrip("\n").split("\t")
                    int(ms)
                    recorded.setdefault(name, []).append(status)
        return proc.returncode, recorded, proc.stdout.decode("utf-8", "replace")


class BatchRunner(unittest.TestCase):
    def check(self, cases, expected, code, case_timeout=60):
        got_code, recorded, output = run_batch(cases, case_timeout)
        self.assertEqual(recorded, {"Fake." + c: [s] for c, s in expected.items()}, output)
        self.assertEqual(got_code, code, output)
        return output

    def test_honest_cases_pass_the_batch(self):
        self.check(["Passes", "IsSkipped"], {"Passes": "OK", "IsSkipped": "SKIPPED"}, 0)

    def test_a_failure_after_a_passed_line_is_a_failure(self):
        output = self.check(["Passes", "SaysPassedThenFails", "IsSkipped"],
                            {"Passes": "OK", "SaysPassedThenFails": "FAILED",
                             "IsSkipped": "SKIPPED"}, 1)
        self.assertIn("  FAILED   Fake.SaysPassedThenFails", output)

    def test_a_crash_after_a_passed_line_is_named_and_the_rest_still_run(self):
        output = self.check(["Passes", "SaysPassedThenCrashes", "IsSkipped"],
                            {"Passes": "OK", "SaysPassedThenCrashes": "CRASHED",
                             "IsSkipped": "SKIPPED"}, 1)
        self.assertIn("  CRASHED  Fake.SaysPassedThenCrashes", output)

    def test_an_exit_in_the_middle_of_a_case_is_a_crash(self):
        self.check(["SaysPassedThenExits", "Passes"],
                   {"SaysPassedThenExits": "CRASHED", "Passes": "OK"}, 1)

    def test_a_hang_after_a_passed_line_is_named(self):
        output = self.check(["SaysPassedThenHangs", "Passes"],
                            {"SaysPassedThenHangs": "HUNG", "Passes": "OK"}, 1, case_timeout=3)
        self.assertIn("  HUNG     Fake.SaysPassedThenHangs", output)

    def test_a_crash_is_named_by_this_batchs_case(self):
        self.check(["Passes", "NamesAnotherCaseThenCrashes"],
                   {"Passes": "OK", "NamesAnotherCaseThenCrashes": "CRASHED"}, 1)

    def test_a_case_that_does_not_exist_fails_the_batch(self):
        output = self.check(["Passes", "NoSuchCase"], {"Passes": "OK"}, 1)
        self.assertIn("  NOT RUN  Fake.NoSuchCase", output)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
