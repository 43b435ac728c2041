#pragma once

// Picks shapes of one kind and colour out of a map canvas scene, so that
// tests read what a pass drew.

#include "map/VaultMapCanvasScene.h"

#include <QList>

namespace sarvinel::testing {

inline QList<VaultMapScenePath> scenePaths(const VaultMapCanvasScene &scene, VaultMapColor color)
{
    QList<VaultMapScenePath> found;
    for (const VaultMapSceneShape &shape : scene.shapes) {
        if (const auto *path = std::get_if<VaultMapScenePath>(&shape); path && path->stroke.color == color)
            found.append(*path);
    }
    return found;
}

// Circles outlined (or, without outline, filled) in the colour.
inline QList<VaultMapSceneCircle> sceneCircles(const VaultMapCanvasScene &scene, VaultMapColor color)
{
    QList<VaultMapSceneCircle> found;
    for (const VaultMapSceneShape &shape : scene.shapes) {
        const auto *circle = std::get_if<VaultMapSceneCircle>(&shape);
        if (!circle)
            continue;
        const auto &paint = circle->stroke ? circle->stroke : circle->fill;
        if (paint && paint->color == color)
            found.append(*circle);
    }
    return found;
}

} // namespace sarvinel::testing
