#include "mainbox/MainBoxGlobalBrowser.h"

#include "ui/FocusTarget.h"
#include "ui/Identifiers.h"
#include "workbench/RuntimeStateFile.h"

#include <QVBoxLayout>

namespace sarvinel {

MainBoxGlobalBrowser::MainBoxGlobalBrowser(QWidget *parent)
    : QWidget(parent)
{
    setIdentifier(this, QStringLiteral("mainBox.globalBrowser"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QVBoxLayout;
    header->setContentsMargins(22, 14, 22, 10);
    header->setSpacing(10);
    m_searchField = new ShortcutSearchTextField(this);
    header->addWidget(m_searchField);
    column->addLayout(header);
    // The result list goes below the header.
    column->addStretch(1);

    // Over the top-left corner, above the other children.
    m_keyboardSink = new MainBoxResultKeyboardFocusView(this);
    m_keyboardSink->move(0, 0);
    m_keyboardSink->raise();
}

void MainBoxGlobalBrowser::update(MainBoxBrowserInputs inputs)
{
    m_inputs = std::move(inputs);
    m_searchField->update({m_inputs.filterText, resultListOwnsKeyboard(), m_inputs.submitSearch,
                           m_inputs.moveResultUp, m_inputs.moveResultDown, [this] { centerActiveRow(); },
                           [this] { clearSearch(); }});
    m_keyboardSink->update({isResultListMode(), [this] { moveFromSink(true); }, [this] { moveFromSink(false); },
                            m_inputs.submitSearch, [this] { clearSearch(); }, [this] { centerActiveRow(); },
                            [this] { focusSearchFromSink(); }});
    // Read out with the column, as its value.
    setAccessibleDescription(focusModeName(m_inputs.focusMode.value()));
}

bool MainBoxGlobalBrowser::isResultListMode() const
{
    return m_inputs.focusMode.value() == MainBoxFocusMode::resultList;
}

Binding<bool> MainBoxGlobalBrowser::resultListOwnsKeyboard()
{
    return {[this] { return isResultListMode(); },
            [this](const bool &owns) {
                if (owns)
                    m_inputs.focusMode.setValue(MainBoxFocusMode::resultList);
                // Leaving the list hands the keyboard to the search field,
                // never away from a title or body.
                else if (isResultListMode())
                    m_inputs.focusMode.setValue(MainBoxFocusMode::search);
            }};
}

void MainBoxGlobalBrowser::clearSearch()
{
    m_inputs.focusMode.setValue(MainBoxFocusMode::search);
    m_inputs.filterText.setValue(QString());
    m_inputs.focusSearch();
}

void MainBoxGlobalBrowser::centerActiveRow()
{
    ++m_resultListRecenterRequest;
}

void MainBoxGlobalBrowser::moveFromSink(bool up)
{
    // The sink only moves while the list owns the keyboard.
    if (!isResultListMode())
        return;
    m_inputs.focusMode.setValue(MainBoxFocusMode::resultList);
    up ? m_inputs.moveResultUp() : m_inputs.moveResultDown();
    FocusTarget::resultKeyboard().request();
}

void MainBoxGlobalBrowser::focusSearchFromSink()
{
    m_inputs.focusMode.setValue(MainBoxFocusMode::search);
    m_inputs.focusSearch();
}

} // namespace sarvinel
