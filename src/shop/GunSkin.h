// How a skin dresses a gun model (the soldier's guns and the shop's preview alike): its lit
// parts take the skin's texture as it is (white under the texture, as the skin cards show it),
// while the fever glow shell, the accessories (their own colours) and the sparkle keep theirs.
#pragma once

#include <memory>
#include <string>

#include "platform/object.h"
#include "platform/render.h"

namespace Tolvane::Shop {

// Calls `f(MeshRenderer&)` for every part of the gun under `node` that a skin dresses.
template <class F>
void ForEachSkinnedPart(eng::Transform* node, F&& f) {
    for (int i = 0; i < node->childCount(); ++i) {
        eng::Transform* child = node->GetChild(i);
        const std::string& name = child->gameObject()->name;
        if (name == "FeverGlow" || name == "Accessories" || name == "Sparkle") continue;
        if (auto* r = child->gameObject()->GetComponent<eng::MeshRenderer>())
            if (r->sharedMaterial && r->sharedMaterial->shader == eng::Material::Shader::Lit) f(*r);
        ForEachSkinnedPart(child, f);
    }
}

// Puts `texture` on one part (its own material from the first time on).
inline void Dress(eng::MeshRenderer& r, const std::shared_ptr<eng::Texture>& texture) {
    if (r.sharedMaterial->mainTexture == texture && r.hasOwnMaterial()) return;
    const auto& m = r.material();
    m->mainTexture = texture;
    m->color = eng::Color::white();
}

}  // namespace Tolvane::Shop
