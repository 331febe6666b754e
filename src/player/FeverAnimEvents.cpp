/*
 * Each hand event hangs a magazine on the free hand, and the matching gun event hangs it back on
 * its home transform and resets its local pose. ToHand and ToGun do the work for every weapon, and
 * a macro writes the handlers that differ only in names. The hand event has to come first for the
 * M4A1, since it records the seat that three gun events read.
 */
#include "player/FeverAnimEvents.h"

using namespace eng;

REFLECT(FeverAnimEvents, "FeverAnimEvents") {
    REFLECT_FIELDS(hand, _m4a1WeaponTransform);
// Run over the whole weapon list, this registers each weapon's two transforms and two handlers
// under the names the header declares.
#define TOLVANE_FEVER_RELOAD_REFLECT(stem, handEvent, gunEvent) \
    REFLECT_FIELDS(_##stem##Transform, _##stem##Sarsor);        \
    REFLECT_METHODS(handEvent, gunEvent);
    TOLVANE_FEVER_RELOADS(TOLVANE_FEVER_RELOAD_REFLECT)
#undef TOLVANE_FEVER_RELOAD_REFLECT
}

void FeverAnimEvents::ToHand(const Ref<Transform>& magazine) {
    if (magazine && hand) magazine->SetParent(hand.get(), true);
}

void FeverAnimEvents::ToGun(const Ref<Transform>& magazine, const Ref<Transform>& home, const Vector3& seat) {
    if (!magazine || !home) return;
    // The parent changes first: the seat and the identity rotation are local values and must be
    // measured from the home, not from the hand.
    magazine->SetParent(home.get(), true);
    magazine->SetLocalPosition(seat);
    magazine->SetLocalRotation(Quaternion::identity());
}

// Most weapons: the magazine out to the hand, and back to the origin of its home.
#define TOLVANE_FEVER_RELOAD_PLAIN(stem, handEvent, gunEvent)                                   \
    void FeverAnimEvents::handEvent() { ToHand(_##stem##Sarsor); }                              \
    void FeverAnimEvents::gunEvent() { ToGun(_##stem##Sarsor, _##stem##Transform, Vector3::zero()); }

TOLVANE_FEVER_RELOAD_PLAIN(Smg1, SetSmg1Hand, SetSmg1Gun)
TOLVANE_FEVER_RELOAD_PLAIN(M7, SetM7Hand, SetM7Gun)
TOLVANE_FEVER_RELOAD_PLAIN(Ak47, SetAK47Hand, SetAk47Gun)
TOLVANE_FEVER_RELOAD_PLAIN(Aug, SetAugHand, SetAugGun)
TOLVANE_FEVER_RELOAD_PLAIN(MTAR, SetMTARHand, SetMTARGun)
TOLVANE_FEVER_RELOAD_PLAIN(Rifle5, SetRifle5Hand, SetRifle5Gun)
TOLVANE_FEVER_RELOAD_PLAIN(Rifle8, SetRifle8Hand, SetRifle8Gun)
TOLVANE_FEVER_RELOAD_PLAIN(Rifle7, SetRifle7Hand, SetRifle7Gun)
TOLVANE_FEVER_RELOAD_PLAIN(Scar, SetScarHand, SetScarGun)
TOLVANE_FEVER_RELOAD_PLAIN(Rifle3, SetRifle3Hand, SetRifle3Gun)
TOLVANE_FEVER_RELOAD_PLAIN(Rifle6, SetRifle6Hand, SetRifle6Gun)
TOLVANE_FEVER_RELOAD_PLAIN(Cobra, SetCobraHand, SetCobraGun)
TOLVANE_FEVER_RELOAD_PLAIN(Bandy, SetBandyHand, SetBandyGun)
TOLVANE_FEVER_RELOAD_PLAIN(M249, SetM249Hand, SetM249Gun)
TOLVANE_FEVER_RELOAD_PLAIN(Megagun, SetMegagunHand, SetMegagunGun)
TOLVANE_FEVER_RELOAD_PLAIN(Minigun, SetMinigunHand, SetMinigunGun)
#undef TOLVANE_FEVER_RELOAD_PLAIN

// The M4A1 family: the M4A1's magazine saves its seat on the way out, and the three magazines
// return to that seat.
void FeverAnimEvents::SetM4A1Hand() {
    // Read before ToHand, because afterwards localPosition would be relative to the hand.
    if (_M4A1Sarsor) _m4a1WeaponTransform = _M4A1Sarsor->localPosition();
    ToHand(_M4A1Sarsor);
}
void FeverAnimEvents::SetM4A4Gun() { ToGun(_M4A1Sarsor, _M4A1Transform, _m4a1WeaponTransform); }
void FeverAnimEvents::SetAR2Hand() { ToHand(_AssoultRifle2Sarsor); }
// Until SetM4A1Hand has run, the seat is whatever value the field was loaded or created with.
void FeverAnimEvents::SetAR2Gun() { ToGun(_AssoultRifle2Sarsor, _AssoultRifle2Transform, _m4a1WeaponTransform); }
void FeverAnimEvents::SetAR1Hand() { ToHand(_AssoultRifle1Sarsor); }
void FeverAnimEvents::SetAR1Gun() { ToGun(_AssoultRifle1Sarsor, _AssoultRifle1Transform, _m4a1WeaponTransform); }
