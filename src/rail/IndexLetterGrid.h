#pragma once

#include <QAbstractButton>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace sarvinel {

// One letter of the Index tab's grid. Selected, it shows the accent on a
// tinted rounded surface; else it reads in the primary colour when terms
// are filed under it, faint when none are. It is always enabled.
class IndexLetterButton final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int minimumHeight = 22;

    IndexLetterButton(const QString &letter, QWidget *parent = nullptr);

    const QString &letter() const { return m_letter; }
    void setState(bool isSelected, bool hasEntries);
    bool isSelected() const { return m_isSelected; }
    bool hasEntries() const { return m_hasEntries; }
    // "Selected", "Has entries" or "No entries".
    QString accessibilityValue() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_letter;
    bool m_isSelected = false;
    bool m_hasEntries = false;
};

// The letters "0" and "A" to "Z" in two rows of fourteen columns.
class IndexLetterGrid final : public QWidget {
    Q_OBJECT

public:
    static constexpr int columns = 14;

    explicit IndexLetterGrid(std::function<void(const QString &)> selectLetter, QWidget *parent = nullptr);

    // No letter is selected while `selectedLetter` is none.
    void setState(const std::optional<QString> &selectedLetter, const QSet<QString> &lettersWithEntries);
    IndexLetterButton *button(const QString &letter) const;
    const QList<IndexLetterButton *> &buttons() const { return m_buttons; }

private:
    QList<IndexLetterButton *> m_buttons;
};

} // namespace sarvinel
