#pragma once
// The game's process-wide values (the shared record, the claim flags, scene facts kept in statics).
// A fresh run in the same process (a test, a replay) starts from their initial values.
void ResetSharedGameState();
