"""End-to-end harness: runs the real application under a virtual X display.

Each case gets its own Xvfb display, a fresh HOME and XDG_CONFIG_HOME (so no
user setting leaks in or out) and a runtime-state file, which the application
rewrites whenever its focus, selection or query changes. Cases drive the
window with xdotool and wait on states (the runtime-state file, the window
title, files in the vault), never on a bare sleep.

A case file is tests/e2e/test_<topic>.py with functions named case_<what>,
each taking an `App` factory:

    def case_title(app):
        session = app(vault=make_vault(app.tmp, {"cards/1--one.md": CARD}))
        session.wait_for_title("vault")

CMake registers every test_*.py file as one CTest test (label "e2e").
"""

import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import zlib

# A program built with sanitizers runs several times slower; the test
# command stretches every wait by this factor for it.
TIMEOUT_SCALE = float(os.environ.get("SARVINEL_E2E_TIMEOUT_SCALE", "1"))
# How long a case waits for a state before it fails. Generous: on a machine
# loaded to four times its cores other programs' work comes first, so a
# save that takes a moment alone can take tens of seconds there.
DEFAULT_TIMEOUT = 60.0 * TIMEOUT_SCALE
# The screen a case runs on unless it asks for another (`Case.use_screen`).
DEFAULT_SCREEN = (1400, 1000)
# The background of the context rail's tab strip (light palette): only the
# rail paints it, and its top is the top of the window's content, below the
# menu bar and the toolbar.
RAIL_TAB_STRIP = (236, 238, 241)
# The top border of a text field without and with the keyboard focus (light
# palette).
FIELD_BORDER = (171, 171, 171)
FOCUSED_FIELD_BORDER = (38, 112, 158)
POLL_INTERVAL = 0.05


# The exit code of a case file whose cases were skipped (none failed);
# CMake's SKIP_RETURN_CODE for the e2e tests is the same number.
SKIP_RETURN_CODE = 77


class CaseFailure(AssertionError):
    pass


class CaseSkipped(Exception):
    """Raised by a case that cannot run on this machine; reported as
    skipped, not as passed."""


def xwd_pixels(data):
    """A 24- or 32-bit TrueColor X window dump as (width, height, rows), each
    row a list of (red, green, blue) tuples."""
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask, colormap_entries = fields[14], fields[15], fields[16], fields[19]
    if bits_per_pixel not in (24, 32):
        raise CaseFailure(f"cannot convert a {bits_per_pixel}-bit window dump")
    step = bits_per_pixel // 8
    pixels = data[header_size + 12 * colormap_entries:]
    endian = "little" if byte_order == 0 else "big"

    def channel(value, mask):
        shift = (mask & -mask).bit_length() - 1
        return (value & mask) >> shift

    # Xvfb's usual layout (little-endian words of 0x00RRGGBB) is split into
    # channels by slicing, which keeps a large window's dump quick to read
    # on a loaded machine; any other layout goes pixel by pixel.
    if step == 4 and endian == "little" and (red_mask, green_mask, blue_mask) == (0xFF0000, 0xFF00, 0xFF):
        rows = []
        for y in range(height):
            line = pixels[y * bytes_per_line:y * bytes_per_line + step * width]
            rows.append(list(zip(line[2::4], line[1::4], line[0::4])))
        return width, height, rows

    rows = []
    for y in range(height):
        line = pixels[y * bytes_per_line:y * bytes_per_line + step * width]
        if step == 4:
            values = (value for (value,) in struct.iter_unpack("<I" if endian == "little" else ">I", line))
        else:
            values = (int.from_bytes(line[x:x + step], endian) for x in range(0, len(line), step))
        rows.append([(channel(value, red_mask), channel(value, green_mask), channel(value, blue_mask))
                     for value in values])
    return width, height, rows


def xwd_to_png(data):
    """A 24- or 32-bit TrueColor X window dump as PNG bytes."""
    width, height, pixel_rows = xwd_pixels(data)
    rows = bytearray()
    for row in pixel_rows:
        rows.append(0)  # no filter
        for pixel in row:
            rows += bytes(pixel)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


