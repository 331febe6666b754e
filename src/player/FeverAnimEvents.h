// The reload of the fever hand: its clips call these handlers at their keyframes. Each fever
// weapon has a magazine ("<stem>Sarsor") seated in a home transform on the gun; the hand event
// hands the magazine to the free hand (`hand`), which pulls it out and back in, and the gun
// event seats it in its home again. The M4A1's magazine, and those of the two assault rifles
// that share its receiver, sit off their home's origin: their place is saved when the M4A1's
// magazine leaves the gun and used when any of the three comes back.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

class FeverAnimEvents : public eng::Component {
    COMPONENT(FeverAnimEvents)
public:
    eng::Ref<eng::Transform> hand;  // scene: the free hand's grip

// The 19 weapons of the fever table: (home and magazine stem, hand event, gun event).
#define TOLVANE_FEVER_RELOADS(X)                                      \
    X(Smg1, SetSmg1Hand, SetSmg1Gun)                                  \
    X(M7, SetM7Hand, SetM7Gun)                                        \
    X(Ak47, SetAK47Hand, SetAk47Gun)                                  \
    X(Aug, SetAugHand, SetAugGun)                                     \
    X(MTAR, SetMTARHand, SetMTARGun)                                  \
    X(Rifle5, SetRifle5Hand, SetRifle5Gun)                            \
    X(Rifle8, SetRifle8Hand, SetRifle8Gun)                            \
    X(Rifle7, SetRifle7Hand, SetRifle7Gun)                            \
    X(Scar, SetScarHand, SetScarGun)                                  \
    X(M4A1, SetM4A1Hand, SetM4A4Gun)                                  \
    X(AssoultRifle2, SetAR2Hand, SetAR2Gun)                           \
    X(Rifle3, SetRifle3Hand, SetRifle3Gun)                            \
    X(Rifle6, SetRifle6Hand, SetRifle6Gun)                            \
    X(AssoultRifle1, SetAR1Hand, SetAR1Gun)                           \
    X(Cobra, SetCobraHand, SetCobraGun)                               \
    X(Bandy, SetBandyHand, SetBandyGun)                               \
    X(M249, SetM249Hand, SetM249Gun)                                  \
    X(Megagun, SetMegagunHand, SetMegagunGun)                         \
    X(Minigun, SetMinigunHand, SetMinigunGun)

#define TOLVANE_FEVER_RELOAD_FIELDS(stem, handEvent, gunEvent) \
    eng::Ref<eng::Transform> _##stem##Transform;               \
    eng::Ref<eng::Transform> _##stem##Sarsor;
    TOLVANE_FEVER_RELOADS(TOLVANE_FEVER_RELOAD_FIELDS)
#undef TOLVANE_FEVER_RELOAD_FIELDS

    eng::Vector3 _m4a1WeaponTransform;  // the M4A1 magazine's seat, saved when it leaves the gun

#define TOLVANE_FEVER_RELOAD_EVENTS(stem, handEvent, gunEvent) \
    void handEvent();                                          \
    void gunEvent();
    TOLVANE_FEVER_RELOADS(TOLVANE_FEVER_RELOAD_EVENTS)
#undef TOLVANE_FEVER_RELOAD_EVENTS

private:
    // The magazine goes to the free hand, staying where it is in the world.
    void ToHand(const eng::Ref<eng::Transform>& magazine);
    // The magazine goes back into `home`, at `seat` with no turn of its own.
    void ToGun(const eng::Ref<eng::Transform>& magazine, const eng::Ref<eng::Transform>& home,
               const eng::Vector3& seat);
};
