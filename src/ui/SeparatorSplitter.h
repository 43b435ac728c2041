#pragma once

#include <QSplitter>

namespace sarvinel {

// A splitter whose handles are one-pixel lines in the palette's separator
// colour, as between the panes of a window, rather than the style's grips.
class SeparatorSplitter final : public QSplitter {
    Q_OBJECT

public:
    explicit SeparatorSplitter(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    QSplitterHandle *createHandle() override;
};

} // namespace sarvinel
