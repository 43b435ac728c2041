/*
 * Keeps the image previews in step with a draft: a refresh reads at once or starts the pause
 * timer, and a finished read is applied only while both its generation and its text are still
 * current.
 */
#include "card/CardBodyImagePreviews.h"

#include "card/CardBodyDraft.h"

#include <QTimer>

namespace sarvinel {

CardBodyImagePreviews::CardBodyImagePreviews(const CardBodyDraft &draft, int pauseMilliseconds, QObject *parent)
    : QObject(parent)
    , m_draft(draft)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(pauseMilliseconds);
    connect(&m_pause, &QTimer::timeout, this, &CardBodyImagePreviews::read);
}

void CardBodyImagePreviews::refresh(const QString &cardFileURL, bool forced)
{
    // Comes before the comparison, so that typing a change and undoing it within the pause also
    // drops the read the change had started.
    cancel();
    if (!forced && m_draft.text() == m_lastSource)
        return;
    m_cardFileURL = cardFileURL;
    if (forced)
        read();
    else
        m_pause.start();
}

void CardBodyImagePreviews::cancel()
{
    m_pause.stop();
    ++m_generation;
}

void CardBodyImagePreviews::read()
{
    if (!m_read)
        return;
    const quint64 generation = m_generation;
    const QString source = m_draft.text();
    m_read(source, m_cardFileURL, this, [this, generation, source](const QList<CardImagePreview> &previews) {
        if (generation == m_generation)
            apply(source, previews);
    });
}

void CardBodyImagePreviews::apply(const QString &source, const QList<CardImagePreview> &previews)
{
    if (m_draft.text() != source)
        return;
    // Noted even when the list turns out the same, or each later unforced refresh of this text
    // would read again.
    m_lastSource = source;
    if (m_previews == previews)
        return;
    m_previews = previews;
    emit previewsChanged();
}

} // namespace sarvinel
