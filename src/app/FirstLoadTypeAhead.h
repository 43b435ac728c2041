#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace sarvinel {

// Keeps what the user types into a window while its vault's first load
// runs, when the field meant to take the text (the Main Box's filter field)
// does not exist yet, and types it into that field once the loaded window
// has given the field the keyboard. A user who starts typing at once finds
// the text in the field when the list appears and can type on after it:
// the keys arrive as if typed then, after the field's own focus step, so
// they extend the text rather than being selected and typed over.
//
// Only typing is kept (text without Ctrl, Alt or Meta, and Backspace);
// keys that command the window act as always. Keys for a text field that
// has the keyboard during the load go to that field. When the load ends
// without the field (a failed load, a vault without cards) or the keyboard
// goes elsewhere first, the kept keys are dropped.
class FirstLoadTypeAhead final : public QObject {
    Q_OBJECT

public:
    FirstLoadTypeAhead(QWidget *window, QString fieldIdentifier, QObject *parent = nullptr);
    ~FirstLoadTypeAhead() override;

    // Tells whether the first load still runs; call it after every render
    // of the window, so that on the load's end the field already exists.
    void setLoading(bool loading);

    // The text kept so far, as the field would show it (for tests).
    QString keptText() const;

    bool eventFilter(QObject *receiver, QEvent *event) override;

private:
    struct KeptKey {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };

    bool takes(QObject *receiver, const QKeyEvent &event) const;
    void handleFocusChange(QWidget *now);
    void typeIntoField();
    void finish();

    QPointer<QWidget> m_window;
    QString m_fieldIdentifier;
    QList<KeptKey> m_kept;
    QPointer<QWidget> m_field;
    QMetaObject::Connection m_focusConnection;
    // Keys are kept until the load has ended and been handed over.
    bool m_loading = true;
    bool m_finished = false;
    bool m_typing = false;
    // A field that never takes the keyboard does not keep the keys forever.
    QTimer m_handOverLimit;
};

} // namespace sarvinel
