#pragma once

#include "card/MetadataDerivedReferencesSection.h"
#include "card/MetadataDrawerFrame.h"
#include "model/CardKinds.h"
#include "model/MetadataDrawerRow.h"

#include <QCheckBox>
#include <QList>

#include <functional>
#include <optional>

class QGridLayout;

namespace sarvinel {

// The placed card's drawer: one row per drawer key, the "Hub card"
// checkbox right after the "updated" row, and the references the body
// makes. The checkbox holds no state: a click asks the workbench to
// rewrite the card and the box goes back to the card's flag until the
// rewritten card arrives.
class MetadataDrawer final : public MetadataDrawerFrame {
    Q_OBJECT

public:
    struct Inputs {
        // The card and what its references section is handed.
        MetadataDerivedReferencesSection::Inputs references;
        std::function<void(bool)> updateHubStatus;

        const ZettelCard &card() const { return references.card; }
    };

    explicit MetadataDrawer(const Inputs &inputs, QWidget *parent = nullptr);
    void update(const Inputs &inputs);

    // The checkbox, or nullptr while the card has no "updated" row.
    QCheckBox *hubToggle() const { return m_hubToggle; }
    MetadataDerivedReferencesSection *references() const { return m_references; }

protected:
    void expansionChanged(bool expanded) override;

private:
    void rebuildRows();

    Inputs m_inputs;
    std::optional<QList<MetadataDrawerRow>> m_shownRows;
    QGridLayout *m_grid = nullptr;
    QCheckBox *m_hubToggle = nullptr;
    MetadataDerivedReferencesSection *m_references = nullptr;
};

// The drawer of an inbox card, a literature note or a pending note: its
// rows only, no hub checkbox and no references.
class ItemMetadataDrawer final : public MetadataDrawerFrame {
    Q_OBJECT

public:
    ItemMetadataDrawer(const MetadataDrawerNames &names, const QList<MetadataDrawerRow> &rows,
        QWidget *parent = nullptr);
    void setRows(const QList<MetadataDrawerRow> &rows);

private:
    QList<MetadataDrawerRow> m_rows;
    QGridLayout *m_grid = nullptr;
};

MetadataDrawerNames unplacedMetadataDrawerNames();
MetadataDrawerNames literatureMetadataDrawerNames();
MetadataDrawerNames pendingLiteratureMetadataDrawerNames();

// A Folgezettel address's standing: "Valid", "Legacy" or "Invalid" with its
// reason, and, when asked for, the address's segments at the trailing end.
class AddressStatusLabel final : public QWidget {
    Q_OBJECT

public:
    AddressStatusLabel(const FolgezettelID &folgezettel, bool showsSegments, QWidget *parent = nullptr);
    void setAddress(const FolgezettelID &folgezettel, bool showsSegments);

private:
    void rebuild();

    FolgezettelID m_folgezettel;
    bool m_showsSegments = false;
    std::optional<std::pair<FolgezettelID, bool>> m_shown;
};

} // namespace sarvinel
