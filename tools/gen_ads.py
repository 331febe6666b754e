#!/usr/bin/env python3
"""Writes the ads layer's own content under assets/resources/UI/:

    UI/TestAd.json   the screen of the built-in test ads (desktop and headless builds): a
                     full-screen panel with the kind of ad and a countdown, then a close button,
                     and a skip button while a rewarded video plays. AdManager creates it once
                     for the whole run; it is not placed in the levels.
    UI/TestAd.md     the note that says so.
    UI/BannerCanvas.json  the canvas of the banner's backdrop (the HudBanner strip), which
                     AdManager creates once when remote settings turn banners on.
    UI/BannerCanvas.md    its note.

    python3 tools/gen_ads.py            # regenerate (unchanged files are kept)
    python3 tools/gen_ads.py --list     # print the files it writes

Layout units are reference pixels of a 1080 x 1920 portrait canvas matched on width, like the
level's screens. Deterministic: no random choices.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gen_common  # noqa: E402
from gen_nodes import Ids, comp, obj, prefab_node, rect, ref, ui  # noqa: E402
from gen_ui import image, stretch, text  # noqa: E402

PANEL = "#0b1020f4"      # nearly opaque: the game behind is hidden while an ad plays
SCREEN = "#1c2b4a"
ACCENT = "#ffd23f"
GREEN = "#3ddc84"
GREY = "#5b6478"

# Above every screen of the level (their canvases sort at 0 to 50).
SORTING_ORDER = 1000
# The banner's backdrop frames the banner, which the phone draws over the whole game: above the
# level's screens, below the test ads.
BANNER_SORTING_ORDER = 900


def button(name, anchor, pos, size, color, caption, target_id, method, id):
    return ui(name, rect(anchor, pos, size), [
        image(color, "pill", "Sliced", raycast=True),
        comp("Button", {"onClickTarget": ref(target_id), "onClickMethods": [method], "pressedColor": "#d0d0d0ff",
                        "pressedScale": 0.92}),
    ], [ui("Label", rect((0.5, 0.5), (0, 4), (size[0] - 40, size[1])), [text(caption, 60)])], active=False, id=id)


def test_ad():
    ids = Ids()
    root, panel, title, countdown, close, skip = ids(), ids(), ids(), ids(), ids(), ids()
    play, progress = ids(), ids()
    screen = ui("Screen", rect((0.5, 0.58), (0, 0), (960, 540)), [image(SCREEN, "rounded", "Sliced")], [
        # The video: a play badge (the game's ad icon, set by TestAdScreen) and its progress bar.
        ui("Glow", rect((0.5, 0.5), (0, 20), (360, 360)), [image("#ffffff18", "glow")]),
        ui("Play", rect((0.5, 0.5), (0, 20), (200, 200)), [comp("Image", {"raycastTarget": False,
                                                                            "preserveAspect": True}, id=play)]),
        ui("Bar", rect((0.5, 0), (0, 50), (860, 18)), [image("#ffffff40")], [
            ui("Fill", stretch(), [comp("Image", {"color": ACCENT, "raycastTarget": False, "type": "Filled",
                                                  "fillMethod": "Horizontal", "fillOrigin": 0, "fillAmount": 0},
                                        id=progress)]),
        ]),
    ])
    return {"root": ui("TestAd", stretch(), [
        comp("Canvas", {"renderMode": "ScreenSpaceOverlay", "sortingOrder": SORTING_ORDER}),
        comp("CanvasScaler", {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920],
                              "matchWidthOrHeight": 0}),
        comp("TestAdScreen", {"_panel": ref(panel), "_titleText": ref(title), "_countdownText": ref(countdown),
                              "_closeButton": ref(close), "_skipButton": ref(skip), "_playImage": ref(play),
                              "_progressImage": ref(progress)}),
    ], [
        # The panel takes every tap, so nothing of the game reacts while an ad plays.
        ui("Panel", stretch(), [image(PANEL, raycast=True)], [
            ui("Title", rect((0.5, 0.82), (0, 0), (900, 120)), [text("AD", 84, ACCENT, id=title)]),
            screen,
            ui("Countdown", rect((0.5, 0.36), (0, 0), (900, 100)), [text("Ad ends in 1", 64, id=countdown)]),
            ui("Sponsor", rect((0.5, 0.31), (0, 0), (900, 60)), [text("Test advertisement", 40, "#aab4c8")]),
            button("TestAdCloseButton", (0.5, 0.2), (0, 0), (520, 150), GREEN, "CLOSE", root, "CloseAd", close),
            button("TestAdSkipButton", (0.5, 0.2), (0, 0), (520, 150), GREY, "SKIP", root, "SkipAd", skip),
        ], active=False, id=panel),
    ], id=root)}


def banner_canvas():
    # A screen canvas of the HUD's reference size, so BannerUI measures the strip in the same
    # canvas units as the HUD: the full screen width, a tenth of its height, at the bottom.
    return {"root": ui("BannerCanvas", stretch(), [
        comp("Canvas", {"renderMode": "ScreenSpaceOverlay", "sortingOrder": BANNER_SORTING_ORDER}),
        comp("CanvasScaler", {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920],
                              "matchWidthOrHeight": 0}),
    ], [prefab_node("UI/HudBanner", name="BannerBackdrop")])}


BANNER_NOTE = """# BannerCanvas (assets/resources/UI/BannerCanvas.json)

The canvas of the dark strip behind the banner ad. Made by tools/gen_ads.py.

- `AdManager.bannerCanvasPrefab` (resources/AdManager.json) names it. When the ads service is
  initialised and remote "BannerGelsin" is true, `AdManager` creates it once and marks it to
  survive scene loads; it is not placed in the levels.
- Its child is the HudBanner strip (resources/UI/HudBanner.json); `BannerUI` sizes it at creation
  to the screen width and a tenth of the screen height (a thirteenth on an iPad), in the units
  of this canvas (1080 x 1920 reference, matched on width, like the HUD).
- It sorts at 900: above the level's screens, below the test ads. It takes no taps.
"""


NOTE = """# TestAd (assets/resources/UI/TestAd.json)

The screen of the built-in test ads (desktop and headless builds). Made by tools/gen_ads.py.

- Do NOT place it in the levels or in Common/LevelBase: `AdManager` instantiates it once, when
  the ads service is the test provider, and marks it to survive scene loads.
- Its own screen canvas sorts at 1000, above every screen of the level. The panel is hidden
  until an ad plays; then it covers the screen and takes every tap.
- Buttons (stable names for the autopilot): "TestAdCloseButton" (shown once the ad has played,
  when the provider is interactive; calls `TestAdScreen.CloseAd`, which finishes the ad) and
  "TestAdSkipButton" (shown while a rewarded video plays; `TestAdScreen.SkipAd` leaves it
  without reward).
- The provider waits for the close button only in interactive mode. The app turns that on in a
  window played by a person: `static_cast<eng::TestAdsProvider&>(eng::Ads()).SetInteractive(true)`
  (or keep the pointer when creating the provider). Headless runs, the bot and scripted input
  leave it off: the ad then ends by itself after its play time, as `--ads` says.
"""


def main(argv):
    return gen_common.run("gen_ads", {"resources/UI/TestAd.json": test_ad(), "resources/UI/BannerCanvas.json": banner_canvas()},
                          argv, {"resources/UI/TestAd.md": NOTE, "resources/UI/BannerCanvas.md": BANNER_NOTE})


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
