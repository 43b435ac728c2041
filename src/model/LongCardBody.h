#pragma once

#include <QtGlobal>

namespace sarvinel {

// The sizes at which a card body is handled as a long one, in one table:
// each row says what changes from that size on, and why. Lengths are in
// UTF-16 units, the unit of the editor's text, unless a row says bytes.
// The parse limit itself (8 MB of UTF-8) is `defaultCardBodyParseLimit`
// in CardBodyParseLimit.h, which a test can lower.
namespace LongCardBody {

// --- the highlighting ----------------------------------------------------

// From here a body is parsed for its highlighting off the main thread (its
// first parse too: a parse took a tenth of a second per megabyte), and its
// blocks are given their formats as they are first shown, never all at once.
inline constexpr qsizetype backgroundParseLength = 32 * 1024;

// A change of the editor's document that puts in more than this (a body
// going in, a long paste) is not followed unit by unit: the whole text is
// read once it is asked for, and the next parse hands the heaps' freed pages
// back. A keystroke's change is followed, so it never copies the body.
inline constexpr qsizetype followedChangeLength = 64 * 1024;

// From here the highlighter's copy of the text, when an edit finds it shared
// (with the draft, with the parse of the edit before), is written into the
// buffer of the text before that edit rather than into a new one
// (SpareTextBuffer): each keystroke otherwise wrote the whole body into
// newly allocated pages. The spares are made ready when the editor takes the
// keyboard, so that the first keystrokes find them too. Up to the
// longest: the three spares kept hold three times the text's memory, too
// much beside a body of many megabytes.
inline constexpr qsizetype shortestSparedTextLength = 32 * 1024;
inline constexpr qsizetype longestSparedTextLength = 2 * 1024 * 1024;

// From here a parse made off the main thread hands the pages it freed back
// to the system before and after it: that thread's heap would otherwise
// keep tens of megabytes for nothing. A save of a body this long does the
// same before and after it reads the card back (the check of the file and
// the read-back each parse the whole card), and once more a second after
// the window took the saved card in (the earlier value is let go then).
inline constexpr qsizetype heapHandBackLength = 512 * 1024;

// --- the references ---------------------------------------------------------

// From here a body's parse makes equal texts of its references one shared
// string (RepeatedTexts): a long body names the same targets, keys and
// destinations thousands of times. Below it the lookups would cost a short
// body's parse more than its few strings take.
inline constexpr qsizetype repeatedTextsSharedLength = 64 * 1024;

// --- the editor's document -----------------------------------------------

// A replacement of the editor's text that puts in at least this much is a
// load of the text rather than an edit: it goes in with the undo history
// off (several times faster) and its blocks unformatted.
inline constexpr qsizetype wholesaleReplacementLength = 32 * 1024;

// Up to this many characters the editor's text is laid out whole for its
// height, exactly; a longer text gives its blocks an estimate from their
// length until they are shown (laying out a megabyte took most of a second
// and many times its size).
inline constexpr qsizetype exactHeightLength = 32 * 1024;

// --- going in over several turns -------------------------------------------

// A body longer than this goes into the editor a step per turn of the event
// loop, read-only meanwhile, keys typed then held (LongBodyLoader).
inline constexpr qsizetype steppedLoadLength = 256 * 1024;

// The first step shares its turn with the pane being built: a small one.
inline constexpr qsizetype firstLoadStepLength = steppedLoadLength / 4;

// Later steps are sized by how long the last one took, within these bounds:
// at least enough that the steps' own cost stays small, at most so much
// that one fast step does not make a long one.
inline constexpr qsizetype shortestLoadStepLength = 8 * 1024;
inline constexpr qsizetype longestLoadStepLength = 1024 * 1024;

// How much of the main thread's processor time the stepped work of one turn
// may take in all: the loader's steps and the laying of a parse's formats
// over the blocks share it (MainThreadTurnBudget). Processor time rather
// than the clock: a step that waited for a core on a busy machine would
// otherwise make the next ones small, and many small steps cost more.
inline constexpr qint64 turnBudgetNanoseconds = 8'000'000;

// --- the index ------------------------------------------------------------

// A save that changes only a card's body leaves the index's tables of cards
// and its neighbourhoods with the card's earlier value until another program
// changes the file or the vault is loaded again (the echo of the window's own
// save is not read back): copying those tables for every keystroke's save of
// a large vault costs more than the earlier value. From this length of the
// earlier body on, the tables take the saved card as well: after a second
// save they would otherwise hold an earlier saved body and its references
// beside the current one and the one loaded, which the list of cards keeps.
inline constexpr qsizetype everyTableReplacedLength = 1024 * 1024;

// --- beyond the parse limit --------------------------------------------------

// The most of a body beyond the parse limit that the editor shows,
// read-only, above a notice that offers its file to another application.
inline constexpr qsizetype unparsedShownLength = 256 * 1024;

} // namespace LongCardBody

} // namespace sarvinel
