/*
 * Two fixed messages for the place of the current card, one for no open vault and one for a vault
 * without card files, which only hand their texts to ContentUnavailableView.
 */
#include "vault/views/VaultPlaceholderViews.h"

namespace sarvinel {

EmptyVaultView::EmptyVaultView(std::function<void()> openVault, QWidget *parent)
    : ContentUnavailableView(
          Content{QStringLiteral("shippingbox"), QStringLiteral("No Vault Open"),
                  QStringLiteral("Open a local folder before card files, Folgezettel placement, or search can be used."),
                  QStringLiteral("Open Vault"), QStringLiteral("folder.badge.plus"), QStringLiteral("Current Card")},
          std::move(openVault), parent)
{
}

// Takes no callback and passes null strings where EmptyVaultView passes its "Open Vault" title and
// symbol, as there is no action to offer here.
NoCardsView::NoCardsView(QWidget *parent)
    : ContentUnavailableView(
          Content{QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("No Card Files"),
                  QStringLiteral("This vault opened successfully, but no Markdown card files were found."), QString(),
                  QString(), QStringLiteral("Current Card")},
          {}, parent)
{
}

} // namespace sarvinel
