/*
 * Looks things up in a JSON state dump by scanning its arrays, and turns a missing file, object or
 * component into a test failure. component() goes through object(), and both return references
 * into the caller's dump, so that dump must outlive them. has() records no failure, which suits
 * checks that something is absent.
 */
#pragma once
// Reading state dumps in tests: files, objects by path, components by type, sounds played.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace dumpq {

using Json = nlohmann::json;

inline Json read(const std::filesystem::path& file) {
    std::ifstream in(file);
    EXPECT_TRUE(in) << file;
    return in ? Json::parse(in) : Json::object();
}

// The first object with this path wins; without a match the static null gives the returned
// reference something to point to.
inline const Json& object(const Json& dump, const std::string& path) {
    static const Json none;
    for (auto& o : dump["objects"])
        if (o["path"] == path) return o;
    ADD_FAILURE() << "no object " << path;
    return none;
}

inline bool has(const Json& dump, const std::string& path) {
    for (auto& o : dump["objects"])
        if (o["path"] == path) return true;
    return false;
}

inline const Json& component(const Json& dump, const std::string& path, const std::string& type) {
    static const Json none;
    for (auto& c : object(dump, path)["components"])
        if (c["type"] == type) return c;
    ADD_FAILURE() << "no " << type << " on " << path;
    return none;
}

inline int sounds(const Json& dump, const std::string& source, const std::string& clip, bool oneShot) {
    return int(std::count_if(dump["sounds"].begin(), dump["sounds"].end(), [&](const Json& s) {
        return s["source"] == source && s["clip"] == clip && s["oneShot"] == oneShot;
    }));
}

}  // namespace dumpq
