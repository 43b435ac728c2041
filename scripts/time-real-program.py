#!/usr/bin/env python3
"""Times the real program under a virtual X display, from outside.

    time-real-program.py start BUILD_DIR VAULT [--runs N]
        From the process's start until the vault's cards are listed, each run
        followed at once by the core's load of the same folder (BUILD_DIR/
        bench/load_vault_once), so that both meet the machine as busy: what
        the program adds to the load. On a machine whose load swings, take
        the median of several runs. The cards count as listed when a
        key typed as soon as the window shows reaches the Main Box filter,
        which appears with the loaded list (the runtime-state file says so).
        One untimed load of the folder comes first, so that no run reads
        it from the disk while its core load finds it cached.

    time-real-program.py memory BUILD_DIR VAULT [--runs N]
        The peak resident memory (VmHWM) of the whole process over the
        vault's bytes on disk, from the process's start until the vault is
        listed and the program has gone quiet after it (its background work
        on the loaded index done), together with the resident memory it
        then holds.

    time-real-program.py large-card BUILD_DIR VAULT [--card-bytes B] [--body KIND] [--runs N]
        The growth of the peak resident memory (VmHWM) of the whole process
        while a large card is opened from the Main Box and twenty letters
        are typed into its body from the moment it is chosen, ten a second,
        as a multiple of the card file's bytes: from the resident memory of
        the quiet program with the card's title in the filter, until the
        letters are saved and the program has gone quiet again. The card
        (B bytes, default just under the parse limit, of Markdown with every
        kind of element the editor presents and a link every 80 bytes; with
        --body prose, the bodies of the vault's own cards one after another,
        as ordinary writing) is written into the vault's cards folder for
        each run and removed after.

    time-real-program.py idle BUILD_DIR VAULT [--seconds S] [--runs N]
        The processor time and the wakeups of the whole process while it sits
        idle on a listed vault, read from /proc over S seconds (default 30):
        first with the workbench alone and its Main Box filter focused, as
        after every start, then with the workbench, the Writing Assembly and
        the Vault Map open. Each state is measured once the text caret has
        come to rest (it stops blinking 10 seconds after the last input, as
        on the desktop). N runs (default 3), each with its own program.

BUILD_DIR is a build folder (build/Release). Each run gets its own X server,
home and settings, as the end-to-end cases do; the load average is printed
with every figure. Generate vaults with BUILD_DIR/bench/generate_vault.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness import Case, type_query, wait_until  # noqa: E402

# The key typed at the window's first showing; any that matches no command.
PROBE_KEY = "z"
STATE_POLL_SECONDS = 0.002
# The caret stops blinking 10 s after the last key or click; a little more
# lets the last turn and the windows' first paints settle.
CARET_REST_SECONDS = 12


def load_average():
    with open("/proc/loadavg") as handle:
        return handle.read().split()[0]


def wait_for_window(session, timeout=60):
    """The workbench's window id, as soon as the window exists."""
    return wait_until("the workbench window", lambda: session.window_ids()[0] if session.window_ids() else None,
                      timeout=timeout)


