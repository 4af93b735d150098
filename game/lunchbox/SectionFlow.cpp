// The section flow of the drag-and-drop levels: when the groups of a section are complete, its
// holders slide down out of view and the next food comes up, grows or slides in; after the last
// section the holders leave, the lid slides shut and the sticker strip comes. Every operation first
// compares the completed groups with its threshold and does nothing unless they are equal, so
// calling it after every completed group is safe; when they are equal the count starts again at 0.
#include <array>
#include <functional>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics2D.h"
#include "engine/tween/Tween.h"
#include "game/core/GameManager.h"
#include "game/lunchbox/LunchCompartment.h"
#include "game/lunchbox/LunchLevel.h"

using eng::GameObject;
using eng::Ref;
using lunch::SectionOp;

namespace {

constexpr float kDownY = -5.58f;
constexpr float kStep = 0.5f;

using Done = std::function<void()>;

eng::Tween linear(eng::Tween t) { return t.setEase(eng::Ease::Linear); }

GameObject* childOf(GameObject* holder, int index) {
    if (!holder || index < 0 || index >= holder->transform().childCount()) return nullptr;
    return &holder->transform().child(index)->gameObject();
}

// A food piece becomes pickable: its idle animation and its box collider come on.
void switchOn(GameObject* item) {
    if (!item) return;
    if (auto* anim = item->getComponent<eng::Animation>()) anim->setEnabled(true);
    if (auto* box = item->getComponent<eng::BoxCollider2D>()) box->setEnabled(true);
}
void switchOnAll(GameObject* container) {
    if (!container) return;
    for (int i = 0; i < container->transform().childCount(); ++i) switchOn(&container->transform().child(i)->gameObject());
}
void switchOnFirst(GameObject* container) {
    if (container && container->transform().childCount() > 0) switchOn(&container->transform().child(0)->gameObject());
}

// Down: a holder slides out of view below the screen; `then` runs when it is there.
void down(GameObject* holder, Done then = {}) {
    if (!holder) return;
    auto t = linear(eng::Tweens::localMoveY(holder->transform(), kDownY, kStep));
    if (then) t.onComplete(std::move(then));
}

void slideY(GameObject* holder, float y, float seconds, Done then = {}) {
    if (!holder) return;
    auto t = linear(eng::Tweens::localMoveY(holder->transform(), y, seconds));
    if (then) t.onComplete(std::move(then));
}

// Grow: every item of a container to a uniform scale; each comes on when its own growth ends.
void grow(GameObject* container, float scale) {
    if (!container) return;
    for (int i = 0; i < container->transform().childCount(); ++i) {
        GameObject& item = container->transform().child(i)->gameObject();
        Ref<GameObject> ref(&item);
        linear(eng::Tweens::scale(item.transform(), scale, kStep)).onComplete([ref] { switchOn(ref.get()); });
    }
}

void show(GameObject* g) {
    if (g) g->setActive(true);
}

// Strip: the sticker strip shows and plays its animation (sliding up a little where the level does).
void strip(Ref<LunchLevel> ctrlRef, bool slide) {
    LunchLevel* ctrl = ctrlRef.get();
    if (!ctrl) return;
    GameObject* s = ctrl->scrolView.get();
    if (!s) return;
    s->setActive(true);
    if (auto* anim = s->getComponent<eng::Animation>()) anim->play();
    if (slide) slideY(s, 10.f, kStep);
}

// Lid: slides shut, then the strip.
void lid(Ref<LunchLevel> ctrlRef, bool slideStrip) {
    LunchLevel* ctrl = ctrlRef.get();
    if (!ctrl) return;
    GameObject* cap = ctrl->LunchBoxCap.get();
    if (!cap) {
        strip(ctrlRef, slideStrip);
        return;
    }
    linear(eng::Tweens::localMoveX(cap->transform(), ctrl->row().lidX, kStep)).onComplete([ctrlRef, slideStrip] {
        strip(ctrlRef, slideStrip);
    });
}

Ref<GameObject> refOf(GameObject* g) { return Ref<GameObject>(g); }

// Tray A out, tray B in: A down; then B shows below the screen and slides up in 1 s; when it is
// there, the food of its container 2 comes on (all of it, or only the first piece).
void trayOutIn(LunchLevel& c, int a, int b, bool all) {
    Ref<GameObject> bRef = refOf(c.holder(b));
    down(c.holder(a), [bRef, all] {
        GameObject* tb = bRef.get();
        if (!tb) return;
        tb->setActive(true);
        tb->transform().setLocalPosition({0, kDownY, 0});
        slideY(tb, 0, 1.f, [bRef, all] {
            GameObject* food = childOf(bRef.get(), 2);
            all ? switchOnAll(food) : switchOnFirst(food);
        });
    });
}

// Levels 7 to 9: the next tray comes in below the screen with its food on at once.
void nextTrayIn(Ref<GameObject> trayRef, int child) {
    GameObject* t = trayRef.get();
    if (!t) return;
    t->transform().setLocalPosition({0, kDownY, 0});
    t->setActive(true);
    switchOnAll(childOf(t, child));
    slideY(t, 0, 1.f);
}

void everyHolderDown(LunchLevel& c) {
    for (auto& h : c.holders) down(h.get());
}

// ---- per level ----

void level1(LunchLevel& c, SectionOp op) {
    Ref<LunchLevel> ctrl(&c);
    std::vector<Ref<GameObject>> plates{refOf(c.holder(0)), refOf(c.holder(1)), refOf(c.holder(2))};
    auto bringContainer = [plates](int container, std::array<float, 3> scales) {
        return [plates, container, scales] {
            for (size_t i = 0; i < plates.size(); ++i) {
                GameObject* p = plates[i].get();
                GameObject* box = childOf(p, container);
                show(box);
                grow(box, scales[i]);
                slideY(p, 0, kStep);
            }
        };
    };
    if (op == SectionOp::EndFirstSection || op == SectionOp::ThirdTimeFoodAppear) {
        Done then = op == SectionOp::EndFirstSection ? bringContainer(1, {2, 2, 1}) : bringContainer(2, {2, 1.5f, 2.5f});
        down(c.holder(0));
        down(c.holder(1));
        down(c.holder(2), then);
    } else if (op == SectionOp::NextButtonAppear) {
        down(c.holder(0));
        down(c.holder(1));
        down(c.holder(2), [ctrl] { lid(ctrl, false); });
    }
}

void level2(LunchLevel& c, SectionOp op, int childNumber) {
    Ref<LunchLevel> ctrl(&c);
    if (op == SectionOp::NewFoodAppear) {
        std::vector<Ref<GameObject>> plates{refOf(c.holder(0)), refOf(c.holder(1)), refOf(c.holder(2))};
        if (childNumber == 1 || childNumber == 2) {
            down(c.holder(1));
            down(c.holder(2));
            down(c.holder(0), [plates, childNumber] {
                GameObject* first = childOf(plates[0].get(), childNumber);
                show(first);
                switchOnFirst(first);
                GameObject* second = childOf(plates[1].get(), childNumber);
                show(second);
                grow(second, 1.5f);
                GameObject* third = childOf(plates[2].get(), childNumber);
                show(third);
                grow(third, 2.5f);
                for (auto& p : plates) slideY(p.get(), 0, 1.f);
            });
        } else if (childNumber == 3) {
            down(c.holder(0));
            down(c.holder(2));
            down(c.holder(1), [plates] {
                GameObject* box = childOf(plates[1].get(), 3);
                show(box);
                grow(box, 1.5f);
                slideY(plates[1].get(), 0, 1.f);
            });
        }
    } else if (op == SectionOp::NextButtonAppear) {
        down(c.holder(0));
        down(c.holder(1));
        down(c.holder(2), [ctrl] { lid(ctrl, true); });
    }
}

void levels3to5(LunchLevel& c, SectionOp op) {
    Ref<LunchLevel> ctrl(&c);
    const int lv = c.level();
    switch (op) {
        case SectionOp::RedTrayApear:
            if (lv == 5) trayOutIn(c, 2, 1, true);
            else trayOutIn(c, lv == 3 ? 0 : 1, lv == 3 ? 1 : 2, lv == 3);
            break;
        case SectionOp::PinkTrayApear: trayOutIn(c, 1, 2, false); break;
        case SectionOp::BlueTrayApear: trayOutIn(c, 0, lv == 5 ? 2 : 1, true); break;
        case SectionOp::NextButtonAppear: {
            int last = lv == 5 ? 1 : 2;
            down(c.holder(last), [ctrl, lv] {
                LunchLevel* cc = ctrl.get();
                if (!cc) return;
                if (lv == 4) {
                    // The strip's slide runs with the lid, while the strip is still hidden.
                    if (GameObject* s = cc->scrolView.get()) slideY(s, 10.f, kStep);
                    lid(ctrl, false);
                } else {
                    lid(ctrl, true);
                }
            });
            break;
        }
        default: break;
    }
}

void level6(LunchLevel& c, SectionOp op) {
    Ref<LunchLevel> ctrl(&c);
    std::vector<Ref<GameObject>> plates{refOf(c.holder(0)), refOf(c.holder(1)), refOf(c.holder(2))};
    if (op == SectionOp::NewFoodAppear) {
        down(c.holder(1));
        down(c.holder(2));
        down(c.holder(0), [plates] {
            for (size_t i : {size_t(0), size_t(2)}) {
                GameObject* box = childOf(plates[i].get(), 1);
                show(box);
                grow(box, 1.5f);
                slideY(plates[i].get(), 0, 1.f);
            }
        });
    } else if (op == SectionOp::NextButtonAppear) {
        down(c.holder(1));
        down(c.holder(2));
        down(c.holder(0), [ctrl] { lid(ctrl, false); });
    }
}

void levels7to9(LunchLevel& c, SectionOp op, const int args[3]) {
    Ref<LunchLevel> ctrl(&c);
    int parent = args[1], child = args[2];
    Ref<GameObject> next = refOf(c.holder(parent + 1));
    if (op == SectionOp::NewFoodAppear) {
        down(c.holder(parent), [next, child] { nextTrayIn(next, child); });
    } else if (op == SectionOp::NewLuchboxApear) {
        down(c.holder(parent), [ctrl, next, child] {
            LunchLevel* cc = ctrl.get();
            if (!cc) return;
            if (GameObject* items = cc->LunchBox2Items.get()) linear(eng::Tweens::localMoveX(items->transform(), 0, kStep));
            GameObject* box2 = cc->LunchBox2.get();
            if (!box2) {
                nextTrayIn(next, child);
                return;
            }
            linear(eng::Tweens::localMoveX(box2->transform(), 0, kStep)).onComplete([next, child] { nextTrayIn(next, child); });
        });
    } else if (op == SectionOp::NextButtonAppear) {
        down(c.holder(3), [ctrl] { lid(ctrl, false); });
    }
}

void level10(LunchLevel& c, SectionOp op) {
    Ref<LunchLevel> ctrl(&c);
    std::vector<Ref<GameObject>> plates;
    for (auto& h : c.holders) plates.push_back(h);
    if (op == SectionOp::PlateAppear) {
        down(c.BlueTray.get(), [plates] {
            for (auto& p : plates) {
                GameObject* g = p.get();
                if (!g) continue;
                g->setActive(true);
                eng::Vec3 lp = g->transform().localPosition();
                g->transform().setLocalPosition({lp.x, kDownY, 0});
                slideY(g, 0.13f, kStep);
                switchOnAll(childOf(g, 0));
            }
        });
    } else if (op == SectionOp::MiddlePlateApear) {
        everyHolderDown(c);
        GameObject* middle = c.holder(1);
        if (!middle) return;
        // The middle plate comes straight back up with the last section's food: its own slide
        // replaces the slide down it was just given.
        eng::Tweens::killAll(&middle->transform());
        eng::Vec3 lp = middle->transform().localPosition();
        middle->transform().setLocalPosition({lp.x, kDownY, 0});
        GameObject* box = childOf(middle, 1);
        show(box);
        Ref<GameObject> boxRef(box);
        slideY(middle, 0, kStep, [boxRef] { switchOnAll(boxRef.get()); });
    } else if (op == SectionOp::NextButtonAppear) {
        down(c.holder(1), [ctrl] { lid(ctrl, false); });
    }
}

}  // namespace

void LunchCompartment::runSection(SectionOp op, const int args[3]) {
    if (op == SectionOp::None) return;
    LunchLevel* c = mainScript.get();
    if (!c) return;
    int& counter = GameManager::Instance().counter;
    if (op != SectionOp::EndFirstSection) {
        if (counter != row_->threshold(op, args[0])) return;
    }
    counter = 0;
    eng::Log::debug(std::string(c->gameObject().name) + ": section change " + lunch::opName(op));
    switch (level_) {
        case 1: level1(*c, op); break;
        case 2: level2(*c, op, args[0]); break;
        case 3:
        case 4:
        case 5: levels3to5(*c, op); break;
        case 6: level6(*c, op); break;
        case 7:
        case 8:
        case 9: levels7to9(*c, op, args); break;
        case 10: level10(*c, op); break;
        default: break;
    }
}
