// The boot scene "Kontrol". Every visit (launch, next level, restart) brings saved progress up
// to date, makes sure the ads manager exists, starts attribution, caches the remote ad flags
// and loads the level scene that "sname" points at in the level list.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/json.h"

namespace Tolvane {
// The boot scene: the game starts there and goes back there for every next level and restart.
inline constexpr const char* kBootScene = "Kontrol";
}  // namespace Tolvane

class Kontrol : public eng::Component {
    COMPONENT(Kontrol)
public:
    // One record of the level list: the level scene names in play order.
    struct Items {
        std::vector<std::string> Level;
        static bool FromJson(const eng::JsonValue& v, Items& out);
        eng::JsonValue ToJson() const;
    };

    // Scene values.
    std::vector<std::string> _levelName;  // only its length is used: the bound of "sname"
    std::string _defaultJsonString;       // the built-in level list
    eng::Ref<eng::GameObject> _adManagerPrefab;

    void Awake() override;
    void Start() override;

    // The level list to play: the remote "LevelIndex" when it is usable, else the built-in
    // list, else _levelName itself. Usable means: it parses, its first record has at least as
    // many names as _levelName, and every name is a safe scene name of this build.
    std::vector<std::string> LevelList() const;

private:
    bool UsableList(const std::string& json, const char* source, std::vector<std::string>& out) const;
};
