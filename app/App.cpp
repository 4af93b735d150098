// The executable's runner lives here (window or headless, script replay, screenshots, dumps).
namespace app {
int placeholder() { return 0; }
}  // namespace app