def wait_until(description, probe, timeout=DEFAULT_TIMEOUT):
    """Polls `probe` until it returns a true value, which is returned."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        last = probe()
        if last:
            return last
        if time.monotonic() > deadline:
            raise CaseFailure(f"timed out waiting for {description}")
        time.sleep(POLL_INTERVAL)


def write_file(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode, **({} if mode == "wb" else {"encoding": "utf-8", "newline": ""})) as handle:
        handle.write(data)


def placed_card(address, title, drawer="", body=""):
    """The text of a placed card file at `address` (no uuid: the loader
    gives it one)."""
    return (f":ZETTEL:\n:type: zettel\n:zettel-id: {address}\n:title: {title}\n{drawer}:END:\n\n"
            f"# {title}\n\n{body}\n")


def keep_screenshot(session, window, name):
    """Saves the window as `name` into SARVINEL_SCREENSHOT_DIR when that is
    set, for looking at by eye."""
    folder = os.environ.get("SARVINEL_SCREENSHOT_DIR")
    if folder:
        shutil.copy(session.screenshot(os.path.join(session.case.tmp, name), window), os.path.join(folder, name))


def literature_notes(vault):
    """The vault's literature-note files, as paths relative to its cards folder."""
    notes = []
    for relative in list_files(os.path.join(vault, "cards")):
        with open(os.path.join(vault, "cards", relative), encoding="utf-8") as handle:
            if ":type: lit\n" in handle.read():
                notes.append(relative)
    return notes


def make_vault(parent, files, name="vault", cards_folder=True):
    """A vault folder below `parent` holding `files` (relative path -> text)."""
    folder = os.path.join(parent, name)
    os.makedirs(os.path.join(folder, "cards") if cards_folder else folder, exist_ok=True)
    for relative, data in files.items():
        write_file(os.path.join(folder, relative), data)
    return folder


def list_files(folder):
    """Every file below `folder`, as sorted relative paths."""
    found = []
    for root, _dirs, names in os.walk(folder):
        for name in names:
            found.append(os.path.relpath(os.path.join(root, name), folder))
    return sorted(found)


