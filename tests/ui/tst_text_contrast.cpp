#include "assembly/views/WritingAssemblyCanvasTile.h"
#include "assembly/views/WritingAssemblyPoolCardView.h"
#include "card/CardMarkdownTextView.h"
#include "card/MetadataDerivedReferencesSection.h"
#include "card/MetadataReferenceItems.h"
#include "mainbox/MainBoxResultDelegate.h"
#include "mainbox/MainBoxResultModel.h"
#include "rail/BibDiagnosticsBar.h"
#include "rail/BibResultsList.h"
#include "rail/IndexLetterGrid.h"
#include "rail/PinnedItemRow.h"
#include "rail/PlacementActionChooser.h"
#include "ui/RailPalette.h"
#include "assembly/BoardTesting.h"
#include "support/TestCards.h"
#include "ui/ReadablePlaceholders.h"
#include "ui/ViewPalette.h"
#include "vault/views/VaultStatusFooter.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QStyle>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// A dark scheme as a desktop's colour-scheme tool hands it over: its
// selection colour is a deep blue meant to fill behind light text.
QPalette darkerScheme()
{
    QPalette palette = QApplication::style()->standardPalette();
    const auto set = [&palette](QPalette::ColorRole role, const char *color) {
        palette.setColor(role, QColor(QLatin1String(color)));
    };
    set(QPalette::WindowText, "#ffffff");
    set(QPalette::Button, "#424245");
    set(QPalette::Light, "#979797");
    set(QPalette::Midlight, "#5e5c5b");
    set(QPalette::Dark, "#302f2e");
    set(QPalette::Mid, "#4a4947");
    set(QPalette::Text, "#ffffff");
    set(QPalette::ButtonText, "#ffffff");
    set(QPalette::Base, "#3d3d3d");
    set(QPalette::Window, "#222020");
    set(QPalette::Highlight, "#12608a");
    set(QPalette::HighlightedText, "#f9f9f9");
    set(QPalette::Link, "#0986d3");
    return palette;
}

// The contrast a text widget really shows inside `view`: the view is drawn,
// the most common colour under the text widget is taken as its background
// and the pixel farthest from it as the text colour. A glyph's stems reach
// the full text colour, so this measures what a reader sees.
double shownContrast(const QImage &picture, const QRectF &textArea)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const qreal scale = image.devicePixelRatio();
    const QRect area(QRectF(textArea.topLeft() * scale, textArea.size() * scale).toRect().intersected(image.rect()));
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            background = it.key(), most = it.value();
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, ViewPalette::contrastRatio(QColor(it.key()), QColor(background)));
    return best;
}

double shownContrast(QWidget *view, const QRect &textArea)
{
    return shownContrast(view->grab().toImage(), QRectF(textArea));
}

double shownContrast(QWidget *view, QWidget *text)
{
    return shownContrast(view, QRect(text->mapTo(view, QPoint(0, 0)), text->size()));
}

QLabel *labelShowing(const QWidget *view, const QString &text)
{
    for (QLabel *label : view->findChildren<QLabel *>())
        if (label->text() == text && label->isVisible())
            return label;
    return nullptr;
}

// A label or a wrapped rail text of `view` showing `text`.
QWidget *textShowing(const QWidget *view, const QString &text)
{
    if (QLabel *label = labelShowing(view, text))
        return label;
    for (RailWrappedTextLabel *wrapped : view->findChildren<RailWrappedTextLabel *>())
        if (wrapped->text() == text && wrapped->isVisible())
            return wrapped;
    return nullptr;
}

// Shows `view` at `width` and measures the text widget showing `text`.
double shownTextContrast(QWidget &view, int width, const QString &text)
{
    view.resize(width, view.sizeHint().height());
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 0;
    QWidget *shown = textShowing(&view, text);
    return shown ? shownContrast(&view, shown) : 0;
}

