#include "BenchSize.h"
#include "ViewBench.h"

#include "card/CardMarkdownHighlighter.h"
#include "card/CardMarkdownTextView.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace sarvinel;

namespace {

// A card body of about `size` UTF-16 units with every kind of Markdown the
// editor presents, ending in an attachment block.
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
    body += QStringLiteral("\n![figure](../images/figure.png)\n[paper](../attachments/paper.pdf)");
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

} // namespace

int main(int argc, char **argv)
{
    return runViewBenchmarks(argc, argv);
}
