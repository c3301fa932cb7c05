// The map's hero and movers.
#include "tilemap/CCMoveObjProxy.h"
#include "tilemap/CCSwMap.h"
#include "tilemap/CCSwMapMap.h"
#include "tilemap/CCSwMapSceneManager.h"

namespace engine {

// The link to the map is cleared before the release, because this reference may be the last one
// and the proxy may not be touched afterwards. The child list and the two lookup maps are left as
// they are.
void CCSwMap::dropMover(CCMoveObjProxy* mover) {
    mover->setMap(nullptr);
    mover->release();
}

void CCSwMap::setHero(Node* node) {
    stopAllActions();
    // Actions have been stopped by this point even when the node is already the hero; only the
    // proxy is kept.
    if (hero_ && hero_->getTarget() == node) return;
    if (hero_) {
        // hero_ is emptied first, so a lookup made during the removal no longer finds the old
        // proxy. The release comes last and keeps the proxy alive through the calls before it.
        CCMoveObjProxy* old = hero_;
        hero_ = nullptr;
        old->setMap(nullptr);
        removeChild(old, true);
        old->release();
    }
    if (!node) return;
    CCMoveObjProxy* hero = CCMoveObjProxy::create(node);
    if (!hero) return;
    hero->setHero(true);
    addChild(hero, -1);
    // This reference belongs to hero_ and is separate from the child list; setHero and removeHero
    // give it back when they replace or drop the proxy.
    hero->retain();
    hero_ = hero;
    hero->setMap(this);
    hero->placeAt(node->getPosition());
}

void CCSwMap::removeHero() {
    if (!hero_) return;
    stopAllActions();
    if (!hero_->getTarget()) return;
    CCMoveObjProxy* old = hero_;
    hero_ = nullptr;
    old->setMap(nullptr);
    removeChild(old, true);
    old->release();
}

bool CCSwMap::addMover(Node* node) {
    // The hero's node is refused, while a node that already has a mover counts as success and gets
    // no second proxy.
    if (!node || (hero_ && hero_->getTarget() == node)) return false;
    if (nodeMovers_.count(node)) return true;
    CCMoveObjProxy* mover = CCMoveObjProxy::create(node);
    if (!mover) return false;
    addChild(mover, -1);
    mover->retain();
    mover->setMap(this);
    mover->placeAt(node->getPosition());
    // The two maps mirror each other, one for finding a mover by node and one for the walk in
    // placeMoversAtTargets, so entries must be added and erased in pairs.
    moverNodes_[mover] = node;
    nodeMovers_[node] = mover;
    return true;
}

void CCSwMap::removeMover(Node* node) {
    auto found = nodeMovers_.find(node);
    if (found == nodeMovers_.end()) return;
    CCMoveObjProxy* mover = found->second;
    // Both entries go before the proxy is detached, so no lookup can return a mover that is being
    // removed.
    nodeMovers_.erase(found);
    moverNodes_.erase(mover);
    mover->setMap(nullptr);
    removeChild(mover, true);
    mover->release();
}

CCMoveObjProxy* CCSwMap::findMover(const Node* node) const {
    if (!node) return nullptr;
    if (hero_ && hero_->getTarget() == node) return hero_;
    auto found = nodeMovers_.find(node);
    return found == nodeMovers_.end() ? nullptr : found->second;
}

void CCSwMap::placeMoversAtTargets() {
    if (hero_ && hero_->getTarget()) hero_->placeAt(hero_->getTarget()->getPosition());
    for (const auto& [mover, node] : moverNodes_) mover->placeAt(node->getPosition());
}

bool CCSwMap::notifyPosChange(Node* node) {
    CCMoveObjProxy* mover = findMover(node);
    if (!mover) {
        // A new mover takes the node's position as it is made.
        return addMover(node);
    }
    mover->placeAt(node->getPosition());
    return true;
}

// The result tells whether a proxy took the position, not whether anything moved: a node without a
// proxy is moved directly and the answer is still false.
bool CCSwMap::setMoverPosition(float x, float y, Node* node) {
    if (CCMoveObjProxy* mover = findMover(node)) {
        mover->placeAt({x, y});
        return true;
    }
    if (!node) return false;
    // Nodes lower on the map get a higher Z order and so draw in front: on a map 1000 high, y 300
    // gives 700 and y 100 gives 900.
    if (CCSwMapSceneManager::getInstance()->getScaleZHandling() != 0)
        node->setLocalZOrder(static_cast<int>(getMapSize().height - y));
    node->setPosition(x, y);
    return false;
}

bool CCSwMap::setMoveSpeed(Node* node, float speed) {
    CCMoveObjProxy* mover = findMover(node);
    if (!mover) return false;
    mover->setMoveSpeed(speed);
    return true;
}

bool CCSwMap::notifyCharSpriteOffset(Node* node, int cells) {
    CCMoveObjProxy* mover = findMover(node);
    if (!mover) return false;
    mover->setCellYOffset(cells);
    return true;
}

int CCSwMap::getMapPixelWidth() const { return front_ ? front_->getMapWidth() : 0; }
int CCSwMap::getMapPixelHeight() const { return front_ ? front_->getMapHeight() : 0; }

}  // namespace engine
