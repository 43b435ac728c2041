#pragma once

#include "model/CardReferences.h"

#include <QAbstractButton>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>

class QStyleOptionButton;

namespace sarvinel {

// The fonts the reference rows draw with, and the widths of the texts they
// measured in them. Made once per section from its font and shared by all
// its rows: a card can refer to thousands of things, mostly to the same few
// addresses and keys, so a text is measured once per font.
class MetadataReferenceLook {
public:
    explicit MetadataReferenceLook(const QFont &base);

    // The first cell of a row: callout monospaced.
    const QFont titleFont;
    // A card link's address and a citation's key: callout monospaced semibold.
    const QFont keyFont;
    // Labels and titles: callout.
    const QFont textFont;
    // The artifact buttons: caption.
    const QFont buttonFont;
    const QFontMetrics titleMetrics;
    const QFontMetrics keyMetrics;
    const QFontMetrics textMetrics;
    const QFontMetrics buttonMetrics;

    int keyWidth(const QString &text) const { return measured(m_keyWidths, keyMetrics, text); }
    int textWidth(const QString &text) const { return measured(m_textWidths, textMetrics, text); }

    // The size of an artifact button with this text and the baseline of
    // its text, worked out by `measure` for the first such button.
    struct ButtonMeasure {
        QSize size;
        int baseline = 0;
    };
    ButtonMeasure buttonMeasure(const QString &text, const std::function<ButtonMeasure()> &measure) const;

private:
    static int measured(QHash<QString, int> &widths, const QFontMetrics &metrics, const QString &text);

    mutable QHash<QString, int> m_keyWidths;
    mutable QHash<QString, int> m_textWidths;
    mutable QHash<QString, ButtonMeasure> m_buttons;
};

// What every painted item of a reference row tells the rows around it:
// where its first line of text sits, so that the row lines its cells up on
// that baseline.
class MetadataReferenceItem : public QWidget {
    Q_OBJECT

public:
    // Distance from the item's top to the baseline of its text.
    virtual int baseline() const = 0;
    // Whether the item takes the rest of its row's width.
    virtual bool fillsRow() const { return false; }

protected:
    MetadataReferenceItem(const MetadataReferenceLook &look, std::function<void()> action, QWidget *parent);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    const MetadataReferenceLook &m_look;

private:
    std::function<void()> m_action;
};

// One card link: its address in the key font and its display label (the
// address again when the link has no label), both in the accent colour. A
// click, Space or Return opens the link.
class CardLinkChip final : public MetadataReferenceItem {
    Q_OBJECT

public:
    CardLinkChip(const CardLinkReference &link, const MetadataReferenceLook &look, std::function<void()> open,
        QWidget *parent);

    QString address() const { return m_address; }
    QString label() const { return m_label; }

    int baseline() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_address;
    QString m_label;
    int m_addressWidth = 0;
    int m_labelWidth = 0;
};

// The value cell of a citation row: the book symbol, the key (with the
// locator) and the entry's title and "creator, year" detail; orange with a
// warning symbol and "Missing BibTeX record" when the bibliography lacks
// the key. The detail is cut at the end where the row ends. A click
// anywhere in the cell, Space or Return shows the key in the Bib tab.
class CitationRowCell final : public MetadataReferenceItem {
    Q_OBJECT

public:
    CitationRowCell(const QString &keyText, const QString &title, const QString &detail, bool isMissing,
        const MetadataReferenceLook &look, std::function<void()> focus, QWidget *parent);

    QString keyText() const { return m_keyText; }
    QString title() const { return m_title; }
    // Empty for a missing entry and for an entry without creator and year.
    QString detail() const { return m_detail; }
    bool isMissing() const { return m_isMissing; }
    QString symbolName() const;
    // The detail as it is drawn at the cell's width.
    QString shownDetail() const;

    int baseline() const override;
    bool fillsRow() const override { return true; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int detailLeft() const;

    QString m_keyText;
    QString m_title;
    // A BibTeX field keeps the line breaks it was written over; the
    // title and detail are drawn with a blank for each.
    QString m_shownTitle;
    QString m_detail;
    bool m_isMissing = false;
    int m_keyWidth = 0;
    int m_titleWidth = 0;
};

// "Open" or "Reveal" of an artifact row: drawn by the style as a flat push
// button with its symbol, in the caption font, and as light as a button
// gets, for a card can hold thousands of them.
class ArtifactRowButton final : public QAbstractButton {
    Q_OBJECT

public:
    ArtifactRowButton(const QString &text, const QString &symbol, const MetadataReferenceLook &look,
        QWidget *parent);

    QString symbolName() const { return m_symbol; }
    int baseline() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void initStyleOption(QStyleOptionButton *option) const;

    QString m_symbol;
    const MetadataReferenceLook &m_look;
    MetadataReferenceLook::ButtonMeasure m_measure;
};

// The value cell of an artifact row: the photo or doc symbol, the display
// label cut at the end in 150 points and the destination cut in the middle
// in 220, then "Open" and, for a local file, "Reveal".
class ArtifactRowCell final : public MetadataReferenceItem {
    Q_OBJECT

public:
    ArtifactRowCell(const ArtifactReference &artifact, const MetadataReferenceLook &look, QWidget *parent);

    QString symbolName() const;
    QString label() const { return m_label; }
    QString destination() const { return m_destination; }
    // The texts as they are drawn in their frames.
    QString shownLabel() const;
    QString shownDestination() const;
    ArtifactRowButton *openButton() const { return m_open; }
    // Null for an artifact that is no local file.
    ArtifactRowButton *revealButton() const { return m_reveal; }

    int baseline() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_isImage = false;
    QString m_label;
    QString m_destination;
    ArtifactRowButton *m_open = nullptr;
    ArtifactRowButton *m_reveal = nullptr;
    int m_height = 0;
    int m_baseline = 0;
};

} // namespace sarvinel
