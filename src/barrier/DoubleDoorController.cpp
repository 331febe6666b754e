/*
 * Dresses a pair of weapon doors and follows the soldier past them. Start chooses the weapons and
 * hands them to the pickups, papers and pictures; Update then takes the pair through waiting, open
 * and closed, using the distance along z. StartNumberDoors and StartDoorMaterial are separate ways
 * to dress the doors from their type fields, and nothing here calls them. Door, paper and pickup
 * references may be empty, and the steps that need them are then skipped.
 */
#include "barrier/DoubleDoorController.h"

#include <string>

#include "barrier/PaperController.h"
#include "boot/progress_keys.h"
#include "boot/tuning_keys.h"
#include "enemy/EnemyHpManager.h"
#include "platform/analytics.h"
#include "platform/cloth.h"
#include "platform/material.h"
#include "platform/remote.h"
#include "platform/render.h"
#include "platform/services.h"
#include "platform/store.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

using namespace eng;

REFLECT_ENUM(Tolvane::Barrier::DoorType, {{"Minigun", 0}, {"M249", 1}, {"M4A1", 2}, {"Scar", 3}, {"Aug", 4},
                                          {"Ak", 5}, {"Uzi", 6}, {"Tekli", 7}});
REFLECT_ENUM(Tolvane::Barrier::DoorType2, {{"Green", 0}, {"Orange", 1}, {"Red", 2}});

