#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace sarvinel {

// What the footer shows of the vault's status.
struct VaultFooterStatus {
    // The open vault folder; absent without a vault.
    std::optional<QString> vaultURL;
    bool isReadable = false;
    bool hasCardsDirectory = false;

    bool operator==(const VaultFooterStatus &) const = default;
};

// The status label of the footer: its text, symbol and tint.
struct VaultFooterStatusLabel {
    enum class Tint { secondary, orange, green };

    QString text;
    QString symbol;
    Tint tint = Tint::secondary;

    bool operator==(const VaultFooterStatusLabel &) const = default;
};

// Readability is judged before the cards folder.
VaultFooterStatusLabel vaultFooterStatusLabel(const VaultFooterStatus &status);

// The one-line bar under the Main Box and the rail: whether the vault is
// ready, how many cards it holds and which folder it is.
class VaultStatusFooter final : public QWidget {
    Q_OBJECT

public:
    explicit VaultStatusFooter(QWidget *parent = nullptr);

    void setSnapshot(const VaultFooterStatus &status, qsizetype cardCount);

    QString statusText() const;
    QString cardCountText() const;
    QString vaultText() const;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyColors();

    VaultFooterStatus m_status;
    qsizetype m_cardCount = 0;
    QWidget *m_divider = nullptr;
    QLabel *m_statusSymbol = nullptr;
    QLabel *m_statusText = nullptr;
    QLabel *m_cardsLabel = nullptr;
    QLabel *m_cardsValue = nullptr;
    QLabel *m_vaultLabel = nullptr;
    QLabel *m_vaultValue = nullptr;
};

} // namespace sarvinel
