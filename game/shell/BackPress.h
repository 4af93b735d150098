#pragma once
// One answer per press of the back key. The popup or advert in front answers it (an open popup
// closes on the back key's release) and takes the press, so that whatever else listens for the back
// key (the title's exit question, a screen's way back) does not act on the same press as well, not
// in that frame and not later while the key is still held. A press is nobody's while an advert
// covers the screen (the advert answers it) or while the scene is leaving (it is spent).
class BackPress {
public:
    // The back key was released in this frame and no one has taken the press yet.
    static bool Released();
    // The back key went down in this frame and no one has taken the press yet.
    static bool Pressed();
    // The back key is held down by a press that no one has taken yet.
    static bool Held();
    // Marks the present press (its down, hold and release) as answered.
    static void Take();
};
