#pragma once

#include "model/MethodActionProposal.h"
#include "ui/MethodActionButtons.h"

#include <QWidget>

#include <functional>

namespace sarvinel {

// The compact Under This and Beside This buttons at the end of a placed
// card's title row. A press creates a new card at the pressed button's
// proposed address; without a proposal the button shows "None" and is
// disabled. The bar keeps its full width while the title can give way;
// below that its addresses elide rather than being cut.
class CardMethodCommandBar final : public QWidget {
    Q_OBJECT

public:
    explicit CardMethodCommandBar(QWidget *parent = nullptr);

    void update(const MethodActionProposals &proposals, std::function<void(const MethodActionProposal &)> create);

    CompactMethodButton *underThis() const { return m_underThis; }
    CompactMethodButton *besideThis() const { return m_besideThis; }

private:
    CompactMethodButton *m_underThis = nullptr;
    CompactMethodButton *m_besideThis = nullptr;
    std::function<void(const MethodActionProposal &)> m_create;
};

} // namespace sarvinel
