// Drawing order of items: their lowest, highest and tapping orders, shifting a stack of renderers,
// and re-layering the items that touch on the ground.
#include "tests/game/GameWorld.h"

namespace {

// Stands in for a character: the re-layering asks it whether it sits in the character bar.
class FakeCharacter : public Interactable, public CharacterRole {
public:
    // Read afresh on each call, so a test can move the character in or out of the bar between two
    // re-layerings.
    bool inBar = false;
    bool isInCharacterBar() const override { return inBar; }
    void setAnimationName(const std::shared_ptr<eng::AnimationClip>&) override {}
    const std::vector<std::shared_ptr<eng::AudioClip>>& pickUpVoices() const override { return voices; }
    std::vector<std::shared_ptr<eng::AudioClip>> voices;
};

struct Order : ::testing::Test {
    gw::World w;
};

// The toy is an item of its own inside the box. It counts for the highest order but not for the
// tapping one: of 3 (box), 7 (lid) and 9 (toy), the highest is 9 and the tapping order 7.
TEST_F(Order, LowestHighestAndTappingSkipNestedItemsAndInvisibleParts) {
    Interactable* it = w.item("Box", {0, 0, 0}, 1, 1, 3);
    auto* lid = eng::GameObject::create("Lid", &it->transform());
    auto* lidSprite = gw::addSprite(*lid, 1, 0.2f, 7);
    Interactable* toy = w.item("Toy", {0, 0, 0}, 0.3f, 0.3f, 9, &it->transform());
    (void)toy;
    EXPECT_EQ(it->GetLowesetSortingOrder(), 3);
    EXPECT_EQ(it->GetHighestSortingOrder(), 9);
    EXPECT_EQ(it->GetHighestSortingOrderTapping(), 7);
    // At alpha 0 the lid no longer counts for tapping, which leaves only the box's own 3.
    lidSprite->color.a = 0;
    EXPECT_EQ(it->GetHighestSortingOrderTapping(), 3);
    lid->setActive(false);  // inactive parts still count for lowest and highest
    lidSprite->sortingOrder = 1;
    EXPECT_EQ(it->GetLowesetSortingOrder(), 1);
}

// Both calls shift the renderers by one common amount, so that the lowest lands on the given
// number and the gaps stay. Orders 3, 5, 4 moved to 10 are shifted by 7 and become 10, 12, 11.
TEST_F(Order, GroundOrderShiftsTheWholeStackAndPlaceOrderLeavesTheHeldItemAlone) {
    Interactable* it = w.item("Stack", {0, 0, 0}, 1, 1, 3);
    gw::addSprite(*eng::GameObject::create("A", &it->transform()), 1, 1, 5);
    gw::addSprite(*eng::GameObject::create("B", &it->transform()), 1, 1, 4);
    for (auto* sr : it->gameObject().getComponentsInChildren<eng::SpriteRenderer>(true)) sr->sortingLayerName = "Drag_Layer";
    it->ChangeMySortingOrderAccordingToGround(10, "Default");
    EXPECT_EQ(gw::World::orders(it->gameObject()), (std::vector<int>{10, 12, 11}));
    for (auto* sr : it->gameObject().getComponentsInChildren<eng::SpriteRenderer>(true))
        EXPECT_EQ(sr->sortingLayerName, "Default");

    // While the stack is the held item the call must change nothing. Once it is let go, the same
    // call adds 30 to each order.
    ItemMover::selectedItem = &it->gameObject();
    it->ChangeMySortingOrderAccordingToPlace(40, "Default");
    EXPECT_EQ(gw::World::orders(it->gameObject()), (std::vector<int>{10, 12, 11}));
    ItemMover::selectedItem = nullptr;
    it->ChangeMySortingOrderAccordingToPlace(40, "Default");
    EXPECT_EQ(gw::World::orders(it->gameObject()), (std::vector<int>{40, 42, 41}));
}

// Three touching items at y = 2, 1, 0 with two renderers each: back to front from the top.
Interactable* twoPartItem(gw::World& w, const std::string& name, float y, int base) {
    // At a height of 1.2, items one unit apart in y overlap by 0.2, which is what makes them
    // touch. Each item uses two orders, base and base + 1.
    Interactable* it = w.item(name, {0, y, 0}, 1, 1.2f, base);
    gw::addSprite(*eng::GameObject::create(name + "Top", &it->transform()), 0.5f, 0.5f, base + 1);
    return it;
}

TEST_F(Order, TouchingItemsAreOrderedBackToFrontByHeight) {
    // The starting orders 0, 30 and -4 do not follow the heights, so the expected numbers cannot
    // be left over from the set-up.
    Interactable* low = twoPartItem(w, "Low", 0, 0);
    Interactable* high = twoPartItem(w, "High", 2, 30);
    Interactable* mid = twoPartItem(w, "Mid", 1, -4);
    w.begin();
    // Low touches Mid but not High, yet High must be layered too. The highest item takes 5 and 6,
    // and each lower one starts just above the last: Mid at 7, Low at 9.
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
    // Placed and Held both touch Base and use up no numbers. Above, the higher of the two that are
    // left, takes 5, and Base follows with 6 and 7.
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
    // The component is found both as an Interactable and as a CharacterRole. The re-layering needs
    // the two: the first to change the orders, the second to ask about the bar.
    auto* character = kid->addComponent<FakeCharacter>();
    character->inBar = true;
    w.begin();
    cup->ChangeMySortingOrderAccordingToWorld();
    EXPECT_EQ(gw::World::orders(*kid), (std::vector<int>{80}));
    EXPECT_EQ(gw::World::orders(cup->gameObject()), (std::vector<int>{5, 6}));  // o unchanged by the kid

    // Outside the bar the kid takes part. At y 1 it is above the cup, so it gets 5 and pushes the
    // cup up to 6 and 7.
    character->inBar = false;
    cup->ChangeMySortingOrderAccordingToWorld();
    EXPECT_EQ(gw::World::orders(*kid), (std::vector<int>{5}));
    EXPECT_EQ(gw::World::orders(cup->gameObject()), (std::vector<int>{6, 7}));
}

TEST_F(Order, ItemStartingOnTheGroundIsLayeredAmongItsNeighboursWhenItStarts) {
    Interactable* a = twoPartItem(w, "A", 0.5f, 0);
    Interactable* b = twoPartItem(w, "B", 0, 0);
    // Only B carries the flag, but its start also layers A, which touches it: A is higher and gets
    // 5 and 6, B gets 7 and 8.
    b->isAlreadyOnGround = true;
    w.begin();
    EXPECT_EQ(gw::World::orders(a->gameObject()), (std::vector<int>{5, 6}));
    EXPECT_EQ(gw::World::orders(b->gameObject()), (std::vector<int>{7, 8}));
}

}  // namespace

