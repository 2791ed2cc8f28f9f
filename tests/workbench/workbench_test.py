#!/usr/bin/env python3
"""kelworkbench as its users meet it: in a real window system.

Each test drives the workbench with a script, under Wine's X11 driver on a
virtual X display of its own (Xvfb), and looks at what it shows (screenshots
of the root window, by region and colour) and what it leaves (the pictures
it saves, read back with ImageMagick, and the lines it prints). Without a
window manager Wine draws the frames itself.

    workbench_test.py BIN_DIR    (BIN_DIR holds kelworkbench.exe, kelhost.exe and the test plug-ins)
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
SAMPLES = os.path.join(SOURCE, "samples")
BIN = None  # set from the command line
SCREEN = (1024, 768)

# Colours the workbench or Wine draws with, as Wine's default theme has them.
VIEW_BACKGROUND = (128, 128, 128)   # the system's application workspace colour
PROGRESS_FILL = (48, 150, 250)      # a progress bar's highlight
STATUS_BAR_HEIGHT = 26              # the status bar and the frame below it, at the least


def run(command, **options):
    return subprocess.run(command, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **options)


class Picture:
    """Pixels as RGB triples, read from a file or a screenshot through ImageMagick."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @staticmethod
    def read(path):
        size = run(["identify", "-format", "%w %h\n", path + "[0]"]).stdout.split()
        data = run(["convert", path + "[0]", "-depth", "8", "rgb:-"]).stdout
        return Picture(int(size[0]), int(size[1]), data)

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.data[at:at + 3])

    def region_colours(self, left, top, width, height):
        colours = {}
        for y in range(top, top + height):
            for x in range(left, left + width):
                colour = self.pixel(x, y)
                colours[colour] = colours.get(colour, 0) + 1
        return colours

    def bounds_of(self, predicate, left, top, width, height):
        """The smallest rectangle (left, top, right, bottom, exclusive) of the pixels that match."""
        found = None
        for y in range(top, top + height):
            for x in range(left, left + width):
                if predicate(self.pixel(x, y)):
                    found = (x, y, x + 1, y + 1) if found is None else (
                        min(found[0], x), min(found[1], y), max(found[2], x + 1), max(found[3], y + 1))
        return found


def largest_difference(a, b):
    return max(abs(p - q) for p, q in zip(a.data, b.data))


