#!/usr/bin/env python3
"""Writes the economy screens under assets/resources/UI/:

    UI/Upgrades.json     the fire-power and fire-rate upgrade cards of the pre-run screen, their
                         finger hints, the darkening overlay and the hidden debug-money buttons
                         (UpgradeSystem, Hack)
    UI/WeaponUnlockCard.json the weapon unlock bar of the fail screen's first panel
                         (WeaponBGController)
    UI/WeaponUnlockBar.json  the weapon unlock bar of the second result panel
                         (WeaponBgControllerSecond)
    UI/Shop.json         the shop: tabs for weapons, skins and accessories, each with pages of
                         item cards, page dots and arrows and its buy button, over the preview
    textures/skins/*.png the gun textures of the skins (camouflage patterns)
    Shop/WeaponChest.json the weapon chest of the chest mode (WeaponChess, tag "sandik"), with
                         its models (models/shop/weapon_chest_*.json) and its animator
                         (animations/weapon_chest.controller.json); chest_pair() places two on
                         a level's track under a WeaponChessController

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
import gen_weapons  # noqa: E402
from gen_models import bevel, box, cyl, node, sphere  # noqa: E402
from gen_nodes import Ids, comp, model_node, obj, ref, rect, ui  # noqa: E402
from gen_ui import image, label, text  # noqa: E402

WHITE = "#ffffff"
NAVY = "#14213d"
YELLOW = "#ffd23f"
GREY = "#a7b0c2"
GREEN = "#3ddc84"
ORANGE = "#ff8a1f"
MID = (0.5, 0.5)

# The cards stand side by side near the bottom edge, right of the shop button and clear of the
# tap most players (and the bot) make in the middle of the screen, and above the banner's strip
# (a tenth of the screen, 192 canvas units) when banners are on.
CARD_W, CARD_H = 280, 300
CARD_Y = 355          # canvas units above the bottom edge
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


def bar(fill_id, label_id, width, height=64):
    """The unlock bar: a navy track in a light rim, the yellow fill, the percent over both."""
    return ui("Bar", rect(MID, (0, 0), (width, height)), [], [
        ui("Rim", rect(MID, (0, 0), (width + 14, height + 14)), [image("#7fa6ff", "pill", "Sliced")]),
        ui("Track", comp("RectTransform", dict(STRETCH)), [image("#0b1226", "pill", "Sliced")]),
        ui("Fill", comp("RectTransform", {"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
                                          "sizeDelta": [-16, -16]}), [image(YELLOW, fill=0.0, id=fill_id)]),
        ui("Percent", comp("RectTransform", STRETCH), [text("%0", int(height * 0.7), WHITE, "MiddleCenter", 4,
                                                             id=label_id)]),
    ])


def panel_face():
    """An opaque card with a light rim (the result screens' dim shows nothing through it)."""
    return [ui("Rim", comp("RectTransform", dict(STRETCH)), [image("#5d86e0", "rounded", "Sliced")]),
            ui("Face", comp("RectTransform", {"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
                                              "sizeDelta": [-12, -12]}), [image("#16264d", "rounded", "Sliced")])]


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
              [comp("WeaponBGController", fields)], panel_face() + [
        label("Title", "NEXT WEAPON", (0.5, 1), (0, -44), (700, 64), 46, YELLOW, outline=3, shadow=None),
        ui("Glow", rect(MID, (-200, -20), (360, 240)), [image("#ffd23f40", "glow")]),
        ui("Weapon", rect(MID, (-200, -20), (330, 170)), [image(WHITE, "weapon_card_1", preserve=True, id=i["weapon"])]),
        info, progress,
    ], id=i["root"])
    return {"root": root}


def unlock_bar():
    """The second bar: the weapon fills in colour over its silhouette as the bar under it fills,
    then the claim."""
    ids = Ids()
    i = {n: ids() for n in ["root", "info", "progress", "claimUI", "weapon", "black", "percent", "claim", "p1", "r1",
                            "p2", "r2", "fill"]}
    fields = {"_weaponUI": ref(i["weapon"]), "_weaponUIBlack": ref(i["black"]), "_weaponYuzde": ref(i["percent"]),
              "_weaponBuyButton": ref(i["claim"]), "_firePowerText": [ref(i["p1"]), ref(i["p2"])],
              "_fireRateText": [ref(i["r1"]), ref(i["r2"])], "_weaponBarFill": ref(i["fill"]),
              "_infoUI": ref(i["info"]), "_progressUI": ref(i["progress"]), "_claimUI": ref(i["claimUI"])}
    def bonus(pid, rid, y):
        return [
            label("Power", "FIRE POWER: +1", MID, (-175, y), (340, 56), 38, YELLOW, outline=3, tid=pid, shadow=None),
            label("Rate", "FIRE RATE: +1", MID, (175, y), (340, 56), 38, "#7fe3ff", outline=3, tid=rid, shadow=None),
        ]
    info = ui("Info", rect(MID, (0, -120), (720, 160)), [], [
        label("Equipped", "NEW WEAPON EQUIPPED!", MID, (0, 36), (700, 60), 44, GREEN, outline=3, shadow=None)]
        + bonus(i["p1"], i["r1"], -30), id=i["info"], active=False)
    progress = ui("Progress", rect(MID, (0, -80), (720, 90)), [], [bar(i["fill"], i["percent"], 560, 72)],
                  id=i["progress"], active=False)
    claim_ui = ui("ClaimPanel", rect(MID, (0, -58), (720, 120)), [], [
        label("Ready", "WEAPON READY!", MID, (0, 26), (700, 60), 46, GREEN, outline=3, shadow=None)]
        + bonus(i["p2"], i["r2"], -32), id=i["claimUI"], active=False)
    root = ui("WeaponUnlockBar", rect(MID, (0, -20), (780, 460)), [comp("WeaponBgControllerSecond", fields)],
              panel_face() + [
        label("Title", "NEXT WEAPON", (0.5, 1), (0, -44), (700, 64), 48, YELLOW, outline=3, shadow=None),
        ui("Glow", rect(MID, (0, 78), (520, 230)), [image("#ffd23f38", "glow")]),
        ui("Black", rect(MID, (0, 78), (460, 200)), [image(WHITE, "weapon_card_1_black", preserve=True, id=i["black"])]),
        ui("Weapon", rect(MID, (0, 78), (460, 200)), [image(WHITE, "weapon_card_1", fill=0.0, preserve=True,
                                                            id=i["weapon"])]),
        info, progress, claim_ui,
        claim_button("ClaimWeaponButton", i["root"], id=i["claim"], y=-172, width=380),
    ], id=i["root"])
    return {"root": root}


