#pragma once
// Assets by name: sprites, sound clips, animation clips, animator controllers, templates. Each
// module registers a loader for its kind; loaded assets are cached. Names are paths inside the
// content folder without extension ("room/shelf"); a name that tries to leave it is rejected.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Registry.h"

namespace eng {

// An asset by kind and name, as a scene or template refers to it.
struct AssetUse {
    std::string kind, name;
    bool operator==(const AssetUse&) const = default;
};

class Assets {
public:
    // Builds the asset named `name`; returns null and sets `error` when it cannot.
    using KindLoader = std::function<std::shared_ptr<void>(const std::string& name, std::string& error)>;
    static void registerKind(const std::string& kind, KindLoader loader);
    static bool hasKind(const std::string& kind);

    // Cached load. Null with `error` set on failure.
    static std::shared_ptr<void> load(const std::string& kind, const std::string& name, std::string* error = nullptr);
    template <AssetType T>
    static std::shared_ptr<T> get(const std::string& name, std::string* error = nullptr) {
        return std::static_pointer_cast<T>(load(T::kAssetKind, name, error));
    }
    // Puts an asset made in code (tests, generated sprites) under a name.
    static void put(const std::string& kind, const std::string& name, std::shared_ptr<void> asset);
    template <AssetType T>
    static void put(std::shared_ptr<T> asset) {
        put(T::kAssetKind, asset->name(), asset);
    }
    static void clearCache();

    // The content folder (default: the source tree's content/, or $PP_CONTENT_DIR).
    static std::filesystem::path contentRoot();
    static void setContentRoot(const std::filesystem::path& root);
    // A content-relative name checked to stay inside the content folder: no absolute paths, no
    // "..", no backslashes or NUL. Returns false with an error message otherwise.
    static bool safeName(const std::string& name, std::string& error);
    // contentRoot()/sub/name+ext, after safeName(). Empty path with `error` set on failure.
    static std::filesystem::path resolve(const std::string& sub, const std::string& name, const std::string& ext, std::string& error);
    // Reads a whole file; false with error on failure.
    static bool readText(const std::filesystem::path& p, std::string& out, std::string& error);

    // Records, while it lives, every asset this thread loads or finds in the cache, together with
    // the assets that one needed when it was loaded (a template's sprites and templates), so a
    // scene knows every asset it refers to even when they were loaded long before. Recordings
    // nest: each sees what is loaded while it lives.
    class Recording {
    public:
        Recording();
        ~Recording();
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;
        // In the order first met, each once.
        const std::vector<AssetUse>& uses() const { return uses_; }
        void note(const AssetUse& u);

    private:
        std::vector<AssetUse> uses_;
    };
};

}  // namespace eng
