#pragma once

#include "index/VaultIndexEntryProjection.h"

#include <QDialog>
#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>

class QPushButton;

namespace sarvinel {

// What the Index footer holds while the Add to Index dialog is open. Every
// request has a new id, so that a second request for an equal resolution
// still opens the dialog anew.
struct IndexTermValidationRequest {
    QUuid id;
    IndexTermResolution resolution;

    static IndexTermValidationRequest make(const IndexTermResolution &resolution)
    {
        return {QUuid::createUuid(), resolution};
    }
    bool operator==(const IndexTermValidationRequest &) const = default;
};

// One button of the Add to Index dialog: its title and, when it files the
// Zettel, the definite term it commits (none: it cancels).
struct IndexTermValidationButton {
    QString title;
    std::optional<QString> committedTerm;
    bool isDefault = false;

    bool operator==(const IndexTermValidationButton &) const = default;
};

// The action buttons of a resolution, left to right; "Cancel" is not among
// them (every case but an already filed Zettel has it before the spacer).
// A term that matches an entry commits the entry's title as stored, so
// the entry's own letter case and accents win over the typed ones.
QList<IndexTermValidationButton> indexTermValidationButtons(const IndexTermResolution &resolution);
bool indexTermValidationHasCancel(const IndexTermResolution &resolution);

// The Add to Index dialog: how the typed term relates to the Index, and
// the buttons that fit the case. Each button calls exactly one of `commit`
// (with the term to file the Zettel under) and `cancel`, once; the view
// holds no state and changes nothing else.
class IndexTermValidationView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 340;

    IndexTermValidationView(const IndexTermResolution &resolution, std::function<void(const QString &)> commit,
        std::function<void()> cancel, QWidget *parent = nullptr);

    // The texts of the message block, top to bottom.
    QStringList messageLines() const;
    // Every button, left to right, "Cancel" first when there is one.
    const QList<QPushButton *> &buttons() const { return m_buttons; }
    QPushButton *button(const QString &title) const;
    QPushButton *defaultButton() const { return m_default; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QList<QPushButton *> m_buttons;
    QPushButton *m_default = nullptr;
    QPushButton *m_cancel = nullptr;
    QWidget *m_messages = nullptr;
};

// The popover that shows the dialog beside a control: it closes when the
// user clicks elsewhere; Return presses the dialog's default button and
// Escape cancels. However it closes without a button, `dismissed` runs.
class IndexTermValidationPopover final : public QDialog {
    Q_OBJECT

public:
    IndexTermValidationPopover(const IndexTermResolution &resolution, std::function<void(const QString &)> commit,
        std::function<void()> dismissed, QWidget *anchor);

    IndexTermValidationView *view() const { return m_view; }
    // Shown above the anchor, its arrow edge at the bottom, kept on screen.
    void showAbove(QWidget *anchor);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IndexTermValidationView *m_view = nullptr;
};

} // namespace sarvinel
