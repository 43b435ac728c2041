#include "card/MetadataDerivedReferencesSection.h"

#include "card/MetadataDrawerFrame.h"
#include "ui/SymbolIcon.h"
#include "ui/ToneLabel.h"
#include "ui/ViewPalette.h"
#include "vault/CardOperationError.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace sarvinel {

namespace {

constexpr int symbolWidth = 14;
constexpr int artifactLabelWidth = 150;
constexpr int artifactDestinationWidth = 220;

// A row of labels that takes clicks over its whole rectangle, and Space or
// Return while it has the keyboard.
class ClickableArea final : public QWidget {
public:
    explicit ClickableArea(std::function<void()> action)
        : m_action(std::move(action))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action)
            m_action();
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && m_action) {
            m_action();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_action;
};

QLabel *textLabel(const QString &text, const QFont &font, const ToneLabel::Tone &tone, QWidget *parent)
{
    auto *label = new ToneLabel(text, tone, parent);
    label->setFont(font);
    return label;
}

QLabel *symbolLabel(const QString &name, const ToneLabel::Tone &tone, QWidget *parent)
{
    ToneLabel *label = ToneLabel::symbol(name, symbolWidth, tone, parent);
    label->setFixedWidth(symbolWidth);
    return label;
}

QColor accent(const QPalette &palette)
{
    return ViewPalette::accentText(palette);
}

QHBoxLayout *baselineRow(QWidget *owner, int spacing)
{
    auto *row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

std::optional<QString> trimmedField(const BibTeXEntry &entry, const QString &name, const QString &fallbackName)
{
    if (entry.fields.contains(name))
        return entry.fields.value(name).trimmed();
    if (entry.fields.contains(fallbackName))
        return entry.fields.value(fallbackName).trimmed();
    return std::nullopt;
}

} // namespace

QString bibTeXEntryDetail(const BibTeXEntry &entry)
{
    const QString creator = trimmedField(entry, QStringLiteral("author"), QStringLiteral("editor")).value_or(QString());
    const QString year = trimmedField(entry, QStringLiteral("year"), QStringLiteral("date")).value_or(QString());
    if (!creator.isEmpty() && !year.isEmpty())
        return creator + QStringLiteral(", ") + year;
    return creator.isEmpty() ? year : creator;
}

CitationRowContent citationRowContent(const CitationReference &citation, const BibTeXBibliography &bibliography)
{
    CitationRowContent content;
    content.keyText = citation.locator ? citation.key + QStringLiteral(", ") + *citation.locator : citation.key;
    const auto found = bibliography.entriesByKey.constFind(citation.key.toLower());
    if (found == bibliography.entriesByKey.constEnd()) {
        content.isMissing = true;
        content.title = QObject::tr("Missing BibTeX record");
        return content;
    }
    content.title = found->displayTitle();
    content.detail = bibTeXEntryDetail(*found);
    return content;
}

QString citationRowIdentifier(const CitationReference &citation)
{
    return QStringLiteral("mainBox.citation.")
        + accessibilityIdentifierComponent(citation.key + u'-' + QString::number(citation.occurrence),
            QStringLiteral("citation"));
}

QString artifactRowComponent(const ArtifactReference &artifact)
{
    return accessibilityIdentifierComponent(artifact.destination, QStringLiteral("artifact"));
}

