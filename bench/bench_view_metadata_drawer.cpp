#include "BenchSize.h"
#include "ViewBench.h"

#include "card/MetadataDrawer.h"

#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace sarvinel;

namespace {

// A placed card whose body refers to `count` cards, `count` citations (every
// other one of a key the bibliography lacks) and `count` artifacts (local
// images and web links, in turn), as a long body written by hand would.
ZettelCard cardReferringTo(int count)
{
    ZettelCard card;
    card.fileURL = QStringLiteral("/vault/cards/911--large-body.md");
    card.id = card.fileURL;
    card.uuid = QStringLiteral("B66B5CC9-CD16-4C1A-AF96-3CD919C8B8E2");
    card.zettelID = QStringLiteral("911");
    card.folgezettel = FolgezettelID::parse(card.zettelID);
    card.title = QStringLiteral("Large body");
    card.metadata.insert(QStringLiteral("type"), QStringLiteral("zettel"));
    card.metadata.insert(QStringLiteral("zettel-id"), card.zettelID);
    card.metadata.insert(QStringLiteral("created"), QStringLiteral("2018-01-01T00:00:00Z"));
    card.metadata.insert(QStringLiteral("updated"), QStringLiteral("2026-12-15T15:53:33Z"));
    CardReferences &references = card.references;
    for (int i = 0; i < count; ++i) {
        const QString address = QStringLiteral("4a%1").arg(i % 97);
        if (i % 3 == 0)
            references.cardLinks.append({address, std::nullopt, QStringLiteral("[[%1]]").arg(address), i});
        else
            references.cardLinks.append(
                {address, QStringLiteral("a label"), QStringLiteral("[[%1 | a label]]").arg(address), i});
        const QString key = i % 2 == 0 ? QStringLiteral("doe2020") : QStringLiteral("roe%1").arg(i);
        references.citationReferences.append(
            {key, QStringLiteral("p. 12"), QStringLiteral("[@%1, p. 12]").arg(key), i});
        if (i % 2 == 0) {
            const QString image = QStringLiteral("../images/figure-%1.png").arg(i);
            references.artifactReferences.append({ArtifactReference::Kind::image, QStringLiteral("figure"), image,
                QStringLiteral("![figure](%1)").arg(image), i});
        } else {
            references.artifactReferences.append({ArtifactReference::Kind::link, QStringLiteral("see"),
                QStringLiteral("https://example.org"), QStringLiteral("[see](https://example.org)"), i});
        }
    }
    return card;
}

BibTeXBibliography doeBibliography()
{
    BibTeXEntry entry;
    entry.key = QStringLiteral("doe2020");
    entry.fields.insert(QStringLiteral("title"), QStringLiteral("Knots and the memory of ropes"));
    entry.fields.insert(QStringLiteral("author"), QStringLiteral("Doe, Jane and Roe, Richard"));
    entry.fields.insert(QStringLiteral("year"), QStringLiteral("2020"));
    return BibTeXBibliography(std::nullopt, {{entry.key, entry}});
}

// The drawer of a card pane as wide as the pane in a workbench window, in
// a scrolling column above the body as the pane has it, collapsed as a new
// pane starts it.
struct DrawerWindow {
    explicit DrawerWindow(const MetadataDrawer::Inputs &inputs)
    {
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(20, 20, 20, 20);
        auto *scroll = new QScrollArea(&window);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *scrolled = new QWidget(scroll);
        auto *scrolledColumn = new QVBoxLayout(scrolled);
        scrolledColumn->setContentsMargins(0, 0, 0, 0);
        drawer = new MetadataDrawer(inputs, scrolled);
        scrolledColumn->addWidget(drawer);
        scrolledColumn->addStretch(1);
        scroll->setWidget(scrolled);
        column->addWidget(scroll);
        window.resize(900, 700);
        window.show();
        settle();
    }

    void settle()
    {
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
        window.repaint();
    }

    QWidget window;
    MetadataDrawer *drawer = nullptr;
};

// A click on the "Metadata" toggle of a new pane's drawer until the window
// has painted the open drawer: the main thread's processor time ("cpu_")
// and the wall time. Apart, what the pane's drawer costs when the next
// card is selected and the pane goes ("close_cpu_").
void openDrawer(benchmark::State &state)
{
    const int count = benchSize(int(state.range(0)), 20);
    MetadataDrawer::Inputs inputs;
    inputs.references.card = cardReferringTo(count);
    inputs.references.bibliography = doeBibliography();
    inputs.references.openCardLink = [](const CardLinkReference &) {};
    inputs.references.openArtifactReference = [](const ArtifactReference &, const ZettelCard &) {};
    inputs.references.revealArtifactReference = [](const ArtifactReference &, const ZettelCard &) {};
    inputs.references.focusBibTeXKey = [](const QString &) {};
    inputs.updateHubStatus = [](bool) {};

    std::vector<double> openCPU;
    std::vector<double> openWall;
    std::vector<double> closeCPU;
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<DrawerWindow>(inputs);
        state.ResumeTiming();
        const double before = threadCPUMilliseconds();
        const auto start = std::chrono::steady_clock::now();
        shown->drawer->toggle()->click();
        shown->settle();
        openWall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        openCPU.push_back(threadCPUMilliseconds() - before);
        state.PauseTiming();
        const double closeBefore = threadCPUMilliseconds();
        delete shown->drawer;
        shown->settle();
        closeCPU.push_back(threadCPUMilliseconds() - closeBefore);
        shown.reset();
        state.ResumeTiming();
    }
    reportPercentiles(state, openCPU, "cpu_");
    reportPercentiles(state, openWall);
    reportPercentiles(state, closeCPU, "close_cpu_");
}
BENCHMARK(openDrawer)->Arg(4000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(openDrawer)->Arg(5)->Iterations(60)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runViewBenchmarks(argc, argv);
}