// The rail's own background, as the Index letters are drawn on it.
class RailBackdrop final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), RailPalette::railBackground(palette())); }
};

template<typename Check>
void inEveryScheme(Check check)
{
    const QList<std::pair<const char *, QPalette>> schemes{
        {"light", QApplication::style()->standardPalette()}, {"darker", darkerScheme()}};
    for (const auto &[name, palette] : schemes) {
        QApplication::setPalette(palette);
        QApplication::processEvents();
        check(QString::fromLatin1(name));
    }
    QApplication::setPalette(QApplication::style()->standardPalette());
}

} // namespace

class TextContrastTest final : public QObject {
    Q_OBJECT

private slots:
    void colorHelpersKeepReadableContrast_data();
    void colorHelpersKeepReadableContrast();
    void readableColorsAskedAgainFollowTheirArguments();
    void accentTextsAreReadableWhereTheyAreShown();
    void smallAndStatusTextsAreReadableWhereTheyAreShown();
    void hintsAndEmptyLettersAreReadableWhereTheyAreShown();
};

void TextContrastTest::colorHelpersKeepReadableContrast_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light") << QApplication::style()->standardPalette();
    QTest::newRow("darker") << darkerScheme();
}

// Every text role a view takes its colour from, against the backgrounds it
// is drawn on. The selection colour itself fails here in both schemes,
// which is why no text may use it.
void TextContrastTest::colorHelpersKeepReadableContrast()
{
    QFETCH(QPalette, palette);
    const QList<std::pair<const char *, QColor>> texts{
        {"primary", ViewPalette::primaryText(palette)},
        {"secondary", ViewPalette::secondaryText(palette)},
        {"tertiary", ViewPalette::tertiaryText(palette)},
        {"link", ViewPalette::link(palette)},
        {"accent", ViewPalette::accentText(palette)},
        {"rail secondary", RailPalette::secondaryText(palette)},
        {"rail accent", RailPalette::accentText(palette)},
    };
    const QList<std::pair<const char *, QColor>> backgrounds{{"window", palette.color(QPalette::Window)},
        {"base", palette.color(QPalette::Base)}, {"rail", RailPalette::railBackground(palette)},
        {"rail row", RailPalette::itemBackground(palette)}};
    for (const auto &[textName, text] : texts)
        for (const auto &[backgroundName, background] : backgrounds)
            QVERIFY2(ViewPalette::contrastRatio(text, background) >= ViewPalette::minimumTextContrast,
                qPrintable(QStringLiteral("%1 on %2: %3")
                               .arg(QLatin1String(textName), QLatin1String(backgroundName))
                               .arg(ViewPalette::contrastRatio(text, background))));
    // The focus ring and a text field's edge are no text: 3:1 is enough.
    for (const auto &[markName, mark] : {std::pair{"focus ring", ViewPalette::focusRing(palette)},
             std::pair{"field edge", ViewPalette::fieldBorder(palette)}})
        for (const auto &[backgroundName, background] : backgrounds.mid(0, 2))
            QVERIFY2(ViewPalette::contrastRatio(mark, background) >= ViewPalette::minimumMarkContrast,
                qPrintable(QStringLiteral("%1 on %2").arg(QLatin1String(markName), QLatin1String(backgroundName))));
    QVERIFY(ViewPalette::contrastRatio(palette.color(QPalette::Highlight), palette.color(QPalette::Window))
        < ViewPalette::minimumTextContrast);
    // A selected Main Box row: its edge against the list and the tinted row.
    QColor tint = palette.color(QPalette::Highlight);
    tint.setAlphaF(0.14f);
    const QColor base = palette.color(QPalette::Base);
    const QColor edge = ViewPalette::selectionEdge(palette, tint, base);
    for (const QColor &background : {base, ViewPalette::laidOver(tint, base)})
        QVERIFY2(ViewPalette::contrastRatio(edge, background) >= ViewPalette::minimumMarkContrast,
            qPrintable(QStringLiteral("selection edge: %1").arg(ViewPalette::contrastRatio(edge, background))));
}

