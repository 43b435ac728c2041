#include "card/CardBodyImagePreviews.h"

#include "card/CardBodyDraft.h"

#include <QTimer>

namespace sarvinel {

CardBodyImagePreviews::CardBodyImagePreviews(const CardBodyDraft &draft, int pauseMilliseconds, QObject *parent)
    : QObject(parent)
    , m_draft(draft)
    , m_pauseMilliseconds(pauseMilliseconds)
{
}

void CardBodyImagePreviews::refresh(const QString &cardFileURL, bool forced)
{
    cancel();
    if (!forced && m_draft.text() == m_lastSource)
        return;
    const quint64 generation = m_generation;
    const QString source = m_draft.text();
    const auto read = [this, generation, source, cardFileURL] {
        if (generation != m_generation || !m_read)
            return;
        m_read(source, cardFileURL, this, [this, generation, source](const QList<CardImagePreview> &previews) {
            if (generation == m_generation)
                apply(source, previews);
        });
    };
    if (forced)
        read();
    else
        QTimer::singleShot(m_pauseMilliseconds, this, read);
}

void CardBodyImagePreviews::apply(const QString &source, const QList<CardImagePreview> &previews)
{
    if (m_draft.text() != source)
        return;
    m_lastSource = source;
    if (m_previews == previews)
        return;
    m_previews = previews;
    emit previewsChanged();
}

} // namespace sarvinel
