#pragma once
// A compartment of a lunch box: it waits, switched off, until its own piece is picked up; when
// that piece touches it (a trigger contact), it takes the piece out of the child's hand, flies it
// into place, counts it for its group and, when the group is complete, for the section; the
// section operations (SectionFlow.cpp) bring the next food or close the level. One class per level
// (Coll_Level1, Level2Coli ... Level10Coli), all this one design: they differ in the rows of their
// level's groups in the level table.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/lunchbox/LevelTable.h"

namespace eng {
class ParticleSystem;
class SpriteRenderer;
}  // namespace eng

class LunchLevel;
class LunchFood;

class LunchCompartment : public eng::Component {
public:
    explicit LunchCompartment(int level);
    int level() const { return level_; }

    int requiredNoOfTask = 1;
    int completedTask = 0;
    ItemType itemType = ItemType::notDefine;
    eng::Ref<eng::ParticleSystem> ShowerParticles;
    bool TrayChecker = false;

    // Taken a piece: never opens again.
    bool done() const { return done_; }
    LunchLevel* controller() const;

    void ChangeLayer(eng::SpriteRenderer* sr);

    void awake() override;
    void start() override;
    void onTriggerEnter2D(eng::Collider2D& other) override;

    // The section operations (each checks the completed groups against its threshold first).
    void runSection(lunch::SectionOp op, const int args[3]);
    void NextButtonAppear();

private:
    void accept(LunchFood& food, const lunch::GroupRule& rule);
    void land(eng::Ref<eng::GameObject> piece, lunch::GroupRule rule);

    int level_;
    const lunch::LevelRow* row_;
    eng::Ref<LunchLevel> mainScript;
    bool done_ = false;
    bool groupCounted_ = false;  // this compartment's group has been counted for its section
};

#define LUNCH_COMPARTMENT(Name, N)                   \
    class Name final : public LunchCompartment {     \
    public:                                          \
        Name() : LunchCompartment(N) {}              \
    }
LUNCH_COMPARTMENT(Coll_Level1, 1);
LUNCH_COMPARTMENT(Level2Coli, 2);
LUNCH_COMPARTMENT(Level3Coli, 3);
LUNCH_COMPARTMENT(Level4Coli, 4);
LUNCH_COMPARTMENT(Level5Coli, 5);
LUNCH_COMPARTMENT(Level6Coli, 6);
LUNCH_COMPARTMENT(Level7Coli, 7);
LUNCH_COMPARTMENT(Level8Coli, 8);
LUNCH_COMPARTMENT(Level9Coli, 9);
LUNCH_COMPARTMENT(Level10Coli, 10);
#undef LUNCH_COMPARTMENT
