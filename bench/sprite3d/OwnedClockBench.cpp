// The clock a 3D sprite hands each frame to the owned child sprites that draw its model's
// other nodes: Sprite3D::update over models of four nodes (and a child the game added), against
// the same walk and adds written by hand into a side array, and against the list the tree
// walk used to build every frame.
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/HiddenDirector.h"
#include "engine/2d/Node.h"
#include "sprite3d/Sprite3D.h"

namespace {

using namespace engine;

constexpr int kModels = 500, kOwnedChildren = 3;
constexpr float kStep = 1.0f / 60;

struct Models {
    Director* director = nullptr;
    std::vector<Sprite3D*> roots;

    Models() {
        director = bench::startHiddenDirector("owned-clock-bench", 320, 240);
        if (!director) return;
        for (int i = 0; i < kModels; ++i) {
            Sprite3D* root = Sprite3D::create();
            root->retain();
            Node* parent = root;
            for (int c = 0; c < kOwnedChildren; ++c) {
                Sprite3D* child = Sprite3D::create();
                child->setOwnBySprite3D(true);
                parent->addChild(child);
                parent = c == 0 ? static_cast<Node*>(child) : parent;  // one nested, two side by side
            }
            root->addChild(Node::create());  // the game's own child: not walked into
            roots.push_back(root);
        }
    }
};

Models& models() {
    static Models made;
    return made;
}

void BM_Sprite3DUpdateHandsTheClockToTheOwnedTree(benchmark::State& state) {
    Models& m = models();
    if (!m.director) return state.SkipWithError("no GL window");
    for (auto _ : state)
        for (Sprite3D* root : m.roots) root->update(kStep);
    state.SetItemsProcessed(state.iterations() * kModels);
}
BENCHMARK(BM_Sprite3DUpdateHandsTheClockToTheOwnedTree);

// The anchor: the same walk over the same nodes and one add per sprite, by hand.
void addOverOwned(const Node* node, float*& slot) {
    for (Node* child : node->getChildren()) {
        if (!child->isOwnBySprite3D()) continue;
        if (dynamic_cast<Sprite3D*>(child)) *slot++ += kStep;
        addOverOwned(child, slot);
    }
}

// Times one pass of perRoot(root, slot) over every model, its adds written to a side array.
template <class PerRoot>
void timeSideArrayAdds(benchmark::State& state, PerRoot perRoot) {
    Models& m = models();
    if (!m.director) return state.SkipWithError("no GL window");
    std::vector<float> elapsed(kModels * (kOwnedChildren + 1));
    for (auto _ : state) {
        float* slot = elapsed.data();
        for (Sprite3D* root : m.roots) perRoot(root, slot);
        benchmark::DoNotOptimize(elapsed.data());
    }
    state.SetItemsProcessed(state.iterations() * kModels);
}

void BM_HandWrittenWalkAndAdds(benchmark::State& state) {
    timeSideArrayAdds(state, [](Sprite3D* root, float*& slot) {
        *slot++ += kStep;
        addOverOwned(root, slot);
    });
}
BENCHMARK(BM_HandWrittenWalkAndAdds);

// What the update did before: the owned tree collected into a new list each frame.
void BM_ListBuiltEachFrame(benchmark::State& state) {
    timeSideArrayAdds(state, [](Sprite3D* root, float*& slot) {
        std::vector<Sprite3D*> tree{root};
        Sprite3D::collectChildSprite3Ds(root, tree, false);
        for (std::size_t i = 0; i < tree.size(); ++i) *slot++ += kStep;
    });
}
BENCHMARK(BM_ListBuiltEachFrame);

}  // namespace
