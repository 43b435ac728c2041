#pragma once

#include "model/MethodActionProposal.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace sarvinel {

// "method." and the title in lower case with blanks as hyphens: the Under
// This button is "method.under-this" wherever it is shown.
QString methodActionIdentifier(const QString &title);

// The small "Under This" / "Beside This" button of a placed card's title
// row: the title and the proposed address (or "None", disabled, without a
// proposal). A press hands the proposal to the action. In a row too narrow
// for the whole address the button gives up width by eliding the address,
// so that a cut address never passes for another, shorter one.
class CompactMethodButton final : public QAbstractButton {
    Q_OBJECT

public:
    CompactMethodButton(const QString &title, QWidget *parent = nullptr);

    void setProposal(const std::optional<MethodActionProposal> &proposal);
    void setAction(std::function<void(const MethodActionProposal &)> action) { m_action = std::move(action); }
    const std::optional<MethodActionProposal> &proposal() const { return m_proposal; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The address as the button shows it at its present width.
    QString shownAddressText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont titleFont() const;
    QFont addressFont() const;
    QString addressText() const;
    // The area inside the padding, and the part of it the address may use.
    QRect contentRect() const;
    int addressWidth() const;

    QString m_title;
    std::optional<MethodActionProposal> m_proposal;
    std::function<void(const MethodActionProposal &)> m_action;
    bool m_isHovering = false;
};

// The larger method button of the placement chooser: a symbol, the title
// and below it the proposed address (or "Unavailable", faded, disabled).
class MethodActionButton final : public QAbstractButton {
    Q_OBJECT

public:
    MethodActionButton(const QString &title, const QString &systemImage, QWidget *parent = nullptr);

    void setProposal(const std::optional<MethodActionProposal> &proposal);
    void setAction(std::function<void()> action) { m_action = std::move(action); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont addressFont() const;

    QString m_title;
    QString m_systemImage;
    std::optional<MethodActionProposal> m_proposal;
    std::function<void()> m_action;
    bool m_isHovering = false;
};

// Two lines describing a proposal: its relation ("4a -> 4a1", selectable)
// and its summary.
class MethodActionPreview final : public QWidget {
    Q_OBJECT

public:
    explicit MethodActionPreview(const MethodActionProposal &proposal, QWidget *parent = nullptr);
    void setProposal(const MethodActionProposal &proposal);

private:
    QLabel *m_relation = nullptr;
    QLabel *m_summary = nullptr;
};

} // namespace sarvinel
