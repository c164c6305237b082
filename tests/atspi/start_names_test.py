#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The built program started with names that are not UTF-8, as a file system
may hold them: a file named on the command line, a home folder for its
settings, a working folder holding device.xml. Each is used as the system
spells it, and the window shows it as something, read through AT-SPI.

Environment: as window_language_test.py.
"""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_app  # noqa: E402
from atspi_app import wait_for  # noqa: E402

# 16 bytes at 0 (0x00 to 0x0F) and the end record.
HEX = ":10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n"


def labels(app):
    page = app.panel("文件信息").get_parent()
    return [c.get_name() for c in atspi_app.children(page) if c.get_role_name() == "label"]


class StartNames(unittest.TestCase):
    def test_a_file_named_in_latin1_loads_and_the_settings_go_to_a_latin1_home(self):
        with tempfile.TemporaryDirectory(prefix="lorvane-names-") as tmp:
            home = os.path.join(tmp, os.fsdecode(b"home\xe9"))
            os.makedirs(home)
            path = os.path.join(home, os.fsdecode(b"caf\xe9.hex"))
            with open(path, "w") as f:
                f.write(HEX)
            with atspi_app.app_from_environment(home=home, args=[path]) as app:
                app.frame()
                wait_for("the flash size label", lambda: "FLASH: 16/1024" in labels(app), 30, app.process)
                # The name is shown, the byte that is no character marked as
                # such, never as an empty label.
                shown = [t for t in labels(app) if t.endswith(".hex")]
                self.assertEqual(len(shown), 1, labels(app))
                self.assertEqual(shown[0].split("/")[-1], "caf\ufffd.hex")
                self.assertEqual(len(app.windows()), 1, "a box after the load")
                self.assertEqual(app.quit(), 0)
            settings = os.path.join(home, ".config", "lorvane", "settings.ini")
            self.assertTrue(os.path.isfile(settings))
            with open(settings, encoding="utf-8") as f:
                text = f.read()
            self.assertIn("[Flash]\nATtiny13=", text)
            self.assertIn("caf", text)

    def test_the_device_file_is_read_from_a_working_folder_named_in_latin1(self):
        with tempfile.TemporaryDirectory(prefix="lorvane-names-") as tmp:
            work = os.path.join(tmp, os.fsdecode(b"w\xe9rk"))
            os.makedirs(work)
            shutil.copy(os.path.join(os.environ["LORVANE_DATA_DIR"], "device.xml"), work)
            app = atspi_app.App(
                os.environ["LORVANE_PROGRAM"],
                os.environ["LORVANE_VIRTUAL_USBASP"],
                work,
                locale=os.environ.get("LORVANE_LOCALE", "C.UTF-8"),
            )
            with app:
                app.frame()
                wait_for("the flash size label", lambda: "FLASH: 0/1024" in labels(app), 30, app.process)
                self.assertEqual(len(app.windows()), 1, "a box at start")


if __name__ == "__main__":
    sys.exit(atspi_app.isolated_main(__file__))
