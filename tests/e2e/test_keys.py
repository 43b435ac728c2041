"""The workbench's keyboard: typing a query, walking the results with the
arrows and Ctrl+J/K, opening a card's body, Escape and the focus shortcuts,
read back from the runtime-state file."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import make_vault, run_cases, type_query, wait_until  # noqa: E402


def placed_card(number, address, title):
    return f""":ZETTEL:
:id: 5B0C1E3A-0000-4000-8000-00000000000{number}
:type: zettel
:zettel-id: {address}
:title: {title}
:END:

# {title}
"""


CARDS = {
    "cards/1--alpha-one.md": placed_card(1, "1", "Alpha one"),
    "cards/2--alpha-two.md": placed_card(2, "2", "Alpha two"),
    "cards/3--beta-three.md": placed_card(3, "3", "Beta three"),
    "cards/4--alpha-four.md": placed_card(4, "4", "Alpha four"),
}


def case_search_field_and_result_list(app):
    session = app(vault=make_vault(app.tmp, CARDS, name="Keys"))
    session.wait_for_title("Keys")
    session.wait_for_state(focus="search", selection="", query="")

    type_query(session, "alpha")
    session.wait_for_state(focus="search")
    # Return selects the top result and hands the keyboard to the list.
    session.key("Return")
    session.wait_for_state(focus="resultList", selection="1")
    session.key("Down")
    session.wait_for_state(selection="2")
    session.key("Down")
    session.wait_for_state(selection="4")
    # The last row stays selected: no wrap-around to the top. The Up after
    # it, still in the list, steps back to 2, which it reaches from 4 only.
    session.key("Down", "Up")
    session.wait_for_state(selection="2")
    session.key("ctrl+j")
    session.wait_for_state(selection="4", focus="resultList")

    # Escape in the list empties the query and focuses the search field.
    session.key("Escape")
    session.wait_for_state(focus="search", query="", selection="4")
    type_query(session, "beta")
    session.key("Return")
    session.wait_for_state(focus="resultList", selection="3")
    session.key("Return")
    session.wait_for_state(focus="body", selection="3", query="beta")


def case_escape_in_title_and_body_keeps_the_query(app):
    vault = make_vault(app.tmp, CARDS, name="Keys")
    session = app(vault=vault)
    session.wait_for_title("Keys")
    type_query(session, "beta")
    session.key("Return", "Return")
    session.wait_for_state(focus="body", selection="3", query="beta")

    def cards_text():
        # The card files only: a save writes a hidden temporary file beside
        # its card and renames it over the card, so one listed may be gone.
        folder = os.path.join(vault, "cards")
        texts = []
        for name in sorted(os.listdir(folder)):
            if name.startswith(".") or not name.endswith(".md"):
                continue
            try:
                with open(os.path.join(folder, name), encoding="utf-8") as handle:
                    texts.append(handle.read())
            except FileNotFoundError:
                continue
        return "".join(texts)

    # Escape clears nothing, in the body as in the title. What is typed
    # after each Escape reaches the card: the field kept the keyboard.
    session.key("Escape")
    session.type("!")
    wait_until("the text typed after Escape in the body", lambda: "!" in cards_text())
    # Rename Card moves the focus to the title.
    session.key("ctrl+r")
    session.wait_for_state(focus="title", query="beta")
    session.key("Escape", "End")
    session.type("?")
    session.key("Return")
    wait_until("the title typed after Escape", lambda: ":title: Beta three?\n" in cards_text())
    session.wait_for_state(focus="body", query="beta", selection="3")
    session.key("ctrl+l")
    session.wait_for_state(focus="search", query="beta", selection="3")
    # Tab in the search field submits like Return.
    session.key("Tab")
    session.wait_for_state(focus="resultList", selection="3")


def case_click_a_result_row(app):
    session = app(vault=make_vault(app.tmp, CARDS, name="Keys"))
    window = session.wait_for_title("Keys")
    type_query(session, "alpha")
    # The second row of the result list, below the menu bar, the toolbar,
    # the filter field and the header line; a click selects it and hands the
    # keyboard to the list.
    top = session.content_top(window)
    session.xdotool("mousemove", "--window", window, "300", str(top + 156), "click", "1")
    session.wait_for_state(focus="resultList", selection="2", query="alpha")
    session.key("Up")
    session.wait_for_state(selection="1")
    session.key("Return")
    session.wait_for_state(focus="body", selection="1")


if __name__ == "__main__":
    run_cases(globals())
