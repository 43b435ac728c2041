#pragma once

// A workbench on a temporary vault, with fake panels and a recording
// opener, loaded and ready for commands. Needs a QApplication.

#include "platform/BackgroundWorkPool.h"
#include "support/FakeDesktop.h"
#include "support/TestFiles.h"

#include "workbench/CardMutationQueue.h"
#include "workbench/CommandFrame.h"
#include "workbench/Workbench.h"

#include <QSignalSpy>
#include <QThreadPool>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace sarvinel::testing {

inline QByteArray placedCardFile(const QString &address, const QString &title, const QString &uuid,
    const QString &body = QString())
{
    QString text = QStringLiteral(":ZETTEL:\n");
    if (!uuid.isEmpty())
        text += QStringLiteral(":id: ") + uuid + u'\n';
    text += QStringLiteral(":type: zettel\n:zettel-id: ") + address + QStringLiteral("\n:title: ") + title
        + QStringLiteral("\n:END:\n\n# ") + title + QStringLiteral("\n\n") + body;
    return text.toUtf8();
}

inline QByteArray inboxCardFile(const QString &title, const QString &uuid)
{
    return (QStringLiteral(":ZETTEL:\n:id: ") + uuid + QStringLiteral("\n:type: inbox\n:title: ") + title
        + QStringLiteral("\n:created: 2026-02-03T04:05:06Z\n:END:\n\n# ") + title + u'\n')
        .toUtf8();
}

inline QByteArray literatureNoteFile(const QString &citekey, const QString &title, const QString &uuid)
{
    return (QStringLiteral(":ZETTEL:\n:id: ") + uuid + QStringLiteral("\n:type: lit\n:citekey: ") + citekey
        + QStringLiteral("\n:title: ") + title + QStringLiteral("\n:END:\n\n# ") + title + u'\n')
        .toUtf8();
}

struct TestWorkbench {
    QTemporaryDir dir;
    std::shared_ptr<FakePanels> panels = std::make_shared<FakePanels>();
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::unique_ptr<Workbench> workbench;

    // `files` relative to the vault folder; without any, the vault is
    // created with a placed card, an inbox card and a literature note.
    explicit TestWorkbench(const QMap<QString, QByteArray> &files = {})
    {
        const QMap<QString, QByteArray> content = files.isEmpty() ? defaultFiles() : files;
        for (auto it = content.cbegin(); it != content.cend(); ++it)
            write(path(it.key()), it.value());
        workbench = std::make_unique<Workbench>(vault());
        workbench->setDesktop(panels, opener);
        load();
    }

    static QMap<QString, QByteArray> defaultFiles()
    {
        return {
            {QStringLiteral("cards/1--one.md"), placedCardFile(QStringLiteral("1"), QStringLiteral("One"),
                                                    QStringLiteral("UUID-ONE"), QStringLiteral("First line. More."))},
            {QStringLiteral("cards/1a--two.md"),
                placedCardFile(QStringLiteral("1a"), QStringLiteral("Two | [x]"), QStringLiteral("UUID-TWO"))},
            {QStringLiteral("cards/20260101000000--inbox.md"),
                inboxCardFile(QStringLiteral("Loose"), QStringLiteral("UUID-INBOX"))},
            {QStringLiteral("cards/smith2020--paper.md"),
                literatureNoteFile(QStringLiteral("smith2020"), QStringLiteral("Paper"), QStringLiteral("UUID-LIT"))},
        };
    }

    QString vault() const { return dir.path(); }
    QString path(const QString &relative) const { return dir.path() + u'/' + relative; }
    WorkbenchState &state() { return workbench->state(); }

    void load(const std::optional<CardFieldItem::ID> &selection = std::nullopt)
    {
        QSignalSpy applied(workbench.get(), &Workbench::vaultLoadApplied);
        workbench->loadVault(vault(), selection);
        QVERIFY(applied.wait(10000));
    }

    // Command workers done, and the refresh after them applied.
    void settle()
    {
        // A worker's result starts the refresh on a later turn, whose
        // result comes back on a later one still.
        // A command that moves a card starts only after the card saves
        // before it have landed.
        for (int round = 0; round < 4; ++round) {
            workbench->cardMutationQueue().waitForDone();
            workbench->commandFrame().waitForCommandWorkers();
            backgroundWorkPool()->waitForDone();
            QTest::qWait(20);
        }
    }

    QString errorMessage() const
    {
        const auto &error = workbench->state().cardError();
        return error ? error->message : QString();
    }

    CardFieldItem::ID placed(const QString &relative) { return CardFieldItem::ID::placed(path(relative)); }
};

} // namespace sarvinel::testing
