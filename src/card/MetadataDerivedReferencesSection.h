#pragma once

#include "bibliography/BibTeXBibliography.h"
#include "model/CardKinds.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace sarvinel {

class MetadataReferenceLook;
class MetadataReferenceRows;

// What a citation row shows for one citation: its key (with the locator),
// and the entry's title and "creator, year" detail, or "Missing BibTeX
// record" when the bibliography has no entry under the key.
struct CitationRowContent {
    QString keyText;
    QString title;
    QString detail;
    bool isMissing = false;

    bool operator==(const CitationRowContent &) const = default;
};

CitationRowContent citationRowContent(const CitationReference &citation, const BibTeXBibliography &bibliography);

// "creator, year" of an entry: the author (the editor only when there is
// no author field at all) and the year (else the date), each trimmed; one
// of them alone when the other is empty or absent; empty without both.
QString bibTeXEntryDetail(const BibTeXEntry &entry);

// The identifiers of the reference rows: keyed by the citation's key and
// its occurrence number, or by the artifact's destination, made
// identifier-safe.
QString citationRowIdentifier(const CitationReference &citation);
QString artifactRowComponent(const ArtifactReference &artifact);

// The end of a placed card's metadata drawer: what the card body refers to.
// One row of card-link chips, one row per citation and one per artifact, in
// body order, each offering its action; nothing at all (not even the
// divider) when the body refers to nothing.
//
// A body can refer to thousands of things, and the drawer around the
// section starts collapsed: the rows are built only once the section is
// opened, and built again only when what they show changed. Each link,
// citation and artifact is one widget that draws its texts itself.
class MetadataDerivedReferencesSection final : public QWidget {
    Q_OBJECT

public:
    struct Inputs {
        ZettelCard card;
        BibTeXBibliography bibliography;
        std::function<void(const CardLinkReference &)> openCardLink;
        std::function<void(const ArtifactReference &, const ZettelCard &)> openArtifactReference;
        std::function<void(const ArtifactReference &, const ZettelCard &)> revealArtifactReference;
        std::function<void(const QString &)> focusBibTeXKey;
    };

    // A drawer that starts collapsed makes the section closed.
    explicit MetadataDerivedReferencesSection(const Inputs &inputs, bool open = true, QWidget *parent = nullptr);
    ~MetadataDerivedReferencesSection() override;

    // Rebuilds the rows, while open, only when what they show changed.
    void update(const Inputs &inputs);
    bool isEmpty() const;
    // Opened, the section builds the rows it has not built yet; closed, it
    // keeps the rows it has and leaves them as they are until it is opened
    // again.
    void setOpen(bool open);
    bool isOpen() const { return m_isOpen; }
    // The rows as last built, or null while none are.
    MetadataReferenceRows *rows() const { return m_rows; }

private:
    struct Shown {
        CardReferences references;
        QList<CitationRowContent> citations;
        bool operator==(const Shown &) const = default;
    };
    Shown shownFor(const Inputs &inputs) const;
    void showRows();
    void rebuild();
    void addCardLinksRow(MetadataReferenceRows *rows, const QString &title);
    void addCitationRow(MetadataReferenceRows *rows, const QString &title, const CitationReference &citation,
        const CitationRowContent &content);
    void addArtifactRow(MetadataReferenceRows *rows, const QString &title, const ArtifactReference &artifact);

    Inputs m_inputs;
    bool m_isOpen = false;
    std::optional<Shown> m_shown;
    // The fonts and measures of the rows, made with them.
    std::unique_ptr<MetadataReferenceLook> m_look;
    MetadataReferenceRows *m_rows = nullptr;
};

} // namespace sarvinel
