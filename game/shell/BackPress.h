#pragma once
// One answer per press of the back key. An open popup closes on the back key's release and takes
// the press, so that whatever else listens for the back key in the same frame (the title's exit
// question, a screen's way back) does not act on the same press as well.
class BackPress {
public:
    // The back key was released in this frame and no one has taken the press yet.
    static bool Released();
    // The back key went down in this frame and no one has taken the press yet.
    static bool Pressed();
    // Marks this frame's press or release as answered.
    static void Take();
};
