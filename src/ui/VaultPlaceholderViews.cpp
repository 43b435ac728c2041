/*
 * Supplies the panels that stand in for cards when there are none to show. Three of them hand
 * fixed or given wording to a shared base view, and the loading view builds its own centred row
 * and recolours its label when the palette changes.
 */
#include "ui/VaultPlaceholderViews.h"

#include "ui/BusyIndicator.h"
#include "ui/Identifiers.h"
#include "ui/ViewPalette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace sarvinel {

// The action is moved on to the base view, which is given it together with the button's wording.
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

VaultLoadingView::VaultLoadingView(QWidget *parent)
    : QWidget(parent)
{
    const QString text = tr("Refreshing vault…");
    setIdentifier(this, QLatin1String(identifier), text);
    setAutoFillBackground(true);
    // Equal stretches before and after the content keep it centred in both directions at any size.
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    // It turns only while the view is shown.
    row->addWidget(new BusyIndicator(this), 0, Qt::AlignVCenter);
    m_label = new QLabel(text, this);
    m_label->setFont(ViewPalette::font(font(), ViewPalette::TextStyle::callout));
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    // Runs last because it uses `m_label`.
    applyColors();
}

QString VaultLoadingView::text() const
{
    return m_label->text();
}

void VaultLoadingView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

// The colour is set on the label alone. The view's own palette stays untouched, so it can be read
// again as the source at the next change.
void VaultLoadingView::applyColors()
{
    ViewPalette::setForeground(m_label, ViewPalette::secondaryText(palette()));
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