MetadataDerivedReferencesSection::MetadataDerivedReferencesSection(const Inputs &inputs, bool open, QWidget *parent)
    : QWidget(parent)
    , m_isOpen(open)
{
    setObjectName(QStringLiteral("mainBox.metadata.references"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    update(inputs);
}

bool MetadataDerivedReferencesSection::isEmpty() const
{
    const CardReferences &references = m_inputs.card.references;
    return references.cardLinks.isEmpty() && references.artifactReferences.isEmpty()
        && references.citationReferences.isEmpty();
}

MetadataDerivedReferencesSection::Shown MetadataDerivedReferencesSection::shownFor(const Inputs &inputs) const
{
    Shown shown;
    shown.references = inputs.card.references;
    for (const CitationReference &citation : inputs.card.references.citationReferences)
        shown.citations.append(citationRowContent(citation, inputs.bibliography));
    return shown;
}

void MetadataDerivedReferencesSection::update(const Inputs &inputs)
{
    m_inputs = inputs;
    // Hidden when empty even while closed, so that the drawer does not
    // hold an empty section's place.
    setVisible(!isEmpty());
    if (m_isOpen)
        showRows();
}

void MetadataDerivedReferencesSection::setOpen(bool open)
{
    if (open == m_isOpen)
        return;
    m_isOpen = open;
    if (m_isOpen)
        showRows();
}

void MetadataDerivedReferencesSection::showRows()
{
    Shown shown = shownFor(m_inputs);
    if (m_shown == shown)
        return;
    m_shown = std::move(shown);
    rebuild();
}

void MetadataDerivedReferencesSection::rebuild()
{
    clearLayout(layout());
    if (isEmpty())
        return;
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    ViewPalette::setForeground(divider, ViewPalette::separator(palette()));
    layout()->addWidget(divider);
    QGridLayout *grid = makeMetadataGrid();
    static_cast<QVBoxLayout *>(layout())->addLayout(grid);
    if (!m_inputs.card.references.cardLinks.isEmpty())
        addCardLinksRow(grid);
    const QList<CitationReference> &citations = m_inputs.card.references.citationReferences;
    for (qsizetype i = 0; i < citations.size(); ++i)
        addCitationRow(grid, citations.at(i), m_shown->citations.at(i));
    for (const ArtifactReference &artifact : m_inputs.card.references.artifactReferences)
        addArtifactRow(grid, artifact);
}

void MetadataDerivedReferencesSection::addCardLinksRow(QGridLayout *grid)
{
    const int index = nextMetadataRow(grid);
    grid->addWidget(makeMetadataLabel(tr("Card links")), index, 0, Qt::AlignLeft | Qt::AlignVCenter);
    auto *cell = new QWidget(this);
    QHBoxLayout *row = baselineRow(cell, 12);
    const QFont addressFont = metadataFont(font(), QFont::DemiBold);
    const QFont labelFont = ViewPalette::font(font(), ViewPalette::TextStyle::callout);
    for (const CardLinkReference &link : m_inputs.card.references.cardLinks) {
        auto *chip = new ClickableArea([this, link] {
            if (m_inputs.openCardLink)
                m_inputs.openCardLink(link);
        });
        chip->setParent(cell);
        // The address exactly as written: two links to one card share it.
        chip->setObjectName(QStringLiteral("mainBox.link.card.") + link.targetZettelID);
        chip->setAccessibleName(tr("Open card link ") + link.targetZettelID);
        chip->setToolTip(link.rawText);
        QHBoxLayout *chipRow = baselineRow(chip, 4);
        chipRow->addWidget(textLabel(link.targetZettelID, addressFont, accent, chip));
        chipRow->addWidget(textLabel(link.displayLabel(), labelFont, accent, chip));
        row->addWidget(chip);
    }
    row->addStretch(1);
    grid->addWidget(cell, index, 1);
}

void MetadataDerivedReferencesSection::addCitationRow(QGridLayout *grid, const CitationReference &citation,
    const CitationRowContent &content)
{
    const int index = nextMetadataRow(grid);
    grid->addWidget(makeMetadataLabel(tr("Citation")), index, 0, Qt::AlignLeft | Qt::AlignVCenter);
    const QString key = citation.key;
    auto *cell = new ClickableArea([this, key] {
        if (m_inputs.focusBibTeXKey)
            m_inputs.focusBibTeXKey(key);
    });
    cell->setParent(this);
    cell->setObjectName(citationRowIdentifier(citation));
    cell->setToolTip(citation.rawText);
    cell->setAccessibleName(content.keyText + QStringLiteral(", ") + content.title);
    const ToneLabel::Tone orange = ViewPalette::orange;
    const ToneLabel::Tone secondary = ViewPalette::secondaryText;
    const QFont callout = ViewPalette::font(font(), ViewPalette::TextStyle::callout);
    QHBoxLayout *row = baselineRow(cell, 12);
    row->addWidget(symbolLabel(content.isMissing ? QStringLiteral("exclamationmark.triangle")
                                                 : QStringLiteral("text.book.closed"),
        content.isMissing ? orange : secondary, cell));
    QLabel *keyLabel = textLabel(content.keyText, metadataFont(font(), QFont::DemiBold),
        content.isMissing ? orange : ToneLabel::Tone(accent), cell);
    keyLabel->setObjectName(QStringLiteral("citationKey"));
    row->addWidget(keyLabel);
    QLabel *title = textLabel(content.title, callout, content.isMissing ? secondary : ToneLabel::Tone(ViewPalette::primaryText), cell);
    title->setObjectName(QStringLiteral("citationTitle"));
    row->addWidget(title);
    if (!content.isMissing && !content.detail.isEmpty()) {
        QLabel *detail = textLabel(content.detail, callout, secondary, cell);
        detail->setObjectName(QStringLiteral("citationDetail"));
        detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        detail->setMinimumWidth(0);
        row->addWidget(detail, 1);
    } else {
        row->addStretch(1);
    }
    grid->addWidget(cell, index, 1);
}

void MetadataDerivedReferencesSection::addArtifactRow(QGridLayout *grid, const ArtifactReference &artifact)
{
    const int index = nextMetadataRow(grid);
    grid->addWidget(makeMetadataLabel(tr("Artifact")), index, 0, Qt::AlignLeft | Qt::AlignVCenter);
    const QString component = artifactRowComponent(artifact);
    auto *cell = new QWidget(this);
    cell->setObjectName(QStringLiteral("mainBox.link.artifact.") + component);
    cell->setToolTip(artifact.rawText);
    const QColor secondary = ViewPalette::secondaryText(palette());
    QHBoxLayout *row = baselineRow(cell, 12);

    auto *described = new QHBoxLayout;
    described->setSpacing(5);
    described->addWidget(symbolLabel(artifact.kind == ArtifactReference::Kind::image ? QStringLiteral("photo")
                                                                                     : QStringLiteral("doc"),
        ViewPalette::secondaryText, cell));
    const QFont callout = ViewPalette::font(font(), ViewPalette::TextStyle::callout);
    QLabel *label = textLabel(QFontMetrics(callout).elidedText(artifact.displayLabel(), Qt::ElideRight,
                                  artifactLabelWidth),
        callout, ViewPalette::primaryText, cell);
    label->setObjectName(QStringLiteral("artifactLabel"));
    label->setFixedWidth(artifactLabelWidth);
    described->addWidget(label);
    const QFont mono = metadataFont(font());
    QLabel *destination = textLabel(QFontMetrics(mono).elidedText(artifact.destination, Qt::ElideMiddle,
                                        artifactDestinationWidth),
        mono, ViewPalette::secondaryText, cell);
    destination->setObjectName(QStringLiteral("artifactDestination"));
    destination->setFixedWidth(artifactDestinationWidth);
    described->addWidget(destination);
    row->addLayout(described);

    const auto addButton = [&](const QString &title, const QString &symbol, const QString &identifier,
                               const std::function<void()> &action) {
        auto *button = new QPushButton(SymbolIcon::icon(symbol, secondary, 12), title, cell);
        button->setObjectName(identifier);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(ViewPalette::font(font(), ViewPalette::TextStyle::caption));
        connect(button, &QPushButton::clicked, this, action);
        row->addWidget(button);
    };
    addButton(tr("Open"), QStringLiteral("arrow.up.forward.app"), QStringLiteral("mainBox.link.artifact.open.") + component,
        [this, artifact] {
            if (m_inputs.openArtifactReference)
                m_inputs.openArtifactReference(artifact, m_inputs.card);
        });
    if (artifact.isLocalFile()) {
        addButton(tr("Reveal"), QStringLiteral("finder"), QStringLiteral("mainBox.link.artifact.reveal.") + component,
            [this, artifact] {
                if (m_inputs.revealArtifactReference)
                    m_inputs.revealArtifactReference(artifact, m_inputs.card);
            });
    }
    row->addStretch(1);
    grid->addWidget(cell, index, 1);
}

} // namespace sarvinel