# ---- the shop -----------------------------------------------------------------------------

SHOP_WEAPONS = 19
# (name, coins, videos, level gate) by shop index: early guns for coins, every third for videos.
# The soldier's guns by tier (tools/gen_weapons.py); shop weapon k is tier k + 1.
GUNS = ["glock", "mp5", "smg1", "p90", "m7", "ak47", "aug", "mtar", "rifle5", "rifle4", "rifle7", "scarL", "m4a1",
        "assoultRifle2", "rifle3", "rifle6", "assoultRifle1", "cobra", "bandy", "m249", "megagun", "minigun"]
DISPLAY = {"smg1": "SMG", "assoultRifle1": "Storm", "assoultRifle2": "Raider", "scarL": "SCAR-L", "rifle3": "Ranger",
           "rifle4": "Hunter", "rifle5": "Marksman", "rifle6": "Viper", "rifle7": "Falcon"}


def weapon_offer(k):
    """(key name, shown name, coins, videos, level gate, rewarded) of shop weapon k: early guns
    for coins, every third for videos, later ones behind a level each."""
    key = GUNS[k + 1]
    rewarded = k % 3 == 2
    price = 0 if rewarded else 300 + 250 * k
    videos = 2 + k // 6 if rewarded else 1
    gate = max(0, k - 3)
    return key, DISPLAY.get(key, key.upper()), price, videos, gate, rewarded


SKINS = [  # name, coins, videos (0: coins), gate, colours of the pattern (light to dark)
    ("Classic", 0, 0, 0, None),
    ("Desert", 600, 0, 0, ["#f3e2b8", "#d9bf86", "#b8955a"]),
    ("Forest", 900, 0, 1, ["#c8e0a8", "#8fb56a", "#5c7d3f"]),
    ("Arctic", 0, 3, 2, ["#ffffff", "#dfeaf5", "#a9bed6"]),
    ("Tiger", 1800, 0, 3, ["#ffd27a", "#ff9c2a", "#3a2a1a"]),
    ("Gold", 0, 5, 4, ["#fff3b0", "#ffd23f", "#d19a00"]),
    ("Neon", 3000, 0, 5, ["#ffe0ff", "#ff5fd2", "#5ff2ff"]),
    ("Ruby", 0, 4, 6, ["#ffd0d0", "#ff5a5a", "#b01e2e"]),
]

ACCESSORIES = [  # name, coins, videos, gate, icon sprite, colour; index 5 is "none"
    ("Scope", 400, 0, 0, "crosshair", "#37d5ff"),
    ("Laser", 0, 2, 1, "circle", "#ff3b3b"),
    ("Star", 1200, 0, 2, "star", "#ffd23f"),
    ("Flag", 0, 3, 3, "flag", "#3ddc84"),
    ("Shield", 2500, 0, 4, "rounded", "#ff8a1f"),
    ("None", 0, 0, 0, "ring", "#ff6b6b"),
]

ITEM_W, ITEM_H = 236, 262
COLS = [-378, -126, 126, 378]
ROWS = [131, -139]
PER_PAGE = 8


def stretch_rt():
    return comp("RectTransform", dict(STRETCH))


