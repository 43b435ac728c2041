#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;

namespace sarvinel {

// What the board name sheet is asked for: a new board, proposing a name, or
// the new name of a board, proposing its present one.
struct WritingAssemblyBoardNameDialog {
    enum class Kind { newBoard, rename };

    Kind kind = Kind::newBoard;
    // The proposed title: the default for a new board, the present one for
    // a rename.
    QString proposedTitle;
    // The board to rename; empty for a new board.
    QString boardID;

    static WritingAssemblyBoardNameDialog makeNew(const QString &defaultTitle)
    {
        return {Kind::newBoard, defaultTitle, {}};
    }
    static WritingAssemblyBoardNameDialog makeRename(const QString &boardID, const QString &currentTitle)
    {
        return {Kind::rename, currentTitle, boardID};
    }

    // "new", or "rename-" and the board id: tells one presentation from the next.
    QString identity() const;

    bool operator==(const WritingAssemblyBoardNameDialog &) const = default;
};

// The sheet that asks for a board's name. Its confirm button, also reached
// with Return, stays disabled while the name is blank; Escape and "Cancel"
// cancel. Commit is handed the name trimmed at both ends.
class WritingAssemblyBoardNameSheet final : public QDialog {
    Q_OBJECT

public:
    using Commit = std::function<void(const QString &title, const WritingAssemblyBoardNameDialog &dialog)>;

    WritingAssemblyBoardNameSheet(const WritingAssemblyBoardNameDialog &dialog, Commit commit,
                                  std::function<void()> cancel, QWidget *parent = nullptr);

    const WritingAssemblyBoardNameDialog &dialog() const { return m_dialog; }
    QLineEdit *titleField() const { return m_field; }
    QPushButton *confirmButton() const { return m_confirm; }

    // Commits the trimmed title unless it is blank.
    void submit();

protected:
    void showEvent(QShowEvent *event) override;

private:
    WritingAssemblyBoardNameDialog m_dialog;
    Commit m_commit;
    std::function<void()> m_cancel;
    QLineEdit *m_field = nullptr;
    QPushButton *m_confirm = nullptr;
};

} // namespace sarvinel
