/*
 * Builds the row shown for a body too large to edit, a wrapping text beside a button that runs the
 * given action, and works out which beginning of the body is shown. That cut depends on the text
 * alone and needs no notice to exist.
 */
#include "card/LargeCardBodyNotice.h"

#include "model/CardBodyParseLimit.h"
#include "model/LongCardBody.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace sarvinel {

LargeCardBodyNotice::LargeCardBodyNotice(std::function<void()> openFile, QWidget *parent)
    : QWidget(parent)
    , m_text(new QLabel(this))
    , m_open(new QPushButton(tr("Open in Default App"), this))
{
    setObjectName(QStringLiteral("largeCardBodyNotice"));
    m_text->setText(tr("This card's body is larger than %1, too large to edit here. Its beginning is shown "
                       "read-only; open the card's file in another application to read or change all of it.")
                        .arg(cardBodyParseLimitText()));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_open->setObjectName(QStringLiteral("largeCardBodyOpenButton"));
    m_open->setAccessibleName(tr("Open the card's file in its default application"));
    connect(m_open, &QPushButton::clicked, this, [openFile = std::move(openFile)] {
        if (openFile)
            openFile();
    });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_text, 1);
    row->addWidget(m_open, 0, Qt::AlignTop);
}

QString LargeCardBodyNotice::shownPart(const QString &body)
{
    constexpr qsizetype shownLength = LongCardBody::unparsedShownLength;
    if (body.size() <= shownLength)
        return body;
    // The search starts at the last unit allowed, and left(end) drops the break itself: with a
    // limit of 10 and breaks at 4 and 8, units 0 to 7 are shown.
    qsizetype end = body.lastIndexOf(u'\n', shownLength - 1);
    // -1 means no break in range; 0 means the only one opens the body, and cutting there would
    // show nothing.
    if (end <= 0) {
        end = shownLength;
        // Never half a surrogate pair.
        if (body.at(end - 1).isHighSurrogate())
            --end;
    }
    return body.left(end);
}

} // namespace sarvinel
