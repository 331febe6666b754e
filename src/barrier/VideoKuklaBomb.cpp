/*
 * Polls the keyboard each frame and, when R goes down, switches its object off and then plays the
 * particle system if one is set.
 */
#include "barrier/VideoKuklaBomb.h"

#include "platform/input.h"
#include "platform/particles.h"

using namespace eng;

namespace Tolvane::Barrier {

REFLECT(VideoKuklaBomb, "VideoKuklaBomb") { REFLECT_FIELDS(_bombParticle); }

void VideoKuklaBomb::Update() {
    if (!Input::GetKeyDown(Key::R)) return;
    gameObject()->SetActive(false);
    if (_bombParticle) _bombParticle->Play();
}

}  // namespace Tolvane::Barrier
