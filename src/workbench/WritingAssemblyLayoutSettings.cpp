/*
 * Keeps the outline's visibility and the splitter state in QSettings, with no copy in the object,
 * so separate instances share them. The default-constructed QSettings finds its store through the
 * application's organization and application names.
 */
#include "workbench/WritingAssemblyLayoutSettings.h"

#include <QSettings>

namespace sarvinel {

bool WritingAssemblyLayoutSettings::isOutlineVisible() const
{
    return QSettings().value(QLatin1String(writingAssemblyOutlineVisibleKey), true).toBool();
}

void WritingAssemblyLayoutSettings::setOutlineVisible(bool visible)
{
    QSettings().setValue(QLatin1String(writingAssemblyOutlineVisibleKey), visible);
}

QByteArray WritingAssemblyLayoutSettings::splitState() const
{
    return QSettings().value(QLatin1String(writingAssemblySplitKey)).toByteArray();
}

void WritingAssemblyLayoutSettings::setSplitState(const QByteArray &state)
{
    QSettings().setValue(QLatin1String(writingAssemblySplitKey), state);
}

} // namespace sarvinel
