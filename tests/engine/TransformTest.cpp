// World poses kept between writes: whatever changes in a hierarchy, every transform under it reads
// the pose a fresh walk up the chain gives, and nothing outside it moves.
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

using test::EngineFixture;

// The pose from scratch: every local TRS composed from the root down.
glm::mat4 composed(const Transform* t) {
    // Read from the right: a point is scaled, then rotated, then moved. Another order would give a
    // different pose once scale or rotation is set.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
                  glm::scale(glm::mat4(1.0f), t->localScale());
    // The parent's matrix goes on the left, so leaf becomes root * mid * leaf. The recursion ends
    // at the transform without a parent.
    return t->parent() ? composed(t->parent()) * m : m;
}

// Rotations compose on their own: under a stretched parent the matrix's axes are not its rotation's.
glm::quat composedRotation(const Transform* t) {
    return t->parent() ? composedRotation(t->parent()) * t->localRotation() : t->localRotation();
}

// The tolerance is absolute and applies to each axis; what names the failing step in the output.
void expectNear(const glm::vec3& a, const glm::vec3& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// The reference is rebuilt from local values on each call and uses no kept world pose, so a stale
// one shows up as a difference. A wrong local value would not, since both sides start from it.
void expectPoseMatches(const Transform* t, const std::string& what) {
    const glm::mat4 ref = composed(t);
    const glm::mat4 got = t->localToWorldMatrix();
    // glm indexes the column first, so the label reads [column][row].
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(got[c][r], ref[c][r], 1e-4f) << what << " [" << c << "][" << r << "]";
    // Column 3 of the matrix holds the translation.
    expectNear(t->position(), glm::vec3(ref[3]), what + " position");
    expectNear(t->forward(), composedRotation(t) * glm::vec3(0, 0, 1), what + " forward");
    const glm::vec3 p(0.3f, -1.2f, 2.5f);
    expectNear(t->TransformPoint(p), glm::vec3(ref * glm::vec4(p, 1)), what + " TransformPoint");
    // The way back goes through the inverse, so this also catches an inverse left over from an
    // older pose. It needs every scale in the chain to be non-zero.
    expectNear(t->InverseTransformPoint(t->TransformPoint(p)), p, what + " InverseTransformPoint");
}

class TransformCache : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        SceneManager::Register("T", [](Scene&) {});
        SceneManager::LoadSceneNow("T");
        root = GameObject::Create("root")->transform();
        mid = GameObject::Create("mid", root)->transform();
        leaf = GameObject::Create("leaf", mid)->transform();
        sibling = GameObject::Create("sibling", root)->transform();
        other = GameObject::Create("other")->transform();
        root->setLocalPosition({1, 2, 3});
        root->setLocalEulerAngles({0, 30, 0});
        mid->setLocalPosition({0, 1, 4});
        mid->setLocalEulerAngles({10, 0, 20});
        // An uneven scale with turned transforms above and below it is what makes matrix axes and
        // rotation differ, so the forward check has something to tell apart.
        mid->setLocalScale({2, 1, 0.5f});
        leaf->setLocalPosition({-1, 0, 2});
        sibling->setLocalPosition({5, 0, 0});
        // other stays outside root's tree, to show that writes there do not leak.
        other->setLocalPosition({-7, 0, 1});
    }
public:
    // Public because the write lambdas reach these through a TransformCache reference, which
    // protected access from a derived test class would not allow.
    Transform *root = nullptr, *mid = nullptr, *leaf = nullptr, *sibling = nullptr, *other = nullptr;
    std::vector<Transform*> all() const { return {root, mid, leaf, sibling, other}; }
};

