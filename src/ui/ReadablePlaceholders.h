#pragma once

#include <QObject>

namespace sarvinel {

// Keeps the application palette's placeholder text (the grey hint in an
// empty field) readable: a palette's own is often its text colour at half
// strength, about 4:1 on a light field, so it is darkened or lightened
// until it keeps the contrast of other text against fields and windows.
// Follows a palette the desktop changes while the program runs.
class ReadablePlaceholders final : public QObject {
public:
    // From now on, for the application palette.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    static void apply();
};

} // namespace sarvinel