namespace {
// The plain re-layering: a membership scan and a selection sort of the highest item, one at a
// time. The game's own must give exactly its orders.
void plainRelayering(Interactable& self) {
    auto held = [](const eng::GameObject& g) { return ItemMover::selectedItem.get() == &g; };
    // The item itself is listed even when it is held or sits in a place. Its contacts are then
    // still followed, and the check further down keeps its own orders unchanged.
    std::vector<eng::GameObject*> L{&self.gameObject()};
    auto contains = [&](const eng::GameObject* g) { return std::find(L.begin(), L.end(), g) != L.end(); };
    // L grows while it is walked, so contacts of contacts are reached as well. The loop goes by
    // index because push_back can invalidate iterators.
    for (size_t i = 0; i < L.size(); ++i) {
        auto* box = L[i]->getComponent<eng::BoxCollider2D>();
        if (!box) continue;
        for (eng::Collider2D* c : eng::Physics2D::overlapColliderAll(*box)) {
            eng::GameObject& g = c->gameObject();
            if (held(g)) continue;
            auto* it = g.getComponent<Interactable>();
            if (it && !it->ChildOfPAO && !contains(&g)) L.push_back(&g);
        }
    }
    // Items straight above join after the walk, so their own contacts are not followed. One that
    // sits in a place can be listed here, but it is left out when the orders are given.
    for (const eng::RaycastHit2D& hit : eng::Physics2D::raycastAll(self.transform().position().xy(), {0, 1})) {
        eng::GameObject& g = hit.collider->gameObject();
        if (!held(g) && g.getComponent<Interactable>() && !contains(&g)) L.push_back(&g);
    }
    int o = MainScript::instance ? MainScript::instance->minimumSortingOrderForScene : 0;
    while (!L.empty()) {
        // The strict comparison lets the first listed item win a tie, and the erase below keeps
        // the rest in sequence. Items at equal height are therefore ordered as they were found,
        // which the game's own way must match.
        size_t pick = 0;
        for (size_t i = 1; i < L.size(); ++i)
            if (L[i]->transform().position().y > L[pick]->transform().position().y) pick = i;
        eng::GameObject* g = L[pick];
        auto* it = g->getComponent<Interactable>();
        auto* role = g->getComponent<CharacterRole>();
        // An item that fails this check is dropped from the list without using up a number.
        bool ordered = !held(*g) && it && !it->ChildOfPAO &&
                       (!g->compareTag(GameNames::CharacterTag) || (role && !role->isInCharacterBar()));
        if (ordered) {
            it->ChangeMySortingOrderAccordingToGround(o, "Default");
            // The next item starts above the highest part of this one. Parts at 0 and 5 moved to 5
            // become 5 and 10, so the next item starts at 11.
            o = it->GetHighestSortingOrder() + 1;
        }
        L.erase(L.begin() + long(pick));
    }
}
}  // namespace

