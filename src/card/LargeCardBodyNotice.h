#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace sarvinel {

// A body beyond the card body parse limit is not edited in the window: its
// text document alone would take many times its size and seconds of the
// main thread to fill, and every keystroke would copy it whole. The editor
// shows its beginning read-only, and this line above it says so and offers
// to open the card's file in another application.
class LargeCardBodyNotice final : public QWidget {
    Q_OBJECT

public:
    explicit LargeCardBodyNotice(std::function<void()> openFile, QWidget *parent = nullptr);

    // The beginning of `body` that the editor shows: at most
    // `LongCardBody::unparsedShownLength`
    // units, ending at a line break when there is one.
    static QString shownPart(const QString &body);

private:
    QLabel *m_text = nullptr;
    QPushButton *m_open = nullptr;
};

} // namespace sarvinel
