#include "workbench/SplitViewAutosave.h"

#include <QDataStream>
#include <QHash>
#include <QSettings>
#include <QSplitter>

namespace sarvinel {

namespace {

// The splitter that received each name last. Entries are replaced, never
// removed; one whose splitter is gone yields nothing.
QHash<QString, QPointer<SplitViewAutosave>> &registryEntries()
{
    static QHash<QString, QPointer<SplitViewAutosave>> entries;
    return entries;
}

} // namespace

QList<int> savedSplitterSizes(const QByteArray &state)
{
    // The layout QSplitter::saveState writes: a marker, a version, then the
    // pane sizes.
    constexpr qint32 splitterMarker = 0xff;
    QDataStream stream(state);
    stream.setVersion(QDataStream::Qt_5_0);
    qint32 marker = 0;
    qint32 version = 0;
    QList<int> sizes;
    stream >> marker >> version >> sizes;
    if (stream.status() != QDataStream::Ok || marker != splitterMarker)
        return {};
    return sizes;
}

SplitViewAutosave::SplitViewAutosave(QSplitter *splitter, int minimumPaneCount, QObject *parent)
    : QObject(parent)
    , m_splitter(splitter)
    , m_minimumPaneCount(minimumPaneCount)
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(saveDelayMilliseconds);
    connect(&m_saveTimer, &QTimer::timeout, this, &SplitViewAutosave::saveNow);
    connect(splitter, &QSplitter::splitterMoved, this, [this] {
        if (m_currentName)
            m_saveTimer.start();
    });
}

SplitViewAutosave::~SplitViewAutosave()
{
    // A move made just before the window closed is kept.
    if (m_saveTimer.isActive())
        saveNow();
}

void SplitViewAutosave::setAutosaveName(const std::optional<QString> &name)
{
    m_requestedName = name;
    scheduleAttempt(0);
}

void SplitViewAutosave::clearAutosaveName()
{
    if (m_saveTimer.isActive())
        saveNow();
    m_currentName.reset();
}

int SplitViewAutosave::shownPaneCount() const
{
    if (!m_splitter)
        return 0;
    int shown = 0;
    for (int pane = 0; pane < m_splitter->count(); ++pane) {
        if (!m_splitter->widget(pane)->isHidden())
            ++shown;
    }
    return shown;
}

void SplitViewAutosave::scheduleAttempt(int attempt)
{
    QTimer::singleShot(0, this, [this, attempt] { attemptInstall(attempt); });
}

void SplitViewAutosave::attemptInstall(int attempt)
{
    if (!m_splitter)
        return;
    // A pane being shown may take a few turns to appear.
    if (m_requestedName && shownPaneCount() < m_minimumPaneCount && attempt < maximumRetries) {
        QTimer::singleShot(retryMilliseconds, this, [this, attempt] { scheduleAttempt(attempt + 1); });
        return;
    }
    if (m_requestedName != m_currentName)
        takeName(m_requestedName);
    if (m_requestedName)
        registryEntries().insert(*m_requestedName, this);
}

void SplitViewAutosave::takeName(const std::optional<QString> &name)
{
    if (m_saveTimer.isActive())
        saveNow();
    m_currentName = name;
    if (!name)
        return;
    // The positions saved under the name come back, unless they were saved
    // for another number of panes.
    const QByteArray state = QSettings().value(*name).toByteArray();
    if (!state.isEmpty() && savedSplitterSizes(state).size() == m_splitter->count())
        m_splitter->restoreState(state);
}

void SplitViewAutosave::saveNow()
{
    m_saveTimer.stop();
    if (!m_splitter || !m_currentName)
        return;
    QSettings settings;
    settings.setValue(*m_currentName, m_splitter->saveState());
    // Written through: a process ended by a signal keeps the layout.
    settings.sync();
}

void SplitViewAutosaveRegistry::clearAutosaveName(const QString &name)
{
    if (SplitViewAutosave *autosave = registryEntries().value(name).data())
        autosave->clearAutosaveName();
}

} // namespace sarvinel
