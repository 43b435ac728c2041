/*
 * Fills the metadata drawers of cards and notes, and the label that tells how an address stands.
 * MetadataDrawer::update() stores the inputs first, rebuilds the grid only when the derived rows
 * differ, sets the hub checkbox, and passes the references on to their section. ItemMetadataDrawer
 * and AddressStatusLabel also compare with what is shown before they clear their layout and fill
 * it again. Clearing deletes the widgets, so a pointer to one does not survive a rebuild.
 */
#include "card/MetadataDrawer.h"

#include "ui/ToneLabel.h"
#include "ui/ViewPalette.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace sarvinel {

namespace {

// The content's insets: 22 points at the sides, 12 below.
void setContentInsets(QWidget *content)
{
    content->layout()->setContentsMargins(22, 0, 22, 12);
}

} // namespace

// --- MetadataDrawer ------------------------------------------------------------

MetadataDrawer::MetadataDrawer(const Inputs &inputs, QWidget *parent)
    : MetadataDrawerFrame({tr("Card metadata"), QStringLiteral("mainBox.cardMetadata.toggle"),
                              QStringLiteral("mainBox.cardMetadata.content")},
          parent)
    , m_inputs(inputs)
{
    setContentInsets(content());
    contentLayout()->setSpacing(14);
    m_grid = makeMetadataGrid();
    contentLayout()->addLayout(m_grid);
    m_references = new MetadataDerivedReferencesSection(inputs.references, isExpanded(), content());
    contentLayout()->addWidget(m_references);
    // Comes last, since it uses both m_grid and m_references. The section already has these
    // inputs, so handing them over again finds nothing new to build.
    update(inputs);
}

void MetadataDrawer::update(const Inputs &inputs)
{
    m_inputs = inputs;
    QList<MetadataDrawerRow> rows = metadataDrawerRows(m_inputs.card());
    if (m_shownRows != rows) {
        m_shownRows = std::move(rows);
        rebuildRows();
    }
    // Set even when the rows are unchanged, since the comparison above looks at the rows and not
    // at the hub flag. The blocker keeps toggled quiet; setChecked() does not emit clicked, so
    // updateHubStatus is not called from here.
    if (m_hubToggle) {
        const QSignalBlocker blocker(m_hubToggle);
        m_hubToggle->setChecked(m_inputs.card().isHub());
    }
    m_references->update(m_inputs.references);
}

void MetadataDrawer::expansionChanged(bool expanded)
{
    // The frame calls this before it shows the content and after it hides it, so the rows are
    // built by the time they can be seen.
    m_references->setOpen(expanded);
}

void MetadataDrawer::rebuildRows()
{
    clearLayout(m_grid);
    // clearLayout() has just deleted the checkbox with the other cells; left as it was, the
    // pointer would dangle when the new rows have no "updated" key.
    m_hubToggle = nullptr;
    for (const MetadataDrawerRow &row : *m_shownRows) {
        addMetadataDrawerField(m_grid, row);
        if (row.key != QLatin1String("updated"))
            continue;
        // Taken from the grid rather than counted from the list, since the checkbox takes a row of
        // its own: in a fresh grid, "updated" at row 3 puts it at 4 and the next field at 5.
        const int index = nextMetadataRow(m_grid);
        m_grid->addWidget(makeMetadataLabel(tr("Hub card")), index, 0, Qt::AlignLeft | Qt::AlignVCenter);
        m_hubToggle = new QCheckBox(content());
        m_hubToggle->setObjectName(QStringLiteral("mainBox.cardMetadata.hubToggle"));
        m_hubToggle->setAccessibleName(tr("Hub card"));
        m_hubToggle->setChecked(m_inputs.card().isHub());
        // Uses clicked, not toggled, so that setting the box from the card does not ask for a
        // rewrite. With the flag off, a click passes true to the callback.
        connect(m_hubToggle, &QCheckBox::clicked, this, [this](bool checked) {
            if (m_inputs.updateHubStatus)
                m_inputs.updateHubStatus(checked);
            // The box shows the card's flag, not the click: the rewritten
            // card brings the new one.
            const QSignalBlocker blocker(m_hubToggle);
            m_hubToggle->setChecked(m_inputs.card().isHub());
        });
        m_grid->addWidget(m_hubToggle, index, 1, Qt::AlignLeft | Qt::AlignVCenter);
    }
}

// --- ItemMetadataDrawer --------------------------------------------------------

