#include "BenchProcess.h"
#include "BenchSize.h"
#include "ViewBench.h"

#include "app/WorkbenchWindow.h"
#include "card/CardMarkdownHighlighter.h"
#include "card/CardMarkdownTextView.h"
#include "card/EditableCardBody.h"
#include "workbench/ContextRailTab.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace sarvinel;

namespace {

// A card body of about `size` UTF-16 units with every kind of Markdown the
// editor presents, ending in an attachment block, in the form the editor
// keeps it (one blank line before the block): a card shown and left again
// is not saved.
QString markdownBody(int size)
{
    static const QString paragraph = QStringLiteral(
        "## Section on *memory* and notes\n\n"
        "A thought with **strong words**, *emphasis*, ~~struck~~ text and `inline code`, "
        "linking [[4a1]] and [[12b | a label]] and citing [@doe2020, p. 12] in the middle.\n\n"
        "- a list item with [[7c]]\n"
        "- another one, [see](https://example.org)\n\n");
    QString body;
    body.reserve(size + 200);
    while (body.size() < size)
        body += paragraph;
    body += QStringLiteral("![figure](../images/figure.png)\n[paper](../attachments/paper.pdf)");
    return body;
}

// One keystroke in the middle of the body until the editor has repainted:
// the re-highlight of the touched blocks, the normalisation of the
// attachment block, the report to the host and the paint. Keystrokes
// alternate between typing a letter and deleting it. A long body is parsed
// again off the main thread: what laying its formats over the blocks costs
// the main thread once the parse is back is reported apart ("settle_"), as
// is the whole wait from the key to the settled formats ("formats_").
void keystrokeToRepaint(benchmark::State &state)
{
    QString text = markdownBody(benchSize(int(state.range(0)), 2000));
    qreal height = 0;
    CardMarkdownTextView::Configuration configuration;
    configuration.text = {[&text] { return text; }, [&text](const QString &value) { text = value; }};
    configuration.measuredContentHeight = {[&height] { return height; }, [&height](const qreal &value) { height = value; }};
    configuration.accessibilityIdentifier = QStringLiteral("bench");
    configuration.cardKeys = {QStringLiteral("4a1"), QStringLiteral("7c")};
    configuration.showsVerticalScroller = false;
    configuration.fitsContentHeight = true;
    CardMarkdownTextView editor(configuration);
    editor.resize(700, 900);
    editor.show();
    QCoreApplication::processEvents();

    CardMarkdownTextEdit *textView = editor.textView();
    QTextCursor cursor = textView->textCursor();
    cursor.setPosition(int(text.size() / 2));
    textView->setTextCursor(cursor);
    textView->centerCursor();
    textView->setFocus();
    QCoreApplication::processEvents();

    const auto *highlighter = editor.findChild<CardMarkdownHighlighter *>();
    std::vector<double> milliseconds;
    std::vector<double> cpuMilliseconds;
    std::vector<double> settleMilliseconds;
    std::vector<double> formatsMilliseconds;
    bool typeLetter = true;
    for (auto _ : state) {
        const double cpuStart = threadCPUMilliseconds();
        const auto start = std::chrono::steady_clock::now();
        if (typeLetter)
            QTest::keyClick(textView, Qt::Key_A);
        else
            QTest::keyClick(textView, Qt::Key_Backspace);
        textView->viewport()->repaint();
        const auto end = std::chrono::steady_clock::now();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        cpuMilliseconds.push_back(threadCPUMilliseconds() - cpuStart);
        typeLetter = !typeLetter;
        // The deferred height report and the like, outside the timing.
        state.PauseTiming();
        QCoreApplication::processEvents();
        if (highlighter->isParsingInBackground()) {
            double settleCPU = 0;
            while (highlighter->isParsingInBackground()) {
                const double before = threadCPUMilliseconds();
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                settleCPU += threadCPUMilliseconds() - before;
            }
            textView->viewport()->repaint();
            settleMilliseconds.push_back(settleCPU);
        }
        formatsMilliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.ResumeTiming();
    }
    reportPercentiles(state, milliseconds);
    reportPercentiles(state, cpuMilliseconds, "cpu_");
    if (!settleMilliseconds.empty())
        reportPercentiles(state, settleMilliseconds, "settle_cpu_");
    reportPercentiles(state, formatsMilliseconds, "formats_");
    state.counters["body_kb"] = double(text.size()) / 1024;
}
BENCHMARK(keystrokeToRepaint)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond)->Iterations(200);