namespace Tolvane::Barrier {

REFLECT(DoubleDoorController, "DoubleDoorController") {
    REFLECT_FIELDS(_dType, _door1Mesh, _door2Mesh, _door1Paper, _door2Paper, _door1WeaponObject, _door2WeaponObject,
        _weaponTextureArray, door1Weapon, door2Weapon, _tearableClothArray, clothOpened, closed, _door1Type,
        _door2Type, _door1Type2, _door2Type2);
    REFLECT_FIELDS(_greenTarget, _orangeTarget, _redTarget,
        _tekliGreenMaterial, _tekliOrangeMaterial, _tekliRedMaterial,
        _uziGreenMaterial, _uziOrangeMaterial, _uziRedMaterial,
        _akGreenMaterial, _akOrangeMaterial, _akRedMaterial,
        _scarGreenMaterial, _scarOrangeMaterial, _scarRedMaterial,
        _augGreenMaterial, _augOrangeMaterial, _augRedMaterial,
        _m4a1GreenMaterial, _m4a1OrangeMaterial, _m4a1RedMaterial,
        _m249GreenMaterial, _m249OrangeMaterial, _m249RedMaterial,
        _minigunGreenMaterial, _minigunOrangeMaterial, _minigunRedMaterial);
    REFLECT_METHODS(StartNumberDoors, StartDoorMaterial);
}

namespace {

// Offsets within a weapon's three pictures, added to the index in SetPicture, so the values must
// follow the order of _weaponTextureArray.
enum Colour { kGreen = 0, kOrange = 1, kRed = 2 };

// Only the first material of a set is used. With an empty set or no mesh the door keeps its look.
void Apply(const DoubleDoorController::MaterialSet& set, MeshRenderer* mesh) {
    if (mesh && !set.empty() && set[0]) mesh->sharedMaterial = set[0];
}

}  // namespace

void DoubleDoorController::Start() {
    // Without a player the doors are still dressed, as for start level 0, but Update then does
    // nothing and the pair stays closed.
    _playerController = world()->FindObjectOfType<Player::PlayerController>();
    const int s = _playerController ? _playerController->_startLevel : 0;
    Log::Write("player startlevel = " + std::to_string(s));
    // Start level 17 offers 17 and 18; at 18 there is no higher tier, so n equals s and both doors
    // offer 18.
    const int n = s + 1 <= kTopDoorWeapon ? s + 1 : s;
    if (Random::Range(0, 2) == 0) {
        door1Weapon = n;
        door2Weapon = s;
    } else {
        door1Weapon = s;
        door2Weapon = n;
    }
    // The pickup's level runs three ahead of the door weapon index: door weapon 4 gives level 7.
    // The papers below take the index unshifted.
    if (_door1WeaponObject) _door1WeaponObject->level = door1Weapon + 3;
    if (_door2WeaponObject) _door2WeaponObject->level = door2Weapon + 3;
    if (_door1Paper) _door1Paper->_weaponLevel = door1Weapon;
    if (_door2Paper) _door2Paper->_weaponLevel = door2Weapon;
    // The cloths start switched off; Update switches them on when the soldier comes near.
    ClothOpen(false);
    _dType = 0;
    Log::Write("door 1 = " + std::to_string(door1Weapon));
    Log::Write("door 2 = " + std::to_string(door2Weapon));

    const int red = Remote().GetInt(Tuning::RedDoorBulletCount, 15);
    const int green = Remote().GetInt(Tuning::GreenDoorBulletCount, 7);
    // The comparison is strict, so when both weapons are equal at the top tier door 2 becomes the
    // red one and takes the higher bullet count. The capacities and the pictures both follow this
    // flag, which keeps colour and cost together.
    const bool firstBetter = door1Weapon > door2Weapon;
    if (_door1Paper) _door1Paper->_bulletCapacity = firstBetter ? red : green;
    if (_door2Paper) _door2Paper->_bulletCapacity = firstBetter ? green : red;
    if (firstBetter) {
        SetRedDoorWeaponColorTest(door1Weapon, _door1Mesh.get());
        SetGreenDoorWeaponColorTest(door2Weapon, _door2Mesh.get());
    } else {
        SetGreenDoorWeaponColorTest(door1Weapon, _door1Mesh.get());
        SetRedDoorWeaponColorTest(door2Weapon, _door2Mesh.get());
    }
    // AdjustTearing is called once the paper has its _weaponLevel and _bulletCapacity, so keep
    // those assignments above it.
    if (_door1Paper) {
        _door1Paper->AdjustTearing();
        _door1Paper->_weaponCount = door1Weapon;
    }
    if (_door2Paper) {
        _door2Paper->AdjustTearing();
        _door2Paper->_weaponCount = door2Weapon;
    }
}

// Both flags only ever go from false to true here, so a pair opens once and closes once. For a
// pair at z = 100 the cloths start when the soldier reaches 65, and the pair is removed once he is
// beyond 102.
void DoubleDoorController::Update() {
    if (closed || !_playerController) return;
    const float playerZ = _playerController->transform()->position().z;
    const float z = transform()->position().z;
    if (!clothOpened) {
        if (z - playerZ <= kOpenDistance) {
            ClothOpen(true);
            clothOpened = true;
        }
        // The passing check waits for a later frame, even if the soldier is already beyond the
        // pair when it opens.
        return;
    }
    if (playerZ > z + kPassedDistance) {
        AnalyticsService().Event("greenflaggecme", Prefs().GetInt(Keys::Level, 1));
        if (auto* ui = Manager::UIManager::Instance.get()) ui->doorsPassed += 1;
        ClothOpen(false);
        // Keeps the event and the doorsPassed count from being repeated should Update run again
        // before the object is gone.
        closed = true;
        Destroy(gameObject());
    }
}

void DoubleDoorController::ClothOpen(bool state) {
    for (const auto& c : _tearableClothArray)
        if (c) c->SetEnabled(state);
}

// Weapon 6 in red is picture 3 * 6 + 2 = 20. An index outside the array leaves the door's picture
// unchanged, so to cover the top tier, 18, the array needs 57 entries.
void DoubleDoorController::SetPicture(int weaponLevel, int colour, MeshRenderer* doorMesh) {
    const int i = 3 * weaponLevel + colour;
    if (!doorMesh || i < 0 || i >= static_cast<int>(_weaponTextureArray.size())) return;
    doorMesh->material()->mainTexture = _weaponTextureArray[static_cast<size_t>(i)];
}

void DoubleDoorController::SetGreenDoorWeaponColorTest(int w, MeshRenderer* m) { SetPicture(w, kGreen, m); }
void DoubleDoorController::SetOrangeDoorWeaponColorTest(int w, MeshRenderer* m) { SetPicture(w, kOrange, m); }
void DoubleDoorController::SetRedDoorWeaponColorTest(int w, MeshRenderer* m) { SetPicture(w, kRed, m); }

// Dresses the doors by colour type and gives each paper health instead of weapon data. Any type
// other than Red or Orange falls back to the green set.
void DoubleDoorController::StartNumberDoors() {
    auto setFor = [this](DoorType2 t) -> const MaterialSet& {
        return t == DoorType2::Red ? _redTarget : t == DoorType2::Orange ? _orangeTarget : _greenTarget;
    };
    Apply(setFor(_door1Type2), _door1Mesh.get());
    Apply(setFor(_door2Type2), _door2Mesh.get());
    auto* hp = Enemy::EnemyHpManager::Instance.get();
    const std::pair<PaperController*, DoorType2> doors[] = {{_door1Paper.get(), _door1Type2},
                                                            {_door2Paper.get(), _door2Type2}};
    for (const auto& [paper, type] : doors) {
        if (!paper) continue;
        paper->dType = 1;
        paper->_trueDoor = true;
        paper->OpenHealthBar();
        // Health is looked up by the door's colour type, and is 0 when there is no EnemyHpManager.
        // It has to be set before HealthUpdate, which comes last.
        paper->_health = hp ? hp->GetHpPaper(type) : 0;
        paper->HealthUpdate();
    }
}

// Only four weapon types have a look here: Scar, Ak and Uzi in red, and Tekli in orange, which is
// also the only one marked as the true door.
void DoubleDoorController::StartDoorMaterial() {
    const std::tuple<DoorType, MeshRenderer*, PaperController*> doors[] = {
        {_door1Type, _door1Mesh.get(), _door1Paper.get()}, {_door2Type, _door2Mesh.get(), _door2Paper.get()}};
    for (const auto& [type, mesh, paper] : doors) {
        const MaterialSet* set = nullptr;
        bool trueDoor = false;
        switch (type) {
            case DoorType::Scar: set = &_scarRedMaterial; break;
            case DoorType::Ak: set = &_akRedMaterial; break;
            case DoorType::Uzi: set = &_uziRedMaterial; break;
            case DoorType::Tekli: set = &_tekliOrangeMaterial; trueDoor = true; break;
            default: break;  // other types leave the door as it is
        }
        // An unlisted type skips the paper as well, so its _trueDoor keeps whatever value it had.
        if (!set) continue;
        Apply(*set, mesh);
        if (paper) paper->_trueDoor = trueDoor;
    }
}

}  // namespace Tolvane::Barrier
