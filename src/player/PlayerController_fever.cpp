// Fever mode: the soldier's timed power state on every fourth level. The entry swaps the hand
// for the fever hand with its reload, swaps the enemy groups, then holds for 30 s with
// five-times fire (PlayerController::AutoFire), frozen weapon stages (LevelUp, LevelDown), wall
// breaking bullets and a tinted screen, a glowing gun, particles and the fever panel. With the
// remote sniper flag the camera moves onto the soldier's shoulder and zooms. Early ends: the
// manual stop (full exit), stopFever (the sniper view only) and the lift ending (5 s after a
// ride, the tint, materials, particles and panel only).
#include <array>

#include "barrier/MiniGameController.h"
#include "boot/progress_keys.h"
#include "boot/sound_names.h"
#include "platform/analytics.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/material.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/store.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "player/CameraController.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

using namespace eng;

namespace Tolvane::Player {

// Registers the fever fields under their own names. The stem macros build each name by pasting, so
// the stem smg1 gives "_smg1NormalMaterial", "_smg1FeverMaterial" and "_smg1MeshArray". The scar
// is in the material list but not in the mesh list, so its mesh array is not registered here.
REFLECT_MORE(PlayerController) {
    REFLECT_FIELDS(_fearColor, _fearParticleArray, _feverAnimController);
#define TOLVANE_FEVER_REFLECT_MATERIALS(stem)                                        \
    r.field("_" #stem "NormalMaterial", &PlayerController::_##stem##NormalMaterial); \
    r.field("_" #stem "FeverMaterial", &PlayerController::_##stem##FeverMaterial);
#define TOLVANE_FEVER_REFLECT_MESHES(stem) r.field("_" #stem "MeshArray", &PlayerController::_##stem##MeshArray);
    TOLVANE_FEVER_STEMS(TOLVANE_FEVER_REFLECT_MATERIALS)
    TOLVANE_FEVER_MESH_STEMS(TOLVANE_FEVER_REFLECT_MESHES)
#undef TOLVANE_FEVER_REFLECT_MATERIALS
#undef TOLVANE_FEVER_REFLECT_MESHES
}

namespace {

// The fever hand's trigger for each fever index, in the order of TOLVANE_FEVER_STEMS.
constexpr std::array<const char*, PlayerController::kFeverRows> kFeverTriggers = {
    "SMG1Fever",   "M7Fever",     "Ak47Fever",  "AugFever",   "MTARFever", "Rifle5Fever", "Rifle8Fever",
    "Rifle7Fever", "ScarFever",   "M4A1Fever",  "AR2Fever",   "Rifle3Fever", "Rifle6Fever", "AR1Fever",
    "CobraFever",  "BandyFever",  "M249Fever",  "MegaFever",  "MinigunFever"};

// The two entry waits add up to one second (0.75 + 0.25), and firing stays blocked for all of it.
constexpr float kEntryReload = 0.75f;
constexpr float kEntrySwap = 0.25f;
constexpr float kVignetteOn = 0.26f;
constexpr float kVignetteIn = 0.2f;
constexpr float kVignetteOut = 0.1f;
constexpr float kLiftEndDelay = 5.0f;

// The sniper view: the camera on the shoulder, pushed forward and down, zoomed.
constexpr float kScopeZ = 8.0f;
// The scope offsets are relative: the entry adds them and the exits subtract the same constants,
// so the camera only returns to its old place if both sides use the same values.
constexpr float kScopeY = -1.5f;
constexpr float kScopeFov = 20.0f;
constexpr float kScopeIn = 0.3f;
// The longest of the exit tweens. FeverModeStopManuel waits this long before it moves the camera
// to another parent, so it must not drop below kScopeOut.
constexpr float kScopeOutZ = 0.5f;
constexpr float kScopeOut = 0.3f;
constexpr float kScopeNear = 1.6f;  // the near plane while the camera rides on the shoulder
const Vector3 kScopeEuler{0.0f, 5.9f, 0.0f};
const Vector3 kCameraEuler{16.37f, 5.9f, 0.0f};  // the follow camera's usual tilt

int CurrentLevel() { return Prefs().GetInt(Keys::Level, 1); }

void Show(const Ref<GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

// The tween works through the bare pointer on each step, so the volume has to outlive it.
Tween VignetteTo(PostProcessVolume* v, float to, float duration) {
    return Tweens::To(
               v, [v] { return v->vignetteIntensity; }, [v](float x) { v->vignetteIntensity = x; }, to, duration)
        .SetEase(Ease::Linear);
}

// The target is fixed at the call from the current field of view: at 60, a change of -20 ends at
// 40. A call made while another change is running starts from the value in between.
Tween FovBy(Camera* cam, float by, float duration) {
    return Tweens::To(
               cam, [cam] { return cam->fieldOfView; }, [cam](float x) { cam->fieldOfView = x; },
               cam->fieldOfView + by, duration);
}

}  // namespace

// Finds the row by counting through the stem list, so kFeverTriggers and TOLVANE_FEVER_STEMS must
// keep the same order. For i = 8 the trigger is "ScarFever" and the ninth stem, scar, supplies the
// other three pointers. These point at this component's own fields, so a row must not outlive it.
PlayerController::FeverRow PlayerController::FeverWeaponRow(int i) {
    if (i < 0 || i >= kFeverRows) return {nullptr, nullptr, nullptr, nullptr};
    int k = 0;
    FeverRow row{kFeverTriggers[static_cast<size_t>(i)], nullptr, nullptr, nullptr};
// k advances at every stem, matched or not, so exactly one stem overwrites the row. The trigger
// chosen above is carried over.
#define TOLVANE_FEVER_ROW(stem)                                                                          \
    if (k++ == i) row = {row.trigger, &_##stem##MeshArray, &_##stem##NormalMaterial, &_##stem##FeverMaterial};
    TOLVANE_FEVER_STEMS(TOLVANE_FEVER_ROW)
#undef TOLVANE_FEVER_ROW
    return row;
}

// An index outside the table gives a row without meshes, and nothing changes.
void PlayerController::ApplyFeverMaterials(int i) {
    const FeverRow row = FeverWeaponRow(i);
    if (!row.meshes) return;
    for (const auto& r : *row.meshes)
        if (r) r->sharedMaterial = *row.fever;
}

// AdjustWeaponMaterial runs last, so what it sets on these renderers wins over the table's normal
// material. An index outside the table returns before that call.
void PlayerController::RestoreNormalMaterials(int i) {
    const FeverRow row = FeverWeaponRow(i);
    if (!row.meshes) return;
    for (const auto& r : *row.meshes)
        if (r) r->sharedMaterial = *row.normal;
    AdjustWeaponMaterial();
}

namespace {

// The camera controller's transform comes first and the world's main camera is the fallback. The
// result is null when there is neither, so callers test it.
Transform* CameraOf(PlayerController& p) {
    if (p._cameraController) return p._cameraController->transform();
    Camera* cam = Camera::MainIn(*p.world());
    return cam ? cam->transform() : nullptr;
}

}  // namespace

// Runs entry, effects and hold in one routine, with i choosing the hand trigger, the fever weapon
// and the materials. Unless a lift takes over, it finishes through FeverModeStopManuel, so a fever
// that runs its full time leaves the same way as a manual stop.
Routine PlayerController::FearModeEnumarator(int i) {
    co_await NextFrame();

    // Entry: the fever hand reloads the weapon while the normal hand is hidden.
    AnalyticsService().Event("fever_mode_girdi", CurrentLevel());
    // Set before the reload, so fearOn is already true during the entry second while fireable is
    // still false.
    fearOn = true;
    Sound::Play(Sounds::FeverStart);
    ++feverRuns;
    fireable = false;
    if (_anim) _anim->SetBool("Run", false);
    CloseCurrentWeapon();
    Show(_laser, false);
    Show(_feverHand, true);
    // _feverWeapons is filled by the scene and may be shorter than the trigger table, so it gets
    // its own range check. The result is kept so that the same object is hidden again after the
    // reload.
    const bool haveWeapon = i >= 0 && i < static_cast<int>(_feverWeapons.size());
    if (haveWeapon) Show(_feverWeapons[static_cast<size_t>(i)], true);
    if (_hand) _hand->gameObject()->SetActive(false);
    if (_feverAnimController) {
        _feverAnimController->speed = feverModeReloadSpeed;
        if (const char* trigger = FeverWeaponRow(i).trigger) _feverAnimController->SetTrigger(trigger);
    }
    Log::Write("girdi");
    co_await WaitForSeconds(kEntryReload);

    if (Barrier::MiniGameController::Instance) Barrier::MiniGameController::Instance->OpenMiniGame();
    co_await WaitForSeconds(kEntrySwap);

    // The reload speed applies to the entry only; the hand's animator goes back to normal speed
    // before it is hidden.
    if (_feverAnimController) _feverAnimController->speed = 1.0f;
    if (haveWeapon) Show(_feverWeapons[static_cast<size_t>(i)], false);
    Show(_feverHand, false);
    if (_hand) _hand->gameObject()->SetActive(true);
    OpenCurrentWeapon();
    onFeverModeOpen.Invoke();
    Sound::StartLoop(Sounds::FeverLoop);
    if (_anim) _anim->SetBool("Run", true);
    fireable = true;
    Show(_laser, true);

    if (_graphicSettings == GraphicSettings::_high) {
        if (PostProcessVolume* v = _postVignette.get()) {
            // The colour changes at once and only the intensity is tweened, from whatever it is
            // now to 0.26.
            v->vignetteColor = _fearColor;
            VignetteTo(v, kVignetteOn, kVignetteIn);
        }
    } else if (fakePost) {
        fakePost->SetActive(true);
        if (auto* image = fakePost->GetComponent<Image>()) image->color = _fearColor;
    }

    if (feverModeSniperScope) {
        if (Transform* cam = CameraOf(*this)) {
            // The parent has to be saved before SetParent replaces it; the exits hand the camera
            // back to it.
            oldNormalParentCam = cam->parent();
            if (Manager::UIManager::Instance) Manager::UIManager::Instance->scopeMode(true);
            cam->SetParent(transform(), true);
            cam->SetLocalEulerAngles(kScopeEuler);
            // Read after the parent change, so the offsets count in the soldier's space: a local z
            // of -6 goes to 2 and a local y of 3 goes to 1.5.
            Tweens::LocalMoveZ(cam, cam->localPosition().z + kScopeZ, kScopeIn);
            Tweens::LocalMoveY(cam, cam->localPosition().y + kScopeY, kScopeIn);
            if (auto* c = cam->gameObject()->GetComponent<Camera>()) {
                FovBy(c, kScopeFov, kScopeIn);
                // On the shoulder the camera sits just behind the soldier's back: the near
                // plane passes it, so the scope looks past him, along his gun.
                scopeNearClip_ = c->nearClipPlane;
                c->nearClipPlane = kScopeNear;
            }
        }
        // Stays true while the camera is the soldier's child; both sniper exits clear it.
        if (_cameraController) _cameraController->closeCam = true;
        Show(_laser, false);
        // Marks the sniper view as open: stopFever does nothing without it.
        feverFire = true;
    }

    ApplyFeverMaterials(i);
    for (const auto& ps : _fearParticleArray)
        if (ps) ps->Play();
    if (Manager::UIManager::Instance) Manager::UIManager::Instance->OpenFearUI();

    // On a lift the fever stays on and the lift's ending takes over.
    if (_lifting) co_return;
    // _lifting is read once, before this wait, so a ride that begins during the hold does not
    // change the path taken here. Cancelling feverRoutine is what cuts the hold short.
    co_await WaitForSeconds(kFeverHold);

    co_await FeverModeStopManuel(i);
}

// Clears the tint, materials, particles, sound and panel without waiting. Only the sniper view
// needs the second half, which takes another half second to bring the camera back.
Routine PlayerController::FeverModeStopManuel(int i) {
    if (feverModeSniperScope) {
        if (feverFirePos) feverFirePos->SetLocalScale(Vector3::zero());
        feverFire = false;
        if (Manager::UIManager::Instance) Manager::UIManager::Instance->scopeMode(false);
    }
    if (_graphicSettings == GraphicSettings::_high) {
        if (PostProcessVolume* v = _postVignette.get()) {
            Ref<PlayerController> self(this);
            // The red flash colour returns only once the intensity has reached 0; set earlier, it
            // would show during the fade. The callback runs later, so it checks that the soldier
            // still exists.
            VignetteTo(v, 0.0f, kVignetteOut).OnComplete([self, v] {
                if (self) v->vignetteColor = self->_oldfearColor;
            });
        }
    } else {
        Show(fakePost, false);
    }
    RestoreNormalMaterials(i);
    for (const auto& ps : _fearParticleArray)
        if (ps) ps->Stop();
    fearOn = false;
    Sound::StopLoop(Sounds::FeverLoop);
    if (Manager::UIManager::Instance) Manager::UIManager::Instance->CloseFearUI();
    if (!feverModeSniperScope) co_return;

    Transform* cam = CameraOf(*this);
    if (cam) {
        Tweens::LocalMoveZ(cam, cam->localPosition().z - kScopeZ, kScopeOutZ);
        // kScopeY is negative, so subtracting it raises the camera by 1.5 again.
        Tweens::LocalMoveY(cam, cam->localPosition().y - kScopeY, kScopeOut);
        if (auto* c = cam->gameObject()->GetComponent<Camera>()) FovBy(c, -kScopeFov, kScopeOut);
        Tweens::LocalRotate(cam, kCameraEuler, kScopeOut);
    }
    // The moves are in the soldier's local space, so they must end before the parent changes, or
    // their targets would refer to a different parent.
    co_await WaitForSeconds(kScopeOutZ);

    if (_cameraController) _cameraController->closeCam = false;
    Show(_laser, true);
    // Looked up again because the camera may have changed or gone during the wait.
    cam = CameraOf(*this);
    if (!cam) co_return;
    RestoreScopeNearClip(cam);
    // A turn taken during the sniper view leaves its camera parent here, and it takes precedence
    // over the saved one. It is cleared after use so that a later fever does not apply it again.
    if (transformToSet) {
        cam->SetParent(transformToSet.get(), true);
        transformToSet = nullptr;
    } else {
        cam->SetParent(oldNormalParentCam.get(), true);
        oldNormalParentCam = nullptr;
    }
}

void PlayerController::stopFever() {
    if (!feverModeSniperScope || !feverFire) return;
    // Cancelled before the camera moves, so the end of the hold cannot subtract the offsets a
    // second time.
    StopRoutine(feverRoutine);
    if (Transform* cam = CameraOf(*this)) {
        Tweens::LocalMoveZ(cam, cam->localPosition().z - kScopeZ, kScopeOutZ);
        Tweens::LocalMoveY(cam, cam->localPosition().y - kScopeY, kScopeOut);
        if (auto* c = cam->gameObject()->GetComponent<Camera>()) FovBy(c, -kScopeFov, kScopeOut);
        Tweens::LocalRotate(cam, kCameraEuler, kScopeOut);
    }
    if (_cameraController) _cameraController->closeCam = false;
    Show(_laser, true);
    if (Transform* cam = CameraOf(*this)) {
        RestoreScopeNearClip(cam);
        if (transformToSet) {
            cam->SetParent(transformToSet.get(), true);
            transformToSet = nullptr;
        } else {
            cam->SetParent(oldNormalParentCam.get(), true);
            oldNormalParentCam = nullptr;
        }
    }
}

// scopeNearClip_ is both the saved value and the flag: 0 means nothing is saved. With 0.3 saved,
// the plane goes from 1.6 back to 0.3, and a second call returns at once. The value is cleared
// even if cam has no Camera component.
void PlayerController::RestoreScopeNearClip(Transform* cam) {
    if (scopeNearClip_ <= 0.0f) return;
    if (auto* c = cam->gameObject()->GetComponent<Camera>()) c->nearClipPlane = scopeNearClip_;
    scopeNearClip_ = 0.0f;
}

// Finishes the fever that FearModeEnumarator leaves on when it returns during a lift; fearOn and
// the loop sound last through the delay. i must be the index the fever was opened with, since it
// decides which meshes get their normal material back.
Routine PlayerController::FearModeLiftEnumarator(int i) {
    co_await WaitForSeconds(kLiftEndDelay);
    if (PostProcessVolume* v = _postVignette.get()) {
        Ref<PlayerController> self(this);
        VignetteTo(v, 0.0f, kVignetteOut).OnComplete([self, v] {
            if (self) v->vignetteColor = self->_oldfearColor;
        });
    }
    RestoreNormalMaterials(i);
    for (const auto& ps : _fearParticleArray)
        if (ps) ps->Stop();
    fearOn = false;
    Sound::StopLoop(Sounds::FeverLoop);
    if (Manager::UIManager::Instance) Manager::UIManager::Instance->CloseFearUI();
}

}  // namespace Tolvane::Player