def wait_for_query(session, query, timeout=600):
    """Polls the runtime-state file finely until its query is `query`."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        text = session.state_text() or ""
        if f"\nquery={query}" in text:
            return time.monotonic()
        session.check_running()
        time.sleep(STATE_POLL_SECONDS)
    raise RuntimeError(f"the query {query!r} never reached the filter")


def core_load_milliseconds(build_dir, vault):
    output = subprocess.run([os.path.join(build_dir, "bench", "load_vault_once"), vault], check=True,
                            capture_output=True, text=True).stdout
    fields = dict(line.split("=", 1) for line in output.split())
    return float(fields["load_ms"]), int(fields["cards"])


def time_start(build_dir, vault, runs):
    binary = os.path.join(build_dir, "sarvinel")
    # A vault that other work pushed out of the page cache is read from the
    # disk by the first run alone (three times as long at 30,000 cards),
    # while the core's load right after it finds it cached: one untimed load
    # first, so that every run and its core load meet the same cache.
    warm_ms, _ = core_load_milliseconds(build_dir, vault)
    print(f"warm-up load {warm_ms:.0f} ms; load average {load_average()}", flush=True)
    listed, core, ratios = [], [], []
    for run in range(runs):
        case = Case(binary, "time-start")
        try:
            started = time.monotonic()
            session = case(vault=vault)
            wait_for_window(session)
            session.type(PROBE_KEY)
            shown = wait_for_query(session, PROBE_KEY)
            session.stop()
        finally:
            case.close(keep=False)
        listed_ms = (shown - started) * 1000
        core_ms, cards = core_load_milliseconds(build_dir, vault)
        listed.append(listed_ms)
        core.append(core_ms)
        ratios.append(listed_ms / core_ms)
        print(f"run {run + 1}: {cards} cards listed after {listed_ms:.0f} ms from the process's start; "
              f"core load {core_ms:.0f} ms; {listed_ms / core_ms:.2f}x; load average {load_average()}", flush=True)

    def spread(values, unit=""):
        return f"median {statistics.median(values):.2f}{unit} (min {min(values):.2f}, max {max(values):.2f})"

    print(f"start to listed: {spread(listed, ' ms')}")
    print(f"core load:       {spread(core, ' ms')}")
    print(f"ratio:           {spread(ratios)}")


def process_ticks(pid):
    """User and system clock ticks of the whole process, all threads."""
    with open(f"/proc/{pid}/stat") as handle:
        fields = handle.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def context_switches(pid):
    """Voluntary and involuntary switches of each thread, by thread id: each
    wakeup of a sleeping thread ends in one."""
    switches = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as handle:
                switches[task] = sum(int(line.split()[1]) for line in handle
                                     if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")))
        except FileNotFoundError:
            continue
    return switches


def switches_between(before, after):
    """The switches of the threads that lived through the whole span."""
    return sum(after[task] - before[task] for task in before if task in after)


def folder_bytes(folder):
    return sum(os.path.getsize(os.path.join(parent, name))
               for parent, _, names in os.walk(folder) for name in names)


def memory_kilobytes(pid):
    """VmHWM and VmRSS of a process, in kilobytes."""
    with open(f"/proc/{pid}/status") as handle:
        fields = dict(line.split(":", 1) for line in handle if ":" in line)
    return int(fields["VmHWM"].split()[0]), int(fields["VmRSS"].split()[0])


def wait_until_quiet(pid, window_seconds=2.0, busy_share=0.05, timeout=300):
    """Until the process has used under 5 % of a core over a whole window:
    what it does in the background after the list is shown counts too,
    while its timers at rest do not keep it from counting as quiet."""
    deadline = time.monotonic() + timeout
    ticks_per_second = os.sysconf("SC_CLK_TCK")
    window_start, window_ticks = time.monotonic(), process_ticks(pid)
    while time.monotonic() < deadline:
        time.sleep(window_seconds)
        now, ticks = time.monotonic(), process_ticks(pid)
        if ticks - window_ticks <= busy_share * (now - window_start) * ticks_per_second:
            return
        window_start, window_ticks = now, ticks
    raise RuntimeError("the program never went quiet")


def measure_memory(build_dir, vault, runs):
    binary = os.path.join(build_dir, "sarvinel")
    vault_bytes = folder_bytes(vault)
    peaks, held = [], []
    for run in range(runs):
        case = Case(binary, "memory")
        try:
            session = case(vault=vault)
            wait_for_window(session)
            session.type(PROBE_KEY)
            wait_for_query(session, PROBE_KEY)
            wait_until_quiet(session.process.pid)
            peak_kb, resident_kb = memory_kilobytes(session.process.pid)
            session.check_running()
            session.stop()
        finally:
            case.close(keep=False)
        peaks.append(peak_kb * 1024 / vault_bytes)
        held.append(resident_kb * 1024 / vault_bytes)
        print(f"run {run + 1}: peak {peak_kb / 1024:.1f} MB = {peaks[-1]:.3f}x the vault's "
              f"{vault_bytes / 1e6:.1f} MB; resident when quiet {resident_kb / 1024:.1f} MB = {held[-1]:.3f}x; "
              f"load average {load_average()}", flush=True)
    print(f"peak:     median {statistics.median(peaks):.3f}x (min {min(peaks):.3f}, max {max(peaks):.3f})")
    print(f"resident: median {statistics.median(held):.3f}x (min {min(held):.3f}, max {max(held):.3f})")


def reset_peak_memory(pid):
    """Starts the process's VmHWM anew from its resident memory now."""
    with open(f"/proc/{pid}/clear_refs", "w") as handle:
        handle.write("5")


