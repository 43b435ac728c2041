#include "workbench/WorkbenchCommandTarget.h"

namespace sarvinel {

WorkbenchCommandTarget &WorkbenchCommandTarget::shared()
{
    static WorkbenchCommandTarget target;
    return target;
}

void WorkbenchCommandTarget::install(QObject *owner, WorkbenchCommandSet commands)
{
    m_owner = owner;
    m_commands = std::move(commands);
}

const WorkbenchCommandSet *WorkbenchCommandTarget::commands() const
{
    if (!m_owner || !m_commands)
        return nullptr;
    return &*m_commands;
}

} // namespace sarvinel
