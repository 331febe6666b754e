#!/usr/bin/env python3
"""Writes the economy screens under assets/resources/UI/:

    UI/Upgrades.json     the fire-power and fire-rate upgrade cards of the pre-run screen, their
                         finger hints, the darkening overlay and the hidden debug-money buttons
                         (UpgradeSystem, Hack)

    python3 tools/gen_shop.py            # regenerate (unchanged files are kept)
    python3 tools/gen_shop.py --list     # print the files it writes

Like the HUD prefabs these have no canvas of their own: they are placed on the level's HUD
canvas by tools/gen_ui.py (reference pixels of a 1080 x 1920 portrait canvas matched on width).
Deterministic: no random choices.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gen_common  # noqa: E402
from gen_nodes import Ids, comp, ref, rect, ui  # noqa: E402
from gen_ui import image, label, text  # noqa: E402

WHITE = "#ffffff"
NAVY = "#14213d"
YELLOW = "#ffd23f"
GREY = "#a7b0c2"
GREEN = "#3ddc84"
ORANGE = "#ff8a1f"
MID = (0.5, 0.5)

# The cards stand side by side along the bottom edge, right of the shop button and clear of the
# tap most players (and the bot) make in the middle of the screen.
CARD_W, CARD_H = 280, 320
CARD_Y = 250          # canvas units above the bottom edge
CARD_X = 165          # either side of the middle


def upgrade_card(name, title, icon, ids, key, x, target):
    """One upgrade card: icon, title, level badge and the price strip (coins or a video)."""
    i = ids
    face = ui("Face", comp("RectTransform", {"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
                                             "sizeDelta": [0, 0]}),
              [image(YELLOW, "rounded", "Sliced", raycast=True, id=i[key + "Face"]),
               comp("Button", {"onClickTarget": ref(target), "onClickMethods": ["Buy%sButton" % (
                   "Damage" if key == "power" else "Rate")], "pressedColor": "#e0e0e0ff", "pressedScale": 0.9})])
    shade = ui("Shade", rect((0.5, 0), (0, 14), (CARD_W - 30, 26)), [image("#00000026", "pill", "Sliced")])
    icon_node = ui("Icon", rect(MID, (0, 76), (130, 130)), [], icon)
    title_node = label("Title", title, MID, (0, -18), (CARD_W - 20, 60), 40, WHITE, outline=4, shadow=(0, -4))
    level = ui("Level", rect((1, 1), (-30, -30), (118, 118)), [image(NAVY, "circle")], [
        label("Caption", "LV", MID, (0, 30), (100, 40), 28, YELLOW, outline=0, shadow=None),
        ui("Value", rect(MID, (0, -10), (110, 70)), [text("1", 52, WHITE, "MiddleCenter", 3, id=i[key + "Level"])]),
    ])
    money = ui("Money", rect((0.5, 0), (0, 62), (CARD_W - 36, 90)), [image(NAVY + "e0", "pill", "Sliced")], [
        ui("Coin", rect(MID, (-78, 0), (64, 64)), [image(WHITE, "coin", preserve=True)]),
        ui("Price", rect(MID, (28, 2), (160, 80)), [text("100", 46, WHITE, "MiddleCenter", 3, id=i[key + "Price"])]),
    ], id=i[key + "Money"])
    reward = ui("Reward", rect((0.5, 0), (0, 62), (CARD_W - 36, 90)), [image(GREEN, "pill", "Sliced")], [
        ui("AdBadge", rect(MID, (-78, 0), (72, 72)), [image(WHITE, "claim_ad", preserve=True)]),
        label("Free", "FREE", MID, (28, 2), (160, 80), 46, WHITE, outline=4, shadow=None),
    ], id=i[key + "Reward"], active=False)
    return ui(name, rect((0.5, 0), (x, CARD_Y), (CARD_W, CARD_H)), [], [
        face, shade, icon_node, title_node, money, reward, level])


def power_icon():
    return [
        ui("Glow", rect(MID, (0, 0), (170, 170)), [image("#ffffff90", "glow")]),
        ui("Burst", rect(MID, (0, 0), (130, 130)), [image(ORANGE, "star")]),
        ui("Core", rect(MID, (0, 0), (70, 70)), [image(WHITE, "crosshair")]),
    ]


def rate_icon():
    return [
        ui("Glow", rect(MID, (0, 0), (170, 170)), [image("#ffffff90", "glow")]),
        ui("Chevron1", rect(MID, (-34, 0), (96, 110)), [image(ORANGE, "chevron")]),
        ui("Chevron2", rect(MID, (30, 0), (96, 110)), [image(WHITE, "chevron")]),
    ]


def finger(name, x, hid):
    """A pointing hand under a card, pulsing towards it."""
    return ui(name, rect((0.5, 0), (x + 50, CARD_Y - 120), (160, 160)), [comp("Animator", {"controller": "ui_pulse"})],
              [ui("Hand", comp("RectTransform", {"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
                                                 "sizeDelta": [0, 0]}), [image(WHITE, "hand", preserve=True)])],
              id=hid, active=False)


def hack_button(name, x, hack_id, method):
    """An invisible corner button of the debug money control."""
    return ui(name, rect((0, 1), (x, -60), (120, 120)), [
        image("#ffffff00", raycast=True),
        comp("Button", {"onClickTarget": ref(hack_id), "onClickMethods": [method], "pressedScale": 1.0,
                        "pressedColor": "#ffffffff", "fadeDuration": 0}),
    ])


def upgrades():
    ids = Ids()
    names = ["root", "powerFace", "rateFace", "powerLevel", "rateLevel", "powerPrice", "ratePrice", "powerMoney",
             "rateMoney", "powerReward", "rateReward", "powerHint", "rateHint", "overlay", "hack"]
    i = {n: ids() for n in names}
    fields = {
        "_powerParmak": ref(i["powerHint"]), "_rateParmak": ref(i["rateHint"]), "kararti": ref(i["overlay"]),
        "_yellowSprite": "rounded", "_greySprite": "rounded",
        "_yellowColor": YELLOW, "_greyColor": GREY,
        "_damageButtonImage": ref(i["powerFace"]), "_rateButtonImage": ref(i["rateFace"]),
        "_powerText": ref(i["powerLevel"]), "_rateText": ref(i["rateLevel"]),
        "_powerMoneyText": ref(i["powerPrice"]), "_rateMoneyText": ref(i["ratePrice"]),
        "_powerMoney": ref(i["powerMoney"]), "_rateMoney": ref(i["rateMoney"]),
        "_powerReward": ref(i["powerReward"]), "_rateReward": ref(i["rateReward"]),
    }
    overlay = ui("UpgradeHintOverlay", comp("RectTransform", {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                              "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}),
                 [image("#0b1226b8", raycast=True)], id=i["overlay"], active=False)
    root = ui("Upgrades", comp("RectTransform", {"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
                                                 "sizeDelta": [0, 0]}),
              [comp("UpgradeSystem", fields), comp("Hack")], [
        overlay,
        upgrade_card("FirePowerButton", "FIRE POWER", power_icon(), i, "power", -CARD_X, i["root"]),
        upgrade_card("FireRateButton", "FIRE RATE", rate_icon(), i, "rate", CARD_X, i["root"]),
        finger("PowerHint", -CARD_X, i["powerHint"]),
        finger("RateHint", CARD_X, i["rateHint"]),
        hack_button("HackA", 60, i["root"], "Click1"),
        hack_button("HackB", 180, i["root"], "Click2"),
    ], id=i["root"])
    return {"root": root}


NOTES = {
    "Upgrades": """# Upgrades (assets/resources/UI/Upgrades.json)

The fire-power and fire-rate upgrade cards of the pre-run screen (`UpgradeSystem`, namespace
`Tolvane::UI`), their finger hints (`PowerHint`, `RateHint`), the darkening overlay
(`UpgradeHintOverlay`) and two invisible debug buttons in the top left corner (`Hack`).
Made by tools/gen_shop.py.

- Goes under the tap-to-play panel (`UIManager._tapToPlayUI`), stretched over it, so it shows
  only before the run. The cards are the objects named "FirePowerButton" and "FireRateButton"
  that the finger hints bring to the front.
- Override `_coinText` of `UpgradeSystem` with the HUD's coin label so a purchase redraws it.
""",
}


def files():
    return {"resources/UI/Upgrades.json": upgrades()}


def main(argv):
    notes = {"resources/UI/%s.md" % name: body for name, body in NOTES.items()}
    return gen_common.run("gen_shop", files(), argv, notes)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
