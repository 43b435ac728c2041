/*
 * Computes a changed body and the selection to show in it, leaving the given body untouched.
 */
#include "search/CardBodyEditing.h"

namespace sarvinel {

namespace {

const QString strikethroughMarker = QStringLiteral("~~");

} // namespace

std::optional<BodyWithSelection> replacingRange(TextRange range, const QString &replacement, const QString &body)
{
    if (!range.isValidIn(body.size()))
        return std::nullopt;
    QString result = body;
    result.replace(range.location, range.length, replacement);
    // Replacing 3 units at 2 by "abcde" puts the caret at 7.
    return BodyWithSelection{result, TextRange{range.location + replacement.size(), 0}};
}

std::optional<BodyWithSelection> toggleStrikethrough(const QString &body, TextRange selection)
{
    if (selection.length < 1 || !selection.isValidIn(body.size()))
        return std::nullopt;
    const qsizetype location = selection.location;
    const qsizetype length = selection.length;
    const QString selected = body.mid(location, length);

    QString result = body;
    // Four units are the least that hold two separate markers; "~~~" also starts and ends with
    // one, but the two overlap. Selecting just "~~~~" leaves an empty selection.
    if (length >= 4 && selected.startsWith(strikethroughMarker) && selected.endsWith(strikethroughMarker)) {
        result.replace(location, length, selected.mid(2, length - 4));
        return BodyWithSelection{result, TextRange{location, length - 4}};
    }
    // Both sides need two units, or the slice would reach past the body. With "ab" selected in
    // "~~ab~~" the selection moves from 2 to 0.
    if (location >= 2 && body.size() - (location + length) >= 2
        && QStringView(body).mid(location - 2, length + 4) == strikethroughMarker + selected + strikethroughMarker) {
        result.replace(location - 2, length + 4, selected);
        return BodyWithSelection{result, TextRange{location - 2, length}};
    }
    result.replace(location, length, strikethroughMarker + selected + strikethroughMarker);
    // The selection moves past the opening marker, so a second toggle takes the branch above and
    // restores the body.
    return BodyWithSelection{result, TextRange{location + 2, length}};
}

} // namespace sarvinel
