#pragma once

#include <QList>
#include <QString>

namespace sarvinel {

// A text as shown cut to fit: stretches kept as they are, and stretches
// cut short with "…", each with the whole text it stands for. What is
// copied of the shown text is the whole text: a cut stretch that a
// selection reaches into is copied whole, not its "…".
class CutText {
public:
    static CutText kept(const QString &text);

    void appendKept(const QString &text);
    // `shown` stands for `whole`; a cut that kept it all is a kept stretch.
    void appendCut(const QString &shown, const QString &whole);

    const QString &shown() const { return m_shown; }
    // The whole text of the `length` shown characters from `start` on.
    QString wholeOf(qsizetype start, qsizetype length) const;

private:
    struct Stretch {
        qsizetype shownStart = 0;
        qsizetype shownLength = 0;
        // Of a cut stretch only: a kept one is its shown text.
        QString whole;
        bool isCut = false;
    };

    QString m_shown;
    QList<Stretch> m_stretches;
};

} // namespace sarvinel
