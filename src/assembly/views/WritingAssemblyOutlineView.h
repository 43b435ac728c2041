#pragma once

#include <QWidget>

class QLabel;
class QListWidget;

namespace sarvinel {

class WritingAssemblySession;

// The numbered outline of the active board: one row per card in outline
// order, indented by depth, with its outline number and current title.
class WritingAssemblyOutlineView final : public QWidget {
    Q_OBJECT

public:
    explicit WritingAssemblyOutlineView(WritingAssemblySession &session, QWidget *parent = nullptr);

    // The rows as shown: number, a blank, title; indented by depth.
    QStringList rowTexts() const;

private:
    void refresh();

    WritingAssemblySession &m_session;
    QListWidget *m_list = nullptr;
    QLabel *m_empty = nullptr;
};

} // namespace sarvinel