class Display:
    """One Xvfb server on a display number of its own.

    The number is drawn at random from a wide range rather than taken as the
    lowest free one: a server of another test that is just shutting down
    removes its socket after its lock, so the lowest number can be handed out
    while the old server still deletes the socket under the new one.

    The server never resets: by default it resets when its last client
    leaves, and an application relaunched in that moment (a case that
    stops and starts the program to see what it remembered) cannot
    connect."""

    def __init__(self, width, height):
        for _ in range(20):
            number = random.randint(100, 30000)
            socket_path = f"/tmp/.X11-unix/X{number}"
            if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(socket_path):
                continue
            self.process = subprocess.Popen(
                ["Xvfb", f":{number}", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp", "-noreset"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + 10
            while self.process.poll() is None and not os.path.exists(socket_path) and time.monotonic() < deadline:
                time.sleep(0.02)
            if self.process.poll() is None and os.path.exists(socket_path):
                self.name = f":{number}"
                return
            self.stop()
        raise CaseFailure("Xvfb did not start")

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()


class Session:
    """The running application of one case."""

    def __init__(self, case, arguments):
        self.case = case
        env = case.environment()
        self.log_path = os.path.join(case.tmp, "sarvinel.log")
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen([case.binary, *arguments], env=env, cwd=case.tmp,
                                        stdout=self.log, stderr=subprocess.STDOUT)

    # --- the runtime-state file -------------------------------------------------

    def state_text(self):
        try:
            with open(self.case.state_path, "rb") as handle:
                return handle.read().decode("utf-8")
        except FileNotFoundError:
            return None

    def state_version(self):
        """Changes whenever the application rewrites its state file (each
        write puts a new file in place), even with the same text."""
        try:
            status = os.stat(self.case.state_path)
            return status.st_ino, status.st_mtime_ns
        except FileNotFoundError:
            return None

    def state(self):
        """The runtime-state file as a dict, or None. Its first three lines
        give "focus", "selection" and "query"; once the window has reported
        what it shows, "window" (its words: "active" or "inactive", then
        "loaded" or "loading"), "rail" (the rail tab laid out, "hidden"
        without the rail) and "shown" (the selection laid out); "work" while
        long work runs. Fields the file does not hold are None ("work": "")."""
        text = self.state_text()
        if text is None:
            return None
        lines = text.split("\n")
        if len(lines) < 3:
            return None
        trailing = {}
        # After the query come the window's lines, then the long work; a
        # query holding line feeds continues on the lines in between.
        for key in ("work", "shown", "rail", "window"):
            if len(lines) > 3 and lines[-1].startswith(key + "="):
                trailing[key] = lines.pop().removeprefix(key + "=")
        return {
            "focus": lines[0].removeprefix("focus="),
            "selection": lines[1].removeprefix("selection="),
            "query": "\n".join(lines[2:]).removeprefix("query="),
            "window": trailing.get("window"),
            "rail": trailing.get("rail"),
            "shown": trailing.get("shown"),
            "work": trailing.get("work", ""),
        }

    def wait_for_state(self, timeout=DEFAULT_TIMEOUT, **expected):
        """Waits until every given field of the runtime-state file has its value;
        a callable value is a predicate on the field."""

        def matches():
            self.check_running()
            state = self.state()
            if state is None:
                return None
            for key, want in expected.items():
                have = state[key]
                if not (want(have) if callable(want) else have == want):
                    return None
            return state

        return wait_until(f"runtime state {expected} (last: {self.state_text()!r})", matches, timeout)

    def wait_for_ready(self, timeout=None, **expected):
        """Waits until the workbench has the keyboard and its first load is
        applied, and every given field of the runtime-state file has its
        value (`shown`, `rail`…): a key or a click sent only then meets
        what the case expects, and is sent once."""
        return self.wait_for_state(timeout=FIRST_LOAD_TIMEOUT if timeout is None else timeout,
                                   window="active loaded", **expected)

    # --- the window ---------------------------------------------------------------

    def xdotool(self, *arguments, check=True):
        result = subprocess.run(["xdotool", *arguments], env=self.case.environment(), capture_output=True, text=True)
        if check and result.returncode != 0:
            raise CaseFailure(f"xdotool {' '.join(arguments)} failed: {result.stderr.strip()}")
        return result.stdout.strip()

    def window_ids(self):
        out = self.xdotool("search", "--onlyvisible", "--pid", str(self.process.pid), check=False)
        return [line for line in out.splitlines() if line]

    def window_titles(self):
        return [self.xdotool("getwindowname", wid, check=False) for wid in self.window_ids()]

    def wait_for_title(self, title, timeout=DEFAULT_TIMEOUT):
        """Waits until a visible window of the application has this title; returns its id."""

        def find():
            self.check_running()
            for wid in self.window_ids():
                if self.xdotool("getwindowname", wid, check=False) == title:
                    return wid
            return None

        return wait_until(f"a window titled {title!r} (have {self.window_titles()})", find, timeout)

    def wait_for_keyboard(self, window_id, timeout=DEFAULT_TIMEOUT):
        """Waits until the window has the keyboard: a panel is shown a moment
        before it takes the focus, and keys typed in between go elsewhere."""
        return wait_until(f"the keyboard in window {window_id}",
                          lambda: self.xdotool("getwindowfocus", check=False) == window_id, timeout)

    def key(self, *keys):
        """Sends key strokes (xdotool names: "ctrl+l", "Return") to the focused window."""
        self.xdotool("key", "--clearmodifiers", *keys)

    def type(self, text):
        self.xdotool("type", "--delay", "20", text)

    def window_dump(self, window_id=None):
        """The window (or the whole screen) as an X window dump."""
        where = ["-id", window_id] if window_id else ["-root"]
        return subprocess.run(["xwd", "-silent", *where], env=self.case.environment(), check=True,
                              capture_output=True).stdout

    def screenshot(self, path, window_id=None):
        """Saves the window (or the whole screen) as a PNG file."""
        with open(path, "wb") as handle:
            handle.write(xwd_to_png(self.window_dump(window_id)))
        return path

    def find_color(self, window_id, color, tolerance=16):
        """The centre of the window's pixels within `tolerance` of the RGB
        `color` (a control found by its look, such as the accent-coloured
        button), or None."""
        _, _, rows = xwd_pixels(self.window_dump(window_id))
        xs, ys = [], []
        for y, row in enumerate(rows):
            for x, pixel in enumerate(row):
                if all(abs(a - b) <= tolerance for a, b in zip(pixel, color)):
                    xs.append(x)
                    ys.append(y)
        if not xs:
            return None
        return sum(xs) // len(xs), sum(ys) // len(ys)

    def top_of_color(self, window_id, x, color, tolerance=1):
        """The first row of the window whose pixel in column `x` is within
        `tolerance` of the RGB `color` (where a pane starts below the menu bar
        and toolbar), or None."""
        _, _, rows = xwd_pixels(self.window_dump(window_id))
        for y, row in enumerate(rows):
            if x < len(row) and all(abs(a - b) <= tolerance for a, b in zip(row[x], color)):
                return y
        return None

    def window_geometry(self, window_id):
        """The window's place and size on the screen: (x, y, width, height)."""
        geometry = self.xdotool("getwindowgeometry", "--shell", window_id)
        values = dict(line.split("=") for line in geometry.splitlines())
        return tuple(int(values[name]) for name in ("X", "Y", "WIDTH", "HEIGHT"))

    def window_width(self, window_id):
        return self.window_geometry(window_id)[2]

    def content_top(self, window_id):
        """The first row of the workbench's content below its menu bar and
        toolbar, found by the rail's tab strip (the rail must be shown)."""
        x = self.window_width(window_id) - 170
        return wait_until("the context rail", lambda: self.top_of_color(window_id, x, RAIL_TAB_STRIP))

    def click(self, window_id, x, y):
        """A left click at a point of the window."""
        self.xdotool("mousemove", "--window", window_id, str(x), str(y), "click", "1")

    def field_border(self, window_id, x, rows):
        """The colour of a text field's top border (FIELD_BORDER or
        FOCUSED_FIELD_BORDER) first met in column `x` within the range of
        window rows `rows`, or None while no field is drawn there."""
        _, _, pixels = xwd_pixels(self.window_dump(window_id))
        for y in rows:
            if y < len(pixels) and pixels[y][x] in (FIELD_BORDER, FOCUSED_FIELD_BORDER):
                return pixels[y][x]
        return None

    def click_into_field(self, window_id, x, y, border_rows):
        """Clicks the text field at (x, y) once it is drawn (its top border
        lies within `border_rows`) and waits for it to take the focus; a
        click the program loses fails the case. Returns True."""
        wait_until("a text field", lambda: self.field_border(window_id, x, border_rows))
        self.click(window_id, x, y)
        wait_until("the focused text field",
                   lambda: self.field_border(window_id, x, border_rows) == FOCUSED_FIELD_BORDER)
        return True

    # --- the process ----------------------------------------------------------------

    def check_running(self):
        code = self.process.poll()
        if code is not None:
            raise CaseFailure(f"the application ended with code {code}:\n{self.output()}")

    def output(self):
        if not self.log.closed:
            self.log.flush()
        with open(self.log_path, "rb") as handle:
            return handle.read().decode("utf-8", "replace")

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


class Case:
    """What one case owns: a scratch folder, a display, a home, its sessions.

    Calling the case starts the application: `case(vault=path)` adds
    "--vault path", `case(arguments=[...])` passes arguments as they are.
    """

    def __init__(self, binary, name):
        self.binary = binary
        self.name = name
        self.tmp = tempfile.mkdtemp(prefix=f"sarvinel-e2e-{name}-")
        self.home = os.path.join(self.tmp, "home")
        self.config_home = os.path.join(self.home, ".config")
        self.runtime_dir = os.path.join(self.tmp, "runtime")
        for folder in (self.home, self.config_home, self.runtime_dir):
            os.makedirs(folder, mode=0o700, exist_ok=True)
        self.state_path = os.path.join(self.tmp, "runtime-state")
        self.screen_size = DEFAULT_SCREEN
        self.display = Display(*self.screen_size)
        self.sessions = []
        # Variables a case adds for the application (a palette, a bus).
        self.extra_environment = {}
        self.helpers = []

    def use_screen(self, width, height):
        """Gives the case a screen of this size; call it before the
        application starts."""
        if self.sessions:
            raise CaseFailure("the screen changes only before the application starts")
        self.display.stop()
        self.display = Display(width, height)
        self.screen_size = (width, height)

    def environment(self):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config_home,
            "XDG_RUNTIME_DIR": self.runtime_dir,
            "DISPLAY": self.display.name,
            "QT_QPA_PLATFORM": "xcb",
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "DUDURADIDUZA_RUNTIME_STATE_PATH": self.state_path,
        }
        # A sanitizer build's options (scripts/test.sh sets them) reach the
        # application too: without them, a leak report about a system
        # library's cache at exit would fail the case.
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        env.update(self.extra_environment)
        return env

    def use_dark_palette(self):
        """Starts the application with qt6ct's dark "darker" colour scheme,
        as a user who picked a dark palette would."""
        write_file(os.path.join(self.config_home, "qt6ct", "qt6ct.conf"),
                   "[Appearance]\ncustom_palette=true\n"
                   "color_scheme_path=/usr/share/qt6ct/colors/darker.conf\nstyle=Fusion\n")
        self.extra_environment["QT_QPA_PLATFORMTHEME"] = "qt6ct"

    def start_accessibility_bus(self):
        """Starts a private session bus and the accessibility bus on it, and
        has the application publish its accessible objects there (AT-SPI),
        as a desktop with a screen reader would; `accessibility_client` runs
        a client on the same buses."""
        daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                  env=self.environment(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True)
        self.helpers.append(daemon)
        address = daemon.stdout.readline().strip()
        if not address:
            raise CaseFailure("the session bus did not start")
        self.extra_environment["DBUS_SESSION_BUS_ADDRESS"] = address
        launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                    env=self.environment(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.helpers.append(launcher)
        self.extra_environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"

    def accessibility_client(self, script, *arguments, timeout=DEFAULT_TIMEOUT):
        """Runs `script` (a file beside this one) with the system's Python,
        which has the AT-SPI bindings, on the case's buses; returns its exit
        code and output, or raises when it failed with an error of its own
        (exit codes above 3)."""
        result = subprocess.run(["/usr/bin/python3", os.path.join(os.path.dirname(__file__), script), *arguments],
                                env=self.environment(), capture_output=True, text=True, timeout=timeout)
        if result.returncode not in (0, 3):
            raise CaseFailure(f"{script} {' '.join(arguments)} failed:\n{result.stdout}{result.stderr}")
        return result.returncode, result.stdout

    def settings_path(self):
        return os.path.join(self.config_home, "Sarvinel", "Sarvinel.conf")

    def remember_vault(self, folder):
        """Stores `folder` as the remembered vault, as the application would."""
        write_file(self.settings_path(), f"[General]\nrememberedVaultBookmark=@ByteArray({folder})\n")

    def __call__(self, vault=None, arguments=None):
        arguments = list(arguments or [])
        if vault is not None:
            arguments = ["--vault", vault, *arguments]
        session = Session(self, arguments)
        self.sessions.append(session)
        return session

    def close(self, keep):
        for session in self.sessions:
            session.stop()
        for helper in reversed(self.helpers):
            helper.terminate()
            try:
                helper.wait(timeout=5)
            except subprocess.TimeoutExpired:
                helper.kill()
        self.display.stop()
        if not keep:
            shutil.rmtree(self.tmp, ignore_errors=True)


# How long a window may take over its first load on a machine loaded to
# four times its cores: other programs' work shares the cores with the
# load.
FIRST_LOAD_TIMEOUT = 180.0 * TIMEOUT_SCALE


def type_query(session, text):
    """Types `text` as the whole Main Box query. Ctrl+L and the text are
    sent once, when the workbench has the keyboard and its first load is
    applied; a key the program loses fails the case."""
    session.wait_for_ready()
    session.key("ctrl+l")
    session.type(text)
    return session.wait_for_state(query=text)


def run_cases(module_globals):
    """Runs every case_* function of the calling module; the exit code is the
    number of failed cases, else SKIP_RETURN_CODE when a case was skipped.
    Usage: python3 test_x.py BINARY [CASE...]."""
    binary = os.path.abspath(sys.argv[1])
    wanted = set(sys.argv[2:])
    cases = [(name, fn) for name, fn in module_globals.items() if name.startswith("case_") and callable(fn)]
    failures = 0
    skipped = 0
    for name, fn in cases:
        short = name.removeprefix("case_")
        if wanted and short not in wanted:
            continue
        case = Case(binary, short)
        started = time.monotonic()
        try:
            fn(case)
            print(f"PASS {short} ({time.monotonic() - started:.1f} s)", flush=True)
            case.close(keep=False)
        except CaseSkipped as reason:
            skipped += 1
            print(f"SKIP {short}: {reason}", flush=True)
            case.close(keep=False)
        except Exception:  # a failed case never stops the others
            failures += 1
            print(f"FAIL {short}\n{traceback.format_exc()}", flush=True)
            for session in case.sessions:
                print(f"--- application output ---\n{session.output()}", flush=True)
            print(f"(scratch folder kept: {case.tmp})", flush=True)
            case.close(keep=True)
    if failures:
        sys.exit(min(failures, 100))
    sys.exit(SKIP_RETURN_CODE if skipped else 0)
