"""The Bib tab of the real program: a source found by typing its key gets a
literature note from its "Source Actions" menu, and the new note becomes the
Main Box selection. With SARVINEL_SCREENSHOT_DIR set, the window is saved
there with the source's detail shown and after the note was made."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import CaseFailure, keep_screenshot, literature_notes, make_vault, run_cases, wait_until  # noqa: E402

CARD = ":ZETTEL:\n:type: zettel\n:zettel-id: 1\n:title: Spacing\n:END:\n\n# Spacing\n\nSee [@Kroeger2019].\n"

BIBLIOGRAPHY = """@Article{Kroeger2019,
  author  = {Kr{\\"o}ger, Anneliese and Nu{\\~n}ez, Jos{\\'e}},
  title   = {{Spaced} Retrieval and the Long-Term Retention of Knowledge},
  journal = {Nature Reviews Neuroscience},
  year    = {2019},
  doi     = {10.1038/s41583-019-0221-x}
}

@book{Holloway2005,
  editor = {Beaumont, Claire},
  title  = {Notes on Keeping a Box of Cards},
  year   = {2005}
}
"""


def case_create_literature_note_from_the_tab(app):
    vault = make_vault(app.tmp, {
        "cards/1--spacing.md": CARD,
        "bibliography/bibliography.bib": BIBLIOGRAPHY,
    }, name="Sources")
    session = app(vault=vault)
    window = session.wait_for_title("Sources")
    # With a card selected every row offers "Insert Citation" before its
    # menu, and the menu starts with "Insert Citation With Page".
    # The content starts below the menu bar and the toolbar, where the
    # rail's tab strip begins; the Main Box's first row lies about 100 below.
    top = session.content_top(window)
    session.wait_for_ready(shown="")
    session.click(window, 200, top + 100)
    session.wait_for_state(selection="1")
    # Ctrl+5 shows the Bib tab; its search field lies under the tab strip
    # (36) and the header's inset (12), across the rail at the trailing edge.
    # Keys typed while the Main Box has the focus would reach the card's
    # body (Tab opens it), so nothing is typed until the field has the focus.
    field_x = session.window_width(window) - 170
    session.wait_for_ready(shown="1")
    session.key("ctrl+5")
    session.wait_for_ready(rail="bib")
    session.click_into_field(window, field_x, top + 60, range(top + 40, top + 61))
    session.key("ctrl+a")
    session.type("kroeger2019")
    # The exact key opens the source's detail. The row (its text, then its
    # two buttons) follows the search field in the focus chain: Space on
    # the second button opens the menu, whose second item is "Create
    # Literature Note".
    keep_screenshot(session, window, "e2e-bib-detail.png")
    session.key("Tab", "Tab", "Tab", "space")
    session.key("Down", "Down", "Return")
    session.wait_for_state(selection="Kroeger2019")
    notes = wait_until("a literature note file", lambda: literature_notes(vault))
    if len(notes) != 1:
        raise CaseFailure(f"expected one literature note, found {notes}")
    with open(os.path.join(vault, "cards", notes[0]), encoding="utf-8") as handle:
        text = handle.read()
    if "Kroeger2019" not in text:
        raise CaseFailure(f"the note does not name its source:\n{text}")
    # Neither button of the row wrote into the selected card.
    with open(os.path.join(vault, "cards", "1--spacing.md"), encoding="utf-8") as handle:
        if handle.read() != CARD:
            raise CaseFailure("the selected card was changed")
    keep_screenshot(session, window, "e2e-bib-note.png")


if __name__ == "__main__":
    run_cases(globals())
