#pragma once

#include <QWidget>

class QLabel;

namespace sarvinel {

class WritingAssemblySession;

// The bar above the Writing Assembly's content that says the boards are
// not saved: the session's save failure, which names the board file and
// the cause, and that the next change saves them again. Shown while the
// failure lasts; a retry that fails the same way changes nothing here.
class WritingAssemblySaveFailureBar final : public QWidget {
    Q_OBJECT

public:
    explicit WritingAssemblySaveFailureBar(WritingAssemblySession &session, QWidget *parent = nullptr);

    QString text() const;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showFailure();
    void applyColors();

    WritingAssemblySession &m_session;
    QLabel *m_symbol = nullptr;
    QLabel *m_text = nullptr;
};

} // namespace sarvinel
