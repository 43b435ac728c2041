"""The divider between the Main Box's result list and the work surface below
it: dragged, it is remembered and comes back where it was after a relaunch.
With SARVINEL_SCREENSHOT_DIR set, the window is saved there after the drag
and after the relaunch."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import CaseFailure, keep_screenshot, make_vault, placed_card, run_cases, wait_until, xwd_pixels  # noqa: E402

# A column through the result list and the work surface, left of the
# list's scroll bar.
COLUMN = 300
WHITE = (255, 255, 255)


def list_bottom(session, window):
    """The first row below the result list: the end of the tallest white run
    of the column (the list's background; the filter field above it is a
    short run)."""
    _, _, rows = xwd_pixels(session.window_dump(window))
    runs, start = [], None
    for y, row in enumerate(rows + [[None] * (COLUMN + 1)]):
        if row[COLUMN] == WHITE and start is None:
            start = y
        elif row[COLUMN] != WHITE and start is not None:
            runs.append((start, y))
            start = None
    tallest = max(runs, key=lambda run: run[1] - run[0], default=None)
    return tallest[1] if tallest and tallest[1] - tallest[0] > 60 else None


def saved_split(case):
    try:
        with open(case.settings_path(), encoding="utf-8") as handle:
            return any(line.startswith("Sarvinel.MainWorkbenchSplit=") for line in handle)
    except FileNotFoundError:
        return False


def drag(session, window, start, end):
    x, y = start
    session.xdotool("mousemove", "--window", window, str(x), str(y))
    session.xdotool("mousedown", "1")
    for step in range(1, 11):
        session.xdotool("mousemove", "--window", window, str(x), str(y + (end[1] - y) * step // 10))
        time.sleep(0.03)
    session.xdotool("mouseup", "1")


def open_vault(app, vault):
    session = app(vault=vault)
    window = session.wait_for_title("Research")
    session.wait_for_ready(focus="search")
    return session, window


def case_dragged_divider_comes_back_after_a_relaunch(app):
    cards = {f"cards/{n}--card-{n}.md": placed_card(str(n), f"Card {n}", body=f"Body of card {n}.")
             for n in range(1, 9)}
    vault = make_vault(app.tmp, cards, name="Research")
    session, window = open_vault(app, vault)
    before = wait_until("the result list", lambda: list_bottom(session, window))

    # The divider lies just below the list; drag it 150 pixels down.
    drag(session, window, (COLUMN, before + 2), (COLUMN, before + 152))
    dragged = wait_until("the list to grow", lambda: (lambda b: b if b and b > before + 100 else None)(
        list_bottom(session, window)))
    wait_until("the divider to be saved", lambda: saved_split(app))
    keep_screenshot(session, window, "e2e-main-box-split-dragged.png")
    session.stop()

    session, window = open_vault(app, vault)
    # The list comes back at its remembered height, however late the
    # restore lands; one that never comes back times out.
    last = {}

    def restored():
        last["bottom"] = list_bottom(session, window)
        return last["bottom"] is not None and abs(last["bottom"] - dragged) <= 2

    try:
        wait_until("the list at its remembered height", restored)
    except CaseFailure:
        raise CaseFailure(f"the list ended at {dragged} before the relaunch and at {last.get('bottom')} after it"
                          f" (at {before} by default)")
    keep_screenshot(session, window, "e2e-main-box-split-restored.png")


if __name__ == "__main__":
    run_cases(globals())
