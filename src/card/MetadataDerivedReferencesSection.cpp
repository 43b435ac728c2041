/*
 * Lists what a card body refers to, as rows at the end of the metadata drawer, and rebuilds them
 * only when their content differs. update() stores the inputs and settles visibility; while the
 * section is open, showRows() then resolves the citations against the bibliography and compares
 * the result with the snapshot in m_shown. Only a difference leads to rebuild(), which replaces
 * the rows and the look they paint with. Click handlers read their callbacks from m_inputs when
 * clicked, so rows that were kept still call the newest ones.
 */
#include "card/MetadataDerivedReferencesSection.h"

#include "card/MetadataReferenceRows.h"
#include "ui/PlainToolTip.h"
#include "ui/ViewPalette.h"
#include "vault/CardOperationError.h"

#include <QFrame>
#include <QVBoxLayout>

namespace sarvinel {

namespace {

// Presence decides, not content: a field that is there but blank comes back as an empty string and
// the fallback is not tried. An entry with author "  " and editor "Kim" therefore gives "", not
// "Kim".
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
    // With "Kim" and "2020" this gives "Kim, 2020"; the comma appears only when both sides have
    // text.
    if (!creator.isEmpty() && !year.isEmpty())
        return creator + QStringLiteral(", ") + year;
    return creator.isEmpty() ? year : creator;
}

CitationRowContent citationRowContent(const CitationReference &citation, const BibTeXBibliography &bibliography)
{
    CitationRowContent content;
    content.keyText = citation.locator ? citation.key + QStringLiteral(", ") + *citation.locator : citation.key;
    // The lookup folds the key to lower case, so entriesByKey must be keyed that way: "Smith2020"
    // is looked up as "smith2020", while keyText keeps the key as the citation has it.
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
    // The occurrence number tells apart rows that cite one key: occurrences 1 and 2 of "kim" go in
    // as "kim-1" and "kim-2".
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
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    ViewPalette::setForeground(divider, ViewPalette::separator(palette()));
    column->addWidget(divider);
    // Comes last: with open set, update() builds the rows at once and adds them to the column
    // layout made above.
    update(inputs);
}

MetadataDerivedReferencesSection::~MetadataDerivedReferencesSection()
{
    // The rows paint with `m_look`, which as a member goes before the
    // child widgets would: they go first.
    delete m_rows;
}

bool MetadataDerivedReferencesSection::isEmpty() const
{
    const CardReferences &references = m_inputs.card.references;
    return references.cardLinks.isEmpty() && references.artifactReferences.isEmpty()
        && references.citationReferences.isEmpty();
}

// The snapshot keeps the resolved texts of the cited entries rather than the whole bibliography,
// so a change to an entry the card does not cite causes no rebuild. citations has one element per
// citation reference, in the same order; rebuild() pairs the two lists by index.
MetadataDerivedReferencesSection::Shown MetadataDerivedReferencesSection::shownFor(const Inputs &inputs) const
{
    Shown shown;
    shown.references = inputs.card.references;
    shown.citations.reserve(inputs.card.references.citationReferences.size());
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
    // While closed, m_shown keeps describing the rows last built, so the comparison on the next
    // opening still finds what changed in between.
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
    // m_shown has no value before the first build and so differs from every snapshot.
    if (m_shown == shown)
        return;
    // Stored before rebuild(), which takes the citation texts from it.
    m_shown = std::move(shown);
    rebuild();
}

void MetadataDerivedReferencesSection::rebuild()
{
    // The old rows go before m_look is replaced below, since they paint with it. Clearing the
    // pointer makes rows() return null if the card now refers to nothing.
    delete m_rows;
    m_rows = nullptr;
    if (isEmpty())
        return;
    const CardReferences &references = m_inputs.card.references;
    const QString cardLinksTitle = tr("Card links");
    const QString citationTitle = tr("Citation");
    const QString artifactTitle = tr("Artifact");
    QStringList titles;
    if (!references.cardLinks.isEmpty())
        titles.append(cardLinksTitle);
    if (!references.citationReferences.isEmpty())
        titles.append(citationTitle);
    if (!references.artifactReferences.isEmpty())
        titles.append(artifactTitle);
    m_look = std::make_unique<MetadataReferenceLook>(font());
    // Made whole before it is laid out and shown: every item is placed once.
    auto *rows = new MetadataReferenceRows(*m_look, titles, this);
    if (!references.cardLinks.isEmpty())
        addCardLinksRow(rows, cardLinksTitle);
    for (qsizetype i = 0; i < references.citationReferences.size(); ++i)
        addCitationRow(rows, citationTitle, references.citationReferences.at(i), m_shown->citations.at(i));
    for (const ArtifactReference &artifact : references.artifactReferences)
        addArtifactRow(rows, artifactTitle, artifact);
    m_rows = rows;
    layout()->addWidget(m_rows);
}

void MetadataDerivedReferencesSection::addCardLinksRow(MetadataReferenceRows *rows, const QString &title)
{
    const QList<CardLinkReference> &links = m_inputs.card.references.cardLinks;
    const QString openLink = tr("Open card link ");
    // The factory holds openLink, a local, by reference, so addRow() must be done with it before
    // it returns.
    rows->addRow(title, links.size(), [this, &links, &openLink](qsizetype index, QWidget *parent) {
        const CardLinkReference &link = links.at(index);
        // Captures a copy of the link: update() overwrites m_inputs, and the chips outlive that
        // when what they show is unchanged.
        auto *chip = new CardLinkChip(link, *m_look, [this, link] {
            if (m_inputs.openCardLink)
                m_inputs.openCardLink(link);
        }, parent);
        // The address exactly as written: two links to one card share it.
        chip->setObjectName(QStringLiteral("mainBox.link.card.") + link.targetZettelID);
        chip->setAccessibleName(openLink + link.targetZettelID);
        setPlainToolTip(chip, link.rawText);
        return chip;
    }, 12);
}

void MetadataDerivedReferencesSection::addCitationRow(MetadataReferenceRows *rows, const QString &title,
    const CitationReference &citation, const CitationRowContent &content)
{
    rows->addRow(title, 1, [&](qsizetype, QWidget *parent) {
        // Copied for the click handler, because citation refers into m_inputs, which later updates
        // overwrite.
        const QString key = citation.key;
        auto *cell = new CitationRowCell(content.keyText, content.title, content.detail, content.isMissing, *m_look,
            [this, key] {
                if (m_inputs.focusBibTeXKey)
                    m_inputs.focusBibTeXKey(key);
            },
            parent);
        cell->setObjectName(citationRowIdentifier(citation));
        setPlainToolTip(cell, citation.rawText);
        // Every text the cell draws, the creator and year too: cut short in
        // a narrow drawer, they are read in full here.
        QString name = content.keyText + QStringLiteral(", ") + content.title;
        // Key "kim", title "On Notes" and detail "Kim, 2020" read "kim, On Notes, Kim, 2020";
        // without a detail the name ends at the title, with no trailing comma.
        if (!content.detail.isEmpty())
            name += QStringLiteral(", ") + content.detail;
        cell->setAccessibleName(name);
        return cell;
    }, 0);
}

void MetadataDerivedReferencesSection::addArtifactRow(MetadataReferenceRows *rows, const QString &title,
    const ArtifactReference &artifact)
{
    rows->addRow(title, 1, [&](qsizetype, QWidget *parent) {
        const QString component = artifactRowComponent(artifact);
        auto *cell = new ArtifactRowCell(artifact, *m_look, parent);
        cell->setObjectName(QStringLiteral("mainBox.link.artifact.") + component);
        setPlainToolTip(cell, artifact.rawText);
        cell->setAccessibleName(artifact.displayLabel() + QStringLiteral(", ") + artifact.destination);
        cell->openButton()->setObjectName(QStringLiteral("mainBox.link.artifact.open.") + component);
        // The artifact is copied into the handler, but the card is read at the click, so the
        // callback gets the card of the latest update.
        connect(cell->openButton(), &QAbstractButton::clicked, this, [this, artifact] {
            if (m_inputs.openArtifactReference)
                m_inputs.openArtifactReference(artifact, m_inputs.card);
        });
        if (ArtifactRowButton *reveal = cell->revealButton()) {
            reveal->setObjectName(QStringLiteral("mainBox.link.artifact.reveal.") + component);
            connect(reveal, &QAbstractButton::clicked, this, [this, artifact] {
                if (m_inputs.revealArtifactReference)
                    m_inputs.revealArtifactReference(artifact, m_inputs.card);
            });
        }
        return cell;
    }, 0);
}

} // namespace sarvinel