// --- the same body in the real workbench window --------------------------------

// A vault whose card 1a has the long body, inside a small tree (a parent,
// cards beside it, under it and deeper) so that the Nearby rail shows
// columns of cards, with the bibliography entry its citations name.
class BigCardVault {
public:
    explicit BigCardVault(int bodySize)
    {
        writeCard(QStringLiteral("1"), QStringLiteral("Root"), QStringLiteral("A root."));
        writeCard(QStringLiteral("1a"), QStringLiteral("Big"), markdownBody(bodySize));
        for (const QString &address : {QStringLiteral("1b"), QStringLiteral("1c"), QStringLiteral("1a1"),
                 QStringLiteral("1a2"), QStringLiteral("1a1a"), QStringLiteral("4a1"), QStringLiteral("7c")})
            writeCard(address, QStringLiteral("Card ") + address, QStringLiteral("Links to [[1a]]."));
        writeFile(QStringLiteral("bibliography/bibliography.bib"),
            QStringLiteral("@article{doe2020,\n  author = {Doe, Jane},\n  title = {On Notes},\n  year = {2020}\n}\n"));
    }

    QString folder() const { return m_dir.path(); }
    QString bigCardID() const { return m_dir.filePath(QStringLiteral("cards/1a--big.md")); }
    QString smallCardID() const { return m_dir.filePath(QStringLiteral("cards/1b--card-1b.md")); }

private:
    void writeCard(const QString &address, const QString &title, const QString &body)
    {
        QString slug = title.toLower();
        slug.replace(u' ', u'-');
        writeFile(QStringLiteral("cards/") + address + QStringLiteral("--") + slug + QStringLiteral(".md"),
            QStringLiteral(":ZETTEL:\n:id: UUID-") + address.toUpper() + QStringLiteral("\n:type: zettel\n:zettel-id: ")
                + address + QStringLiteral("\n:title: ") + title
                + QStringLiteral("\n:created: 2026-01-02T03:04:05Z\n:updated: 2026-01-02T03:04:05Z\n:END:\n\n# ")
                + title + QStringLiteral("\n\n") + body + u'\n');
    }
    void writeFile(const QString &relative, const QString &text)
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
            qFatal("cannot write the benchmark vault");
    }

    QTemporaryDir m_dir;
};

