"""Windows opened while the Writing Assembly is on screen: the help and an
export's file dialog, centred over it, are read back with their own
pixels. Without a window manager a window wholly inside the Writing
Assembly, which lies over the workbench, came out black in a capture of the
screen or of the window itself."""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import CaseFailure, keep_screenshot, make_vault, placed_card, run_cases, wait_until, xwd_pixels  # noqa: E402

WINDOW_BACKGROUND = (239, 239, 239)


def drawn_colours(session, window):
    """How many colours a capture of the window itself shows (one for a
    window captured black)."""
    _, _, rows = xwd_pixels(session.window_dump(window))
    return len({pixel for row in rows[::4] for pixel in row[::4]})


def wait_until_drawn(session, window, what):
    """Waits until the window's own capture shows its content: a window is
    drawn a moment after it appears."""
    try:
        return wait_until(f"{what} to be drawn", lambda: drawn_colours(session, window) > 8, timeout=20)
    except CaseFailure:
        raise CaseFailure(f"{what} is captured as {drawn_colours(session, window)} colour(s)") from None


# A board holding card 1, so that the board can be exported.
BOARD_FILE = json.dumps({"activeBoardID": "board-1", "boards": [{
    "id": "board-1", "title": "Draft", "zoomScale": 1.0, "pool": [], "poolCardUUIDs": [],
    "items": [{"cardUUID": None, "zettelIDSnapshot": "1", "titleSnapshot": "One", "fileNameSnapshot": "1--one.md",
               "id": "item-1", "parentItemID": None, "position": {"x": 400, "y": 300}, "siblingOrder": 0}]}]})


def open_assembly_over_workbench(app, vault_name):
    vault = make_vault(app.tmp, {"cards/1--one.md": placed_card("1", "One"),
                                 "cards/1a--two.md": placed_card("1a", "Two"),
                                 ".duduradiduza/writing-assemblies.json": BOARD_FILE}, name=vault_name)
    session = app(vault=vault)
    workbench = session.wait_for_title(vault_name)
    session.wait_for_ready(focus="search")
    wait_until("the workbench to be drawn", lambda: session.find_color(workbench, WINDOW_BACKGROUND, tolerance=0))
    session.key("ctrl+6")
    assembly = session.wait_for_title("Writing Assembly")
    wait_until("the Writing Assembly to be drawn",
               lambda: session.find_color(assembly, WINDOW_BACKGROUND, tolerance=0))
    session.wait_for_keyboard(assembly)
    return session, assembly


def inside(session, inner, outer):
    x, y, width, height = session.window_geometry(inner)
    left, top, outer_width, outer_height = session.window_geometry(outer)
    return left <= x and top <= y and x + width <= left + outer_width and y + height <= top + outer_height


def case_help_over_the_writing_assembly_is_drawn(app):
    session, assembly = open_assembly_over_workbench(app, "Helped")
    session.key("F1")
    help_window = session.wait_for_title("Sarvinel Help")
    # The case only tells something while the help lies wholly over the
    # Writing Assembly, as both are centred on the screen.
    if not inside(session, help_window, assembly):
        raise CaseFailure("the help should open within the Writing Assembly's area")
    wait_until_drawn(session, help_window, "the help")
    keep_screenshot(session, help_window, "e2e-help-over-assembly.png")


def case_export_dialog_over_the_writing_assembly_is_drawn(app):
    session, assembly = open_assembly_over_workbench(app, "Exported")
    # The Export button stands left of the outline's toggle at the right
    # end of the toolbar; its menu's first item is the draft bundle.
    width = session.window_geometry(assembly)[2]
    wait_until("the board's card", lambda: session.find_color(assembly, (255, 255, 255), tolerance=0))
    session.click(assembly, width - 160, 36)
    # The menu takes the keys once it is shown: it grabs the keyboard.
    session.wait_for_title("Sarvinel")
    session.key("Down", "Return")
    dialog = session.wait_for_title("Export Draft Bundle")
    if not inside(session, dialog, assembly):
        raise CaseFailure("the export dialog should open within the Writing Assembly's area")
    wait_until_drawn(session, dialog, "the export dialog")
    keep_screenshot(session, dialog, "e2e-export-dialog-over-assembly.png")


if __name__ == "__main__":
    run_cases(globals())
