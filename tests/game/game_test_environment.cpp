// Every game test runs against a settings store of its own in a temporary folder, never the
// user's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/services/Settings.h"

namespace {

class GameTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("pretend-play-game-tests-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        eng::Settings::setDataDir(dir_);
        eng::Settings::resetShared();
    }
    void TearDown() override {
        eng::Settings::resetShared();
        eng::Settings::setDataDir({});
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

private:
    std::filesystem::path dir_;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new GameTestEnvironment);

}  // namespace
