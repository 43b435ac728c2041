"""The workbench window of the real program: the context rail hidden and
shown again, remembered across a relaunch, and the help window. With
SARVINEL_SCREENSHOT_DIR set, the window is saved there with the rail shown
and hidden."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import RAIL_TAB_STRIP, keep_screenshot, make_vault, placed_card, run_cases, wait_until, xwd_pixels  # noqa: E402


def rail_shown(session, window):
    return session.find_color(window, RAIL_TAB_STRIP, tolerance=1) is not None


def remembered_setting(case):
    try:
        with open(case.settings_path(), encoding="utf-8") as handle:
            for line in handle:
                if line.startswith("mainBox.isContextVisible="):
                    return line.strip().split("=", 1)[1]
    except FileNotFoundError:
        pass
    return None


def case_rail_hidden_and_shown_is_remembered(app):
    vault = make_vault(app.tmp, {"cards/1--one.md": placed_card("1", "One")}, name="Research")
    session = app(vault=vault)
    window = session.wait_for_title("Research")
    session.wait_for_ready(focus="search")
    wait_until("the rail", lambda: rail_shown(session, window))
    keep_screenshot(session, window, "e2e-workbench-rail-shown.png")

    # Ctrl+8 hides the rail, and the choice is written at once.
    session.key("ctrl+8")
    wait_until("the rail to go", lambda: not rail_shown(session, window))
    wait_until("the hidden rail to be remembered", lambda: remembered_setting(app) == "false")
    keep_screenshot(session, window, "e2e-workbench-rail-hidden.png")
    session.stop()

    # The next run starts without the rail.
    session = app(vault=vault)
    window = session.wait_for_title("Research")
    session.wait_for_ready(focus="search")
    # Once the window is drawn (the toolbar's colour is there), the rail is not.
    wait_until("the window to be drawn", lambda: session.find_color(window, (239, 239, 239), tolerance=0))
    assert not rail_shown(session, window), "the rail came back after a relaunch"

    # Showing it again is remembered too.
    session.key("ctrl+8")
    wait_until("the rail to come back", lambda: rail_shown(session, window))
    wait_until("the shown rail to be remembered", lambda: remembered_setting(app) == "true")


def help_menu_x(session, window, y):
    """The last title of the menu bar ("Help"): the rightmost dark pixels of
    the bar's text line."""
    _, _, rows = xwd_pixels(session.window_dump(window))
    row = rows[y]
    dark = [x for x, pixel in enumerate(row[:400]) if max(pixel) < 100]
    return dark[-1] - 10 if dark else None


def case_help_opens_on_its_start_page(app):
    session = app()
    session.wait_for_title("Duduradiduza Vault")
    session.wait_for_ready(focus="search")
    # Help > Sarvinel Help, chosen with the mouse and the menu's keys (a bare
    # X server activates no window, so no shortcut of a menu fires).
    window = session.wait_for_title("Duduradiduza Vault")
    menu_bar_y = 8
    help_x = wait_until("the menu bar", lambda: help_menu_x(session, window, menu_bar_y))
    session.click(window, help_x, menu_bar_y)
    session.key("Down", "Return")
    help_window = session.wait_for_title("Sarvinel Help")
    keep_screenshot(session, help_window, "e2e-help-start-page.png")


if __name__ == "__main__":
    run_cases(globals())
