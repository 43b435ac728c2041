#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

namespace sarvinel {

// The name part made from a title: lower case, letters, marks and numbers
// with single hyphens between runs, at most 60 user-perceived characters,
// "untitled" when nothing is left.
QString fileNameSlug(QStringView text);

// Fourteen digits "yyyyMMddHHmmss" in UTC, whatever the machine's zone.
QString compactTimestamp(const QDateTime &moment);

// The ISO 8601 internet date-time in UTC to the second ("2026-12-13T18:03:57Z"),
// as stamped into card drawers.
QString internetDateTime(const QDateTime &moment);

// Trims the text and upper-cases its first letter; characters before that
// letter (digits, punctuation) stay as they are.
QString capitalizingFirstLetter(QStringView text);

} // namespace sarvinel