LARGE_CARD_TITLE = "Measured large card"
LARGE_CARD_FILE = "9999999--measured-large-card.md"
# The body of the workbench benchmarks' long card, paragraph for paragraph.
LARGE_CARD_PARAGRAPH = ("## Section on *memory* and notes\n\n"
                        "A thought with **strong words**, *emphasis*, ~~struck~~ text and `inline code`, "
                        "linking [[4a1]] and [[12b | a label]] and citing [@doe2020, p. 12] in the middle.\n\n"
                        "- a list item with [[7c]]\n"
                        "- another one, [see](https://example.org)\n\n")
LARGE_CARD_LETTERS = "abcdefghijklmnopqrst"
LETTER_PAUSE_SECONDS = 0.1


def card_body(path):
    """The text of a card file after its metadata drawer."""
    with open(path, encoding="utf-8") as handle:
        text = handle.read()
    drawer_end = text.find("\n:END:\n")
    return text[drawer_end + len("\n:END:\n"):] if drawer_end >= 0 else text


def prose_paragraphs(vault):
    """The vault's card bodies, enough of them to repeat into any size."""
    cards = os.path.join(vault, "cards")
    names = sorted(name for name in os.listdir(cards) if name.endswith(".md") and name != LARGE_CARD_FILE)
    text = "".join(card_body(os.path.join(cards, name)).strip() + "\n\n" for name in names[:2000])
    if not text:
        raise RuntimeError(f"{cards} holds no cards to take prose from")
    return text


