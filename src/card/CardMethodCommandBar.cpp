#include "card/CardMethodCommandBar.h"

#include <QHBoxLayout>

namespace sarvinel {

CardMethodCommandBar::CardMethodCommandBar(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_underThis = new CompactMethodButton(tr("Under This"), this);
    m_besideThis = new CompactMethodButton(tr("Beside This"), this);
    for (CompactMethodButton *button : {m_underThis, m_besideThis}) {
        button->setAction([this](const MethodActionProposal &proposal) {
            if (m_create)
                m_create(proposal);
        });
        row->addWidget(button);
    }
    // Its full width while the row has room; in a narrower row the title
    // gives way down to its minimum first, then the addresses elide.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

void CardMethodCommandBar::update(const MethodActionProposals &proposals,
    std::function<void(const MethodActionProposal &)> create)
{
    m_create = std::move(create);
    m_underThis->setProposal(proposals.continueThought);
    m_besideThis->setProposal(proposals.branchThought);
}

} // namespace sarvinel
