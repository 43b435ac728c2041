#include "card/CardBodyDraft.h"

#include "model/LineViews.h"
#include "search/CardBodyInsertion.h"

namespace sarvinel {

CardBodyDraft::CardBodyDraft(int autosaveMilliseconds, QObject *parent)
    : QObject(parent)
{
    m_autosaveTimer.setSingleShot(true);
    m_autosaveTimer.setInterval(autosaveMilliseconds);
    connect(&m_autosaveTimer, &QTimer::timeout, this, [this] {
        performAutosave();
        handleChange();
        emit autosaved();
    });
}

void CardBodyDraft::load(const QString &documentID, const QString &storedText)
{
    // A draft not yet saved is dropped: it belongs to the document before.
    m_autosaveTimer.stop();
    m_documentID = documentID;
    m_text = storedText;
    m_lastSavedEditorText = storedText;
    m_lastSavedCanonicalText = storedText;
    m_ignoredStoredText = false;
    m_earlierSaves.clear();
    m_awaitsLastSave = false;
    ++m_replacements;
}

bool CardBodyDraft::isReturningSave(const QString &storedText) const
{
    if (storedText == m_lastSavedCanonicalText || storedText == m_lastSavedEditorText)
        return true;
    // The store writes the body trimmed and reads it back with its line
    // ends unified: a save of "Hello " comes back as "Hello".
    return storedText == joinLinesAndTrim(m_lastSavedCanonicalText)
           || storedText == joinLinesAndTrim(m_lastSavedEditorText);
}

bool CardBodyDraft::takeEarlierSave(const QString &storedText)
{
    // The saves come back in the order they were made.
    for (qsizetype index = 0; index < m_earlierSaves.size(); ++index) {
        const QString &saved = m_earlierSaves.at(index);
        if (storedText == saved || storedText == joinLinesAndTrim(saved)) {
            m_earlierSaves.remove(0, index + 1);
            return true;
        }
    }
    return false;
}

bool CardBodyDraft::adoptStoredText(const QString &storedText)
{
    if (takeEarlierSave(storedText))
        return false;
    if (isReturningSave(storedText)) {
        m_lastSavedCanonicalText = storedText;
        m_earlierSaves.clear();
        m_awaitsLastSave = false;
        return false;
    }
    // Unsaved edits win over a change from outside; the autosave writes
    // them, and the store keeps the other version aside.
    if (isDirty()) {
        m_ignoredStoredText = true;
        return false;
    }
    m_lastSavedCanonicalText = storedText;
    m_lastSavedEditorText = storedText;
    m_text = storedText;
    m_earlierSaves.clear();
    m_awaitsLastSave = false;
    ++m_replacements;
    return true;
}

void CardBodyDraft::replaceText(const QString &text)
{
    m_text = text;
    ++m_replacements;
}

void CardBodyDraft::handleChange()
{
    if (m_text == m_handledText)
        return;
    m_handledText = m_text;
    m_autosaveTimer.stop();
    if (isDirty()) {
        m_autosaveText = normalizeTrailingAttachmentBlock(m_text);
        m_autosaveDocumentID = m_documentID;
        m_autosaveTimer.start();
    } else {
        // Nothing to save: an edit typed and taken back must not keep its
        // text alive (the editor writes its next text over an old one's
        // memory once nobody holds it).
        m_autosaveText = QString();
    }
    emit changed();
}

void CardBodyDraft::performAutosave()
{
    const QString canonical = m_autosaveText;
    if (m_documentID != m_autosaveDocumentID || normalizeTrailingAttachmentBlock(m_text) != canonical
        || (canonical == m_lastSavedEditorText && !m_ignoredStoredText))
        return;
    if (m_text != canonical)
        replaceText(canonical);
    handOver(canonical);
}

void CardBodyDraft::handOver(const QString &text)
{
    if (m_awaitsLastSave) {
        m_earlierSaves.append(m_lastSavedEditorText);
        // A save that fails never comes back: without a bound, a disk that
        // refuses every save would have the draft keep each text it tried.
        if (m_earlierSaves.size() > maximumEarlierSaves)
            m_earlierSaves.removeFirst();
    }
    m_awaitsLastSave = true;
    m_lastSavedEditorText = text;
    m_lastSavedCanonicalText = text;
    m_ignoredStoredText = false;
    if (m_save)
        m_save(text);
}

void CardBodyDraft::flush()
{
    m_autosaveTimer.stop();
    m_text = normalizeTrailingAttachmentBlock(m_text);
    if (!isDirty())
        return;
    handOver(m_text);
}

} // namespace sarvinel
