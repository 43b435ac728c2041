"""Renaming a card through the title field of its pane: Rename Card puts the
keyboard into the title, Return saves the new title (the card file takes its
new name) and moves on into the body of the same, still open pane, where
typing reaches the renamed file."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import CaseFailure, make_vault, run_cases, type_query, wait_until  # noqa: E402

CARD = """:ZETTEL:
:id: 5B0C1E3A-0000-4000-8000-000000000001
:type: zettel
:zettel-id: 1a
:title: Beta
:END:

# Beta

Knots hold.
"""


def read(path):
    with open(path, encoding="utf-8") as handle:
        return handle.read()


def card_files(cards):
    return sorted(name for name in os.listdir(cards) if name.endswith(".md"))


def case_rename_through_the_title_field(app):
    vault = make_vault(app.tmp, {"cards/1a--beta.md": CARD}, name="Titles")
    cards = os.path.join(vault, "cards")
    session = app(vault=vault)
    session.wait_for_title("Titles")
    type_query(session, "beta")
    session.key("Return", "Return")
    session.wait_for_state(focus="body", selection="1a")

    # Rename Card: the title takes the keyboard with its text selected.
    session.key("ctrl+r")
    session.wait_for_state(focus="title")
    session.type("Rope")
    session.key("Return")
    # Return in a placed card's title goes on into its body.
    session.wait_for_state(focus="body", selection="1a")

    def renamed():
        names = card_files(cards)
        if len(names) != 1 or names[0] == "1a--beta.md":
            return None
        return os.path.join(cards, names[0])

    path = wait_until("the card file under its new name", renamed)
    text = read(path)
    if ":title: Rope" not in text or "Knots hold." not in text:
        raise CaseFailure(f"the renamed card reads:\n{text}")

    # The pane stayed: typing goes on in the same body and reaches the
    # renamed file, not a file under the old name.
    session.key("ctrl+End")
    session.type(" Tight.")
    wait_until("the typed text in the renamed card", lambda: "Knots hold. Tight." in read(path))
    if card_files(cards) != [os.path.basename(path)]:
        raise CaseFailure(f"card files after typing: {card_files(cards)}")
    session.check_running()


if __name__ == "__main__":
    run_cases(globals())
