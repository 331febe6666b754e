/*
 * Decides which dummy of a target line can be shot and advances the line as they fall. Start
 * collects the dummies and gives them one skin texture; the first AdjustFireableTarget marks the
 * last of them, and a dummy's Die or Exploid then calls the overload with itself, which drops it
 * and opens the new last one. The static helpers answer level-report and skin questions without a
 * manager instance.
 */
#include "final/FinalManager.h"

#include <algorithm>
#include <string>

#include "boot/progress_keys.h"
#include "boot/tuning_keys.h"
#include "final/FinalCollider.h"
#include "final/FinalTargetController.h"
#include "final/stopFinal.h"
#include "platform/animator.h"
#include "platform/material.h"
#include "platform/remote.h"
#include "platform/render.h"
#include "platform/store.h"
#include "player/KasaController.h"
#include "player/PlayerController.h"

using namespace eng;

namespace Tolvane::Final {

REFLECT(FinalManager, "FinalManager") {
    REFLECT_FIELDS(_targetControllerList, _currentFinalTarget, _xPositionArray, whichFinal, diken);
}

// The order of the checks decides: a scene holding both a target line and a run volume reports
// "targets".
const char* FinalManager::StageKind(const World& world) {
    if (world.FindObjectOfType<FinalManager>(true)) return "targets";
    if (world.FindObjectOfType<stopFinal>(true)) return "waves";
    if (world.FindObjectOfType<FinalCollider>(true)) return "run";
    if (world.FindObjectOfType<KasaController>(true)) return "bonus";  // the bonus run ends at its safe
    return "none";
}

int FinalManager::DummiesDown(const World& world) {
    static std::vector<FinalTargetController*> dummies;  // reused: one report per level
    // Cleared before use, because pointers kept from the last report may belong to a scene that is
    // gone.
    dummies.clear();
    world.FindObjectsOfType(dummies, true);
    int n = 0;
    for (const FinalTargetController* d : dummies) n += d->dead;
    return n;
}

int FinalManager::DummySkin() {
    const int m = Prefs().GetInt(Keys::KuklaMaterial);
    // A stored 7, say, is replaced by 0, so the next call reads a valid value and writes nothing.
    if (m >= 0 && m <= 4) return m;
    Prefs().SetInt(Keys::KuklaMaterial, 0);
    return 0;
}

std::string FinalManager::SkinResource(int m) { return "Kukla" + std::to_string(m); }

void FinalManager::Start() {
    (void)Remote().GetInt(Tuning::FinalModeGunGang, 3);  // read here without effect
    whichFinal = 0;

    Transform* self = transform();
    if (self->childCount() > 0) self->GetChild(0)->gameObject()->SetActive(true);
    if (self->childCount() > 1) self->GetChild(1)->gameObject()->SetActive(false);

    std::vector<FinalTargetController*> found;
    gameObject()->GetComponentsInChildren(found, true);
    _targetControllerList.assign(found.begin(), found.end());
    _playerController = world()->FindObjectOfType<Player::PlayerController>();

    // One texture for every dummy; each renderer takes its own material copy with it.
    std::string error;
    std::shared_ptr<Material> skinMaterial = Material::Load(SkinResource(DummySkin()), &error);
    // The line and the soldier are already set up at this point, so a missing skin only skips the
    // loop below and the dummies keep the textures they had.
    if (!skinMaterial || !skinMaterial->mainTexture) {
        Log::Write("dummy skin: " + (error.empty() ? SkinResource(DummySkin()) + " has no texture" : error));
        return;
    }
    const std::shared_ptr<Texture>& skin = skinMaterial->mainTexture;
    for (FinalTargetController* dummy : found)
        for (const auto& mesh : dummy->_meshes)
            if (mesh) mesh->material()->mainTexture = skin;
}

void FinalManager::AdjustFireableTarget() {
    if (_targetControllerList.empty()) {
        _currentFinalTarget = nullptr;
        return;
    }
    FinalTargetController* last = _targetControllerList.back().get();
    if (last) last->_fireable = true;
    _currentFinalTarget = last;
}

// In a line A, B, C, the death of C leaves B as the last and therefore the next. A null `now`
// removes nothing and just opens the current last dummy.
void FinalManager::AdjustFireableTarget(FinalTargetController* now) {
    if (now) {
        auto& list = _targetControllerList;
        list.erase(std::remove_if(list.begin(), list.end(), [now](const auto& t) { return t.get() == now; }),
                   list.end());
        // Set before the soldier's check runs; OnHit also reads it, so further hits cannot take
        // the dummy out twice.
        now->dead = true;
        if (Player::PlayerController* player = _playerController.get()) {
            auto& kuklas = player->_finalKuklas;
            auto it = std::find_if(kuklas.begin(), kuklas.end(),
                                   [now](const Ref<GameObject>& g) { return g.get() == now->gameObject(); });
            if (it != kuklas.end()) {
                kuklas.erase(it);
                Log::Write("RemoveKukla");
            }
            player->checkFinalKuklas();
        }
    }
    // Dummies destroyed with their scene leave empty handles behind: they are out of the line.
    auto& list = _targetControllerList;
    // Must come before back() below, whose handle is used without a null check.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& t) { return !t; }), list.end());
    if (list.empty()) {
        _currentFinalTarget = nullptr;
        return;
    }
    FinalTargetController* next = list.back().get();
    next->OpenFireable();
    if (next->_anim) next->_anim->SetTrigger("Up");
    _currentFinalTarget = next;
}

}  // namespace Tolvane::Final
