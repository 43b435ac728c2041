#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>
#include <stdexcept>

namespace sarvinel {

// A reference to a placed card through snapshots of what the card was when
// the reference was last made or refreshed.
struct WritingAssemblyCardReference {
    std::optional<QString> cardUUID;
    QString zettelIDSnapshot;
    QString titleSnapshot;
    QString fileNameSnapshot;

    // The identity key: "uuid:" plus the lower-cased UUID when there is one
    // (even an empty one), else "zettel:" plus the lower-cased address.
    // Equal keys stand for the same card; equality compares all snapshots.
    QString id() const;

    bool operator==(const WritingAssemblyCardReference &) const = default;
};

// One card on a board's canvas.
struct WritingAssemblyItem {
    QString id;
    WritingAssemblyCardReference cardReference;
    // The centre of the item's card in canvas coordinates at zoom 1.
    QPointF position;
    std::optional<QString> parentItemID;
    qint64 siblingOrder = 0;

    // Positions compare exactly, not with QPointF's fuzzy equality.
    bool operator==(const WritingAssemblyItem &other) const;
};

struct WritingAssemblyBoard {
    QString id;
    QString title;
    QList<WritingAssemblyCardReference> pool;
    QList<WritingAssemblyItem> items;
    double zoomScale = 1.0;

    bool operator==(const WritingAssemblyBoard &) const = default;
};

// Everything the Writing Assembly keeps for one vault, as stored in
// ".duduradiduza/writing-assemblies.json".
struct WritingAssemblyState {
    QList<WritingAssemblyBoard> boards;
    QString activeBoardID;

    bool operator==(const WritingAssemblyState &) const = default;
};

// Why a board file could not be decoded; where() names the offending value
// as a path such as "boards[0].items[2].position".
class WritingAssemblyDecodingError : public std::runtime_error {
public:
    WritingAssemblyDecodingError(const QString &where, const QString &problem);

    const QString &where() const { return m_where; }
    QString description() const;

private:
    QString m_where;
    QString m_problem;
};

// Decodes the bytes of a board file. The whole file fails, with no partial
// result, when it is not a JSON object, lacks "boards" or "activeBoardID",
// holds a present value of the wrong kind, or has an item without a valid
// "position". Missing optional keys (and null) take their defaults; boards
// and items without an id get a new one on every read.
WritingAssemblyState decodeWritingAssemblyState(const QByteArray &bytes);

} // namespace sarvinel
