#pragma once
// How shell components hold and let go of the screen (GameManager.ForUI). Kept in one place so
// that each popup's take/release pair stays a single line to change.
#include "game/core/GameManager.h"

namespace UiHold {
inline void Take() { GameManager::Instance().ForUI = true; }
inline void Release() { GameManager::Instance().ForUI = false; }
inline bool Held() { return GameManager::Instance().ForUI; }
}  // namespace UiHold
