"""The Writing Assembly, the Vault Map and the help window opened from the
workbench of the real program, each with the workbench's vault, and each
wholly on the screen it opens on. With SARVINEL_SCREENSHOT_DIR set, the
windows are saved there."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import CaseFailure, keep_screenshot, make_vault, placed_card, run_cases, wait_until  # noqa: E402

# Each window with the key that opens it from the workbench.
SECONDARY_WINDOWS = (("ctrl+6", "Writing Assembly"), ("ctrl+7", "Vault Map"), ("F1", "Sarvinel Help"))


def case_each_window_opens_from_the_workbench(app):
    vault = make_vault(app.tmp, {
        "cards/1--one.md": placed_card("1", "One"),
        "cards/1a--two.md": placed_card("1a", "Two"),
    }, name="Research")
    # One window per run: a bare X server activates no window, so once a
    # second window is up the workbench's keys no longer reach it.
    for key, title, shot in (("ctrl+6", "Writing Assembly", "e2e-writing-assembly.png"),
                             ("ctrl+7", "Vault Map", "e2e-vault-map.png")):
        session = app(vault=vault)
        workbench = session.wait_for_title("Research")
        session.wait_for_ready(focus="search")
        wait_until("the workbench to be drawn", lambda: session.find_color(workbench, (239, 239, 239), tolerance=0))
        session.key(key)
        window = session.wait_for_title(title)
        wait_until("the window to be drawn", lambda: session.find_color(window, (239, 239, 239), tolerance=0))
        keep_screenshot(session, window, shot)
        session.check_running()
        session.stop()


def case_each_window_opens_within_the_screen(app):
    """A laptop screen and a 1920 x 1080 one, on which tall windows once
    opened partly below the bottom edge."""
    for width, height in ((1920, 1080), (1366, 768)):
        for key, title in SECONDARY_WINDOWS:
            app.use_screen(width, height)
            vault = make_vault(app.tmp, {"cards/1--one.md": placed_card("1", "One")}, name=f"Vault{width}")
            session = app(vault=vault)
            workbench = session.wait_for_title(f"Vault{width}")
            session.wait_for_ready(focus="search")
            wait_until("the workbench to be drawn",
                       lambda: session.find_color(workbench, (239, 239, 239), tolerance=0))
            session.key(key)
            window = session.wait_for_title(title)
            wait_until("the window to be drawn", lambda: session.find_color(window, (239, 239, 239), tolerance=0))
            inside_screen(session, window, width, height, title)
            keep_screenshot(session, window, f"e2e-{title.lower().replace(' ', '-')}-{width}x{height}.png")
            session.stop()
            app.sessions.clear()


def inside_screen(session, window, width, height, what):
    x, y, window_width, window_height = session.window_geometry(window)
    if x < 0 or y < 0 or x + window_width > width or y + window_height > height:
        raise CaseFailure(f"{what} at {x},{y} {window_width}x{window_height} leaves the {width}x{height} screen")


def case_remembered_workbench_fits_a_smaller_screen(app):
    """The workbench remembers its size and place; started again on a
    smaller screen it comes back within it."""
    vault = make_vault(app.tmp, {"cards/1--one.md": placed_card("1", "One")}, name="Remembered")
    app.use_screen(1920, 1080)
    session = app(vault=vault)
    window = session.wait_for_title("Remembered")
    session.xdotool("windowsize", window, "1800", "1000")
    session.xdotool("windowmove", window, "80", "40")
    wait_until("the larger window", lambda: session.window_geometry(window) == (80, 40, 1800, 1000))
    # Quitting writes the remembered geometry.
    session.stop()
    wait_until("the remembered geometry", lambda: os.path.exists(app.settings_path()) and
               "WorkbenchWindowGeometry" in open(app.settings_path(), encoding="utf-8", errors="replace").read())
    app.sessions.clear()

    app.use_screen(1366, 768)
    session = app(vault=vault)
    window = session.wait_for_title("Remembered")
    session.wait_for_state(focus="search")
    inside_screen(session, window, 1366, 768, "the remembered workbench")
    keep_screenshot(session, window, "e2e-remembered-workbench-1366x768.png")


if __name__ == "__main__":
    run_cases(globals())