// Views ask for the same colours at every paint and get kept answers:
// asked again with another minimum or background, the answer must change.
void TextContrastTest::readableColorsAskedAgainFollowTheirArguments()
{
    const QColor grey(140, 140, 140);
    const QColor forMarks = ViewPalette::readableOn(grey, {Qt::white}, ViewPalette::minimumMarkContrast);
    QCOMPARE(forMarks, grey);
    const QColor forSmallText = ViewPalette::readableOn(grey, {Qt::white}, ViewPalette::minimumSmallTextContrast);
    QVERIFY(ViewPalette::contrastRatio(forSmallText, Qt::white) >= ViewPalette::minimumSmallTextContrast);
    const QColor onBlack = ViewPalette::readableOn(grey, {Qt::black}, ViewPalette::minimumSmallTextContrast);
    QVERIFY(ViewPalette::contrastRatio(onBlack, Qt::black) >= ViewPalette::minimumSmallTextContrast);
    QCOMPARE(ViewPalette::readableOn(grey, {Qt::white}, ViewPalette::minimumMarkContrast), forMarks);
    QCOMPARE(ViewPalette::readableOn(grey, {Qt::white}, ViewPalette::minimumSmallTextContrast), forSmallText);
}

// Citation keys on the Bib tab, a nested card's address and link mark on
// the Writing Assembly canvas, and the card-link chips of the metadata
// drawer were drawn in the selection colour; the card body's links took
// the palette's link colour as it came (2.8:1 on the darker editor).
void TextContrastTest::accentTextsAreReadableWhereTheyAreShown()
{
    inEveryScheme([](const QString &scheme) {
        BibTeXEntry entry{QStringLiteral("book"), QStringLiteral("miller2001"),
            {{QStringLiteral("title"), QStringLiteral("A Title")}, {QStringLiteral("author"), QStringLiteral("Miller")}},
            QStringLiteral("/vault/bibliography.bib")};
        BibResultRow row(entry, std::nullopt, false, {}, std::make_shared<BibResultActionRelay>());
        row.resize(300, row.sizeHint().height());
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QLabel *key = labelShowing(&row, QStringLiteral("miller2001"));
        QVERIFY(key);
        const double keyContrast = shownContrast(&row, key);
        QVERIFY2(keyContrast >= ViewPalette::minimumTextContrast,
            qPrintable(scheme + QStringLiteral(" citation key: %1").arg(keyContrast)));

        // A nested tile's address, plain and as the card a drag would
        // attach to.
        WritingAssemblyCanvasTile tile;
        tile.item = boardItem("4a1", 0, 0, QStringLiteral("4a"));
        const ZettelCard nested = placedCard(QStringLiteral("4a1"), QStringLiteral("Nested"), QStringLiteral("See [[4a]]."));
        tile.card = &nested;
        tile.frame = QRect(0, 0, 340, 42);
        const WritingAssemblyCanvasTilePainter tiles(QApplication::font(), QApplication::palette(), 1);
        for (const bool attaching : {false, true}) {
            tile.isAttachPreviewTarget = attaching;
            QImage picture(tile.frame.size(), QImage::Format_ARGB32_Premultiplied);
            picture.fill(QApplication::palette().color(QPalette::Window));
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            tiles.paint(painter, tile, WritingAssemblyCanvasTile::Style::canvas);
            painter.end();
            const auto address = WritingAssemblyCanvasTilePainter::partRect(
                tiles.parts(tile, WritingAssemblyCanvasTile::Style::canvas), WritingAssemblyCanvasTile::Part::id);
            QVERIFY(address);
            const double addressContrast = shownContrast(picture, *address);
            QVERIFY2(addressContrast >= ViewPalette::minimumTextContrast,
                qPrintable(scheme + QStringLiteral(" nested address: %1").arg(addressContrast)));
        }

        ZettelCard linking = placedCard(QStringLiteral("4"), QStringLiteral("Linking"));
        linking.references.cardLinks.append(
            {QStringLiteral("4a"), QStringLiteral("next"), QStringLiteral("[[4a|next]]"), 1});
        MetadataDerivedReferencesSection references({linking, {}, {}, {}, {}, {}});
        references.resize(320, references.sizeHint().height());
        references.show();
        QVERIFY(QTest::qWaitForWindowExposed(&references));
        auto *chip = references.findChild<CardLinkChip *>(QStringLiteral("mainBox.link.card.4a"));
        QVERIFY(chip && chip->isVisible());
        const double chipContrast = shownContrast(&references, chip);
        QVERIFY2(chipContrast >= ViewPalette::minimumTextContrast,
            qPrintable(scheme + QStringLiteral(" card-link chip: %1").arg(chipContrast)));

        CardMarkdownTextView::Configuration configuration;
        configuration.text.get = [] { return QStringLiteral("[[4a]] [[4a]] [[4a]]"); };
        configuration.cardKeys = {QStringLiteral("4a")};
        CardMarkdownTextView body(configuration);
        body.resize(320, 120);
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        // The first line holds nothing but links on the editor's background.
        QPlainTextEdit *text = body.textView();
        const QRect firstLine = text->cursorRect(QTextCursor(text->document()));
        const QRect links(0, firstLine.top(), text->viewport()->width() / 2, firstLine.height());
        const double linkContrast = shownContrast(text->viewport(), links);
        QVERIFY2(linkContrast >= ViewPalette::minimumTextContrast,
            qPrintable(scheme + QStringLiteral(" body link: %1").arg(linkContrast)));
    });
}

