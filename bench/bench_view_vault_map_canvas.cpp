#include "BenchProcess.h"
#include "BenchSize.h"
#include "VaultGenerator.h"
#include "ViewBench.h"

#include "index/VaultIndexLoading.h"
#include "map/VaultMapCanvasScene.h"
#include "map/VaultMapFocusMotion.h"
#include "map/VaultMapNodeGeometry.h"
#include "map/views/VaultMapCanvasView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace sarvinel;

// One frame of the Vault Map over a generated vault: the scene built from
// the display model (every node's position and radius, every edge's arc,
// labels), and the scene painted into a window-sized image, at rest and in
// the middle of a focus glide (thinner lines, no labels). The canvas builds
// its scene in its paint event, so paintFrame is the whole frame, scene
// included.

namespace {

const VaultMapDisplayModel &generatedModel(int cardCount)
{
    static std::map<int, VaultMapDisplayModel> models;
    auto found = models.find(cardCount);
    if (found == models.end()) {
        const VaultIndex index = loadWorkingVaultIndex(bench::generatedVaultFolder(cardCount).path());
        found = models.emplace(cardCount, buildVaultMapDisplayModel(index.cards())).first;
    }
    return found->second;
}

// A card half way down the model in focus, seen half way through the glide
// from the origin to it when `moving`.
VaultMapCanvasInput frameInput(const VaultMapDisplayModel &model, bool moving)
{
    VaultMapCanvasInput input;
    input.model = model;
    input.diskRect = QRectF(36, 36, 828, 828);
    input.vaultName = QStringLiteral("Generated");
    const VaultMapDisplayNode &focus = model.nodes.at(model.nodes.size() / 2);
    input.focusedNodeID = focus.id;
    const VaultMapHyperbolicTransform target =
        VaultMapHyperbolicTransform::centering(focus.id, model.nodesByID).value_or(VaultMapHyperbolicTransform());
    const VaultMapFocusMotion motion{VaultMapHyperbolicTransform::identity(), target, 0, 0.42};
    input.transform = moving ? motion.transformAt(0.21) : target;
    input.isMoving = moving;
    input.visibleLinkNodeID = focus.id;
    input.showsOutboundLinks = true;
    input.showsInboundLinks = true;
    return input;
}

void buildScene(benchmark::State &state)
{
    const VaultMapCanvasInput input = frameInput(generatedModel(benchSize(int(state.range(0)))), state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(buildVaultMapCanvasScene(input));
    state.counters["nodes"] = double(input.model.nodes.size());
}
BENCHMARK(buildScene)->Args({30000, 0})->Args({30000, 1})->Unit(benchmark::kMillisecond);

void paintFrame(benchmark::State &state)
{
    VaultMapCanvasView canvas;
    canvas.resize(900, 900);
    canvas.setInput(frameInput(generatedModel(benchSize(int(state.range(0)))), state.range(1)));
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        canvas.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["nodes"] = double(canvas.input().model.nodes.size());
}
BENCHMARK(paintFrame)->Args({30000, 0})->Args({30000, 1})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runViewBenchmarks(argc, argv);
}
