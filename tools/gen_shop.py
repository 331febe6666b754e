#!/usr/bin/env python3
"""Writes the economy screens under assets/resources/UI/:

    UI/Upgrades.json     the fire-power and fire-rate upgrade cards of the pre-run screen, their
                         finger hints, the darkening overlay and the hidden debug-money buttons
                         (UpgradeSystem, Hack)
    UI/WeaponUnlockCard.json the weapon unlock bar of the fail screen's first panel
                         (WeaponBGController)
    UI/WeaponUnlockBar.json  the weapon unlock bar of the second result panel
                         (WeaponBgControllerSecond)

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


STRETCH = {"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}


def claim_button(name, target, id=None, active=False, y=0, width=300):
    """The green rewarded claim of a completed weapon."""
    return ui(name, rect(MID, (0, y), (width, 100)), [
        image(GREEN, "pill", "Sliced", raycast=True),
        comp("Button", {"onClickTarget": ref(target), "onClickMethods": ["ClickBuyWeapon"],
                        "pressedColor": "#d0d0d0ff", "pressedScale": 0.92}),
        comp("Animator", {"controller": "ui_pulse"}),
    ], [
        ui("AdBadge", rect(MID, (-width / 2 + 56, 0), (70, 70)), [image(WHITE, "claim_ad", preserve=True)]),
        label("Label", "CLAIM", MID, (30, 2), (width - 100, 90), 50, WHITE, outline=4, shadow=None),
    ], id=id, active=active)


def bar(fill_id, label_id, width):
    return ui("Bar", rect(MID, (0, 0), (width, 64)), [image(NAVY, "pill", "Sliced")], [
        ui("Fill", comp("RectTransform", {"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
                                          "sizeDelta": [-14, -14]}), [image(YELLOW, fill=0.0, id=fill_id)]),
        ui("Percent", comp("RectTransform", STRETCH), [text("%0", 44, WHITE, "MiddleCenter", 4, id=label_id)]),
    ])


def unlock_card():
    """The first bar: next weapon picture on the left, bar or bonus on the right."""
    ids = Ids()
    i = {n: ids() for n in ["root", "info", "progress", "weapon", "percent", "fill", "infoPower", "infoRate",
                            "progPower", "progRate", "claim"]}
    fields = {"_infoUI": ref(i["info"]), "_progressUI": ref(i["progress"]), "_weaponUI": ref(i["weapon"]),
              "_weaponYuzde": ref(i["percent"]), "_weaponBarFill": ref(i["fill"]),
              "_fireInfoPowerText": ref(i["infoPower"]), "_fireInfoRateText": ref(i["infoRate"]),
              "_fireProgressPowerText": ref(i["progPower"]), "_fireProgressRateText": ref(i["progRate"]),
              "_weaponBuyButton": ref(i["claim"])}
    def bonus(pid, rid, y):
        return [
            label("Power", "FIRE POWER: +1", (0.5, 0.5), (0, y), (380, 56), 38, YELLOW, outline=3, tid=pid, shadow=None),
            label("Rate", "FIRE RATE: +1", (0.5, 0.5), (0, y - 52), (380, 56), 38, "#7fe3ff", outline=3, tid=rid,
                  shadow=None),
        ]
    right = (170, -20)
    info = ui("Info", rect(MID, right, (400, 220)), [], bonus(i["infoPower"], i["infoRate"], 26), id=i["info"],
              active=False)
    progress = ui("Progress", rect(MID, right, (400, 220)), [], [
        ui("BarHolder", rect(MID, (0, 56), (380, 64)), [], [bar(i["fill"], i["percent"], 380)]),
        claim_button("ClaimWeaponButton", i["root"], id=i["claim"], y=56, width=340),
    ] + bonus(i["progPower"], i["progRate"], -20), id=i["progress"], active=False)
    root = ui("WeaponUnlockCard", rect(MID, (0, 290), (780, 320)),
              [image("#14213de6", "rounded", "Sliced"), comp("WeaponBGController", fields)], [
        label("Title", "NEXT WEAPON", (0.5, 1), (0, -44), (700, 64), 46, YELLOW, outline=3, shadow=None),
        ui("Glow", rect(MID, (-200, -20), (360, 240)), [image("#ffd23f40", "glow")]),
        ui("Weapon", rect(MID, (-200, -20), (330, 170)), [image(WHITE, "weapon_card_1", preserve=True, id=i["weapon"])]),
        info, progress,
    ], id=i["root"])
    return {"root": root}


def unlock_bar():
    """The second bar: the weapon fills in colour over its silhouette, then the claim."""
    ids = Ids()
    i = {n: ids() for n in ["root", "info", "progress", "claimUI", "weapon", "black", "percent", "claim", "p1", "r1",
                            "p2", "r2"]}
    fields = {"_weaponUI": ref(i["weapon"]), "_weaponUIBlack": ref(i["black"]), "_weaponYuzde": ref(i["percent"]),
              "_weaponBuyButton": ref(i["claim"]), "_firePowerText": [ref(i["p1"]), ref(i["p2"])],
              "_fireRateText": [ref(i["r1"]), ref(i["r2"])], "_weaponBarFill": ref(i["weapon"]),
              "_infoUI": ref(i["info"]), "_progressUI": ref(i["progress"]), "_claimUI": ref(i["claimUI"])}
    def bonus(pid, rid):
        return [
            label("Power", "FIRE POWER: +1", MID, (-170, 0), (330, 56), 36, YELLOW, outline=3, tid=pid, shadow=None),
            label("Rate", "FIRE RATE: +1", MID, (170, 0), (330, 56), 36, "#7fe3ff", outline=3, tid=rid, shadow=None),
        ]
    info = ui("Info", rect(MID, (0, -110), (720, 80)), [], [
        label("Equipped", "NEW WEAPON EQUIPPED!", MID, (0, 44), (700, 60), 42, GREEN, outline=3, shadow=None)]
        + bonus(i["p1"], i["r1"]), id=i["info"], active=False)
    progress = ui("Progress", rect(MID, (0, -110), (720, 80)), [], [
        ui("PercentPill", rect(MID, (0, 0), (220, 74)), [image(NAVY, "pill", "Sliced")], [
            ui("Text", comp("RectTransform", STRETCH), [text("%0", 46, WHITE, "MiddleCenter", 3, id=i["percent"])]),
        ]),
    ], id=i["progress"], active=False)
    claim_ui = ui("ClaimPanel", rect(MID, (0, -60), (720, 80)), [], [
        label("Ready", "WEAPON READY!", MID, (0, 10), (700, 60), 44, GREEN, outline=3, shadow=None)]
        + [dict(n, **{}) for n in bonus(i["p2"], i["r2"])], id=i["claimUI"], active=False)
    # The bonus of the claim panel sits under its title.
    for n in claim_ui["children"][1:]:
        n["components"][0]["fields"]["anchoredPosition"][1] = -40
    root = ui("WeaponUnlockBar", rect(MID, (0, -20), (780, 460)), [image("#14213de6", "rounded", "Sliced"),
                                                                   comp("WeaponBgControllerSecond", fields)], [
        label("Title", "NEXT WEAPON", (0.5, 1), (0, -42), (700, 64), 44, YELLOW, outline=3, shadow=None),
        ui("Black", rect(MID, (0, 80), (400, 180)), [image(WHITE, "weapon_card_1_black", preserve=True, id=i["black"])]),
        ui("Weapon", rect(MID, (0, 80), (400, 180)), [image(WHITE, "weapon_card_1", fill=0.0, preserve=True,
                                                            id=i["weapon"])]),
        info, progress, claim_ui,
        claim_button("ClaimWeaponButton", i["root"], id=i["claim"], y=-170, width=360),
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
    "WeaponUnlockCard": """# WeaponUnlockCard (assets/resources/UI/WeaponUnlockCard.json)

The weapon unlock bar of the first result panel (`WeaponBGController`, namespace `Tolvane::UI`):
the next weapon's picture, and either the bar with its claim button or the FIRE POWER / FIRE
RATE bonus. Made by tools/gen_shop.py.

- Goes on the fail content of the first result panel (the win content has the chest card of
  `WinUI`), anchored to the middle, 290 units up.
""",
    "WeaponUnlockBar": """# WeaponUnlockBar (assets/resources/UI/WeaponUnlockBar.json)

The weapon unlock bar of the second result panel (`WeaponBgControllerSecond`): the weapon
filling in colour over its silhouette, the percent, the claim button, the WEAPON READY and
EQUIPPED panels. Made by tools/gen_shop.py.

- Goes on the fail content of the second result panel, anchored to the middle, 40 units down.
""",
}


def files():
    return {"resources/UI/Upgrades.json": upgrades(), "resources/UI/WeaponUnlockCard.json": unlock_card(),
            "resources/UI/WeaponUnlockBar.json": unlock_bar()}


def main(argv):
    notes = {"resources/UI/%s.md" % name: body for name, body in NOTES.items()}
    return gen_common.run("gen_shop", files(), argv, notes)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
