/*
 * Turns the gun each frame, either by the pointer's travel or by its own slow spin, with rotating
 * choosing between the two. Collect records each part's texture and colour before
 * ChangeWeaponSprite can replace them, so that a call without a texture can put them back. own_
 * and _meshArray run in parallel: entry i of one describes entry i of the other.
 */
#include "shop/ShopWeaponRotate.h"

#include "shop/GunSkin.h"

#include "platform/input.h"
#include "platform/render.h"
#include "platform/time.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(ShopWeaponRotate, "ShopWeaponRotate") {
    REFLECT_FIELDS(_meshArray, _acsesuar, _acseuarArray);
}

namespace {
Vector3 ViewportPointer() {
    const Vector3 p = Input::mousePosition();
    // A screen size of zero becomes 1, so the division below stays defined.
    const float w = Screen::width > 0 ? static_cast<float>(Screen::width) : 1.0f;
    const float h = Screen::height > 0 ? static_cast<float>(Screen::height) : 1.0f;
    return {p.x / w, p.y / h, 0.0f};
}
}  // namespace

void ShopWeaponRotate::Awake() {
    _transform = transform();
    Collect();
}

void ShopWeaponRotate::Collect() {
    // A second pass would add duplicate entries and could record a worn skin as the gun's own
    // look.
    if (collected_) return;
    collected_ = true;
    if (_meshArray.empty())
        Shop::ForEachSkinnedPart(transform(), [this](MeshRenderer& r) { _meshArray.emplace_back(&r); });
    for (const auto& m : _meshArray) {
        const auto& shared = m ? m->sharedMaterial : nullptr;
        // An entry is pushed even for a missing renderer or material, otherwise the later indices
        // would shift.
        own_.push_back(shared ? Look{shared->mainTexture, shared->color} : Look{nullptr, Color::white()});
    }
}

void ShopWeaponRotate::Start() { setWay = 1; }

void ShopWeaponRotate::Update() {
    Transform* t = transform();
    if (Input::GetMouseButtonDown(0) && _turnable) {
        firstPos = ViewportPointer();
        transformX = t->localEulerAngles().y;
        rotating = true;
    } else if (Input::GetMouseButton(0) && _turnable && rotating) {
        secondPos = ViewportPointer();
        // A drag across half the screen width turns the gun by 0.5 * -100 = -50 degrees.
        transformX += (secondPos.x - firstPos.x) * -100.0f;
        Vector3 e = t->localEulerAngles();
        e.y = transformX;
        t->SetLocalEulerAngles(e);
        // 1 makes the free spin lower the yaw, as a drag to the right does; a finger held still
        // also gives 1.
        setWay = Input::GetAxis("Mouse X") < 0.0f ? -1 : 1;
        // Moving the start point along makes the next frame add just the travel since this one.
        firstPos = secondPos;
    }
    // Checked without _turnable, so a drag also ends when the finger is lifted outside the
    // preview.
    if (Input::GetMouseButtonUp(0)) rotating = false;
    if (!rotating) {
        // About the world's up axis.
        t->SetRotation(Quaternion::AngleAxis(-static_cast<float>(setWay) * 25.0f * Time::deltaTime, Vector3::up()) *
                       t->rotation());
        transformX = t->localEulerAngles().y;
    }
}

void ShopWeaponRotate::ChangeWeaponSprite(const std::shared_ptr<Texture>& texture) {
    Collect();  // the tab may dress a preview gun before it was first shown
    for (size_t i = 0; i < _meshArray.size(); ++i) {
        MeshRenderer* m = _meshArray[i].get();
        if (!m || !m->sharedMaterial) continue;
        if (texture) {
            Shop::Dress(*m, texture);
        } else if (m->sharedMaterial->mainTexture != own_[i].texture || m->sharedMaterial->color != own_[i].color) {
            // Reached only when the look differs from the recorded one, so material() is not
            // called for a part that already wears its own.
            const auto& mat = m->material();
            mat->mainTexture = own_[i].texture;
            mat->color = own_[i].color;
        }
    }
}

void ShopWeaponRotate::OpenAcces(int temp) {
    if (temp == 5) {
        if (_acsesuar) _acsesuar->SetActive(false);
        for (const auto& a : _acseuarArray)
            if (a) a->SetActive(false);
        return;
    }
    if (_acsesuar) _acsesuar->SetActive(true);
    // An index outside the array switches every listed accessory off while the holder stays on.
    for (size_t i = 0; i < _acseuarArray.size(); ++i)
        if (_acseuarArray[i]) _acseuarArray[i]->SetActive(static_cast<int>(i) == temp);
}

}  // namespace Tolvane::UI