def large_card_text(size, paragraph=LARGE_CARD_PARAGRAPH):
    head = (":ZETTEL:\n:id: 0C0FFEE0-0000-4000-8000-000000000001\n:type: zettel\n:zettel-id: 9999999\n"
            f":title: {LARGE_CARD_TITLE}\n:created: 2026-01-01T00:00:00Z\n:updated: 2026-01-01T00:00:00Z\n"
            f":END:\n\n# {LARGE_CARD_TITLE}\n\n")
    tail = "![figure](../images/figure.png)\n[paper](../attachments/paper.pdf)"
    body_bytes = size - len(head.encode()) - len(tail.encode())
    paragraph_bytes = paragraph.encode()
    body = paragraph_bytes * (body_bytes // len(paragraph_bytes))
    body += paragraph_bytes[:body_bytes - len(body)].decode("utf-8", "ignore").rsplit("\n", 1)[0].encode()
    return head.encode() + body + b"\n" + tail.encode()


def measure_large_card(build_dir, vault, card_bytes, body, runs):
    binary = os.path.join(build_dir, "sarvinel")
    card = os.path.join(vault, "cards", LARGE_CARD_FILE)
    if os.path.exists(card):
        raise RuntimeError(f"{card} is there already")
    text = large_card_text(card_bytes, prose_paragraphs(vault) if body == "prose" else LARGE_CARD_PARAGRAPH)
    growths = []
    for run in range(runs):
        with open(card, "wb") as handle:
            handle.write(text)
        case = Case(binary, "large-card")
        try:
            session = case(vault=vault)
            wait_for_window(session)
            type_query(session, LARGE_CARD_TITLE)
            pid = session.process.pid
            wait_until_quiet(pid)
            _, before_kb = memory_kilobytes(pid)
            reset_peak_memory(pid)
            session.key("Return")
            session.key("Tab")
            # A quick typist's pace, so that the letters come while the
            # body goes in, not all in its first turns.
            for letter in LARGE_CARD_LETTERS:
                session.type(letter)
                time.sleep(LETTER_PAUSE_SECONDS)
            wait_until("the letters saved", lambda: os.path.getsize(card) >= len(text) + len(LARGE_CARD_LETTERS),
                       timeout=600)
            wait_until_quiet(pid)
            peak_kb, resident_kb = memory_kilobytes(pid)
            session.check_running()
            session.stop()
        finally:
            case.close(keep=False)
            os.remove(card)
        growths.append((peak_kb - before_kb) * 1024 / len(text))
        print(f"run {run + 1}: resident {before_kb / 1024:.1f} MB before, peak {peak_kb / 1024:.1f} MB, "
              f"{resident_kb / 1024:.1f} MB when quiet; peak growth {growths[-1]:.2f}x the card's "
              f"{len(text) / 1e6:.1f} MB; load average {load_average()}", flush=True)
    print(f"peak growth: median {statistics.median(growths):.2f}x (min {min(growths):.2f}, max {max(growths):.2f})")


def idle_load(pid, seconds):
    """The share of a core and the wakeups a second of the whole process
    over the next `seconds`."""
    ticks, switches, start = process_ticks(pid), context_switches(pid), time.monotonic()
    time.sleep(seconds)
    ticks = process_ticks(pid) - ticks
    switches = switches_between(switches, context_switches(pid))
    elapsed = time.monotonic() - start
    return 100 * ticks / os.sysconf("SC_CLK_TCK") / elapsed, switches / elapsed


def idle_run(build_dir, vault, seconds):
    """One program: its idle load with the workbench alone, then with the
    three windows open, as {state: (percent of a core, wakeups a second)}."""
    binary = os.path.join(build_dir, "sarvinel")
    case = Case(binary, "time-idle")
    figures = {}
    try:
        session = case(vault=vault)
        workbench = wait_for_window(session)
        session.type(PROBE_KEY)
        wait_for_query(session, PROBE_KEY)
        pid = session.process.pid
        time.sleep(CARET_REST_SECONDS)
        figures["workbench alone"] = idle_load(pid, seconds)
        # A bare X server activates no window: the workbench gets the focus
        # back by hand before the second window's key.
        for key, title in (("ctrl+6", "Writing Assembly"), ("ctrl+7", "Vault Map")):
            session.xdotool("windowfocus", "--sync", workbench)
            session.key(key)
            session.wait_for_title(title, timeout=120)
        # The windows' first layouts and paints, the map's first frame.
        time.sleep(CARET_REST_SECONDS)
        figures["three windows"] = idle_load(pid, seconds)
        session.check_running()
        session.stop()
    finally:
        case.close(keep=False)
    return figures


def time_idle(build_dir, vault, seconds, runs):
    results = {}
    for run in range(runs):
        for state, (percent, wakeups) in idle_run(build_dir, vault, seconds).items():
            results.setdefault(state, []).append((percent, wakeups))
            print(f"run {run + 1}, {state}: {percent:.3f} % of a core, {wakeups:.1f} wakeups a second over "
                  f"{seconds:.0f} s; load average {load_average()}", flush=True)
    for state, figures in results.items():
        percents = [percent for percent, _ in figures]
        wakeups = [count for _, count in figures]
        print(f"{state}: median {statistics.median(percents):.3f} % of a core (min {min(percents):.3f}, "
              f"max {max(percents):.3f}), median {statistics.median(wakeups):.1f} wakeups a second "
              f"(min {min(wakeups):.1f}, max {max(wakeups):.1f})")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("what", choices=("start", "memory", "large-card", "idle"))
    parser.add_argument("build_dir")
    parser.add_argument("vault")
    parser.add_argument("--runs", type=int, help="5 for start, 3 for the others")
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--card-bytes", type=int, default=(8 << 20) - (64 << 10),
                        help="the large card's size, for large-card")
    parser.add_argument("--body", choices=("dense", "prose"), default="dense",
                        help="the large card's body: link-dense Markdown or the vault's own prose")
    arguments = parser.parse_args()
    build_dir = os.path.abspath(arguments.build_dir)
    vault = os.path.abspath(arguments.vault)
    if arguments.what == "start":
        time_start(build_dir, vault, arguments.runs or 5)
    elif arguments.what == "memory":
        measure_memory(build_dir, vault, arguments.runs or 3)
    elif arguments.what == "large-card":
        measure_large_card(build_dir, vault, arguments.card_bytes, arguments.body, arguments.runs or 3)
    else:
        time_idle(build_dir, vault, arguments.seconds, arguments.runs or 3)


if __name__ == "__main__":
    main()
