#pragma once
// A piece of clothing (tag "Dress" or "Shoes"): drawn unfolded while the child carries it and folded
// when it lies on the ground or on one of its folding areas. Let go over a character who may change
// clothes, it dresses the character and becomes the outfit the character wore before, which falls
// to the ground.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/items/Interactable.h"
#include "game/items/ItemCapabilities.h"

class CharacterManager;

class ClothAttacherObjects : public Interactable, public PickUpListener, public ItemResetListener {
public:
    std::vector<eng::Ref<eng::Collider2D>> myFoldedArea;
    std::vector<std::shared_ptr<eng::Sprite>> arrayOfFoldedTextures;
    std::vector<std::shared_ptr<eng::Sprite>> arrayofUnFoldedTexture;
    int currentIndexHolding = 0;
    std::string targetObjectTag = "Character";

private:
    eng::Ref<eng::SpriteRenderer> mySpriteRenderer;

public:
    void InteractedWith() override;
    void DetectNearestGround(bool onGround) override;
    void GoToGround();

    // Shown folded now (the folded picture of the current outfit).
    bool isFolded() const;

    // PickUpListener: carried unfolded. ItemResetListener: the restored picture's collider.
    void OnItemPickedUp() override;
    void OnItemReset() override;

    void awake() override;
    void start() override;

private:
    void Fold();
    void Unfold();
    void showSprite(const std::vector<std::shared_ptr<eng::Sprite>>& list);
    void RefitCollider();
    void hideFirstChild();
    void settleOnGround();
    // Lies on the floor of that ground: the ground's sibling, at its own size.
    void standOn(const eng::Collider2D& ground);
    void fallBeside(const CharacterManager& who);
    bool isFoldingArea(const eng::Collider2D* c) const;
    // Tries the areas the collider names (under the finger); true when the cloth was placed.
    void restOnArea(PlacingObjectData& P, eng::Collider2D& c);
    bool tryAreaUnder(eng::Collider2D& c);
    bool tryAreaBelow(eng::Collider2D& c);
    void areaAnimation(PlacingObjectData& P);
    eng::SpriteRenderer* renderer();
};
