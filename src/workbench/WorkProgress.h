#pragma once

#include <QString>

namespace sarvinel {

// Long work the window shows while it runs: what it is doing and how far it
// got, in steps done of all steps.
struct WorkProgress {
    // "Exporting physical Duduradiduza"
    QString title;
    int done = 0;
    // 0 while the number of steps is not known yet.
    int total = 0;
    // Whether a cancel was asked for; the work stops at its next step.
    bool isCancelling = false;

    bool operator==(const WorkProgress &) const = default;

    // "12 of 74", or nothing while the total is unknown.
    QString countText() const;
};

} // namespace sarvinel
