#!/usr/bin/env python3
"""The include check on a copy of the tree: each planted include that breaks
the layers must fail it, each that keeps them must not."""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
CHECK = ROOT / "scripts" / "check_includes"

# (file, planted line, what the report says, or None when it must pass)
CASES = [
    ("config/ini.cpp", '#include "pages/pages.h"', "settings is below pages"),
    ("config/tx.cpp", '#include "services/timer.h"', "settings is below protocols and services"),
    ("services/telemetry.cpp", '#include "pages/pages.h"', "protocols and services is below pages"),
    ("services/music.cpp", '#include "mixer/mixer.h"', "basic services is below controls and mixer"),
    ("controls/inputs.cpp", '#include "gui/gui.h"', "controls and mixer is below gui"),
    ("gui/gui.cpp", '#include "protocol/protocol.h"', "gui is below protocols and services"),
    ("gui/label.cpp", '#include "config/model_file.h"', "gui is below model file"),
    ("graphics/lcd_gfx.cpp", '#include "gui/gui.h"', "graphics is below gui"),
    ("graphics/lcd_gfx.cpp", '#include "config/tx.h"', "graphics is below settings"),
    ("platform/clock.cpp", '#include "config/tx.h"', "platform is below settings"),
    ("protocol/protocol.cpp", '#include "config/layout.h"', "protocols and services is below model file"),
    ("config/model_read.cpp", '#include "pages/dialogs.h"', "model file is below pages"),
    ("pages/pages.cpp", '#include "firmware/main.h"', "nothing includes the firmware's top"),
    ("platform/headless/driver.cpp", '#include "firmware/main.h"', "nothing includes the firmware's top"),
    ("controls/inputs.cpp", "#include <FL/Fl.H>", "a firmware file includes a host library"),
    # What the layers allow.
    ("config/model_read.cpp", '#include "gui/label.h"', None),
    ("pages/pages.cpp", '#include "protocol/safety.h"', None),
    ("services/timer.cpp", '#include "protocol/protocol.h"', None),
    ("platform/headless/driver.cpp", '#include "pages/pages.h"', None),
    ("platform/fltk/window.cpp", "#include <FL/Fl.H>", None),
]


class PlantedIncludes(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.src = pathlib.Path(self.tmp.name) / "src"
        shutil.copytree(ROOT / "src", self.src)

    def tearDown(self):
        self.tmp.cleanup()

    def check(self):
        return subprocess.run([sys.executable, str(CHECK), str(self.src)], capture_output=True,
                              text=True)

    def test_the_tree_as_it_is_passes(self):
        r = self.check()
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_each_planted_include(self):
        for file, line, report in CASES:
            with self.subTest(file=file, line=line):
                path = self.src / file
                original = path.read_text()
                path.write_text(original + line + "\n")
                r = self.check()
                path.write_text(original)
                if report is None:
                    self.assertEqual(r.returncode, 0, r.stderr)
                else:
                    self.assertEqual(r.returncode, 1)
                    self.assertIn(f"src/{file}:", r.stderr)
                    self.assertIn(report, r.stderr)

    def test_a_file_of_no_level_fails(self):
        (self.src / "newfolder").mkdir()
        (self.src / "newfolder" / "thing.cpp").write_text('#include "platform/clock.h"\n')
        r = self.check()
        self.assertEqual(r.returncode, 1)
        self.assertIn("src/newfolder/thing.cpp: belongs to no level", r.stderr)


if __name__ == "__main__":
    unittest.main()
