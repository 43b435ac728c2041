#pragma once

#include <QByteArrayView>
#include <QStringView>

namespace sarvinel {

// Whether `text` holds `part` as a run of the same UTF-16 code units, exactly
// as QStringView::contains compares case-sensitively; several times faster on
// long texts, which matters when every keystroke scans every card body.
bool containsSubstring(QStringView text, QStringView part);
// The same over bytes.
bool containsSubstring(QByteArrayView text, QByteArrayView part);

} // namespace sarvinel
