#pragma once

#include "vault/VaultSession.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace sarvinel {

class FooterValueLabel;

// The status label of the footer: its text, symbol and tint.
struct VaultFooterStatusLabel {
    enum class Tint { secondary, orange, green };

    QString text;
    QString symbol;
    Tint tint = Tint::secondary;

    bool operator==(const VaultFooterStatusLabel &) const = default;
};

// Readability is judged before the cards folder, and both before whether
// the vault takes changes.
VaultFooterStatusLabel vaultFooterStatusLabel(const VaultStatus &status);

// The number of cards the footer shows for an index: placed cards, inbox
// cards, literature notes and pending literature notes together.
qsizetype vaultFooterCardCount(const VaultIndex &index);

// The one-line bar under the Main Box and the rail: whether the vault is
// ready, how many cards it holds and which folder it is.
class VaultStatusFooter final : public QWidget {
    Q_OBJECT

public:
    explicit VaultStatusFooter(QWidget *parent = nullptr);

    // While the first load of the folder runs, the status it was seeded
    // with (not yet read, no counts) is no verdict on the folder: the
    // ready/unreadable label stays hidden until the load is applied.
    void setSnapshot(const VaultStatus &status, qsizetype cardCount, bool isFirstLoadRunning = false);

    QString statusText() const;
    QString cardCountText() const;
    QString vaultText() const;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyColors();

    VaultStatus m_status;
    qsizetype m_cardCount = 0;
    QWidget *m_divider = nullptr;
    QLabel *m_statusSymbol = nullptr;
    QLabel *m_statusText = nullptr;
    QLabel *m_cardsLabel = nullptr;
    QLabel *m_cardsValue = nullptr;
    QLabel *m_vaultLabel = nullptr;
    FooterValueLabel *m_vaultValue = nullptr;
};

} // namespace sarvinel