// Sleeps until the event loop has something to do and does it (woken after
// 50 ms at the latest). Not QCoreApplication::processEvents with a time
// limit: that one never sleeps, it spins until the time is up, and the
// spinning would count as the main thread's work.
void waitForEvents()
{
    QTimer wake;
    wake.start(50);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Runs the event loop until nothing is left to do at once, then paints
// what changed, as the window would before the next key.
void settleAndPaint(QWidget &window)
{
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
    window.repaint();
}

// Waits (not counted: the thread sleeps) while the highlighter parses a
// long body off the main thread, and returns the main thread's processor
// time spent meanwhile laying the formats.
double settleHighlighting(QWidget &window)
{
    double cpu = 0;
    const QList<CardMarkdownHighlighter *> highlighters = window.findChildren<CardMarkdownHighlighter *>();
    for (const CardMarkdownHighlighter *highlighter : highlighters) {
        while (highlighter->isParsingInBackground()) {
            const double before = threadCPUMilliseconds();
            waitForEvents();
            cpu += threadCPUMilliseconds() - before;
        }
    }
    const double before = threadCPUMilliseconds();
    settleAndPaint(window);
    return cpu + threadCPUMilliseconds() - before;
}

// The workbench window on a vault with the long card, the card selected
// with the Nearby rail beside it and its body focused mid-text.
struct BigCardWorkbench {
    explicit BigCardWorkbench(int bodySize)
        : vault(bodySize)
        , window(vault.folder())
    {
        QStandardPaths::setTestModeEnabled(true);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.resize(1366, 768);
        QSignalSpy applied(&window.workbench(), &Workbench::vaultLoadApplied);
        window.show();
        if (!applied.wait(120000))
            qFatal("the benchmark vault did not load");
        window.workbench().state().setSelectedContextRailTab(ContextRailTab::nearby);
        settleAndPaint(window);
    }

    WorkbenchState &state() { return window.workbench().state(); }

    // Selects a card and waits until its pane, rail and highlighting are
    // shown; returns the main thread's processor time until the pane was
    // painted and, apart, what the highlighting cost after that.
    std::pair<double, double> select(const QString &cardID)
    {
        const double before = threadCPUMilliseconds();
        state().setPlacedSelection(cardID);
        settleAndPaint(window);
        const double shown = threadCPUMilliseconds() - before;
        return {shown, settleHighlighting(window)};
    }

    EditableCardBody *body() const { return window.findChild<EditableCardBody *>(); }

    // The caret in the middle of the open body, with the keyboard, once the
    // whole body is in (a long one goes in over several turns, read-only
    // meanwhile).
    CardMarkdownTextEdit *focusBodyMidText()
    {
        CardMarkdownTextEdit *textView = body()->editor()->textView();
        while (textView->isReadOnly())
            waitForEvents();
        textView->setFocus();
        QTextCursor cursor = textView->textCursor();
        cursor.setPosition(textView->document()->characterCount() / 2);
        textView->setTextCursor(cursor);
        settleAndPaint(window);
        return textView;
    }

    BigCardVault vault;
    WorkbenchWindow window;
};

// Selecting the long card in the workbench until its pane is painted:
// the pane, its metadata drawer (collapsed), the Nearby rail and the fitted
// body, and apart what laying the highlighting costs once it is parsed.
void openInWorkbench(benchmark::State &state)
{
    BigCardWorkbench workbench(benchSize(int(state.range(0)), 2000));
    std::vector<double> shownCPU;
    std::vector<double> highlightCPU;
    for (auto _ : state) {
        state.PauseTiming();
        workbench.select(workbench.vault.smallCardID());
        state.ResumeTiming();
        const auto [shown, highlight] = workbench.select(workbench.vault.bigCardID());
        shownCPU.push_back(shown);
        highlightCPU.push_back(highlight);
    }
    reportPercentiles(state, shownCPU, "cpu_");
    reportPercentiles(state, highlightCPU, "highlight_cpu_");
}
BENCHMARK(openInWorkbench)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond)->Iterations(5);

// The main thread's longest time between two beats of a 1 ms timer (how
// long the window stood still), and the processor time it spent within
// that gap (the rest it waited, mostly for a core on a busy machine).
class LongestGap {
public:
    LongestGap()
    {
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(1);
        QObject::connect(&m_beat, &QTimer::timeout, [this] {
            const qint64 gap = m_sinceLastBeat.nsecsElapsed();
            const double cpu = threadCPUMilliseconds();
            if (gap > m_longest) {
                m_longest = gap;
                m_busyInLongest = cpu - m_cpuAtLastBeat;
            }
            m_sinceLastBeat.restart();
            m_cpuAtLastBeat = cpu;
        });
        m_sinceLastBeat.start();
        m_cpuAtLastBeat = threadCPUMilliseconds();
        m_beat.start();
    }
    double milliseconds() const { return double(m_longest) / 1e6; }
    double busyMilliseconds() const { return m_busyInLongest; }

private:
    QTimer m_beat;
    QElapsedTimer m_sinceLastBeat;
    qint64 m_longest = 0;
    double m_cpuAtLastBeat = 0;
    double m_busyInLongest = 0;
};

