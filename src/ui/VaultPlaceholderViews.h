#pragma once

#include "ui/ContentUnavailableView.h"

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

// Shown in place of the Main Box's workspace when the open vault holds no cards.
class NoCardsView final : public ContentUnavailableView {
    Q_OBJECT

public:
    explicit NoCardsView(QWidget *parent = nullptr);
};

} // namespace sarvinel
