"""The context rail of the real program: a row of the Vault tab selects its
card in the workbench, and the Nearby tab's cards move the selection. With SARVINEL_SCREENSHOT_DIR set, the window is saved
there before and after the click."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import CaseFailure, keep_screenshot, make_vault, placed_card, run_cases  # noqa: E402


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
    # Right after launch the first load may not have filled the rail yet:
    # a click that found no row is made again.
    for attempt in range(5):
        session.xdotool("mousemove", "--window", window, str(width - 170), str(rail_top + 81), "click", "1")
        try:
            session.wait_for_state(selection="1", timeout=3)
            break
        except CaseFailure:
            if attempt == 4:
                raise
    keep_screenshot(session, window, "e2e-rail-nearby.png")

    # The Nearby tab walks the tree: the child's card in the middle column
    # selects the child, whose parent card then stands full width on top.
    session.xdotool("mousemove", "--window", window, str(width - 170), str(rail_top + 90), "click", "1")
    session.wait_for_state(selection="1a")
    keep_screenshot(session, window, "e2e-rail-nearby-child.png")
    session.xdotool("mousemove", "--window", window, str(width - 170), str(rail_top + 96), "click", "1")
    session.wait_for_state(selection="1")


if __name__ == "__main__":
    run_cases(globals())
