"""Work that cannot be saved is never thrown away unasked: in a vault that
turned read-only, a failing autosave alerts once, the card shows the text
that could not be saved when it is opened again, quitting asks first
("Quit Anyway" / "Cancel") and Cancel keeps the program and the text, and
so does opening another vault; a termination signal still ends the
program at once. A vault that is
read-only when it opens says so in its status line.

Making a folder read-only for the superuser takes a read-only bind mount;
where mounting is not allowed the cases are skipped."""

import contextlib
import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import (  # noqa: E402
    CaseFailure, CaseSkipped, keep_screenshot, make_vault, placed_card, run_cases, type_query, wait_until)


@contextlib.contextmanager
def read_only(folder):
    """Makes `folder` read-only while the block runs; yields False when this
    machine cannot do that (the case is then skipped)."""
    if os.geteuid() != 0:
        modes = {}
        for root, dirs, files in os.walk(folder):
            for name in [root, *(os.path.join(root, entry) for entry in files)]:
                modes[name] = os.stat(name).st_mode
                os.chmod(name, modes[name] & ~0o222)
        try:
            yield True
        finally:
            for name, mode in modes.items():
                os.chmod(name, mode)
        return
    bound = subprocess.run(["mount", "--bind", folder, folder], capture_output=True).returncode == 0
    if bound and subprocess.run(["mount", "-o", "remount,ro,bind", folder], capture_output=True).returncode != 0:
        subprocess.run(["umount", folder], capture_output=True)
        bound = False
    try:
        yield bound
    finally:
        if bound:
            subprocess.run(["umount", folder], capture_output=True)


# The warning orange of the light palette.
ORANGE = (222, 120, 0)


def read(path):
    with open(path, encoding="utf-8") as handle:
        return handle.read()


def click_into_body(session, window):
    """Clicks into the card body, below its text. Without a window manager a
    window is active again after a dialog closed only once clicked, as a
    user would."""
    session.xdotool("mousemove", "--window", window, "600", "650")
    session.xdotool("click", "1")
    session.wait_for_state(focus="body")


def window_titled(session, title):
    return any(session.xdotool("getwindowname", wid, check=False) == title for wid in session.window_ids())


def open_first_card(app, vault, title):
    """Starts the application on `vault`, whose window has `title`, with the
    caret at the end of its first card's body; returns the session, its
    window and the card's file."""
    session = app(vault=vault)
    window = session.wait_for_title(title)
    session.wait_for_state(selection=lambda s: len(s) == 14 and s.isdigit())
    cards = os.path.join(vault, "cards")
    card = os.path.join(cards, os.listdir(cards)[0])
    session.xdotool("windowactivate", "--sync", window, check=False)
    click_into_body(session, window)
    session.key("ctrl+End")
    return session, window, card


def type_through_failing_save(session, words):
    """Types `words` into a body whose saves fail, and dismisses the one
    alert the failing autosave shows."""
    session.type(words)
    session.wait_for_title("Card Error")
    session.key("Return")
    wait_until("the alert closed", lambda: not window_titled(session, "Card Error"))


def case_quit_asks_before_discarding_unsaved_text(app):
    vault = make_vault(app.tmp, {}, name="Unsaved")
    session, window, card = open_first_card(app, vault, "Unsaved")
    with read_only(vault) as ready:
        if not ready:
            raise CaseSkipped("the vault cannot be made read-only here")
        # The failing autosave alerts once; dismissed, the typing goes on.
        type_through_failing_save(session, " Unsaved words")
        click_into_body(session, window)
        session.key("ctrl+End")
        session.type(" and more")

        # Quit asks; Cancel keeps the program running with the text.
        session.key("ctrl+q")
        question = session.wait_for_title("Unsaved Changes")
        keep_screenshot(session, question, "unsaved-work-question.png")
        session.key("Escape")
        wait_until("the question closed", lambda: not window_titled(session, "Unsaved Changes"))
        session.check_running()
        session.wait_for_title("Unsaved")

        # A termination signal never waits on a question, not even on one
        # that is open.
        click_into_body(session, window)
        session.key("ctrl+q")
        session.wait_for_title("Unsaved Changes")
        session.process.send_signal(signal.SIGTERM)
        code = session.process.wait(timeout=30)
        if code != 0:
            raise CaseFailure(f"the application ended with code {code}:\n{session.output()}")
        assert "Unsaved words" not in read(card), read(card)


