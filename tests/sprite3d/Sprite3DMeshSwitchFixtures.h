#pragma once
// A hero for the per-mesh operations: its own skinned mesh "hero", owned child sprites "arm"
// and "cape", and a weapon sprite whose mesh is also named "arm" on the attach node of bone
// "dummy_hand".
#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
#include "sprite3d/AttachNode.h"
#include "tests/sprite3d/Sprite3DFixtures.h"

namespace engine::testing {

class HeroSpriteTest : public Sprite3DTest {
protected:
    void SetUp() override {
        Sprite3DTest::SetUp();
        const std::string boned = R"({"meshpartid": "a", "materialid": "m", "bones": [{"node": "root", "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}]})";
        const std::string nodes =
            nodeJsonList({R"({"id": "hero", "parts": [)" + boned + "]}", nodeJson("arm", {"a"}), nodeJson("cape", {"a"}),
                          R"({"id": "root", "skeleton": true, "children": [{"id": "dummy_hand"}]})"});
        ModelText hero, weapon;
        hero.nodes = nodes, hero.materials = materialJson(""), hero.skinned = true;
        hero_ = show(load(writeModel("hero.c3t", hero)));
        ASSERT_NE(hero_, nullptr);
        weapon.nodes = nodeJsonList({nodeJson("arm", {"a"})}), weapon.materials = materialJson("");
        weapon_ = load(writeModel("weapon.c3t", weapon));
        ASSERT_NE(weapon_, nullptr);
        hero_->getAttachNode("dummy_hand")->addChild(weapon_);
        ASSERT_EQ(names(owned()), (std::vector<std::string>{"hero", "arm", "cape"}));
        ASSERT_EQ(names(weapon_->getMeshes()), (std::vector<std::string>{"arm"}));
    }
    std::vector<Mesh*> owned() {
        std::vector<Mesh*> meshes;
        Sprite3D::getMeshArrayByName(hero_, "", meshes, false);
        return meshes;
    }
    // The hero's meshes, then the weapon's.
    std::vector<Mesh*> all() {
        std::vector<Mesh*> meshes = owned();
        meshes.insert(meshes.end(), weapon_->getMeshes().begin(), weapon_->getMeshes().end());
        return meshes;
    }
    static std::vector<std::string> names(const std::vector<Mesh*>& meshes) {
        std::vector<std::string> out;
        for (const Mesh* mesh : meshes) out.push_back(mesh->getName());
        return out;
    }
    // The material values a mesh draws with (the defaults without a material).
    static MaterialParamData params(const Mesh* mesh) {
        return mesh->getMaterialObj() ? mesh->getMaterialObj()->getParams() : MaterialParamData{};
    }

    Sprite3D* hero_ = nullptr;
    Sprite3D* weapon_ = nullptr;
};

}  // namespace engine::testing
