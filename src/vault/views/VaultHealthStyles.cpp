/*
 * Maps each health status and section kind to its symbol, translated text and, for a status, its
 * colour, and sets up the labels that show them. Both lookups are stateless and build a new style
 * on each call, so after a palette change the caller has to ask again for the colour. In
 * healthSheetLabels, text() creates a label and hands it to styled(), which returns the same
 * pointer.
 */
#include "vault/views/VaultHealthStyles.h"

#include "ui/SymbolIcon.h"
#include "ui/ViewPalette.h"

#include <QCoreApplication>
#include <QLabel>

namespace sarvinel {

using Status = VaultHealthCheckItem::Status;
using Kind = VaultHealthSection::Kind;

VaultHealthStatusStyle vaultHealthStatusStyle(Status status, const QPalette &palette)
{
    switch (status) {
    case Status::passed:
        return {QStringLiteral("checkmark.circle.fill"), ViewPalette::green(palette),
            QCoreApplication::translate("VaultHealthCheckSheet", "No problems found"), QStringLiteral("healthy")};
    case Status::warning:
        return {QStringLiteral("exclamationmark.triangle.fill"), ViewPalette::orange(palette),
            QCoreApplication::translate("VaultHealthCheckSheet", "Warnings found"), QStringLiteral("warnings")};
    case Status::error:
        // Leaves for the return below the switch, which also serves a value outside the enum: an
        // unknown status reads as needing attention, not as healthy.
        break;
    }
    return {QStringLiteral("exclamationmark.octagon.fill"), ViewPalette::red(palette),
        QCoreApplication::translate("VaultHealthCheckSheet", "Needs attention"), QStringLiteral("needsAttention")};
}

VaultHealthSectionStyle vaultHealthSectionStyle(Kind kind)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("VaultHealthCheckSheet", text); };
    switch (kind) {
    case Kind::structure: return {tr("Vault Structure"), QStringLiteral("folder")};
    case Kind::synchronization: return {tr("Sync And Versions"), QStringLiteral("icloud")};
    case Kind::identity: return {tr("Card Identity"), QStringLiteral("number")};
    case Kind::references: return {tr("References"), QStringLiteral("link")};
    case Kind::bibliography: return {tr("Bibliography"), QStringLiteral("books.vertical")};
    case Kind::derivedState: return {tr("Derived State"), QStringLiteral("arrow.triangle.2.circlepath")};
    }
    // Reached only by a value that is none of the kinds above; title and symbol are then both
    // null.
    return {};
}

namespace healthSheetLabels {

QLabel *styled(QLabel *label, const QFont &font, const QColor &color)
{
    // QLabel guesses the format by default, and text that looks like HTML would be drawn as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    ViewPalette::setForeground(label, color);
    return label;
}

QLabel *text(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    return styled(new QLabel(text, parent), font, color);
}

QLabel *symbol(const QString &symbol, const QColor &color, int symbolSize, int box, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(box, box);
    label->setAlignment(Qt::AlignCenter);
    // The parent must not be null here, unlike in text(): its pixel ratio decides how finely the
    // symbol is drawn.
    label->setPixmap(SymbolIcon::pixmap(symbol, color, symbolSize, parent->devicePixelRatioF()));
    return label;
}

void keepInsideItsRow(QLabel *label)
{
    QSizePolicy policy = label->sizePolicy();
    // Only the horizontal policy changes, so the label's height still follows its font.
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
}

} // namespace healthSheetLabels

} // namespace sarvinel
