#pragma once
// The juicer's cap and the oven door are lockers: the kitchen machines close them, open them, read
// them and make them inert (disable the component) while they work. The machines reach them only
// through KitchenLocker and the three functions below.
#include "game/props/LockerObject.h"

using KitchenLocker = LockerObject;
inline bool lockerIsClosed(const KitchenLocker& l) { return l.CurrentState() == lockerState::close; }
inline void closeLocker(KitchenLocker& l) { l.CurrentState(lockerState::close); }
inline void openLocker(KitchenLocker& l) { l.CurrentState(lockerState::open); }