// A line of /proc/self/status in kilobytes ("VmRSS", "VmHWM").
qint64 statusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Starts the peak resident size anew from the current one.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Opening a large card in the workbench, from its selection until its body
// is shown and settled (inserted, highlighted, painted): the main thread's
// processor time, the longest time the window stood still, and the peak
// growth of the process's resident memory as a multiple of the card's
// bytes (on the first open: later ones reuse what the first freed).
// With `typing`, a letter is typed into the body at each turn while it goes
// in (the keys land once it is in), and the measure runs on until the
// autosave that follows them has come back into the index.
void openLargeCard(benchmark::State &state, bool typing)
{
    const int bodySize = benchSize(int(state.range(0)), 2000);
    BigCardWorkbench workbench(bodySize);
    const qint64 cardBytes = QFileInfo(workbench.vault.bigCardID()).size();
    std::vector<double> cpu;
    std::vector<double> gaps;
    std::vector<double> gapsBusy;
    double peakGrowth = 0;
    int typed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        workbench.select(workbench.vault.smallCardID());
        for (int turn = 0; turn < 8; ++turn)
            waitForEvents();
        const bool isFirst = cpu.empty();
        if (isFirst)
            resetPeakMemory();
        const qint64 residentBefore = statusKilobytes("VmRSS");
        state.ResumeTiming();
        LongestGap gap;
        const double before = threadCPUMilliseconds();
        workbench.state().setPlacedSelection(workbench.vault.bigCardID());
        double settled = 0;
        // Until nothing is left to do for a while: the body is in, its
        // formats are laid and the window painted.
        // The look for highlighters walks the whole window: not counted.
        double lookingCPU = 0;
        const auto isParsing = [&workbench, &lookingCPU] {
            const double lookBefore = threadCPUMilliseconds();
            const QList<CardMarkdownHighlighter *> highlighters =
                workbench.window.findChildren<CardMarkdownHighlighter *>();
            const bool parsing = std::any_of(highlighters.begin(), highlighters.end(),
                [](const CardMarkdownHighlighter *highlighter) { return highlighter->isParsingInBackground(); });
            lookingCPU += threadCPUMilliseconds() - lookBefore;
            return parsing;
        };
        const auto isSaving = [&workbench, typing] {
            EditableCardBody *body = workbench.body();
            return typing && body
                && (body->isDirty()
                    || workbench.state().selectedZettelCard().value_or(ZettelCard()).body != body->draft());
        };
        for (int quiet = 0; quiet < 3 || isParsing() || isSaving();) {
            if (typing) {
                EditableCardBody *body = workbench.body();
                CardMarkdownTextEdit *textView = body ? body->editor()->textView() : nullptr;
                if (textView && textView->isReadOnly()) {
                    textView->setFocus();
                    QTest::keyClick(textView, Qt::Key_X);
                    ++typed;
                }
            }
            const double turnBefore = threadCPUMilliseconds();
            waitForEvents();
            settled += threadCPUMilliseconds() - turnBefore;
            quiet = threadCPUMilliseconds() - turnBefore < 0.5 ? quiet + 1 : 0;
        }
        workbench.window.repaint();
        cpu.push_back(threadCPUMilliseconds() - before - lookingCPU);
        gaps.push_back(gap.milliseconds());
        gapsBusy.push_back(gap.busyMilliseconds());
        benchmark::DoNotOptimize(settled);
        if (isFirst)
            peakGrowth = double(statusKilobytes("VmHWM") - residentBefore) * 1024 / double(cardBytes);
    }
    reportPercentiles(state, cpu, "cpu_");
    reportPercentiles(state, gaps, "gap_");
    reportPercentiles(state, gapsBusy, "gap_busy_");
    state.counters["peak_growth_x"] = peakGrowth;
    state.counters["card_mb"] = double(cardBytes) / (1 << 20);
    if (typing)
        state.counters["keys_typed"] = double(typed) / double(state.iterations());
}

