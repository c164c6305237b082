#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The page "关于" of the built program, read through AT-SPI: what it says of
the program, its device.xml, the programmer on the bus and its settings.

Environment: as window_language_test.py. LORVANE_SCREENSHOTS=DIR also saves
a picture of the page.
"""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_app  # noqa: E402
from atspi_app import find_all, text_of, wait_for  # noqa: E402


class AboutPage(unittest.TestCase):
    def about_text(self, app):
        app.click(app.find("the About page", "page tab", "关于"))
        page = app.page_area("关于")
        field = wait_for(
            "the About text",
            lambda: next(iter(find_all(page, "text", only_showing=True)), None),
            30,
            app.process,
        )
        return text_of(field)

    def test_names_the_program_its_device_file_the_programmer_and_the_settings(self):
        with atspi_app.app_from_environment() as app:
            app.frame()
            text = self.about_text(app)
            atspi_app.screenshot_for(app, "about")
        self.assertRegex(text, r"^Lorvane \d+\.\d+\.\d+\n")
        data = os.path.realpath(os.environ["LORVANE_DATA_DIR"])
        chips = len(re.findall(r"<IC\b", open(os.path.join(data, "device.xml"), encoding="utf-8").read()))
        self.assertIn("器件库：%s/device.xml（%d 种芯片）" % (data, chips), text)
        self.assertIn("编程器：www.fischl.de USBasp（USB 16C0:05DC，版本 1.04）", text)
        self.assertIn("设置文件：%s/.config/lorvane/" % app.home, text)
        self.assertNotIn("WxEdit5", text)

    def test_says_when_no_programmer_is_on_the_bus(self):
        with atspi_app.app_from_environment(faults=["no-programmer"]) as app:
            app.frame()
            text = self.about_text(app)
        self.assertIn("编程器：未找到", text)
        self.assertNotIn("16C0:05DC", text)


if __name__ == "__main__":
    sys.exit(atspi_app.isolated_main(__file__))
