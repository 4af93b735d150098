// Drawing order of items: their lowest, highest and tapping orders, shifting a stack of renderers,
// and re-layering the items that touch on the ground.
#include "tests/game/GameWorld.h"

namespace {

// Stands in for a character: the re-layering asks it whether it sits in the character bar.
class FakeCharacter : public Interactable, public CharacterRole {
public:
    bool inBar = false;
    bool isInCharacterBar() const override { return inBar; }
    void setAnimationName(const std::shared_ptr<eng::AnimationClip>&) override {}
    const std::vector<std::shared_ptr<eng::AudioClip>>& pickUpVoices() const override { return voices; }
    std::vector<std::shared_ptr<eng::AudioClip>> voices;
};

struct Order : ::testing::Test {
    gw::World w;
};

TEST_F(Order, LowestHighestAndTappingSkipNestedItemsAndInvisibleParts) {
    Interactable* it = w.item("Box", {0, 0, 0}, 1, 1, 3);
    auto* lid = eng::GameObject::create("Lid", &it->transform());
    auto* lidSprite = gw::addSprite(*lid, 1, 0.2f, 7);
    Interactable* toy = w.item("Toy", {0, 0, 0}, 0.3f, 0.3f, 9, &it->transform());
    (void)toy;
    EXPECT_EQ(it->GetLowesetSortingOrder(), 3);
    EXPECT_EQ(it->GetHighestSortingOrder(), 9);
    EXPECT_EQ(it->GetHighestSortingOrderTapping(), 7);
    lidSprite->color.a = 0;
    EXPECT_EQ(it->GetHighestSortingOrderTapping(), 3);
    lid->setActive(false);  // inactive parts still count for lowest and highest
    lidSprite->sortingOrder = 1;
    EXPECT_EQ(it->GetLowesetSortingOrder(), 1);
}

TEST_F(Order, GroundOrderShiftsTheWholeStackAndPlaceOrderLeavesTheHeldItemAlone) {
    Interactable* it = w.item("Stack", {0, 0, 0}, 1, 1, 3);
    gw::addSprite(*eng::GameObject::create("A", &it->transform()), 1, 1, 5);
    gw::addSprite(*eng::GameObject::create("B", &it->transform()), 1, 1, 4);
    for (auto* sr : it->gameObject().getComponentsInChildren<eng::SpriteRenderer>(true)) sr->sortingLayerName = "Drag_Layer";
    it->ChangeMySortingOrderAccordingToGround(10, "Default");
    EXPECT_EQ(gw::World::orders(it->gameObject()), (std::vector<int>{10, 12, 11}));
    for (auto* sr : it->gameObject().getComponentsInChildren<eng::SpriteRenderer>(true))
        EXPECT_EQ(sr->sortingLayerName, "Default");

    ItemMover::selectedItem = &it->gameObject();
    it->ChangeMySortingOrderAccordingToPlace(40, "Default");
    EXPECT_EQ(gw::World::orders(it->gameObject()), (std::vector<int>{10, 12, 11}));
    ItemMover::selectedItem = nullptr;
    it->ChangeMySortingOrderAccordingToPlace(40, "Default");
    EXPECT_EQ(gw::World::orders(it->gameObject()), (std::vector<int>{40, 42, 41}));
}

// Three touching items at y = 2, 1, 0 with two renderers each: back to front from the top.
Interactable* twoPartItem(gw::World& w, const std::string& name, float y, int base) {
    Interactable* it = w.item(name, {0, y, 0}, 1, 1.2f, base);
    gw::addSprite(*eng::GameObject::create(name + "Top", &it->transform()), 0.5f, 0.5f, base + 1);
    return it;
}

TEST_F(Order, TouchingItemsAreOrderedBackToFrontByHeight) {
    Interactable* low = twoPartItem(w, "Low", 0, 0);
    Interactable* high = twoPartItem(w, "High", 2, 30);
    Interactable* mid = twoPartItem(w, "Mid", 1, -4);
    w.begin();
    low->ChangeMySortingOrderAccordingToWorld();
    EXPECT_EQ(gw::World::orders(high->gameObject()), (std::vector<int>{5, 6}));
    EXPECT_EQ(gw::World::orders(mid->gameObject()), (std::vector<int>{7, 8}));
    EXPECT_EQ(gw::World::orders(low->gameObject()), (std::vector<int>{9, 10}));
}

TEST_F(Order, PlacedItemsAndTheHeldItemKeepTheirOrdersButItemsStraightAboveJoin) {
    Interactable* base = twoPartItem(w, "Base", 0, 0);
    Interactable* placed = twoPartItem(w, "Placed", 1, 50);
    placed->ChildOfPAO = true;  // touches, but sits in a place
    Interactable* held = twoPartItem(w, "Held", -1, 60);
    Interactable* above = w.item("Above", {0, 2.5f, 0}, 0.5f, 0.5f, 70);  // not touching, straight above
    w.begin();
    ItemMover::selectedItem = &held->gameObject();
    base->ChangeMySortingOrderAccordingToWorld();
    EXPECT_EQ(gw::World::orders(placed->gameObject()), (std::vector<int>{50, 51}));
    EXPECT_EQ(gw::World::orders(held->gameObject()), (std::vector<int>{60, 61}));
    EXPECT_EQ(gw::World::orders(above->gameObject()), (std::vector<int>{5}));
    EXPECT_EQ(gw::World::orders(base->gameObject()), (std::vector<int>{6, 7}));
}

TEST_F(Order, CharactersAreOrderedOnlyOutsideTheBar) {
    Interactable* cup = twoPartItem(w, "Cup", 0, 0);
    auto* kid = eng::GameObject::create("Kid");
    kid->tag = "Character";
    kid->transform().setPosition({0.3f, 1, 0});
    gw::addSprite(*kid, 1, 1.2f, 80);
    gw::addBox(*kid, 1, 1.2f);
    auto* character = kid->addComponent<FakeCharacter>();
    character->inBar = true;
    w.begin();
    cup->ChangeMySortingOrderAccordingToWorld();
    EXPECT_EQ(gw::World::orders(*kid), (std::vector<int>{80}));
    EXPECT_EQ(gw::World::orders(cup->gameObject()), (std::vector<int>{5, 6}));  // o unchanged by the kid

    character->inBar = false;
    cup->ChangeMySortingOrderAccordingToWorld();
    EXPECT_EQ(gw::World::orders(*kid), (std::vector<int>{5}));
    EXPECT_EQ(gw::World::orders(cup->gameObject()), (std::vector<int>{6, 7}));
}

TEST_F(Order, ItemStartingOnTheGroundIsLayeredAmongItsNeighboursWhenItStarts) {
    Interactable* a = twoPartItem(w, "A", 0.5f, 0);
    Interactable* b = twoPartItem(w, "B", 0, 0);
    b->isAlreadyOnGround = true;
    w.begin();
    EXPECT_EQ(gw::World::orders(a->gameObject()), (std::vector<int>{5, 6}));
    EXPECT_EQ(gw::World::orders(b->gameObject()), (std::vector<int>{7, 8}));
}

}  // namespace