ItemMetadataDrawer::ItemMetadataDrawer(const MetadataDrawerNames &names, const QList<MetadataDrawerRow> &rows,
    QWidget *parent)
    : MetadataDrawerFrame(names, parent)
{
    setContentInsets(content());
    m_grid = makeMetadataGrid();
    contentLayout()->addLayout(m_grid);
    for (const MetadataDrawerRow &row : rows)
        addMetadataDrawerField(m_grid, row);
    m_rows = rows;
}

void ItemMetadataDrawer::setRows(const QList<MetadataDrawerRow> &rows)
{
    if (rows == m_rows)
        return;
    m_rows = rows;
    clearLayout(m_grid);
    for (const MetadataDrawerRow &row : rows)
        addMetadataDrawerField(m_grid, row);
}

MetadataDrawerNames unplacedMetadataDrawerNames()
{
    return {QObject::tr("Inbox metadata"), QStringLiteral("mainBox.unplacedMetadata.toggle"), QString()};
}

MetadataDrawerNames literatureMetadataDrawerNames()
{
    // Only the first name, the accessible label, is translated; the other two become object names
    // and stay the same in every language.
    return {QObject::tr("Literature note metadata"), QStringLiteral("mainBox.literatureMetadata.toggle"),
        QStringLiteral("mainBox.literatureMetadata.content")};
}

MetadataDrawerNames pendingLiteratureMetadataDrawerNames()
{
    return {QObject::tr("Pending literature note metadata"), QStringLiteral("mainBox.pendingLiteratureMetadata.toggle"),
        QStringLiteral("mainBox.pendingLiteratureMetadata.content")};
}

// --- AddressStatusLabel --------------------------------------------------------

AddressStatusLabel::AddressStatusLabel(const FolgezettelID &folgezettel, bool showsSegments, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mainBox.addressStatus"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Needs the row layout above, because rebuild() fills layout(). m_shown has no value yet, so
    // this first call always builds.
    setAddress(folgezettel, showsSegments);
}

void AddressStatusLabel::setAddress(const FolgezettelID &folgezettel, bool showsSegments)
{
    const std::pair<FolgezettelID, bool> wanted{folgezettel, showsSegments};
    if (m_shown == wanted)
        return;
    m_shown = wanted;
    m_folgezettel = folgezettel;
    m_showsSegments = showsSegments;
    rebuild();
}

void AddressStatusLabel::rebuild()
{
    clearLayout(layout());
    auto *row = static_cast<QHBoxLayout *>(layout());
    const FolgezettelID::Conformance &conformance = m_folgezettel.conformance;
    // Starts as valid and is overridden below; legacy is tested first, so it would win if both
    // tests held.
    QString text = tr("Valid");
    QString symbol = QStringLiteral("checkmark.circle");
    ToneLabel::Tone tone = ViewPalette::green;
    if (conformance.isLegacy()) {
        text = tr("Legacy");
        symbol = QStringLiteral("clock.arrow.circlepath");
        tone = ViewPalette::orange;
    } else if (conformance.isInvalid()) {
        text = tr("Invalid");
        symbol = QStringLiteral("exclamationmark.triangle");
        tone = ViewPalette::red;
    }
    const QFont callout = ViewPalette::font(font(), ViewPalette::TextStyle::callout);
    // Groups the symbol and its word, so that they sit 4 apart while the parts of the outer row
    // sit 8 apart.
    auto *status = new QWidget(this);
    auto *statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(4);
    statusRow->addWidget(ToneLabel::symbol(symbol, QFontMetrics(callout).height(), tone, status));
    auto *label = new ToneLabel(text, tone, status);
    label->setObjectName(QStringLiteral("addressStatus.label"));
    label->setFont(callout);
    statusRow->addWidget(label);
    row->addWidget(status);
    if (!conformance.isValid()) {
        auto *reason = new ToneLabel(conformance.reason, ViewPalette::secondaryText, this);
        reason->setObjectName(QStringLiteral("addressStatus.reason"));
        reason->setFont(callout);
        row->addWidget(reason);
    }
    // Takes the spare width, which pushes the segments to the trailing end, or keeps the standing
    // at the leading end when there are none.
    row->addStretch(1);
    const QString segments = m_folgezettel.segmentDisplayText();
    if (m_showsSegments && !segments.isEmpty()) {
        auto *segmentLabel = new ToneLabel(segments, ViewPalette::secondaryText, this);
        segmentLabel->setObjectName(QStringLiteral("addressStatus.segments"));
        segmentLabel->setFont(ViewPalette::monospacedFont(font(), ViewPalette::TextStyle::caption));
        row->addWidget(segmentLabel);
    }
}

} // namespace sarvinel