// Random heaps of items (many at the same height, some in places, some with parts drawn above or
// below them, one held, characters in and out of the bar): the same orders as the plain way.
TEST_F(Order, RelayeringRandomHeapsGivesThePlainOrders) {
    w.begin();
    eng::Random::seed(7);
    auto uniform = [](float a, float b) { return eng::Random::rangef(a, b); };
    std::vector<Interactable*> items;
    for (int i = 0; i < 60; ++i) {
        // Heights on a coarse grid, so that ties are common.
        eng::Vec3 pos{uniform(-3, 3), float(eng::Random::range(0, 6)) * 0.25f, 0};
        Interactable* it;
        if (i % 9 == 0) {
            auto* g = eng::GameObject::create("C" + std::to_string(i));
            g->tag = GameNames::CharacterTag;
            g->transform().setPosition(pos);
            gw::addSprite(*g, 0.6f, 1, 0);
            gw::addBox(*g, 0.6f, 1);
            auto* ch = g->addComponent<FakeCharacter>();
            // Characters are the multiples of 9, and the even ones are in the bar: 0, 18, 36 and
            // 54 are in, 9, 27 and 45 are out.
            ch->inBar = i % 2 == 0;
            it = ch;
        } else {
            it = w.item("I" + std::to_string(i), pos, uniform(0.3f, 1.2f), uniform(0.3f, 1.2f), eng::Random::range(0, 4));
        }
        if (i % 4 == 1) gw::addSprite(*eng::GameObject::create("Part", &it->transform()), 0.3f, 0.3f, eng::Random::range(-2, 6));
        it->ChildOfPAO = i % 7 == 3;
        items.push_back(it);
    }
    w.frames(1);
    // Takes the layer and order of every renderer in a fixed walk over the items. Restoring relies
    // on the same walk, so no renderer may be added or re-parented between the two.
    auto orders = [&] {
        std::vector<std::pair<std::string, int>> out;
        for (Interactable* it : items)
            for (auto* sr : it->gameObject().getComponentsInChildren<eng::SpriteRenderer>(true))
                out.emplace_back(it->gameObject().name + "/" + sr->sortingLayerName, sr->sortingOrder);
        return out;
    };
    auto setOrders = [&](const std::vector<std::pair<std::string, int>>& v) {
        size_t k = 0;
        for (Interactable* it : items)
            for (auto* sr : it->gameObject().getComponentsInChildren<eng::SpriteRenderer>(true)) {
                // The layer is what follows the slash, and the item names contain none. Only the
                // next line advances k, so both lines read the same entry.
                sr->sortingLayerName = v[k].first.substr(v[k].first.find('/') + 1);
                sr->sortingOrder = v[k++].second;
            }
    };
    for (int trial = 0; trial < 40; ++trial) {
        Interactable* self = items[size_t(eng::Random::range(0, int(items.size())))];
        ItemMover::selectedItem = trial % 5 == 0 ? &items[size_t(trial)]->gameObject() : nullptr;
        auto before = orders();
        // The plain way runs first, then the orders are put back so that the game's own way starts
        // from the same state. Without that it would work on a heap already in order.
        plainRelayering(*self);
        auto expected = orders();
        setOrders(before);
        self->ChangeMySortingOrderAccordingToWorld();
        ASSERT_EQ(orders(), expected) << "trial " << trial << " around " << self->gameObject().name;
        // Move one item, so the next trial's contacts differ.
        items[size_t(trial)]->transform().setPosition({uniform(-3, 3), float(eng::Random::range(0, 6)) * 0.25f, 0});
    }
    ItemMover::selectedItem = nullptr;
}