// Small texts, drawn in colours of 5.5:1 so that they read at 4.5:1. A
// light palette's orange warnings and green "Ready" read at 2.4 to 2.7:1;
// in a dark one the small secondary texts on the fields of rows and cards
// and on the tint of a selected Main Box row came out under 4.5:1.
void TextContrastTest::smallAndStatusTextsAreReadableWhereTheyAreShown()
{
    inEveryScheme([](const QString &scheme) {
        QList<std::pair<QString, double>> measured;

        PlacementActionChooser chooser;
        PlacementActionChooserInputs inputs;
        inputs.rootID.get = [] { return QStringLiteral("4b"); };
        chooser.setInputs(inputs);
        const QString rootWarning = QStringLiteral("Root IDs must be numeric.");
        QCOMPARE(chooser.rootNote(), rootWarning);
        measured.append({QStringLiteral("root warning"), shownTextContrast(chooser, 300, rootWarning)});

        const QString unreadable = QStringLiteral("2 entries could not be read (lines 3 and 9).");
        BibDiagnosticsBar diagnostics({}, unreadable, Binding<bool>{[] { return true; }, {}});
        measured.append({QStringLiteral("unreadable entries"), shownTextContrast(diagnostics, 320, unreadable)});

        VaultStatusFooter footer;
        footer.setSnapshot(VaultStatus{QStringLiteral("/vault"), true, true}, 12);
        QCOMPARE(footer.statusText(), QStringLiteral("Ready"));
        measured.append({QStringLiteral("footer status"), shownTextContrast(footer, 500, QStringLiteral("Ready"))});

        const BibTeXEntry entry{QStringLiteral("book"), QStringLiteral("miller2001"),
            {{QStringLiteral("title"), QStringLiteral("A Title")}, {QStringLiteral("author"), QStringLiteral("Miller")},
                {QStringLiteral("year"), QStringLiteral("2001")}},
            QStringLiteral("/vault/bibliography.bib")};
        for (const bool selected : {false, true}) {
            BibResultRow row(entry, std::nullopt, selected, {}, std::make_shared<BibResultActionRelay>());
            measured.append({QStringLiteral("Bib meta line%1").arg(selected ? " (selected)" : ""),
                shownTextContrast(row, 300, bibResultSubtitle(entry))});
        }

        // The pool card's address on its first line, its file name on its
        // last.
        const ZettelCard card = placedCard(QStringLiteral("4a1"), QStringLiteral("Nested"));
        WritingAssemblyPoolCardView pool(WritingAssemblyCardReference::make(card));
        pool.resize(240, pool.heightForWidth(240));
        pool.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pool));
        const int captionLine = QFontMetrics(ViewPalette::font(pool.font(), ViewPalette::TextStyle::caption)).lineSpacing();
        const int padding = WritingAssemblyPoolCardView::padding;
        measured.append({QStringLiteral("pool address"),
            shownContrast(&pool, QRect(padding, padding, 200, captionLine))});
        measured.append({QStringLiteral("pool file name"),
            shownContrast(&pool, QRect(padding, pool.height() - padding - captionLine, 200, captionLine))});

        // The excerpt on the lower half of a selected Main Box row, drawn on
        // the list's field.
        QStandardItemModel rows(1, 1);
        const QModelIndex index = rows.index(0, 0);
        rows.setData(index, QStringLiteral("4a1"), MainBoxResultModel::DisplayIDRole);
        rows.setData(index, QStringLiteral("Nested"), MainBoxResultModel::TitleRole);
        rows.setData(index, QStringLiteral("An excerpt of the card's body text"), MainBoxResultModel::SnippetRole);
        rows.setData(index, true, MainBoxResultModel::HighlightedRole);
        rows.setData(index, true, MainBoxResultModel::PlacedRole);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 480, MainBoxResultDelegate::rowHeight);
        option.palette = QApplication::palette();
        option.font = QApplication::font();
        QImage picture(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(option.palette.color(QPalette::Base));
        QPainter painter(&picture);
        MainBoxResultDelegate().paint(&painter, option, index);
        painter.end();
        const int half = MainBoxResultDelegate::rowHeight / 2;
        measured.append({QStringLiteral("selected Main Box excerpt"),
            shownContrast(picture, QRectF(12, half, 300, half - 6))});

        // The farthest pixel of a small glyph comes within a tenth of its
        // colour; a text measured under 5:1 here reads under 4.5:1.
        constexpr double leastDrawnContrast = 5.0;
        for (const auto &[text, contrast] : measured)
            QVERIFY2(contrast >= leastDrawnContrast,
                qPrintable(scheme + u' ' + text + QStringLiteral(": %1").arg(contrast)));
    });
}