def card(kind, k, name, price, videos, gate, rewarded, icon_nodes, ids, group_id, extra_fields=None, shown=None):
    """An item card: face, icon, name, and the price / video / level-gate badges."""
    cid = ids()
    t = {n: ids() for n in ("bg", "money", "reward", "day", "price", "count")}
    fields = {"_itemCount": k, "_weaponName": name, "_openDayLevel": gate, "_rewardedCount": max(1, videos),
              "_moneyCount": price, "_isRewarded": rewarded, "_rewardedText": ref(t["count"]),
              "_priceText": ref(t["price"]), "_openWithMoneyObject": ref(t["money"]),
              "_openWithRewardedObject": ref(t["reward"]), "_dayObject": ref(t["day"]),
              "_backGroundImage": ref(t["bg"]), "_weaponOpenSprite": "shop_card_open",
              "_weaponCloseSprite": "shop_card_locked"}
    group_field = {"weapon": "_weaponGroup", "skin": "_skinGroup", "acc": "_accessoriesGroup"}[kind]
    fields[group_field] = ref(group_id)
    fields.update(extra_fields or {})
    comp_type = {"weapon": "WeaponButton", "skin": "SkinButton", "acc": "AccessoriesButton"}[kind]
    money = ui("Money", rect((0.5, 0), (0, 34), (ITEM_W - 30, 56)), [image("#0b1226c0", "pill", "Sliced")], [
        ui("Coin", rect(MID, (-62, 0), (44, 44)), [image(WHITE, "coin", preserve=True)]),
        ui("Price", rect(MID, (18, 1), (140, 50)), [text(str(price), 34, WHITE, "MiddleCenter", 3, id=t["price"])]),
    ], id=t["money"])
    reward = ui("Reward", rect((0.5, 0), (0, 34), (ITEM_W - 30, 56)), [image("#2fb85acc", "pill", "Sliced")], [
        ui("AdBadge", rect(MID, (-62, 0), (48, 48)), [image(WHITE, "claim_ad", preserve=True)]),
        ui("Count", rect(MID, (18, 1), (140, 50)), [text("0/%d" % videos, 34, WHITE, "MiddleCenter", 3,
                                                         id=t["count"])]),
    ], id=t["reward"], active=False)
    day = ui("Gate", rect((1, 1), (-34, -34), (74, 74)), [image("#e5484d", "circle")], [
        ui("Lock", rect(MID, (0, 4), (40, 40)), [image(WHITE, "lock", preserve=True)]),
        label("Level", "LV%d" % (gate + 1), MID, (0, -46), (110, 36), 26, WHITE, outline=3, shadow=None),
    ], id=t["day"], active=False)
    return ui("%s%d" % ({"weapon": "Weapon", "skin": "Skin", "acc": "Accessory"}[kind], k),
              rect(MID, (0, 0), (ITEM_W, ITEM_H)),
              [image(WHITE, "shop_card_locked", "Sliced", raycast=True, id=t["bg"]), comp(comp_type, fields)], [
        ui("Icon", rect(MID, (0, 36), (ITEM_W - 30, 130)), [], icon_nodes),
        label("Name", (shown or name).upper(), MID, (0, -44), (ITEM_W - 16, 40), 30, WHITE, outline=3, shadow=None),
        money, reward, day,
    ], id=cid)


