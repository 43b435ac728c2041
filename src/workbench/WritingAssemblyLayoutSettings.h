#pragma once

#include <QByteArray>

namespace sarvinel {

// The settings of the workspace: whether the outline column is shown, and
// the divider positions of the three-column layout.
inline constexpr char writingAssemblyOutlineVisibleKey[] = "writingAssembly.isOutlineVisible";
inline constexpr char writingAssemblySplitKey[] = "Sarvinel.WritingAssemblySplit";

// The Writing Assembly workspace's layout as kept in the user settings.
class WritingAssemblyLayoutSettings final {
public:
    // Shown unless the user hid it.
    bool isOutlineVisible() const;
    void setOutlineVisible(bool visible);

    // The splitter's saved state; empty when none was saved.
    QByteArray splitState() const;
    void setSplitState(const QByteArray &state);
};

} // namespace sarvinel
