"""The context rail of the real program: a row of the Vault tab selects its
card in the workbench, and the Nearby tab's cards move the selection. With SARVINEL_SCREENSHOT_DIR set, the window is saved
there before and after the click."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import (DEFAULT_TIMEOUT, FIRST_LOAD_TIMEOUT, CaseFailure, keep_screenshot, make_vault,  # noqa: E402
                     placed_card, run_cases)


def case_vault_row_selects_its_card(app):
    vault = make_vault(app.tmp, {
        "cards/1--knowledge-work.md": placed_card("1", "Knowledge work"),
        "cards/1a--a-hub.md": placed_card("1a", "A hub", ":hub: yes\n", "See [[1]]."),
    }, name="Research")
    session = app(vault=vault)
    window = session.wait_for_title("Research")
    session.wait_for_state(selection="")
    keep_screenshot(session, window, "e2e-rail-vault.png")

    # The rail stands at the window's trailing edge, at least 340 wide,
    # below the menu bar and the toolbar (its tab strip's colour marks its
    # top); the first Recent row (card 1: neither card has a time, so box
    # order) lies under the tab strip (36) and the section heading
    # (12 + 14 + 8).
    width = session.window_width(window)
    rail_top = session.content_top(window)
    # The first row fills in once the first load has ended, which on a
    # loaded machine takes long.
    click_until_selected(session, window, (width - 170, rail_top + 81), "1", FIRST_LOAD_TIMEOUT)
    keep_screenshot(session, window, "e2e-rail-nearby.png")

    # The Nearby tab walks the tree: the child's card in the middle column
    # selects the child, whose parent card then stands full width on top.
    click_until_selected(session, window, (width - 170, rail_top + 90), "1a")
    keep_screenshot(session, window, "e2e-rail-nearby-child.png")
    click_until_selected(session, window, (width - 170, rail_top + 96), "1")


def click_until_selected(session, window, point, selection, timeout=DEFAULT_TIMEOUT):
    """Clicks the rail at `point` until the workbench selects `selection`.
    The selection is written as soon as it changes, but the rail lays out
    the tab or the cards that follow from it on a later turn: a click that
    arrives in between meets the rows of before (or none, before the first
    load has ended) and selects nothing new. Each click selects the same
    card, so one that lands late does no harm."""
    deadline = time.monotonic() + timeout
    while True:
        session.xdotool("mousemove", "--window", window, str(point[0]), str(point[1]), "click", "1")
        try:
            return session.wait_for_state(selection=selection, timeout=3)
        except CaseFailure:
            if time.monotonic() > deadline:
                raise


if __name__ == "__main__":
    run_cases(globals())