TEST_F(TransformCache, EveryWriteReachesEveryTransformUnderIt) {
    struct Write {
        const char* name;
        std::function<void(TransformCache&)> apply;
    };
    // The writes add up: each starts from the hierarchy the previous one left, so reordering them
    // changes the poses tested.
    const std::vector<Write> writes = {
        {"root moved", [](TransformCache& f) { f.root->setLocalPosition({4, -1, 0}); }},
        {"root turned", [](TransformCache& f) { f.root->setLocalEulerAngles({0, 120, 15}); }},
        {"root scaled", [](TransformCache& f) { f.root->setLocalScale({1.5f, 1.5f, 1.5f}); }},
        {"mid moved in world", [](TransformCache& f) { f.mid->setPosition({3, 3, 3}); }},
        {"mid turned in world", [](TransformCache& f) { f.mid->setRotation(eulerToQuat({0, -45, 0})); }},
        {"leaf translated", [](TransformCache& f) { f.leaf->Translate({0, 0, 1}); }},
        {"leaf looks at", [](TransformCache& f) { f.leaf->LookAt({10, 0, 10}); }},
        {"root written twice", [](TransformCache& f) {
             // The second write arrives while the tree is still unread after the first, and must
             // win: root ends at (2, 0, 2).
             f.root->setLocalPosition({0, 0, 0});
             f.root->setLocalPosition({2, 0, 2});
         }},
    };
    for (const Write& w : writes) {
        // Read every pose first, so each one is cached when the write lands.
        for (Transform* t : all()) (void)t->localToWorldMatrix(), (void)t->worldToLocalMatrix();
        const glm::mat4 otherBefore = other->localToWorldMatrix();
        w.apply(*this);
        for (Transform* t : all()) expectPoseMatches(t, std::string(w.name) + ": " + t->gameObject()->name);
        // Exact equality, with no tolerance: nothing above other changed, so its matrix must be
        // the same bit for bit in value.
        EXPECT_EQ(other->localToWorldMatrix(), otherBefore) << w.name << ": an unrelated transform moved";
    }
}

TEST_F(TransformCache, ASetterOnAStaleParentStillReachesTheGrandchild) {
    // The parent is already stale when the second write comes: its children must have been marked by
    // the first one, or the grandchild would keep an old pose.
    (void)leaf->position();
    root->setLocalPosition({9, 0, 0});
    mid->setLocalPosition({0, 0, 1});
    expectPoseMatches(leaf, "after two writes");
    (void)leaf->position();
    // Now the lower transform is written first, so root's write has to pass through a mid that is
    // already stale.
    mid->setLocalScale({1, 1, 1});
    root->setLocalEulerAngles({0, 90, 0});
    expectPoseMatches(leaf, "after two writes, lower first");
}

TEST_F(TransformCache, ReparentingKeepsOrDropsTheWorldPoseAndFollowsTheNewParent) {
    const glm::vec3 before = leaf->position();
    // With true the world position stays, so the local values must be worked out again relative to
    // other.
    leaf->SetParent(other, true);
    expectNear(leaf->position(), before, "world position kept");
    expectPoseMatches(leaf, "under the new parent");
    other->setLocalEulerAngles({0, 90, 0});
    expectPoseMatches(leaf, "the new parent turned");
    const glm::vec3 atMid = mid->position();
    root->setLocalPosition({0, 50, 0});
    // The expected place comes from other's matrix and leaf's local position, with neither root
    // nor mid involved.
    expectNear(leaf->position(), glm::vec3(other->localToWorldMatrix() * glm::vec4(leaf->localPosition(), 1)),
               "the old parent's moves no longer reach it");
    // Proves that root's move did take effect, without which the check above would show nothing.
    EXPECT_NE(mid->position(), atMid);

    const glm::vec3 local = sibling->localPosition();
    // With false the local numbers stay as they are and now count from other, so the world pose
    // may jump.
    sibling->SetParent(other, false);
    EXPECT_EQ(sibling->localPosition(), local);
    expectPoseMatches(sibling, "reparented keeping the local pose");
    sibling->SetParent(nullptr, true);
    expectPoseMatches(sibling, "back at the root");
    EXPECT_EQ(sibling->parent(), nullptr);
}

TEST_F(TransformCache, AnObjectMadeUnderAParentStartsWithItsWorldPose) {
    (void)mid->position();
    // mid's pose has already been read here, so the new child must not start out with a pose of
    // its own at the world origin.
    Transform* fresh = GameObject::Create("fresh", mid)->transform();
    expectPoseMatches(fresh, "created under mid");
    expectNear(fresh->position(), mid->position(), "at its parent's origin");
}

}  // namespace
}  // namespace cs