// A field's placeholder is the palette's own, often its text at half
// strength (about 4:1 on a light field); an Index letter without entries is
// caption text in the faintest style.
void TextContrastTest::hintsAndEmptyLettersAreReadableWhereTheyAreShown()
{
    ReadablePlaceholders::install();
    inEveryScheme([](const QString &scheme) {
        QLineEdit field;
        field.setPlaceholderText(QStringLiteral("Find index term"));
        field.resize(240, field.sizeHint().height());
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        const double hint = shownContrast(&field, field.rect().adjusted(4, 4, -4, -4));
        QVERIFY2(hint >= ViewPalette::minimumTextContrast, qPrintable(scheme + QStringLiteral(" placeholder: %1").arg(hint)));

        RailBackdrop rail;
        auto *letter = new IndexLetterButton(QStringLiteral("Q"), &rail);
        letter->setState(false, false);
        letter->resize(22, IndexLetterButton::minimumHeight);
        rail.resize(40, 40);
        rail.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rail));
        // As drawn: the letter is the smallest text of the rail, whose
        // strokes never reach their full colour.
        const double empty = shownContrast(&rail, letter);
        QVERIFY2(empty >= ViewPalette::minimumTextContrast, qPrintable(scheme + QStringLiteral(" empty letter: %1").arg(empty)));
    });
}

QTEST_MAIN(TextContrastTest)
#include "tst_text_contrast.moc"
