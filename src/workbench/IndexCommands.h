#pragma once

#include "model/CardKinds.h"
#include "store/IndexEntry.h"

#include <QObject>
#include <QString>

namespace sarvinel {

class CommandFrame;
class WorkbenchState;

// Filing placed cards under Index terms and taking them out again. The
// entry files are written on the window's command lane, one command after
// the other, so two quick additions to one term keep both entry points.
// After each change the Index is refreshed with the card selected; the rail
// keeps its tab, query and term field.
class IndexCommands final : public QObject {
    Q_OBJECT

public:
    IndexCommands(WorkbenchState &state, CommandFrame &frame, QObject *parent = nullptr);

    // Files the selected placed card under `term`, handed over as typed:
    // the writer trims it and refuses a blank one.
    void addSelectedCardToIndex(const QString &term);
    // Takes every entry point of `card` out of `entry`; an entry left with
    // none goes to the Trash. Asks nothing: the caller confirms.
    void removeCardFromIndex(const ZettelCard &card, const IndexEntry &entry);

private:
    WorkbenchState &m_state;
    CommandFrame &m_frame;
};

} // namespace sarvinel
