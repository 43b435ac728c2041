#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

namespace sarvinel {

// One link count of the Nearby tab as a button: the title, and the count
// at the trailing edge, on a bordered capsule. A count of 0 is clickable
// like any other; a count still being worked out is left blank.
class NearbyLinkCountBadge final : public QAbstractButton {
    Q_OBJECT

public:
    NearbyLinkCountBadge(const QString &title, qsizetype count, const QString &accessibilityID,
        QWidget *parent = nullptr);

    QString title() const { return m_title; }
    std::optional<qsizetype> count() const { return m_count; }
    void setCount(std::optional<qsizetype> count);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;
    QFont countFont() const;

    QString m_title;
    std::optional<qsizetype> m_count = 0;
};

// The footer of the Nearby tab: "Links In" and "Links Out" side by side,
// each handing the card to the Vault Map with the links of its direction.
class NearbyLinkCountSummary final : public QWidget {
    Q_OBJECT

public:
    NearbyLinkCountSummary(std::function<void()> showIncoming, std::function<void()> showOutgoing,
        QWidget *parent = nullptr);

    void setCounts(qsizetype incomingCount, std::optional<qsizetype> outgoingCount);
    NearbyLinkCountBadge *incomingBadge() const { return m_incoming; }
    NearbyLinkCountBadge *outgoingBadge() const { return m_outgoing; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NearbyLinkCountBadge *m_incoming = nullptr;
    NearbyLinkCountBadge *m_outgoing = nullptr;
};

} // namespace sarvinel
