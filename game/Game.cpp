// The game library. Components register themselves next to their classes.
namespace game {
const char* gameName() { return "Pretend Play"; }
}  // namespace game