void openLargeCardInWorkbench(benchmark::State &state)
{
    openLargeCard(state, false);
}
BENCHMARK(openLargeCardInWorkbench)
    ->Arg(1 << 20)
    ->Arg((8 << 20) - (64 << 10)) // just under the parse limit
    ->Arg(50 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void typeWhileLargeCardOpensInWorkbench(benchmark::State &state)
{
    openLargeCard(state, true);
}
BENCHMARK(typeWhileLargeCardOpensInWorkbench)
    ->Arg((8 << 20) - (64 << 10))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// What Qt's own text document holds for the long body, put in whole, as a
// multiple of the body's UTF-8 bytes (the card's size): the floor under the
// peak of `typeWhileLargeCardOpensInWorkbench`, whose editor holds such a
// document beside the draft, the formats and the index's card.
void plainDocumentOfLargeCard(benchmark::State &state)
{
    const QString body = markdownBody(benchSize(int(state.range(0)), 2000));
    const double bodyBytes = double(body.toUtf8().size());
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakMemory();
        const qint64 residentBefore = statusKilobytes("VmRSS");
        state.ResumeTiming();
        {
            QTextDocument document;
            document.setPlainText(body);
            growth = double(statusKilobytes("VmRSS") - residentBefore) * 1024 / bodyBytes;
            benchmark::DoNotOptimize(document.blockCount());
        }
    }
    state.counters["document_x"] = growth;
}
BENCHMARK(plainDocumentOfLargeCard)
    ->Arg((8 << 20) - (64 << 10))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One keystroke in the long body in the workbench until the window has
// painted it (the processor time of the main thread), keystrokes
// alternating between a letter and its deletion; and apart, each fifth
// keystroke, the autosave that follows a pause in typing: the save, the
// new index the workbench takes from it and the window's render of it
// ("save_cpu_").
void keystrokeInWorkbench(benchmark::State &state)
{
    BigCardWorkbench workbench(benchSize(int(state.range(0)), 2000));
    workbench.select(workbench.vault.bigCardID());
    CardMarkdownTextEdit *textView = workbench.focusBodyMidText();
    std::vector<double> keystrokeCPU;
    std::vector<double> saveCPU;
    std::vector<double> highlightCPU;
    bool typeLetter = true;
    int keystrokes = 0;
    for (auto _ : state) {
        const double before = threadCPUMilliseconds();
        QTest::keyClick(textView, typeLetter ? Qt::Key_A : Qt::Key_Backspace);
        settleAndPaint(workbench.window);
        keystrokeCPU.push_back(threadCPUMilliseconds() - before);
        typeLetter = !typeLetter;
        state.PauseTiming();
        highlightCPU.push_back(settleHighlighting(workbench.window));
        if (++keystrokes % 5 == 0) {
            // What the autosave timer would do after a pause.
            EditableCardBody *body = workbench.body();
            const QString draft = body->draft();
            double cpu = 0;
            const double saveBefore = threadCPUMilliseconds();
            body->flushBodySave();
            cpu += threadCPUMilliseconds() - saveBefore;
            // Until the saved body is back in the index and everything it
            // brings is done: the next keystroke is timed on its own.
            QElapsedTimer waited;
            waited.start();
            int quietTurns = 0;
            while ((quietTurns < 3 || workbench.state().selectedZettelCard().value_or(ZettelCard()).body != draft)
                && waited.elapsed() < 30000) {
                const double turnBefore = threadCPUMilliseconds();
                waitForEvents();
                const double turn = threadCPUMilliseconds() - turnBefore;
                cpu += turn;
                quietTurns = turn < 0.5 ? quietTurns + 1 : 0;
            }
            const double paintBefore = threadCPUMilliseconds();
            settleAndPaint(workbench.window);
            cpu += threadCPUMilliseconds() - paintBefore;
            saveCPU.push_back(cpu);
            highlightCPU.push_back(settleHighlighting(workbench.window));
        }
        state.ResumeTiming();
    }
    reportPercentiles(state, keystrokeCPU, "cpu_");
    reportPercentiles(state, saveCPU, "save_cpu_");
    reportPercentiles(state, highlightCPU, "highlight_cpu_");
}
BENCHMARK(keystrokeInWorkbench)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char **argv)
{
    return runViewBenchmarks(argc, argv);
}