class Display:
    """A virtual X display and the Wine prefix that shows windows on it."""

    def __init__(self):
        number = 70
        while os.path.exists("/tmp/.X11-unix/X%d" % number) or os.path.exists("/tmp/.X%d-lock" % number):
            number += 1
        self.name = ":%d" % number
        self.server = subprocess.Popen(["Xvfb", self.name, "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.environment = dict(os.environ, DISPLAY=self.name, WINEARCH="win32", WINEDEBUG="-all")
        for _ in range(100):
            if subprocess.run(["xwininfo", "-root"], env=self.environment, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                break
            time.sleep(0.1)
        prefix = run([os.path.join(SOURCE, "scripts", "x11-prefix.sh")], env=self.environment).stdout
        self.environment["WINEPREFIX"] = prefix.decode().strip()

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.environment)
        self.server.terminate()
        self.server.wait()

    def screenshot(self, folder, name):
        path = os.path.join(folder, name + ".png")
        run(["import", "-window", "root", path], env=self.environment)
        return Picture.read(path)

    def windows(self):
        """Top-level windows by title: (left, top, width, height)."""
        tree = run(["xwininfo", "-root", "-tree"], env=self.environment).stdout.decode(errors="replace")
        found = {}
        for match in re.finditer(r'^\s+0x[0-9a-f]+ "([^"]*)": \([^)]*\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', tree, re.M):
            title, width, height, left, top = match.groups()
            found.setdefault(title, (int(left), int(top), int(width), int(height)))
        return found

    def wait_for_window(self, title, seconds=20):
        deadline = time.time() + seconds
        while time.time() < deadline:
            window = self.windows().get(title)
            if window is not None:
                return window
            time.sleep(0.1)
        raise AssertionError("no window titled %r appeared; windows: %s" % (title, list(self.windows())))


DISPLAY = None


class WorkbenchRun:
    """kelworkbench with a script; `on_line(line, run)` sees each line it prints, as it prints it."""

    def __init__(self, folder, script, plugins=None, on_line=None):
        path = os.path.join(folder, "script.txt")
        with open(path, "w") as file:
            file.write(script)
        command = ["timeout", "120", "wine", os.path.join(BIN, "kelworkbench.exe"), "--script", path]
        if plugins:
            command += ["--plugins", plugins]
        process = subprocess.Popen(command, env=DISPLAY.environment, cwd=folder, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        errors = []
        reader = threading.Thread(target=lambda: errors.append(process.stderr.read()))
        reader.start()
        self.lines = []
        self.failures = []
        for raw in process.stdout:
            line = raw.decode(errors="replace").rstrip("\n")
            self.lines.append(line)
            if on_line is not None:
                try:
                    on_line(line, self)
                except AssertionError as failure:  # reported once the workbench has ended
                    self.failures.append(failure)
        self.status = process.wait()
        reader.join()
        process.stdout.close()
        process.stderr.close()
        self.errors = errors[0].decode(errors="replace")
        if self.failures:
            raise self.failures[0]

    def text(self):
        return "\n".join(self.lines)

    def results(self):
        """Each step's end line, in order."""
        return [line for line in self.lines if re.match(r"^[a-z ]+ \(status \d\): ", line)]


class WorkbenchTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kelworkbench-test-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def assertAllDone(self, workbench):
        for line in workbench.results():
            self.assertTrue(line.startswith("done (status 0)"), "%s\n--- the run printed:\n%s\n%s" %
                            (line, workbench.text(), workbench.errors))

    def assertCentredOver(self, box, main, what):
        """`box` centred across `main` and above its status bar (STATUS_BAR_HEIGHT from the bottom, inside the frame)."""
        main_left, main_top, main_width, main_height = main
        box_left, box_top, box_width, box_height = box
        where = "%s %s over the window %s" % (what, box, main)
        self.assertLessEqual(abs((box_left + box_width / 2) - (main_left + main_width / 2)), 2, where)
        # Centred down the window too, unless that would cover the bar.
        centred_top = main_top + (main_height - box_height) // 2
        highest_top = main_top + main_height - STATUS_BAR_HEIGHT - box_height
        self.assertLessEqual(abs(box_top - max(main_top, min(centred_top, highest_top))), 2, where)
        self.assertLessEqual(box_top + box_height, main_top + main_height - STATUS_BAR_HEIGHT, where)

    def assertSamePicture(self, path, reference, tolerance=0):
        """Each channel within `tolerance`; a float tolerance bounds the mean difference instead, for lossy files."""
        got, expected = Picture.read(path), Picture.read(reference)
        self.assertEqual((got.width, got.height), (expected.width, expected.height), path)
        if isinstance(tolerance, float):
            mean = sum(abs(p - q) for p, q in zip(got.data, expected.data)) / len(got.data)
            self.assertLessEqual(mean, tolerance, "%s against %s" % (path, reference))
        else:
            self.assertLessEqual(largest_difference(got, expected), tolerance, "%s against %s" % (path, reference))


def kelhost(*arguments):
    """The reference host, in the project's own prefix with the null driver."""
    return run([os.path.join(SOURCE, "scripts", "wine-run"), os.path.join(BIN, "kelhost.exe")] + list(arguments))


class FilesTest(WorkbenchTest):
    def test_every_format_opens_and_every_written_format_saves(self):
        sample = os.path.join(SAMPLES, "sample24.png")
        for extension in ("jpg", "tif", "gif"):
            run(["convert", sample, self.path("sample." + extension)])
        run(["convert", sample, "-define", "webp:lossless=true", self.path("sample.webp")])
        shutil.copy(os.path.join(SAMPLES, "sample24.bmp"), self.path("sample.bmp"))
        shutil.copy(sample, self.path("sample.png"))
        # name, input, output, the largest difference allowed in a channel
        cases = [
            ("BMP in", "sample.bmp", "from_bmp.png", 0),
            ("PNG in", "sample.png", "from_png.png", 0),
            ("JPEG in", "sample.jpg", "from_jpg.png", 8),  # two decoders may round differently
            ("TIFF in", "sample.tif", "from_tif.png", 0),
            ("GIF in", "sample.gif", "from_gif.png", 0),
            ("WebP in", "sample.webp", "from_webp.png", 0),
            ("BMP out", "sample.png", "out.bmp", 0),
            ("JPEG out", "sample.png", "out.jpg", 8.0),  # lossy at quality 90: a mean difference
            ("TIFF out", "sample.png", "out.tif", 0),
            ("GIF out", "sample.gif", "out.gif", 0),
            ("WebP out", "sample.png", "out.webp", 8.0),  # lossy at quality 90
        ]
        script = "".join("open %s\nsave %s\n" % (source, target) for _, source, target, _ in cases)
        workbench = WorkbenchRun(self.folder, script)
        self.assertAllDone(workbench)
        self.assertEqual(len(workbench.results()), 2 * len(cases), workbench.text())
        for name, source, target, tolerance in cases:
            with self.subTest(name):
                self.assertSamePicture(self.path(target), self.path(source), tolerance)

    def test_a_format_that_is_not_written_is_refused_and_nothing_written(self):
        shutil.copy(os.path.join(SAMPLES, "sample24.bmp"), self.path("sample.bmp"))
        workbench = WorkbenchRun(self.folder, "open sample.bmp\nsave out.pcx\n")
        self.assertEqual(workbench.status, 2, workbench.text())
        self.assertIn("error (status 2): cannot write 'out.pcx'", workbench.text())
        self.assertFalse(os.path.exists(self.path("out.pcx")))


class FiltersTest(WorkbenchTest):
    def test_each_example_filter_on_a_selection_and_the_about_box_do_what_kelhost_does(self):
        # name, sample, selection, filter and parameters
        cases = [
            ("paint red", "sample24.bmp", "10,8,30,20", "EXMPL_RAINT_RED", ""),
            ("paint colour", "sample8.bmp", "10,20,30,10", "EXMPL_RAINT_COLOR", "0=60"),
            ("new paletted image", "sample24.bmp", "5,5,10,10", "EXMPL_NEW_PAL_IMG", ""),
            ("custom controls", "sample24.bmp", "5,5,10,10", "EXMPL_CREATE_CNTRL", ""),
            ("rotate", "sample24.bmp", "5,5,10,10", "EXMPL_ROT_90_DEG", ""),
            ("bitmap object", "sample24.bmp", "12,8,34,30", "EXMPL_VCL_TBITMAP", ""),
        ]
        script = ""
        for index, (_, sample, selection, filter_id, params) in enumerate(cases):
            script += "open %s\nselect %s\nfilter kelexample %s %s\nsave out%d.png\n" % (
                os.path.join(SAMPLES, sample), selection, filter_id, params, index)
        workbench = WorkbenchRun(self.folder, script + "about kelexample\n")
        self.assertAllDone(workbench)
        text = workbench.text()
        for index, (name, sample, selection, filter_id, params) in enumerate(cases):
            with self.subTest(name):
                reference = self.path("reference%d.png" % index)
                options = ["--select", selection] + (["--param", params] if params else [])
                boxes = kelhost("run", os.path.join(BIN, "kelexample.dll"), filter_id, os.path.join(SAMPLES, sample),
                                "-o", reference, *options).stdout.decode().splitlines()
                self.assertSamePicture(self.path("out%d.png" % index), reference)
                for box in boxes:  # the same message boxes
                    self.assertIn(box, text)
        about = kelhost("about", os.path.join(BIN, "kelexample.dll")).stdout.decode().splitlines()
        self.assertEqual(workbench.lines[-2:-1], about)
        # The selection reached the filter: red only inside 12,8 to 45,37.
        red, sample = Picture.read(self.path("out5.png")), Picture.read(os.path.join(SAMPLES, "sample24.png"))
        for x, y in [(12, 8), (45, 37)]:
            self.assertEqual(red.pixel(x, y), (255, sample.pixel(x, y)[1], 0))
        for x, y in [(11, 8), (12, 7), (46, 37), (45, 38)]:
            self.assertEqual(red.pixel(x, y), sample.pixel(x, y))

    def test_the_choice_in_the_plugins_combo_box_reaches_the_filter_and_the_dialog_is_over_the_window(self):
        shots = {}

        def look(line, run):
            if line == "> filter kelexample EXMPL_CREATE_CNTRL":
                DISPLAY.wait_for_window("Create custom controls")
                time.sleep(1)  # let it come to its place and the plug-in's list paint
                shots["dialog"] = DISPLAY.windows()["Create custom controls"]
                shots["dialog shot"] = DISPLAY.screenshot(self.folder, "dialog")
            elif line == "[Index] TWO":
                DISPLAY.wait_for_window("Index")
                time.sleep(0.5)
                shots["box"] = DISPLAY.windows()["Index"]
                shots["main"] = DISPLAY.windows()["sample24.bmp - KELPO Workbench"]

        workbench = WorkbenchRun(self.folder, "open %s\nlinger 3\nchoose TWO\nfilter kelexample EXMPL_CREATE_CNTRL\n" %
                                 os.path.join(SAMPLES, "sample24.bmp"), on_line=look)
        self.assertAllDone(workbench)
        self.assertIn("[Index] TWO", workbench.lines)
        left, top, width, height = shots["dialog"]
        # The plug-in's drop-down list, in the band at the top of the dialog:
        # a white field with the chosen word in dark text.
        field = shots["dialog shot"].region_colours(left + 14, top + 30, 150, 16)
        self.assertGreater(field.get((255, 255, 255), 0), 1000, "no white list field on the dialog: %s" % field)
        self.assertGreater(sum(n for c, n in field.items() if max(c) < 80), 20, "no text in the list: %s" % field)
        # The dialog and the plug-in's box come up centred on the window, as
        # an editor places them, and clear of its status bar.
        for name in ("dialog", "box"):
            self.assertCentredOver(shots[name], shots["main"], name)

    def test_cancel_during_a_rotation_shows_the_progress_and_leaves_the_picture(self):
        shots = {}

        def look(line, run):
            if line == "> filter kelexample EXMPL_ROT_90_DEG":
                time.sleep(1.5)  # the run holds at row 20 for three seconds
                shots["progress"] = DISPLAY.screenshot(self.folder, "progress")
                shots["main"] = DISPLAY.windows()["sample24.bmp - KELPO Workbench"]

        sample = os.path.join(SAMPLES, "sample24.bmp")
        run(["xdotool", "mousemove", str(SCREEN[0] - 1), str(SCREEN[1] - 1)], env=DISPLAY.environment)
        workbench = WorkbenchRun(self.folder, "open %s\nlinger 3\ncancel at 20\nfilter kelexample EXMPL_ROT_90_DEG\n"
                                 "save after.png\n" % sample, on_line=look)
        self.assertEqual(workbench.status, 5, workbench.text())
        self.assertIn("cancelled (status 5): cancelled at row 20 of 45; the picture is as it was", workbench.lines)
        self.assertSamePicture(self.path("after.png"), sample)
        # The status bar's progress: a bar filled 21 rows of 45, a Cancel button beside it.
        left, top, width, height = shots["main"]
        filled = shots["progress"].bounds_of(lambda c: c == PROGRESS_FILL, left, top + height - 30, width, 30)
        self.assertIsNotNone(filled, "no progress bar in the status bar")
        middle = (filled[1] + filled[3]) // 2
        end = filled[2]
        while shots["progress"].pixel(end, middle) == (255, 255, 255):  # the part still to come
            end += 1
        fraction = (filled[2] - filled[0]) / (end - filled[0])
        self.assertAlmostEqual(fraction, 21 / 45, delta=0.05)
        button = shots["progress"].region_colours(end + 8, filled[1], 60, filled[3] - filled[1])
        self.assertGreater(sum(n for c, n in button.items() if max(c) < 80), 15, "no Cancel text: %s" % button)
        # Just left of the bar, what runs: the filter's name and its percentage
        # (the mouse is off the window, so no pixel's colour is shown there).
        running = shots["progress"].region_colours(filled[0] - 218, filled[1], 210, filled[3] - filled[1])
        self.assertGreater(sum(n for c, n in running.items() if max(c) < 80), 60, "nothing says what runs: %s" % running)

    def test_a_script_step_gets_the_hints_and_notes_kelhost_gives(self):
        sample = os.path.join(SAMPLES, "sample24.bmp")
        cases = [
            ("a mistyped plug-in", "open %s\nfilter kelexampel EXMPL_RAINT_RED\n" % sample, 2,
             "error (status 2): no plug-in 'kelexampel' was found; did you mean kelexample? (plug-ins: kelexample)"),
            ("a mistyped filter", "open %s\nfilter kelexample EXMPL_RAINT_RDE\n" % sample, 2,
             "error (status 2): the plug-in has no filter 'EXMPL_RAINT_RDE'; did you mean EXMPL_RAINT_RED?"),
            ("a mistyped command", "open %s\nslect all\n" % sample, 2,
             "error (status 2): line 2: unknown command 'slect'; did you mean select?"),
            # A filter that paints 8-bit pictures only, on a 24-bit one: kelhost's
            # note, and no step to undo.
            ("a filter that changed nothing", "open %s\nfilter kelexample EXMPL_RAINT_COLOR\nundo\n" % sample, 2,
             "done (status 0): filter EXMPL_RAINT_COLOR done; note: EXMPL_RAINT_COLOR left the picture unchanged\n"
             "> undo\nerror (status 2): nothing to undo"),
        ]
        for name, script, status, expected in cases:
            with self.subTest(name):
                workbench = WorkbenchRun(self.folder, script)
                self.assertEqual(workbench.status, status, workbench.text())
                self.assertIn(expected, workbench.text())

    def test_a_menu_left_open_does_not_hold_the_script(self):
        # Help opened during a wait and Escape pressed once: the menu bar stays
        # in the menu's own loop, which the script's next step would wait on.
        def look(line, workbench):
            if line == "> wait 2":
                run(["xdotool", "key", "alt+h"], env=DISPLAY.environment)
                time.sleep(0.5)
                run(["xdotool", "key", "Escape"], env=DISPLAY.environment)

        sample = os.path.join(SAMPLES, "sample24.bmp")
        workbench = WorkbenchRun(self.folder, "open %s\nwait 2\nsave after.png\n" % sample, on_line=look)
        self.assertEqual(workbench.status, 0, workbench.text())
        self.assertEqual(workbench.results()[1:], [
            "done (status 0): waited; closed a menu left open, which would have held the script",
            "done (status 0): saved after.png"], workbench.text())
        self.assertSamePicture(self.path("after.png"), sample)

    def test_undo_and_redo_walk_the_runs(self):
        sample = os.path.join(SAMPLES, "sample24.bmp")
        workbench = WorkbenchRun(self.folder, "open %s\nselect 0,0,20,20\nfilter kelexample EXMPL_RAINT_RED\n"
                                 "save red.png\nfilter kelexample EXMPL_ROT_90_DEG\nsave turned.png\nundo\n"
                                 "save undone_once.png\nundo\nsave undone_twice.png\nredo\nsave redone.png\n"
                                 "redo\nsave redone_twice.png\nredo\n" % sample)
        self.assertEqual(workbench.results()[-1], "error (status 2): nothing to redo", workbench.text())
        for name, reference in [("undone_once.png", self.path("red.png")), ("undone_twice.png", sample),
                                ("redone.png", self.path("red.png")), ("redone_twice.png", self.path("turned.png"))]:
            with self.subTest(name):
                self.assertSamePicture(self.path(name), reference)

    def test_a_crashing_plugin_leaves_the_picture_and_its_menu_is_greyed(self):
        # plug-in, the end of its crash line
        cases = [
            ("fault_crash", r"access violation writing 0x00000000 at fault_crash\.dll\+0x[0-9a-f]+"),
            ("fault_stack_overflow", r"stack overflow at fault_stack_overflow\.dll\+0x[0-9a-f]+"),
            ("fault_throw", r"it called abort\(\) \(its runtime does so for an exception it let out\)"),
        ]
        plugins = self.path("plugins")
        os.mkdir(plugins)
        for plugin, _ in cases:
            shutil.copy(os.path.join(BIN, plugin + ".dll"), plugins)
        shots = {"boxes": 0}

        def look(line, workbench):
            if line.startswith("[The plug-in crashed]"):
                DISPLAY.wait_for_window("The plug-in crashed")
                shots["boxes"] += 1
            elif line == "> wait 3":
                shots["main"] = DISPLAY.windows()["sample24.bmp - KELPO Workbench"]
                run(["xdotool", "key", "alt+i"], env=DISPLAY.environment)  # opens Filters
                time.sleep(1)
                shots["menu"] = DISPLAY.screenshot(self.folder, "menu")
                run(["xdotool", "key", "Escape", "Escape"], env=DISPLAY.environment)

        sample = os.path.join(SAMPLES, "sample24.bmp")
        script = "open %s\nlinger 1\n" % sample
        script += "".join("filter %s TEST_FILTER\n" % plugin for plugin, _ in cases)
        script += "save after.png\nwait 3\nfilter fault_crash TEST_FILTER\n"
        workbench = WorkbenchRun(self.folder, script, plugins=plugins, on_line=look)
        results = workbench.results()
        for index, (plugin, crash) in enumerate(cases):
            with self.subTest(plugin):
                self.assertRegex(results[2 + index], r"^crashed \(status 3\): the plug-in crashed: " + crash +
                                 "; the picture is as it was$")
        self.assertEqual(shots["boxes"], len(cases), "not every crash was named in a box:\n" + workbench.text())
        self.assertSamePicture(self.path("after.png"), sample)
        self.assertEqual(results[-1], "error (status 2): the plug-in fault_crash crashed earlier in this session; "
                                      "its filters are disabled")
        self.assertEqual(workbench.status, 3)
        # The Filters menu: our plug-in's submenu in black text, the crashed ones' in grey.
        self.assertEqual(menu_text_rows(shots["menu"], shots["main"])[-4:], ["black", "grey", "grey", "grey"])


def menu_text_rows(shot, main):
    """The kind of text of each item on the menu that dropped from the window's menu bar: "black" or "grey"."""
    left, top, width, height = main
    # Right of the window frame's white edge, left and above the view's.
    menu = shot.bounds_of(lambda c: c == (255, 255, 255), left + 40, top + 45, width // 2, height // 2)
    items = []  # the colours of each band of rows that are not all white
    previous_blank = True
    for y in range(menu[1], menu[3]):
        row = {shot.pixel(x, y) for x in range(menu[0], menu[2])} - {(255, 255, 255)}
        if row and previous_blank:
            items.append([])
        if row:
            items[-1].append(row)
        previous_blank = not row
    kinds = []
    for rows in items:
        colours = set().union(*rows)
        if len(rows) < 5 or PROGRESS_FILL in colours:  # a separator's line, or the highlighted item
            continue
        kinds.append("black" if any(max(c) < 60 for c in colours) else "grey")
    return kinds


class WindowTest(WorkbenchTest):
    def test_the_picture_and_a_selection_dragged_with_the_mouse(self):
        shots = {}

        def look(line, workbench):
            if line == "> wait 3":
                time.sleep(0.5)
                shot = DISPLAY.screenshot(self.folder, "before_drag")
                left, top, width, height = DISPLAY.windows()["sample24.bmp - KELPO Workbench"]
                picture = shot.bounds_of(lambda c: c != VIEW_BACKGROUND, left + 10, top + 60, width - 20, height - 120)
                shots["picture"] = picture
                shots["before"] = shot
                zoom = (picture[2] - picture[0]) // 61
                start = (picture[0] + 10 * zoom + zoom // 2, picture[1] + 8 * zoom + zoom // 2)
                end = (picture[0] + 39 * zoom + zoom // 2, picture[1] + 27 * zoom + zoom // 2)
                run(["xdotool", "mousemove", str(start[0]), str(start[1]), "mousedown", "1",
                     "mousemove", str((start[0] + end[0]) // 2), str((start[1] + end[1]) // 2),
                     "mousemove", str(end[0]), str(end[1]), "mouseup", "1"], env=DISPLAY.environment)
                time.sleep(0.5)
                shots["outline"] = DISPLAY.screenshot(self.folder, "dragged")
                shots["zoom"] = zoom

        sample = os.path.join(SAMPLES, "sample24.bmp")
        workbench = WorkbenchRun(self.folder, "open %s\nwait 3\nfilter kelexample EXMPL_VCL_TBITMAP\nsave out.png\n" %
                                 sample, on_line=look)
        self.assertAllDone(workbench)
        # The picture at a whole zoom, as its pixels are.
        left, top, right, bottom = shots["picture"]
        zoom = shots["zoom"]
        self.assertEqual((right - left, bottom - top), (61 * zoom, 45 * zoom))
        original = Picture.read(os.path.join(SAMPLES, "sample24.png"))
        for x, y in [(0, 0), (60, 44), (20, 10)]:
            self.assertEqual(shots["before"].pixel(left + x * zoom + zoom // 2, top + y * zoom + zoom // 2),
                             original.pixel(x, y))
        # The dashed outline on the edge of the dragged rectangle: black and white dashes.
        edge = shots["outline"].region_colours(left + 10 * zoom, top + 8 * zoom, 30 * zoom, 1)
        self.assertGreater(edge.get((0, 0, 0), 0), 10 * zoom, edge)
        self.assertGreater(edge.get((255, 255, 255), 0), 10 * zoom, edge)
        # The filter got the rectangle: 10,8 to 39,27 red, the rest as it was.
        painted = Picture.read(self.path("out.png"))
        self.assertEqual(painted.pixel(10, 8), (255, original.pixel(10, 8)[1], 0))
        self.assertEqual(painted.pixel(39, 27), (255, original.pixel(39, 27)[1], 0))
        self.assertEqual(painted.pixel(40, 27), original.pixel(40, 27))
        self.assertEqual(painted.pixel(10, 28), original.pixel(10, 28))


    def test_before_and_after_the_last_step_at_each_zoom(self):
        shots = {}
        waits = {"> wait 1.5": "before at fit", "> wait 1.6": "after at 100%", "> wait 1.7": "after zoomed in"}

        def look(line, workbench):
            if line in waits:
                time.sleep(0.7)
                shots[waits[line]] = DISPLAY.screenshot(self.folder, "shot")
                shots["main"] = DISPLAY.windows()["sample24.bmp - KELPO Workbench"]

        sample = os.path.join(SAMPLES, "sample24.bmp")
        workbench = WorkbenchRun(self.folder, "open %s\nselect 10,8,30,20\nfilter kelexample EXMPL_VCL_TBITMAP\n"
                                 "view before\nwait 1.5\nview after\nzoom 100\nwait 1.6\nzoom in\nwait 1.7\n" % sample,
                                 on_line=look)
        self.assertAllDone(workbench)
        original = Picture.read(os.path.join(SAMPLES, "sample24.png"))
        left, top, width, height = shots["main"]
        red = (255, original.pixel(20, 15)[1], 0)
        # name, zoom, the colour of pixel 20,15
        for name, zoom, colour in [("before at fit", 8, original.pixel(20, 15)), ("after at 100%", 1, red),
                                   ("after zoomed in", 2, red)]:
            with self.subTest(name):
                shot = shots[name]
                picture = shot.bounds_of(lambda c: c != VIEW_BACKGROUND, left + 10, top + 60, width - 20, height - 120)
                self.assertEqual((picture[2] - picture[0], picture[3] - picture[1]), (61 * zoom, 45 * zoom))
                self.assertEqual(shot.pixel(picture[0] + 20 * zoom + zoom // 2, picture[1] + 15 * zoom + zoom // 2),
                                 colour)


def main():
    global BIN, DISPLAY
    BIN = os.path.abspath(sys.argv.pop(1))
    DISPLAY = Display()
    try:
        result = unittest.main(exit=False, verbosity=2).result
    finally:
        DISPLAY.close()
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
