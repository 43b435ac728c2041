#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace sarvinel {

// The editing copy of a card's body (the draft) and its autosave, attached
// to the body editor. The draft goes back through `save` a pause after the
// last change, and at once when flushed (after an insertion, when the pane
// goes away). Stored text handed in while the draft holds unsaved edits is
// ignored (the edits win); the draft's own saves coming back are
// recognised, also after the store trimmed them, and leave it alone; so are
// earlier saves that come back after a later one was made. A
// draft that ignored another program's text stays unsaved until it is
// written, even when an undo takes it back to the text saved last: it no
// longer is what the file holds.
class CardBodyDraft final : public QObject {
    Q_OBJECT

public:
    explicit CardBodyDraft(int autosaveMilliseconds, QObject *parent = nullptr);

    void setSave(std::function<void(const QString &)> save) { m_save = std::move(save); }

    // Starts the draft of a document from its stored text; an unsaved
    // draft of the document before is dropped.
    void load(const QString &documentID, const QString &storedText);
    // The stored text changed. True when the draft took it (it was no save
    // of the draft coming back, and the draft held no unsaved edits).
    bool adoptStoredText(const QString &storedText);

    const QString &text() const { return m_text; }
    // A change typed in the editor.
    void setText(const QString &text) { m_text = text; }
    // A change made for the user (an insertion): the editor shows it anew.
    void replaceText(const QString &text);
    bool isDirty() const { return m_text != m_lastSavedEditorText || m_ignoredStoredText; }
    // Raised whenever the editor must show the draft anew.
    int replacements() const { return m_replacements; }

    // Starts the autosave pause when the draft changed since the last
    // call, and announces the change.
    void handleChange();
    // The pane goes away: no change of the draft is handled any more.
    void forgetChange() { m_handledText = m_text; }
    // Saves the draft now when it holds unsaved edits.
    void flush();

signals:
    // handleChange found a change (the previews follow it).
    void changed();
    // The autosave ran; the editor shows the draft anew.
    void autosaved();

private:
    bool isReturningSave(const QString &storedText) const;
    // Whether the stored text is that of a save made before the last one,
    // coming back late; the saves up to it are then no longer awaited.
    bool takeEarlierSave(const QString &storedText);
    void performAutosave();
    // Hands the text to `save`; it becomes the text saved last.
    void handOver(const QString &text);

    std::function<void(const QString &)> m_save;
    QString m_text;
    // The draft as its change was last handled.
    QString m_handledText;
    QString m_lastSavedEditorText;
    QString m_lastSavedCanonicalText;
    QString m_documentID;
    // The texts handed to `save` before the last one whose saves have not
    // come back yet, oldest first. Saves wait on a queue behind slower
    // work, and each comes back in turn: an earlier one is no change from
    // outside, and taking it in would undo the later ones.
    QStringList m_earlierSaves;
    // More saves than this waiting at once are not met in use.
    static constexpr qsizetype maximumEarlierSaves = 8;
    // The last text handed to `save` has not come back yet.
    bool m_awaitsLastSave = false;
    // A stored text from elsewhere came while the draft held unsaved edits
    // and the draft has not been written since.
    bool m_ignoredStoredText = false;
    int m_replacements = 0;

    // The pending autosave: the document and canonical text it will save.
    QTimer m_autosaveTimer;
    QString m_autosaveDocumentID;
    QString m_autosaveText;
};

} // namespace sarvinel
