#pragma once

#include "ui/ContentUnavailableView.h"

class QLabel;

namespace sarvinel {

// Shown in place of the Main Box (and of the secondary windows' content)
// while no vault is open; its one button runs the given open action.
class EmptyVaultView final : public ContentUnavailableView {
    Q_OBJECT

public:
    explicit EmptyVaultView(std::function<void()> openVault, QWidget *parent = nullptr);
};

// Shown in place of a window's content when its vault could not be loaded,
// with the sentence that says why: a vault that cannot be read is never
// shown as one without cards.
class VaultNotLoadedView final : public ContentUnavailableView {
    Q_OBJECT

public:
    explicit VaultNotLoadedView(const QString &reason, QWidget *parent = nullptr);
};

// Shown in the Main Box while it has nothing of the vault to show yet: its
// folder is being read, or its first results are being searched for. What
// an empty index or an empty first answer would say ("No Card Files", "No
// Matches") is not yet known. It shows no "No …" at all, only that the
// vault is on its way.
class VaultLoadingView final : public QWidget {
    Q_OBJECT

public:
    static constexpr char identifier[] = "mainBox.vaultLoading";

    explicit VaultLoadingView(QWidget *parent = nullptr);

    QString text() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    QLabel *m_label = nullptr;
};

// Shown in place of the Main Box's workspace when the open vault holds no cards.
class NoCardsView final : public ContentUnavailableView {
    Q_OBJECT

public:
    explicit NoCardsView(QWidget *parent = nullptr);
};

} // namespace sarvinel
