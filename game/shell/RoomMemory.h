#pragma once
// A world that remembers: each room of the play world (a scene with an item mover: "Home",
// "Station", "Kitchen", "Garden", any later one) comes back as the child left it, across doors,
// menus, restarts and a killed game. The lunch-box levels and the menus are not rooms: they
// always start fresh.
//
// A room's state (RoomState) is kept in the data folder, one file per room
// (eng::SceneStateStore), written a moment after the room settles after a change, when the room
// is left, when the game goes to the background and when it ends. It is given back in the frame
// the room's components first run, before that frame is drawn.
//
// The stored setting "RememberRooms" (1 unless set) switches it off with 0: every visit starts as
// authored and nothing is kept. The executable turns remembering on (setActive); tests and tools
// that play authored rooms leave it off.
#include <string>

class RoomMemory {
public:
    static constexpr const char* kSettingKey = "RememberRooms";
    // A room is kept this long (wall clock) after its last touch, once nothing is held or settling.
    static constexpr double kSettleSeconds = 0.75;
    // Kept at least this often while the child goes on playing without a pause.
    static constexpr double kBusySeconds = 4.0;
    // How often a room that nobody touches is looked at for changes of its own (a flower growing).
    static constexpr double kIdleSeconds = 5.0;

    // The process-wide switch (off unless turned on).
    static void setActive(bool on);
    static bool active();
    // Active and "RememberRooms" is not 0.
    static bool remembering();

    // The grown-ups' fresh starts: forget the room the game is in (and load it again, as
    // authored), or forget every room (the present one loads again).
    static void StartThisRoomAgain();
    static void StartEveryRoomAgain();

    // Keeps the present room now (the write finishes before this returns). False when there is
    // no room or remembering is off.
    static bool keepNow();
    // Keeps the present room in the next frame, the way a change does once the room has settled
    // (the write goes on on the store's writer thread).
    static void keepSoon();
};
