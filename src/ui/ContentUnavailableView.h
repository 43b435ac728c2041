#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace sarvinel {

// The shared placeholder for content that cannot be shown: a large symbol,
// a title, a description and at most one action, centred in the view. The
// views that say why something is missing ("No Vault Open", …) are small
// subclasses that fill it in.
class ContentUnavailableView : public QWidget {
    Q_OBJECT

public:
    struct Content {
        QString symbol;
        QString title;
        QString description;
        // No button when the label is empty.
        QString actionLabel;
        QString actionSymbol;
        // The navigation title, shown as the window title where meaningful.
        QString navigationTitle;
    };

    explicit ContentUnavailableView(const Content &content, std::function<void()> action = {},
                                    QWidget *parent = nullptr);

    QString title() const;
    QString description() const;
    // Replaces the description (a placeholder whose sentence follows its input).
    void setDescription(const QString &description);
    // The action button, or nullptr when the view has no action.
    QPushButton *actionButton() const { return m_button; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    Content m_content;
    std::function<void()> m_action;
    QLabel *m_symbol = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    QPushButton *m_button = nullptr;
};

} // namespace sarvinel