def case_text_that_could_not_be_saved_is_shown_again_and_kept(app):
    vault = make_vault(app.tmp, {"cards/1--lamp.md": placed_card("1", "Lamp", body="Old body."),
                                 "cards/2--rope.md": placed_card("2", "Rope", body="Rope body.")}, name="Owed")
    session = app(vault=vault)
    window = session.wait_for_title("Owed")
    card = os.path.join(vault, "cards", "1--lamp.md")

    def open_card(title, address):
        type_query(session, title)
        session.key("Return")
        session.wait_for_state(selection=address)
        click_into_body(session, window)
        session.key("ctrl+End")

    open_card("Lamp", "1")
    with read_only(vault) as ready:
        if not ready:
            raise CaseSkipped("the vault cannot be made read-only here")
        type_through_failing_save(session, " First words")
        # The alert's window took the keyboard; a click gives it back.
        click_into_body(session, window)
        # Opened again after another card, the body goes on from the words
        # typed, not from the file's older text.
        open_card("Rope", "2")
        open_card("Lamp", "1")
        keep_screenshot(session, window, "unsaved-text-shown-again.png")
        session.type(" and more")

    # Writable again: the quit writes all of it and asks nothing.
    session.key("ctrl+q")
    code = session.process.wait(timeout=60)
    if code != 0:
        raise CaseFailure(f"the application ended with code {code}:\n{session.output()}")
    assert "Old body. First words and more" in read(card), read(card)
    assert not os.path.exists(os.path.join(vault, ".duduradiduza", "conflicts")), os.listdir(vault)


def case_opening_another_vault_asks_before_discarding_unsaved_text(app):
    vault = make_vault(app.tmp, {}, name="Unsaved")
    other = make_vault(app.tmp, {"cards/1--one.md": ":ZETTEL:\n:id: A-1\n:type: zettel\n:zettel-id: 1\n"
                                 ":title: One\n:END:\n\n# One\n"}, name="Other")
    session, window, card = open_first_card(app, vault, "Unsaved")
    with read_only(vault) as ready:
        if not ready:
            raise CaseSkipped("the vault cannot be made read-only here")
        type_through_failing_save(session, " Kept words")

        # Opening another vault asks; Cancel keeps this vault and the text.
        click_into_body(session, window)
        session.key("ctrl+o")
        # The panel is shown a moment before it takes the keyboard.
        session.wait_for_keyboard(session.wait_for_title("Open Duduradiduza Vault"))
        session.type(other)
        session.key("Return")
        question = session.wait_for_title("Unsaved Changes")
        keep_screenshot(session, question, "unsaved-work-open-vault-question.png")
        session.key("Escape")
        wait_until("the question closed", lambda: not window_titled(session, "Unsaved Changes"))

    # With the vault writable again, opening the other vault first saves
    # the text that Cancel kept, and asks nothing.
    click_into_body(session, window)
    session.key("ctrl+o")
    session.wait_for_keyboard(session.wait_for_title("Open Duduradiduza Vault"))
    session.type(other)
    session.key("Return")
    session.wait_for_title("Other")
    assert "Kept words" in read(card), read(card)
    assert not window_titled(session, "Unsaved Changes")


def case_read_only_vault_says_so_in_its_status(app):
    vault = make_vault(app.tmp, {"cards/1--one.md": ":ZETTEL:\n:id: A-1\n:type: zettel\n:zettel-id: 1\n"
                                 ":title: One\n:END:\n\n# One\n"}, name="Locked")
    with read_only(vault) as ready:
        if not ready:
            raise CaseSkipped("the vault cannot be made read-only here")
        session = app(vault=vault)
        window = session.wait_for_title("Locked")
        session.wait_for_state(focus=lambda f: f != "")
        # The status line's lock and text take the warning orange, where a
        # vault that takes changes shows a green "Ready".
        height = int(dict(line.split("=") for line in session.xdotool(
            "getwindowgeometry", "--shell", window).splitlines())["HEIGHT"])

        def orange_footer():
            found = session.find_color(window, ORANGE, tolerance=8)
            return found if found and found[1] > height - 40 else None

        wait_until("the read-only notice in the status line", orange_footer)
        keep_screenshot(session, window, "read-only-vault.png")
        # Ended before the folder takes changes again.
        session.stop()


if __name__ == "__main__":
    run_cases(globals())
