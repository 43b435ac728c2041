#include "ui/VaultPlaceholderViews.h"

namespace sarvinel {

EmptyVaultView::EmptyVaultView(std::function<void()> openVault, QWidget *parent)
    : ContentUnavailableView(
          Content{QStringLiteral("shippingbox"), tr("No Vault Open"),
                  tr("Open a local folder before card files, Folgezettel placement, or search can be used."),
                  tr("Open Vault"), QStringLiteral("folder.badge.plus"), tr("Current Card")},
          std::move(openVault), parent)
{
}

VaultNotLoadedView::VaultNotLoadedView(const QString &reason, QWidget *parent)
    : ContentUnavailableView(
          Content{QStringLiteral("exclamationmark.triangle"), tr("Vault Not Loaded"), reason, QString(), QString(),
                  QString()},
          {}, parent)
{
}

NoCardsView::NoCardsView(QWidget *parent)
    : ContentUnavailableView(
          Content{QStringLiteral("doc.text.magnifyingglass"), tr("No Card Files"),
                  tr("This vault opened successfully, but no Markdown card files were found."), QString(),
                  QString(), tr("Current Card")},
          {}, parent)
{
}

} // namespace sarvinel
