// TEMPORARY stand-in for the state dump until its real implementation is merged: keeps the
// registered sections and writes them. Delete this file when StateDump.cpp lands.
#include <fstream>
#include <map>

#include "engine/scene/StateDump.h"

namespace eng {
namespace {
std::map<std::string, std::function<Json()>>& sections() {
    static std::map<std::string, std::function<Json()>> m;
    return m;
}
std::map<std::string, std::function<Json()>>& statics() {
    static std::map<std::string, std::function<Json()>> m;
    return m;
}
}  // namespace

void StateDump::registerStatic(const std::string& name, std::function<Json()> read) { statics()[name] = std::move(read); }
void StateDump::registerSection(const std::string& key, std::function<Json()> read) { sections()[key] = std::move(read); }

Json StateDump::build() {
    Json j = Json::object();
    for (auto& [k, f] : sections()) j[k] = f();
    Json s = Json::object();
    for (auto& [k, f] : statics()) s[k] = f();
    j["statics"] = s;
    return j;
}

bool StateDump::writeFile(const std::string& path, std::string& error) {
    std::ofstream out(path);
    if (!out) {
        error = path + ": cannot be written";
        return false;
    }
    out << build().dump(2) << "\n";
    return true;
}

std::string StateDump::pathOf(const GameObject& obj) { return obj.path(); }

}  // namespace eng
