"""The context rail of the real program: a row of the Vault tab selects its
card in the workbench, and the Nearby tab's cards move the selection. With SARVINEL_SCREENSHOT_DIR set, the window is saved
there before and after the click."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import keep_screenshot, make_vault, placed_card, run_cases  # noqa: E402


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
    # The rows are there once the first load is applied and laid out.
    click_row(session, window, (width - 170, rail_top + 81), "1", rail="vault", shown="")
    keep_screenshot(session, window, "e2e-rail-nearby.png")

    # The Nearby tab walks the tree: the child's card in the middle column
    # selects the child, whose parent card then stands full width on top.
    click_row(session, window, (width - 170, rail_top + 90), "1a", rail="nearby", shown="1")
    keep_screenshot(session, window, "e2e-rail-nearby-child.png")
    click_row(session, window, (width - 170, rail_top + 96), "1", rail="nearby", shown="1a")


def click_row(session, window, point, selection, rail, shown):
    """Clicks the rail at `point` once the window has laid out the rail tab
    `rail` for the selection `shown`, and waits for the workbench to select
    `selection`: the selection is written as soon as it changes, but the
    rail lays out its rows on a later turn, and a click that came in
    between would meet the rows of before."""
    session.wait_for_ready(rail=rail, shown=shown)
    session.click(window, *point)
    return session.wait_for_state(selection=selection)


if __name__ == "__main__":
    run_cases(globals())