def place(cards):
    """Lays cards out over pages of eight, four across and two down."""
    pages = []
    for p in range((len(cards) + PER_PAGE - 1) // PER_PAGE):
        kids = []
        for j, c in enumerate(cards[p * PER_PAGE:(p + 1) * PER_PAGE]):
            c["components"][0]["fields"]["anchoredPosition"] = [COLS[j % 4], ROWS[j // 4]]
            kids.append(c)
        pages.append(ui("Page%d" % p, rect(MID, (1080 * min(p, 1), 0), (1080, 540)), [], kids))
    return pages


def buy_button(name, ids, group_id, i):
    """The tab's buy button: green when the selected item can be had, grey when not."""
    return ui(name, rect(MID, (0, -600), (620, 160)), [
        image(WHITE, "shop_buy", "Sliced", raycast=True, id=i["face"]),
        comp("Button", {"onClickTarget": ref(group_id), "onClickMethods": ["BuyWeapon"],
                        "pressedColor": "#d8d8d8ff", "pressedScale": 0.92}),
    ], [
        ui("Money", stretch_rt(), [], [
            ui("Coin", rect(MID, (-150, 4), (84, 84)), [image(WHITE, "coin", preserve=True)]),
            ui("Price", rect(MID, (40, 4), (300, 100)), [text("0", 70, WHITE, "MiddleCenter", 5, id=i["price"])]),
        ], id=i["money"], active=False),
        ui("Reward", stretch_rt(), [], [
            ui("AdBadge", rect(MID, (-170, 4), (96, 96)), [image(WHITE, "claim_ad", preserve=True)]),
            ui("Count", rect(MID, (40, 4), (340, 100)), [text("0/1", 70, WHITE, "MiddleCenter", 5, id=i["count"])]),
        ], id=i["reward"], active=False),
        ui("GreyMoney", stretch_rt(), [], [
            ui("Coin", rect(MID, (-150, 4), (84, 84)), [image("#ffffffa0", "coin", preserve=True)]),
            ui("Price", rect(MID, (40, 4), (300, 100)), [text("0", 70, "#e8ebf2", "MiddleCenter", 4,
                                                              id=i["greyPrice"])]),
        ], id=i["greyMoney"], active=False),
        ui("GreyReward", stretch_rt(), [], [
            ui("Lock", rect(MID, (-170, 4), (80, 80)), [image(WHITE, "lock", preserve=True)]),
            ui("Count", rect(MID, (40, 4), (340, 100)), [text("0/1", 70, "#e8ebf2", "MiddleCenter", 4,
                                                              id=i["greyCount"])]),
        ], id=i["greyReward"], active=False),
    ], active=False)


def group_fields(i):
    return {"_mainButtonBackground": ref(i["face"]), "_buttonBuyableSprite": "shop_buy",
            "_buttonCantBuyableSprite": "shop_buy_grey", "RewardBuyWeapon": ref(i["reward"]),
            "MoneyBuyWeapon": ref(i["money"]), "GreyRewardBuyWeapon": ref(i["greyReward"]),
            "GreyMoneyBuyWeapon": ref(i["greyMoney"]), "_buyButtonText": ref(i["count"]),
            "_buyGreyButtonText": ref(i["greyCount"]), "_buyPriceText": ref(i["price"]),
            "_buyGreyPriceText": ref(i["greyPrice"]), "_weaponOpenSprite": "shop_card_open",
            "_weaponCloseSprite": "shop_card_locked", "_weaponGreyCloseSprite": "shop_card_grey",
            "_selectAndOpenItem": "shop_card_selected_open", "_selectAndCloseItem": "shop_card_selected_locked",
            "_weaponOpenGreenSprite": "shop_card_selected_grey"}


def item_panel(name, kind, group_type, cards, ids, panel_id, extra_group_fields, buy_name, tag=None):
    i = {n: ids() for n in ("face", "money", "reward", "greyMoney", "greyReward", "price", "greyPrice", "count",
                            "greyCount", "pager", "left", "right")}
    pages = place(cards)
    # One page: nothing to swipe to, so no dots and no arrows.
    dot_ids = [ids() for _ in pages] if len(pages) > 1 else []
    dots = ui("Dots", rect(MID, (0, -440), (300, 40)), [], [
        ui("Dot%d" % d, rect(MID, ((d - (len(pages) - 1) / 2.0) * 56, 0), (30, 30)), [image(WHITE, "circle")],
           id=dot_ids[d]) for d in range(len(dot_ids))])
    pager = ui("Pages", rect(MID, (0, -135), (1080, 540)), [
        comp("ShopPages", dict({"dots": [ref(d) for d in dot_ids], "transparetWhite": "#ffffff50"},
                               **({"leftArrow": ref(i["left"]), "rightArrow": ref(i["right"])} if dot_ids else {})))],
        pages, id=i["pager"])
    swipe = ui("SwipeArea", rect(MID, (0, -135), (1080, 560)), [image("#ffffff00", raycast=True),
                                                               comp("ShopSwipeControl")])
    arrows = [] if len(pages) < 2 else [
        ui("LeftArrow", rect(MID, (-505, -440), (56, 56)), [image("#ffffff50", "chevron")], id=i["left"],
           rot=(0, 0, 180)),
        ui("RightArrow", rect(MID, (505, -440), (56, 56)), [image(WHITE, "chevron")], id=i["right"]),
    ]
    fields = group_fields(i)
    fields.update(extra_group_fields)
    n = ui(name, stretch_rt(), [comp(group_type, fields)],
           [swipe, pager, dots] + arrows + [buy_button(buy_name, ids, panel_id, i)], id=panel_id, tag=tag)
    return n


SKIN_ICON_GUN = "ak47"  # the gun a skin card shows in its camouflage


def model_icon(model, texture=None, glow="#ffffff30", yaw=None):
    """A card's picture drawn from the game's own model (ShopModelIcon paints it)."""
    fields = {"_model": model}
    if texture:
        fields["_texture"] = texture
    if yaw is not None:
        fields["_yaw"] = yaw
    return [ui("Glow", rect(MID, (0, 0), (200, 150)), [image(glow, "glow")]),
            ui("Picture", comp("RectTransform", dict(STRETCH)), [image(WHITE, preserve=True), comp("ShopModelIcon", fields)])]


def weapon_icon(k):
    return model_icon("guns/%s" % GUNS[k + 1])


def skin_icon(name, colors):
    if not colors:
        return model_icon("guns/%s" % SKIN_ICON_GUN)
    return model_icon("guns/%s" % SKIN_ICON_GUN, texture=skin_textures(name)[0], glow=colors[1] + "50")


def acc_icon(k, sprite, color):
    if k >= len(gen_weapons.ACCESSORY_NAMES):  # "none": a struck-through ring
        return [ui("Glow", rect(MID, (0, 0), (200, 150)), [image(color + "30", "glow")]),
                ui("Mark", rect(MID, (0, 0), (104, 104)), [image(color, sprite)]),
                ui("Stroke", rect(MID, (0, 0), (104, 14)), [image(color)], rot=(0, 0, 45))]
    return model_icon("guns/accessory_%d" % k, glow=color + "40")


def skin_textures(name):
    return ["textures/skins/%s.png" % name.lower()] * 22


def preview_stage(ids, i):
    """The stage above the tabs where the selected weapon turns (drawn by the preview camera of
    Shop/Preview into the Window rectangle)."""
    return ui("PreviewStage", rect(MID, (0, 545), (960, 440)), [image("#1d2f5ce6", "rounded", "Sliced")], [
        ui("Glow", rect(MID, (0, 0), (900, 420)), [image("#5d86e060", "glow")]),
        ui("Floor", rect((0.5, 0), (0, 64), (620, 70)), [image("#00000048", "circle")]),
        ui("Window", rect(MID, (0, 0), (940, 420)), [], id=i["window"]),
    ], id=i["stage"])


def shop(coin_text=None):
    ids = Ids()
    i = {n: ids() for n in ["root", "tabs", "weapons", "skins", "accs", "stage", "back", "wTab", "sTab", "aTab",
                            "wTabText", "sTabText", "aTabText", "window"]}
    weapon_cards = []
    for k in range(SHOP_WEAPONS):
        key, shown, price, videos, gate, rewarded = weapon_offer(k)
        weapon_cards.append(card("weapon", k, key, price, videos, gate, rewarded, weapon_icon(k), ids, i["weapons"],
                                 {"_selectedItem": False}, shown=shown))
    skin_cards = [card("skin", k, n, c, v, g, v > 0, skin_icon(n, col), ids, i["skins"],
                       {"_defaultSkin": k == 0, "_weaponTextures": skin_textures(n) if col else []})
                  for k, (n, c, v, g, col) in enumerate(SKINS)]
    acc_cards = [card("acc", k, n, c, v, g, v > 0, acc_icon(k, sp, col), ids, i["accs"], {"_defaultSkin": n == "None"})
                 for k, (n, c, v, g, sp, col) in enumerate(ACCESSORIES)]
    first_weapon = weapon_cards[0]["id"]
    weapons = item_panel("WeaponPanel", "weapon", "WeaponGroup", weapon_cards, ids, i["weapons"], {
        "_selectedWeaponButton": ref(first_weapon),
        "_skinGroup": ref(i["skins"]), "_accesGroup": ref(i["accs"])}, "WeaponBuyButton")
    skins = item_panel("SkinPanel", "skin", "SkinGroup", skin_cards, ids, i["skins"], {
        "_selectedSkinButton": ref(skin_cards[0]["id"]), "_weaponGroup": ref(i["weapons"])}, "SkinBuyButton",
        tag="skinPanel")
    accs = item_panel("AccessoryPanel", "acc", "AccessoriesGroup", acc_cards, ids, i["accs"], {
        "_selectedAccessoriesButton": ref(acc_cards[-1]["id"]), "_weaponGroup": ref(i["weapons"])},
        "AccessoryBuyButton")

    def tab(name, caption, kind, tid, text_id, x):
        return ui(name, rect(MID, (x, 210), (320, 120)), [
            image(WHITE, "shop_tab_idle", "Sliced", raycast=True),
            comp("TabButton", {"_tabGroup": ref(i["tabs"]), "_text": ref(text_id), "_buttonType": kind})], [
            ui("Label", comp("RectTransform", dict(STRETCH)), [text(caption, 48, WHITE, "MiddleCenter", 4,
                                                                   id=text_id)]),
        ], id=tid)
    tabs = ui("Tabs", comp("RectTransform", dict(STRETCH)), [comp("TabGroup", {
        "_tabIdle": "shop_tab_idle", "_tabActive": "shop_tab_active", "_idleColor": "#ffffff",
        "_selectedColor": NAVY, "_selectedTabButton": ref(i["wTab"]),
        "_itemPanelList": [ref(i["weapons"]), ref(i["skins"]), ref(i["accs"])],
        "_weaponGroup": ref(i["weapons"]), "_skinGroup": ref(i["skins"]), "_accessoriesGroup": ref(i["accs"])})], [
        tab("WeaponsTab", "WEAPONS", "Weapon", i["wTab"], i["wTabText"], -340),
        tab("SkinsTab", "SKINS", "Skin", i["sTab"], i["sTabText"], 0),
        tab("ItemsTab", "ITEMS", "Accesuary", i["aTab"], i["aTabText"], 340),
    ], id=i["tabs"])
    # Left of the middle: the coin counter of the HUD stays in view in the top right corner.
    header = ui("Header", rect(MID, (-70, 830), (480, 150)), [image(ORANGE, "rounded", "Sliced")], [
        ui("Shade", rect((0.5, 0), (0, 18), (440, 26)), [image("#00000030", "pill", "Sliced")]),
        label("Title", "SHOP", MID, (0, 6), (460, 140), 100, WHITE, outline=7, shadow=(0, -7)),
    ])
    back = ui("ShopBackButton", rect(MID, (-440, 830), (150, 150)), [
        image("#e5484d", "circle", raycast=True),
        comp("Button", {"pressedColor": "#d0d0d0ff", "pressedScale": 0.9, "onClickMethods": ["closeShop"]}),
    ], [ui("Arrow", rect(MID, (-4, 0), (80, 80)), [image(WHITE, "chevron")], rot=(0, 0, 180))], id=i["back"])
    root = ui("Shop", comp("RectTransform", dict(STRETCH)), [image("#0b1226f4", raycast=True)], [
        ui("Rays", rect(MID, (0, 545), (1300, 1300)), [image("#ffffff10", "win_sunburst")]),
        header, back, preview_stage(ids, i), weapons, skins, accs, tabs,
    ], id=i["root"])
    return {"root": root}


def skin_png(colors, size=64, seed=0):
    """A camouflage pattern: blobs of three tones over the lightest, tiling."""
    import random
    import struct
    import zlib
    from gen_common import hex_rgb
    rnd = random.Random(1000 + seed)
    tones = [tuple(int(v * 255) for v in hex_rgb(c)) for c in colors]
    blobs = [(rnd.uniform(0, size), rnd.uniform(0, size), rnd.uniform(6, 14), 1 + (b % 2)) for b in range(18)]
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            tone = tones[0]
            for bx, by, r, t in blobs:
                dx = min(abs(x - bx), size - abs(x - bx))
                dy = min(abs(y - by), size - abs(y - by))
                if dx * dx + dy * dy * 1.6 < r * r:
                    tone = tones[t]
            row += bytes(tone) + b"\xff"
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def binary_files():
    return {"textures/skins/%s.png" % n.lower(): skin_png(col, seed=k)
            for k, (n, c, v, g, col) in enumerate(SKINS) if col}


# ---- the 3D preview ----------------------------------------------------------------------

PREVIEW_POS = (0, -3000, 0)  # far below the track: beyond the main camera's far plane

def accessory_nodes(ids, ref_ids):
    """The accessories holder and its five accessories (hidden until chosen)."""
    accs = []
    for k in range(5):
        ref_ids.append(ids())
        accs.append(model_node("guns/accessory_%d" % k, name="Accessory%d" % k, id=ref_ids[-1], active=False))
    return accs


def preview():
    ids = Ids()
    root_id, cam_id = ids(), ids()
    guns = []
    for k in range(SHOP_WEAPONS):
        gid, hid = ids(), ids()
        acc_ids = []
        # Where the gun's accessories sit on it (as on the soldier's gun, tools/gen_weapons.py).
        mount, k_scale = gen_weapons.gun_mount(GUNS[k + 1])
        holder = obj("Accessories", id=hid, active=False, pos=mount, scale=k_scale,
                     children=accessory_nodes(ids, acc_ids))
        guns.append(obj("Gun%d" % k, id=gid, active=False, components=[comp("ShopWeaponRotate", {
            "_acsesuar": ref(hid), "_acseuarArray": [ref(a) for a in acc_ids]})], children=[
            obj("Pose", scale=2.6, pos=(0, -0.22, -0.4), children=[
                model_node("guns/%s" % GUNS[k + 1], name="Model"), holder]),
        ]))
    camera = obj("PreviewCamera", id=cam_id, pos=(-2.2, 0.35, 0), rot=(6, 90, 0), components=[
        comp("Camera", {"fieldOfView": 28, "nearClipPlane": 0.1, "farClipPlane": 20, "clearFlags": "SolidColor",
                        "backgroundColor": "#1d2f5c"})])
    root = obj("ShopPreview", id=root_id, pos=PREVIEW_POS, components=[comp("shopWeaponRotatableCheck")],
               children=[camera] + guns)
    return {"root": root}


# ---- the weapon chest ----------------------------------------------------------------------
# With the remote "chestOn" set a level carries a chest on the road: five bullets burst it open
# and the next weapon of the unlock sequence jumps out. Two chests stand in the two outer lanes
# of a gap in the track; WeaponChessController shows one of them at random.

CHEST_WOOD, CHEST_WOOD_DARK, CHEST_GOLD, CHEST_GEM = "#c0742f", "#8c4f1f", "#ffc61a", "#37d5ff"
CHEST_W, CHEST_D = 1.5, 1.05
CHEST_BASE = 0.45          # the plinth's height
CHEST_BODY_H = 0.8
CHEST_LANES = (-2.3, 2.3)  # the lanes of the gates
CHEST_GUNS = 18            # the weapons the chest can show, by "playerWeapon" (shop weapons 0..17)


def chest_body():
    y0 = CHEST_BASE
    kids = [
        bevel("Plinth", (0, CHEST_BASE / 2, 0), (CHEST_W + 0.5, CHEST_BASE, CHEST_D + 0.5), "#8a93a6", amount=0.1),
        bevel("Box", (0, y0 + CHEST_BODY_H / 2, 0), (CHEST_W, CHEST_BODY_H, CHEST_D), CHEST_WOOD, amount=0.06),
        box("Plank", (0, y0 + CHEST_BODY_H * 0.45, -CHEST_D / 2 - 0.005), (CHEST_W - 0.1, 0.05, 0.02), CHEST_WOOD_DARK),
        box("Rim", (0, y0 + CHEST_BODY_H - 0.04, 0), (CHEST_W + 0.04, 0.08, CHEST_D + 0.04), CHEST_GOLD),
        box("Foot", (0, y0 + 0.04, 0), (CHEST_W + 0.04, 0.08, CHEST_D + 0.04), CHEST_GOLD),
        box("Lock", (0, y0 + CHEST_BODY_H - 0.2, -CHEST_D / 2 - 0.04), (0.3, 0.34, 0.08), CHEST_GOLD),
        sphere("Gem", (0, y0 + CHEST_BODY_H - 0.2, -CHEST_D / 2 - 0.09), (0.14, 0.14, 0.06), CHEST_GEM,
               shader="emissive"),
        box("Glow", (0, y0 + CHEST_BODY_H - 0.02, 0), (CHEST_W - 0.14, 0.03, CHEST_D - 0.14), "#fff2a8",
            shader="emissive"),
    ]
    for side in (-1, 1):
        kids.append(box("Band%d" % (side + 1), (side * (CHEST_W / 2 - 0.26), y0 + CHEST_BODY_H / 2, 0),
                        (0.14, CHEST_BODY_H + 0.02, CHEST_D + 0.03), CHEST_GOLD))
    return {"children": kids}


def chest_lid():
    # Hinged on its back edge (the lid object's origin): the parts lie forward of it, along -z.
    r = CHEST_D / 2
    return {"children": [
        cyl("Dome", (0, 0, -r), CHEST_D, CHEST_W, CHEST_WOOD, rot=(0, 0, 90), prim="cylinder:16",
            depth=CHEST_D * 0.7),
        box("Base", (0, 0.03, -r), (CHEST_W, 0.06, CHEST_D), CHEST_WOOD_DARK),
        cyl("BandL", (-(CHEST_W / 2 - 0.26), 0.01, -r), CHEST_D + 0.04, 0.15, CHEST_GOLD, rot=(0, 0, 90),
            prim="cylinder:16", depth=CHEST_D * 0.7 + 0.04),
        cyl("BandR", (CHEST_W / 2 - 0.26, 0.01, -r), CHEST_D + 0.04, 0.15, CHEST_GOLD, rot=(0, 0, 90),
            prim="cylinder:16", depth=CHEST_D * 0.7 + 0.04),
        box("Clasp", (0, 0.02, -CHEST_D - 0.03), (0.26, 0.2, 0.06), CHEST_GOLD),
    ]}


def _k(t, v, ease=0):
    k = {"time": t, "value": list(v)}
    if ease:
        k["easeIn"] = k["easeOut"] = ease
    return k


def chest_controller():
    punch = [_k(0, (1, 1, 1)), _k(0.06, (1.14, 0.86, 1.14)), _k(0.14, (0.95, 1.06, 0.95)), _k(0.22, (1, 1, 1))]
    rattle = [_k(0, (0, 0, 0)), _k(0.05, (-14, 0, 0)), _k(0.12, (-4, 0, 0)), _k(0.22, (0, 0, 0))]
    bob = [_k(0, (1, 1, 1), 1), _k(0.7, (1.04, 1.04, 1.04), 1), _k(1.4, (1, 1, 1), 1)]
    return {
        "_comment": "The weapon chest: breathes while it waits, squashes and rattles its lid when hit (trigger "
                    "Hit), throws its lid open (trigger Open).",
        "parameters": [{"name": "Hit", "type": "trigger"}, {"name": "Open", "type": "trigger"}],
        "states": [
            {"name": "Idle", "clip": {"length": 1.4, "loop": True, "curves": [{"path": "Chest", "scale": bob}]}},
            {"name": "Hit", "clip": {"length": 0.22, "curves": [
                {"path": "Chest", "scale": punch}, {"path": "Chest/Lid", "rotation": rattle}]}},
            {"name": "Open", "clip": {"length": 0.35, "curves": [
                {"path": "Chest/Lid", "rotation": [_k(0, (0, 0, 0)), {"time": 0.35, "value": [-115, 0, 0],
                                                                      "easeIn": 1}]},
                {"path": "Chest/Burst", "scale": [_k(0, (0.2, 0.2, 0.2)), _k(0.35, (1.6, 1.6, 1.6))]}]}},
        ],
        "defaultState": "Idle",
        "transitions": [
            {"from": "Any State", "to": "Hit", "canTransitionToSelf": True,
             "conditions": [{"parameter": "Hit", "mode": "If"}]},
            {"from": "Hit", "to": "Idle", "hasExitTime": True, "exitTime": 1},
            {"from": "Any State", "to": "Open", "conditions": [{"parameter": "Open", "mode": "If"}]},
        ],
    }


def gun_spin_controller():
    rot = [{"time": 1.8 * i / 3, "value": [0, 120 * i, 0]} for i in range(4)]
    return {"_comment": "A weapon out of the chest turns about its upright axis.",
            "states": [{"name": "Spin", "clip": {"length": 1.8, "loop": True, "curves": [{"path": "", "rotation": rot}]}}]}


def chest_prefab():
    """The chest (tag "sandik" on the "Obstacle" layer, which the soldier's bullets see; its
    collider is a trigger the soldier runs through): five hits within reach burst it open and the
    next weapon jumps out onto Target."""
    ids = Ids(1)
    root_id, anim_id, coll_id, weapons_id, target_id = ids(), ids(), ids(), ids(), ids()
    gun_ids = [ids() for _ in range(CHEST_GUNS)]
    # Each weapon with a golden glow of its own, so the dark guns read against the sky.
    guns = [obj("Gun%d" % k, id=gun_ids[k], active=False, children=[
        model_node("guns/%s" % GUNS[k + 1], name="Model", rot=(0, 90, 0)),
        model_node("track/pickup_glow", name="Glow", pos=(0, -0.55, 0), scale=0.5)]) for k in range(CHEST_GUNS)]
    lid_y = CHEST_BASE + CHEST_BODY_H
    chest = obj("Chest", children=[
        model_node("shop/weapon_chest_body", name="Body"),
        obj("Lid", pos=(0, lid_y, CHEST_D / 2), children=[model_node("shop/weapon_chest_lid", name="Model")]),
        obj("Burst", pos=(0, lid_y + 0.1, 0), scale=0.2, children=[
            model_node("shop/weapon_chest_burst", name="Rays")]),
    ])
    root = obj("WeaponChest", id=root_id, tag="sandik", layer="Obstacle", components=[
        comp("BoxCollider", {"isTrigger": True, "size": [CHEST_W + 0.5, 3.0, CHEST_D + 0.5], "center": [0, 1.5, 0]},
             id=coll_id),
        comp("Animator", {"controller": "weapon_chest"}, id=anim_id),
        comp("WeaponChess", {"_anim": ref(anim_id), "_coll": ref(coll_id), "_weapons": ref(weapons_id),
                             "_target": ref(target_id), "_weaponArray": [ref(g) for g in gun_ids]}),
    ], children=[
        chest,
        obj("Weapons", id=weapons_id, pos=(0, lid_y - 0.2, 0), scale=3.0, children=[
            obj("Spin", components=[comp("Animator", {"controller": "weapon_chest_gun"})], children=guns)]),
        # Down the road, ahead of the soldier, who is at the chest by the time it opens.
        obj("Target", id=target_id, pos=(0, 2.6, 15.0)),
    ])
    return {"root": root}


def chest_burst():
    """Golden rays that fan out of the opened chest."""
    kids = []
    for i in range(8):
        a = 360.0 * i / 8
        kids.append(box("Ray%d" % i, (0, 0.5, 0), (0.12, 1.0, 0.02), "#ffc61a", rot=(0, a, 18), shader="emissive"))
    return {"children": kids}


def chest_pair(z, ids):
    """The chest controller of a level and its two chests, `z` along the track."""
    a, b = ids(), ids()
    return obj("WeaponChests", pos=(0, 0, z), components=[comp("WeaponChessController", {"_chess": [ref(a), ref(b)]})],
               children=[{"id": i, "prefab": "Shop/WeaponChest", "name": "WeaponChest%d" % n,
                          "position": [x, 0, 0], "active": False}
                         for n, (i, x) in enumerate(((a, CHEST_LANES[0]), (b, CHEST_LANES[1])))])


CHEST_REACH = 23.0  # hits count once the soldier is this near (WeaponChess::kReach)
# Rows the soldier steers round (or that take his aim): none may stand in the chest's approach.
CHEST_BLOCKERS = ("barrier", "cylinders", "doors", "wallpair", "barrel", "jumpwall")


def chest_z(level):
    """Where a level's chests stand: in a gap between the rows of the track where the soldier
    has the longest clear approach to line up and shoot (no road block, cylinder row, door pair,
    wall or barrel, narrow clamp section or lift in the CHEST_REACH units before it) and no
    block to dodge or gate to steer for just past it; between the first rows and the approach
    to the finish."""
    rows = sorted({row[1] for row in level["track"]})
    blockers = [(row[1], row[1]) for row in level["track"] if row[0] in CHEST_BLOCKERS]
    blockers += [(row[1] - 30.0, row[1]) for row in level["track"] if row[0] in ("cylinders", "doors")]
    blockers.append((level["clamp_z"] - 10.0, level["clamp_z"] + 13.0))
    if "lift" in level:
        blockers.append((level["lift"] - 12.0, level["lift"] + 20.0))
    pulls = [(row[1], row[1]) for row in level["track"] if row[0] in ("gate", "crate", "pickup")]
    lo, hi = 45.0, level["finish"] - 30.0

    def score(z):
        if any(a <= z <= b for a, b in blockers):
            return None
        before = min([CHEST_REACH] + [z - b for a, b in blockers if b < z])
        # Nor a gate or a crate to steer for on the way, or a block to dodge just past it.
        free = min([CHEST_REACH] + [z - b for a, b in pulls if b < z])
        after = min([CHEST_REACH] + [a - z for a, b in blockers + pulls if a > z])
        return (after >= 12.0, min(before, free) >= 16.0, before, free, after)

    best, best_score = (lo + hi) / 2.0, None
    for a, b in zip(rows, rows[1:]):
        z = a + 6.0
        while z <= b - 4.0:
            sc = score(z)
            if lo <= z <= hi and sc is not None and (best_score is None or sc > best_score):
                best, best_score = z, sc
            z += 1.0
    return round(best, 1)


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
    "Shop": """# Shop (assets/resources/UI/Shop.json)

The shop screen (`UIManager._shopPanelUI`): a header with the back button, the preview stage of
the selected weapon, three tabs (`TabGroup`, `TabButton`) and one panel per tab (`WeaponGroup`,
`SkinGroup` on the object tagged "skinPanel", `AccessoriesGroup`), each with two or three pages
of item cards (`ShopPages`, `ShopSwipeControl`, `WeaponButton`, `SkinButton`,
`AccessoriesButton`), its page dots and arrows and its buy button. Made by tools/gen_shop.py.

- Goes on the level's HUD canvas, stretched over it, active in the file: the soldier collects the
  skin buttons from the skin panel when the level is made, and the screen flow hides the shop
  until the shop button opens it.
- Override the back button's `onClickTarget` with the `UIManager`'s object.
- Names for the autopilot and scripts: WeaponsTab, SkinsTab, ItemsTab, Weapon<k>, Skin<k>,
  Accessory<k>, WeaponBuyButton, SkinBuyButton, AccessoryBuyButton, ShopBackButton.
""",
}


def files():
    return {"resources/UI/Upgrades.json": upgrades(), "resources/UI/WeaponUnlockCard.json": unlock_card(),
            "resources/UI/WeaponUnlockBar.json": unlock_bar(), "resources/UI/Shop.json": shop(),
            "resources/Shop/Preview.json": preview(),
            "resources/Shop/WeaponChest.json": chest_prefab(),
            "models/shop/weapon_chest_body.json": chest_body(), "models/shop/weapon_chest_lid.json": chest_lid(),
            "models/shop/weapon_chest_burst.json": chest_burst(),
            "animations/weapon_chest.controller.json": chest_controller(),
            "animations/weapon_chest_gun.controller.json": gun_spin_controller()}


def write_binary_files(argv):
    """The skin textures: PNG files, rewritten only when their bytes change (and listed in the
    manifest of gen_all.py --check like the text files)."""
    for rel, data in sorted(binary_files().items()):
        if "--list" in argv:
            print(rel)
            continue
        path = os.path.join(gen_common.ASSET_DIR, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old != data:
            with open(path, "wb") as f:
                f.write(data)
            print("  wrote assets/" + rel)
        manifest = os.environ.get("TOLVANE_GEN_MANIFEST")
        if manifest:
            with open(manifest, "a", encoding="utf-8") as f:
                f.write(rel + "\n")


def main(argv):
    notes = {"resources/UI/%s.md" % name: body for name, body in NOTES.items()}
    rc = gen_common.run("gen_shop", files(), argv, notes)
    write_binary_files(argv)
    return rc


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
