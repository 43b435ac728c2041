#pragma once

#include "search/CardImagePreviews.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace sarvinel {

class CardBodyDraft;

// Reads the previews of the images a body embeds, away from the main
// thread, and hands them to `done` on it; `receiver` going away drops them.
using ReadCardImagePreviews = std::function<void(const QString &body, const QString &cardFileURL, QObject *receiver,
    std::function<void(const QList<CardImagePreview> &)> done)>;

// The previews of the local images a body draft embeds, attached to the
// body editor: read again at once when a document is shown, a pause after
// typing otherwise. A list read for a text that is no longer the draft is
// dropped.
class CardBodyImagePreviews final : public QObject {
    Q_OBJECT

public:
    CardBodyImagePreviews(const CardBodyDraft &draft, int pauseMilliseconds, QObject *parent = nullptr);

    void setReader(ReadCardImagePreviews read) { m_read = std::move(read); }
    // Reads the previews of the draft now (forced) or after the pause
    // unless the draft's previews are already there.
    void refresh(const QString &cardFileURL, bool forced);
    // Drops the refresh under way.
    void cancel();

    const QList<CardImagePreview> &previews() const { return m_previews; }

signals:
    void previewsChanged();

private:
    // Reads the previews of the draft as it is now.
    void read();
    void apply(const QString &source, const QList<CardImagePreview> &previews);

    const CardBodyDraft &m_draft;
    ReadCardImagePreviews m_read;
    // The pause after typing. It reads the draft as it is at its end rather
    // than keep a copy of each typed text meanwhile: those copies, several
    // versions of a long body, kept the editor from writing its next
    // version over an old one's memory.
    QTimer m_pause;
    QString m_cardFileURL;
    QList<CardImagePreview> m_previews;
    QString m_lastSource;
    // Raised to cancel the running refresh.
    quint64 m_generation = 0;
};

} // namespace sarvinel
