"""The level's screens: the HUD canvas with the pre-run, in-run and result panels, the scene
transition cover and the loading cover.

Layout units are reference pixels of a 1080 x 1920 portrait canvas matched on width (the
CanvasScaler), so a 540 x 960 window shows everything at half size. Decorative graphics do
not take raycasts: only buttons (and the full-screen tap area under everything) catch the
finger, so a tap anywhere that is not a button starts the run.
"""

from gen_nodes import comp, obj, ref

WHITE = "#ffffff"
DARK = "#14213dcc"       # translucent navy behind HUD widgets
OUTLINE = "#10172af0"
YELLOW = "#ffd23f"
GREEN = "#3ddc84"
ORANGE = "#ff8a1f"
RED = "#ff3b3b"
BLUE = "#2f80ed"


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, anchor_max=None):
    f = {"anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor)}
    if pivot is not None:
        f["pivot"] = list(pivot)
    f["anchoredPosition"] = list(pos)
    f["sizeDelta"] = list(size)
    return comp("RectTransform", f)


def stretch(left=0, bottom=0, right=0, top=0):
    return comp("RectTransform", {"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [(left - right) / 2,
                                  (bottom - top) / 2], "sizeDelta": [-(left + right), -(bottom + top)]})


def image(color=WHITE, sprite=None, kind=None, raycast=False, fill=None, preserve=False, id=None, ppu=None):
    f = {"color": color, "raycastTarget": raycast}
    if sprite:
        f["sprite"] = sprite
    if kind:
        f["type"] = kind
    if fill is not None:
        f["type"] = "Filled"
        f["fillMethod"] = "Horizontal"
        f["fillOrigin"] = 0
        f["fillAmount"] = fill
    if preserve:
        f["preserveAspect"] = True
    if ppu:
        f["pixelsPerUnitMultiplier"] = ppu
    return comp("Image", f, id=id)


def text(s, size=60, color=WHITE, align="MiddleCenter", outline=4.0, id=None, shadow=None, outline_color=OUTLINE):
    f = {"text": s, "fontSize": size, "color": color, "alignment": align, "raycastTarget": False,
         "horizontalOverflow": "Overflow", "outlineColor": outline_color, "outlineWidth": outline}
    if shadow:
        f["shadowOffset"] = list(shadow)
        f["shadowColor"] = "#00000066"
    return comp("Text", f, id=id)


def ui(name, rt, components=None, children=None, active=None, id=None, rot=None, tag=None):
    return obj(name, components=[rt] + (components or []), children=children, active=active, id=id, rot=rot,
               tag=tag)


def label(name, s, anchor, pos, size, font, color=WHITE, align="MiddleCenter", outline=4.0, id=None, tid=None,
          pivot=None, shadow=(0, -5)):
    return ui(name, rect(anchor, pos, size, pivot), [text(s, font, color, align, outline, id=tid, shadow=shadow)],
              id=id)


def button(name, anchor, pos, size, color, caption, target_id, method, font=64, sprite="rounded", id=None,
           active=None, caption_color=WHITE, children=None):
    """A rounded, tinted button whose click calls `method` on the object with id `target_id`."""
    kids = [label("Label", caption, (0.5, 0.5), (0, 4), (size[0] - 20, size[1]), font, caption_color)]
    if children:
        kids = children + kids
    return ui(name, rect(anchor, pos, size), [
        image(color, sprite, "Sliced" if sprite in ("rounded", "pill", "rounded_outline") else None, raycast=True),
        comp("Button", {"onClickTarget": ref(target_id), "onClickMethods": [method],
                        "pressedColor": "#d0d0d0ff", "pressedScale": 0.92}),
    ], kids, active=active, id=id)


def pill(name, anchor, pos, size, color=DARK, children=None, pivot=None, id=None, active=None):
    return ui(name, rect(anchor, pos, size, pivot), [image(color, "pill", "Sliced")], children, id=id, active=active)


# ---------------------------------------------------------------------------------------------


def fake_post():
    """The red damage vignette the soldier flashes (first child of the UIManager's object)."""
    edge = "#ff1e1eb0"
    return ui("FakePost", stretch(), [image("#ff20200f")], [
        ui("Top", rect((0.5, 1), (0, -170), (1400, 340)), [image(edge, "gradient")]),
        ui("Bottom", rect((0.5, 0), (0, 170), (1400, 340)), [image(edge, "gradient")], rot=(0, 0, 180)),
        ui("Left", rect((0, 0.5), (150, 0), (3200, 300)), [image(edge, "gradient")], rot=(0, 0, 90)),
        ui("Right", rect((1, 0.5), (-150, 0), (3200, 300)), [image(edge, "gradient")], rot=(0, 0, -90)),
    ], active=False)


def scope_canvas(id):
    return ui("ScopeOverlay", stretch(), [image("#0a140aaa")], [
        ui("Lens", rect((0.5, 0.6), (0, 0), (900, 900)), [image("#ffffff22", "circle")]),
        ui("Reticle", rect((0.5, 0.6), (0, 0), (900, 900)), [image("#101010ee", "ring")]),
        ui("Cross", rect((0.5, 0.6), (0, 0), (260, 260)), [image("#ff3030ff", "crosshair")]),
    ], id=id, active=False)


def coin_bar(id, coin_text_id):
    return pill("CoinBar", (1, 1), (-36, -40), (290, 92), DARK, pivot=(1, 1), id=id, children=[
        ui("CoinIcon", rect((0, 0.5), (8, 0), (112, 112), pivot=(0.5, 0.5)), [image(WHITE, "coin", preserve=True)]),
        label("Amount", "250", (1, 0.5), (-26, 2), (190, 84), 58, WHITE, "MiddleRight", tid=coin_text_id,
              pivot=(1, 0.5)),
    ])


def progress_bar(id):
    """Level label with the bar of the run's progress (its fill grows from the left)."""
    return ui("LevelProgress", rect((0.5, 1), (0, -150), (800, 240), pivot=(0.5, 1)), [], [
        label("LevelLabel", "LEVEL 1", (0.5, 1), (0, -58), (700, 110), 88, WHITE, shadow=(0, -6)),
        pill("BarBack", (0.5, 0), (0, 62), (620, 58), "#14213dd0", children=[
            ui("Fill", stretch(12, 12, 12, 12), [image(GREEN, fill=0.0)]),
            ui("Shine", rect((0.5, 1), (0, -16), (580, 8)), [image("#ffffff55")]),
        ]),
        ui("NodeStart", rect((0.5, 0), (-330, 62), (96, 96)), [image(YELLOW, "circle")], [
            ui("Ring", stretch(), [image(WHITE, "ring")]),
            label("Num", "1", (0.5, 0.5), (0, 2), (90, 90), 54, "#14213d", outline=0, shadow=None),
        ]),
        ui("NodeEnd", rect((0.5, 0), (330, 62), (96, 96)), [image("#14213dd0", "circle")], [
            ui("Ring", stretch(), [image(WHITE, "ring")]),
            label("Num", "2", (0.5, 0.5), (0, 2), (90, 90), 54, WHITE, outline=0, shadow=None),
        ]),
    ], id=id)


def tap_to_play(id, player_id):
    return ui("TapToPlay", stretch(), [], [
        # Under everything: a tap anywhere (not on a button) starts the run.
        ui("PlayArea", stretch(), [
            image("#ffffff00", raycast=True),
            comp("Button", {"onClickTarget": ref(player_id), "onClickMethods": ["PlayButton"],
                            "pressedScale": 1.0, "pressedColor": "#ffffffff", "fadeDuration": 0}),
        ]),
        ui("Title", rect((0.5, 0.33), (0, 0), (1000, 170)), [comp("Animator", {"controller": "ui_pulse"})], [
            label("Shadow", "TAP TO PLAY", (0.5, 0.5), (0, -8), (1000, 170), 118, "#14213d80", outline=0,
                  shadow=None),
            label("Text", "TAP TO PLAY", (0.5, 0.5), (0, 0), (1000, 170), 118, WHITE, outline=7, shadow=None),
        ]),
        ui("SwipeHint", rect((0.5, 0.2), (0, 0), (700, 220)), [], [
            ui("Track", rect((0.5, 0.5), (0, 40), (560, 22)), [image("#ffffff70", "pill", "Sliced")]),
            ui("ArrowL", rect((0.5, 0.5), (-330, 40), (90, 90)), [image(WHITE, "chevron")], rot=(0, 0, 180)),
            ui("ArrowR", rect((0.5, 0.5), (330, 40), (90, 90)), [image(WHITE, "chevron")]),
            ui("Hand", rect((0.5, 0.5), (30, -40), (190, 190), pivot=(0.5, 0.1)),
               [image(WHITE, "hand", preserve=True), comp("Animator", {"controller": "ui_hand"})]),
        ]),
        label("Hint", "DRAG TO STEER", (0.5, 0.125), (0, 0), (800, 80), 50, "#ffffffe6", outline=3),
    ], id=id)


def shop_button(id, ui_manager_id):
    """The shop's entry on the pre-run screen. A placeholder until the shop arrives: it takes the
    tap (so tapping it does not start the run) but opens nothing yet."""
    bag = [
        ui("Handle", rect((0.5, 0.5), (0, 26), (70, 70)), [image(WHITE, "ring")]),
        ui("Bag", rect((0.5, 0.5), (0, -14), (92, 78)), [image(WHITE, "rounded", "Sliced", ppu=2.5)]),
        ui("Star", rect((0.5, 0.5), (0, -14), (44, 44)), [image(ORANGE, "star")]),
    ]
    return ui("ShopButton", rect((0, 0), (150, 300), (1, 1)), [], [
        ui("Button", rect((0.5, 0.5), (0, 0), (176, 176)), [image(ORANGE, "circle", raycast=True)],
           [ui("Rim", stretch(), [image("#ffffffcc", "ring")]), ui("Icon", stretch(), [], bag)]),
        label("Caption", "SHOP", (0.5, 0.5), (0, -120), (260, 70), 46, WHITE, outline=3),
    ], id=id)


def shop_panel(id, ui_manager_id):
    return ui("ShopPanel", stretch(), [image("#0b1226b0", raycast=True)], [
        ui("Window", rect((0.5, 0.5), (0, 60), (900, 1100)), [image("#fdf6e3", "rounded", "Sliced")], [
            ui("Header", rect((0.5, 1), (0, -90), (900, 180)), [image(BLUE, "rounded", "Sliced")], [
                label("Title", "SHOP", (0.5, 0.5), (0, 4), (800, 150), 100, WHITE, outline=5),
            ]),
            label("Soon", "New soldiers\ncoming soon!", (0.5, 0.5), (0, 40), (800, 300), 72, "#14213d",
                  outline=0, shadow=None),
            ui("Coin", rect((0.5, 0.5), (0, -240), (150, 150)), [image(WHITE, "coin", preserve=True)]),
        ]),
        button("CloseButton", (0.5, 0.5), (0, -620), (520, 150), GREEN, "BACK", ui_manager_id, "closeShop", 72),
    ], id=id, active=False)


def weapon_bar(id):
    return pill("WeaponBar", (0.5, 1), (0, -215), (680, 104), DARK, id=id, children=[
        ui("IconBack", rect((0, 0.5), (56, 0), (120, 120)), [image(ORANGE, "circle")], [
            ui("Icon", rect((0.5, 0.5), (0, 0), (72, 72)), [image(WHITE, "star")]),
        ]),
        pill("Slot", (0.5, 0.5), (40, 0), (520, 48), "#ffffff30", children=[
            ui("Fill", stretch(8, 8, 8, 8), [image(YELLOW, fill=0.35)]),
        ]),
    ])


def day_text(id, tid):
    return label("DayText", "Day 1", (0.5, 1), (0, -86), (440, 110), 80, WHITE, id=id, tid=tid, shadow=(0, -6))


def crosshair(id):
    return ui("Crosshair", rect((0.5, 0.74), (0, 0), (150, 150)), [image("#ffffffee", "crosshair")], [
        ui("Dot", rect((0.5, 0.5), (0, 0), (22, 22)), [image(RED, "circle")]),
    ], id=id)


def fear_mode(id):
    return ui("FeverMode", stretch(), [], [
        ui("Glow", stretch(), [image("#ff7a1a30")]),
        label("Text", "FEVER!", (0.5, 0.78), (0, 0), (900, 180), 140, YELLOW, outline=8),
    ], id=id, active=False)


def ad_boost(id, ui_manager_id):
    return ui("AdBoost", rect((1, 0), (-170, 300), (240, 240)), [], [
        ui("Button", rect((0.5, 0.5), (0, 0), (190, 190)), [image(GREEN, "circle", raycast=True)], [
            label("X2", "x2", (0.5, 0.5), (0, 6), (180, 120), 84, WHITE, outline=4),
        ]),
        label("Caption", "BOOST", (0.5, 0.5), (0, -130), (260, 70), 46, WHITE, outline=3),
    ], id=id, active=False)


# ---- result screens -------------------------------------------------------------------------
#
# The first result panel (FirstUI) holds the win content (WinHolder: title, the weapon-unlock
# chest card and the claim layouts) and the fail content (LoseHolder); the earnings row between
# them is shared. The second panel (SecondUI) follows the coin burst with NEXT or RETRY. The
# new-weapon reward screen sits above both, and the coin burst above everything.
#
# Buttons have stable names for the autopilot (see the report of the screen-flow change):
# ClaimMultiButton, ClaimButton, DynamicClaimMultiButton, DynamicClaimButton (win),
# FailClaimMultiButton, NoThanksButton (fail), NextButton, RetryButton (second panel),
# TakeWeaponButton, RewardNoThanksButton (reward screen).

GOLD = "#ffcf33"
DIM = "#0b1226c0"
ZONES = [(-350, -285, 2), (-285, -96, 3), (-96, 96, 5), (96, 285, 3), (285, 350, 2)]
ZONE_COLORS = {2: ORANGE, 3: YELLOW, 5: GREEN}
WEAPONS = 19          # weapons the unlock bar can fill towards (index 0 to 18)
WEAPON_BACKGROUNDS = 9


def click(target_id, method, pressed=0.92):
    return comp("Button", {"onClickTarget": ref(target_id), "onClickMethods": [method],
                           "pressedColor": "#d0d0d0ff", "pressedScale": pressed})


def ad_badge(pos, size=112):
    return ui("AdBadge", rect((0.5, 0.5), pos, (size, size)), [image(WHITE, "claim_ad", preserve=True)])


def spin(name, anchor, size, color, id=None):
    """A slowly turning sun-burst behind a title or a reward."""
    return ui(name, rect(anchor, (0, 0), size), [image(color, "win_sunburst"),
                                                 comp("Animator", {"controller": "ui_result_spin"})], id=id)


def ribbon(title, anchor, color, width=920):
    return ui("Ribbon", rect(anchor, (0, 0), (width, 190)), [image(color, "rounded", "Sliced")], [
        ui("Shade", rect((0.5, 0), (0, 22), (width - 40, 30)), [image("#00000030", "pill", "Sliced")]),
        label("Title", title, (0.5, 0.5), (0, 8), (width - 40, 170), 96, WHITE, outline=7, shadow=(0, -7)),
    ])


def stars(anchor):
    return ui("Stars", rect(anchor, (0, 0), (600, 200)), [], [
        ui("S1", rect((0.5, 0.5), (-190, -20), (150, 150)), [image(GOLD, "star")], rot=(0, 0, 14)),
        ui("S2", rect((0.5, 0.5), (0, 10), (190, 190)), [image(GOLD, "star")]),
        ui("S3", rect((0.5, 0.5), (190, -20), (150, 150)), [image(GOLD, "star")], rot=(0, 0, -14)),
    ])


def big_claim(name, anchor, target_id, method, caption, extra=None, id=None, sub=None, color=GREEN):
    """The rewarded claim: a big green pill with the video badge."""
    kids = [
        ui("Shade", rect((0.5, 0), (0, 26), (640, 40)), [image("#00000028", "pill", "Sliced")]),
        ad_badge((-250, 4)),
        label("Label", caption, (0.5, 0.5), (50, 30 if (extra or sub) else 4), (520, 100), 80, WHITE, outline=6),
    ]
    if sub:
        kids.append(label("Sub", sub, (0.5, 0.5), (50, -46), (520, 70), 42, "#ffffffe0", outline=3, shadow=None))
    kids += extra or []
    return ui(name, rect(anchor, (0, 0), (720, 200)), [image(color, "pill", "Sliced", raycast=True),
                                                       click(target_id, method)], kids, id=id)


def coin_amount(text_id, pos, font=56, coin=64, color=WHITE):
    """A coin icon followed by an amount, left-aligned from `pos`."""
    return [
        ui("Coin", rect((0.5, 0.5), (pos[0] - coin * 0.5 - 8, pos[1]), (coin, coin)), [image(WHITE, "coin",
                                                                                               preserve=True)]),
        ui("Amount", rect((0.5, 0.5), (pos[0] + 150, pos[1] + 2), (300, coin + 10), pivot=(0.5, 0.5)),
           [text("0", font, color, "MiddleLeft", 4, id=text_id, shadow=(0, -4))]),
    ]


def no_thanks(name, anchor, target_id, method, id=None, active=None, extra=None, caption="NO THANKS",
              components=None, width=480):
    kids = [label("Label", caption, (0.5, 0.5), (0, 2) if not extra else (-85, 2), (width - 40, 100), 54,
                  "#ffffffd8", outline=3, shadow=None)]
    return ui(name, rect(anchor, (0, 0), (width, 116)), [image("#ffffff26", "pill", "Sliced", raycast=True),
                                                         click(target_id, method, 0.94)] + (components or []),
              kids + (extra or []), id=id, active=active)


def arrow_hint(id=None):
    """Two chevrons on either side of the rewarded claim, nudging towards it."""
    return ui("ArrowHint", rect((0.5, 0.5), (0, 0), (1000, 200)), [comp("Animator", {"controller":
                                                                                     "ui_result_nudge"})], [
        ui("Left", rect((0.5, 0.5), (-445, 0), (90, 90)), [image(YELLOW, "chevron")]),
        ui("Right", rect((0.5, 0.5), (445, 0), (90, 90)), [image(YELLOW, "chevron")], rot=(0, 0, 180)),
    ], id=id)


def chest_card(u, ids):
    """The weapon-unlock card: the next weapon fills in colour over its silhouette."""
    return ui("ChestCard", rect((0.5, 0.68), (0, 0), (720, 360)), [image("#14213de0", "rounded", "Sliced")], [
        label("Title", "NEW WEAPON", (0.5, 1), (0, -46), (600, 70), 50, YELLOW, outline=3, shadow=None),
        ui("BgBlack", rect((0.5, 0.5), (0, -6), (420, 240)), [image("#ffffff14", "glow", id=ids["bgBlack"])]),
        ui("Bg", rect((0.5, 0.5), (0, -6), (520, 300)), [image("#ffd23fb0", "glow", id=ids["bg"])], active=False),
        ui("StarBlack", rect((0, 1), (70, -60), (80, 80)), [image("#ffffff40", "star", id=ids["starBlack"])]),
        ui("Star", rect((0, 1), (70, -60), (96, 96)), [image(GOLD, "star", id=ids["star"])], active=False),
        ui("WeaponBlack", rect((0.5, 0.5), (0, -4), (440, 220)), [
            image(WHITE, "weapon_card_0_black", preserve=True, id=ids["weaponBlack"])]),
        ui("Weapon", rect((0.5, 0.5), (0, -4), (440, 220)), [
            image(WHITE, "weapon_card_0", fill=0.0, preserve=True, id=ids["weapon"])]),
        pill("Progress", (0.5, 0), (0, 40), (240, 70), "#0b1226e0", children=[
            ui("Text", stretch(), [text("%0", 46, WHITE, "MiddleCenter", 3, id=ids["giftText"])]),
        ]),
    ], id=ids["card"])


def multiplier_bar(u, ids):
    """The moving-arrow claim: zones x2 x3 x5 x3 x2 across 700 units, the arrow riding above."""
    zones = []
    for lo, hi, m in ZONES:
        w = hi - lo
        zones.append(ui("X%d_%d" % (m, lo), rect((0.5, 0.5), ((lo + hi) / 2.0, 0), (w - 6, 84)),
                        [image(ZONE_COLORS[m], "rounded", "Sliced", ppu=3)], [
            label("Label", "x%d" % m, (0.5, 0.5), (0, 2), (w, 80), 40 if w < 100 else 58, WHITE, outline=4,
                  shadow=None),
        ]))
    return ui("MultiplierBar", rect((0.5, 0.395), (0, 0), (740, 118)), [image("#0b1226e6", "pill", "Sliced")],
              zones + [
                  ui("Arrow", rect((0.5, 0.5), (0, 96), (84, 84)), [], [
                      ui("Outline", stretch(-8, -8, -8, -8), [image("#10172a", "arrow")], rot=(0, 0, -90)),
                      ui("Fill", stretch(), [image(WHITE, "arrow")], rot=(0, 0, -90)),
                  ], id=ids["arrow"]),
              ])


def first_ui(i, u, ui_manager_id, fail_id):
    win = u  # ids of the win content
    fixed_claim = ui("NormalModeClaim", stretch(), [], [
        ui("HintRow", rect((0.5, 0.36), (0, 0), (1000, 200)), [], [arrow_hint(id=win["arrowHint"])]),
        big_claim("ClaimMultiButton", (0.5, 0.36), ui_manager_id, "ClickMultipleGold", "CLAIM x5",
                  extra=coin_amount(i["failMultiCoin"], (26, -44), 52, 58) + [
                      ui("MultiMoneyPoint", rect((0.5, 0.5), (0, 0), (10, 10)), id=win["multiPoint"])]),
        no_thanks("ClaimButton", (0.5, 0.25), ui_manager_id, "ClickNormalGold", id=i["normalClaim"], active=False),
    ], id=win["normalMode"])
    dynamic_claim = ui("DynamicModeClaim", stretch(), [], [
        multiplier_bar(u, win),
        big_claim("DynamicClaimMultiButton", (0.5, 0.285), ui_manager_id, "NewMultipleClick", "CLAIM",
                  extra=coin_amount(win["dynamicText"], (26, -44), 52, 58) + [
                      ui("MultiMoneyPoint", rect((0.5, 0.5), (0, 0), (10, 10)))]),
        no_thanks("DynamicClaimButton", (0.5, 0.185), ui_manager_id, "NewNormalClick", id=i["dynamicClaim"],
                  active=False, width=560, extra=coin_amount(i["failDynamicNormalCoin"], (165, 0), 48, 50) + [
                      ui("NormalMoneyPoint", rect((0.5, 0.5), (0, 0), (10, 10)), id=win["normalPoint"])]),
    ], id=win["dynamicMode"], active=False)
    win_holder = ui("WinHolder", stretch(), [], [
        spin("Glow", (0.5, 0.84), (1300, 1300), "#fff3b070", id=win["sun"]),
        stars((0.5, 0.925)),
        ribbon("LEVEL COMPLETE!", (0.5, 0.84), "#2fb85a"),
        chest_card(u, win),
        fixed_claim,
        dynamic_claim,
    ], id=i["firstWin"], active=False)
    lose_holder = ui("LoseHolder", stretch(), [], [
        ribbon("LEVEL FAILED", (0.5, 0.84), "#e5484d"),
        ui("Badge", rect((0.5, 0.685), (0, 0), (280, 280)), [image("#e5484d", "circle")], [
            ui("Ring", stretch(), [image("#ffffffc0", "ring")]),
            ui("BarA", rect((0.5, 0.5), (0, 0), (46, 180)), [image(WHITE, "pill", "Sliced", ppu=2.2)],
               rot=(0, 0, 45)),
            ui("BarB", rect((0.5, 0.5), (0, 0), (46, 180)), [image(WHITE, "pill", "Sliced", ppu=2.2)],
               rot=(0, 0, -45)),
        ]),
        label("Sub", "Don't give up, soldier!", (0.5, 0.595), (0, 0), (900, 90), 56, WHITE, outline=4),
        ui("HintRow", rect((0.5, 0.36), (0, 0), (1000, 200)), [], [arrow_hint(id=win["failArrow"])]),
        big_claim("FailClaimMultiButton", (0.5, 0.36), fail_id, "ClickMultipleGold", "CLAIM x5",
                  sub="WATCH A VIDEO"),
        no_thanks("NoThanksButton", (0.5, 0.25), fail_id, "RestartButton",
                  components=[comp("Animator", {"controller": "ui_result_late_pop"})]),
    ], id=i["firstLose"], active=False)
    reward_row = ui("RewardRow", rect((0.5, 0.505), (0, 0), (560, 130)), [image("#0b1226d0", "pill", "Sliced")], [
        label("Caption", "REWARD", (0.5, 1), (0, 4), (400, 60), 40, YELLOW, outline=3, tid=win["rewardCaption"]),
    ] + coin_amount(i["failNormalCoin"], (-40, -6), 78, 96))
    return ui("FirstUI", stretch(), [image(DIM, raycast=True, id=win["dim"])],
              [win_holder, lose_holder, reward_row], id=i["firstUI"], active=False)


def second_ui(i, u, ui_manager_id):
    win = ui("WinHolder", stretch(), [], [
        spin("Glow", (0.5, 0.6), (1300, 1300), "#fff3b060"),
        ribbon("VICTORY!", (0.5, 0.8), "#2fb85a"),
        ui("Pile", rect((0.5, 0.6), (0, 0), (420, 300)), [], [
            ui("C1", rect((0.5, 0.5), (-110, -40), (200, 200)), [image(WHITE, "coin", preserve=True)]),
            ui("C2", rect((0.5, 0.5), (110, -40), (200, 200)), [image(WHITE, "coin", preserve=True)]),
            ui("C3", rect((0.5, 0.5), (0, 40), (230, 230)), [image(WHITE, "coin", preserve=True)]),
        ]),
        label("Sub", "COINS COLLECTED!", (0.5, 0.47), (0, 0), (900, 100), 66, WHITE, outline=5),
        ui("NextButton", rect((0.5, 0.32), (0, 0), (640, 190)), [image(GREEN, "pill", "Sliced", raycast=True),
                                                                 click(ui_manager_id, "ContinueButtonClick")], [
            ui("Shade", rect((0.5, 0), (0, 26), (580, 40)), [image("#00000028", "pill", "Sliced")]),
            label("Label", "NEXT", (0.5, 0.5), (-30, 6), (400, 120), 96, WHITE, outline=6),
            ui("Chevron", rect((0.5, 0.5), (150, 6), (80, 80)), [image(WHITE, "chevron")]),
        ]),
    ], id=i["secondWin"], active=False)
    lose = ui("LoseHolder", stretch(), [], [
        ribbon("DEFEATED", (0.5, 0.8), "#e5484d"),
        label("Sub", "Every hero falls once.\nGet back out there!", (0.5, 0.6), (0, 0), (900, 220), 62, WHITE,
              outline=4),
        ui("RetryButton", rect((0.5, 0.32), (0, 0), (640, 190)), [image(ORANGE, "pill", "Sliced", raycast=True),
                                                                  click(ui_manager_id, "RestartButton")], [
            ui("Shade", rect((0.5, 0), (0, 26), (580, 40)), [image("#00000028", "pill", "Sliced")]),
            label("Label", "RETRY", (0.5, 0.5), (0, 6), (500, 120), 96, WHITE, outline=6),
        ]),
    ], id=i["secondLose"], active=False)
    return ui("SecondUI", stretch(), [image(DIM, raycast=True)], [win, lose], id=i["secondUI"], active=False)


def reward_screen(u, ui_manager_id):
    """The new-weapon card after the leaderboard of a win that completed a weapon."""
    guns = [ui("Gun%d" % (n + 1), rect((0.5, 0.5), (0, 0), (860, 430)),
               [image(WHITE, "weapon_card_%d" % n, preserve=True)], id=u["gun%d" % n], active=False)
            for n in range(WEAPONS)]
    take = ui("TakeWeaponButton", rect((0.5, 0.3), (0, 0), (720, 200)), [
        image(GREEN, "pill", "Sliced", raycast=True), click(ui_manager_id, "ClickWeaponReward")], [
        ui("Shade", rect((0.5, 0), (0, 26), (640, 40)), [image("#00000028", "pill", "Sliced")]),
        ui("WithAd", stretch(), [], [
            ad_badge((-230, 4)),
            label("Label", "GET IT", (0.5, 0.5), (50, 4), (520, 110), 86, WHITE, outline=6),
        ], id=u["remoteOpen"]),
        ui("Free", stretch(), [], [
            label("Label", "GET IT FREE", (0.5, 0.5), (0, 4), (660, 110), 86, WHITE, outline=6),
        ], id=u["remoteFalse"], active=False),
    ], id=u["take"])
    skip = no_thanks("RewardNoThanksButton", (0.5, 0.2), ui_manager_id, "ClickNormalGold", id=u["rewardSkip"])
    return ui("RewardScreen", stretch(), [image("#0b1226f0", raycast=True)], [
        ui("Background", rect((0.5, 0.58), (0, 0), (1250, 1250)), [image(WHITE, "weapon_bg_0", id=u["bgRenderer"])]),
        spin("Rays", (0.5, 0.58), (1100, 1100), "#ffffff50", id=u["rewardSun"]),
        ribbon("NEW WEAPON!", (0.5, 0.84), "#f39c12"),
        ui("Guns", rect((0.5, 0.58), (0, 0), (860, 430)), [], guns),
        pill("Progress", (0.5, 0.43), (0, 0), (260, 80), "#0b1226e0", children=[
            ui("Text", stretch(), [text("%100", 50, WHITE, "MiddleCenter", 3, id=u["rewardText"])]),
        ]),
        take,
        skip,
    ], id=u["reward"], active=False)


def coin_burst(u, coin_bar_id):
    """The coins of a claim scatter around the claim button, then fly into the coin counter."""
    import math
    import random
    rnd = random.Random(61)
    anchor = (0.5, 0.25)
    points = []
    for k in range(12):
        a = 2 * math.pi * k / 12 + rnd.uniform(-0.18, 0.18)
        rad = rnd.uniform(170, 260)
        points.append(ui("Scatter%d" % k, rect(anchor, (rad * math.cos(a), rad * math.sin(a) * 0.8), (10, 10)),
                         id=u["scatter%d" % k], rot=(0, 0, rnd.uniform(-60, 60))))
    start = ui("StartPoint", rect(anchor, (0, 0), (10, 10)), id=u["burstStart"])
    return ui("CoinBurst", stretch(), [comp("CoinExplotion", {
        "startPos": ref(u["burstStart"]), "endPos": ref(coin_bar_id, "CoinIcon"),
        "dagilma": [ref(u["scatter%d" % k]) for k in range(12)],
        "moneyPrefab": {"prefab": "UI/BurstCoin"}, "easeType": "OutCubic"})], [start] + points)


def burst_coin_prefab():
    return {"root": ui("BurstCoin", rect((0.5, 0.5), (0, 0), (104, 104)), [image(WHITE, "coin", preserve=True)])}


def win_ui_fields(i, u):
    sprites = []
    for n in range(WEAPONS):
        sprites += ["weapon_card_%d" % n, "weapon_card_%d_black" % n]
    return {
        "_collectSprites": sprites,
        "_weaponImage": ref(u["weapon"]), "_weaponBlackImage": ref(u["weaponBlack"]),
        "_starImage": ref(u["star"]), "_starBlackImage": ref(u["starBlack"]),
        "_bgImage": ref(u["bg"]), "_bgBlackImage": ref(u["bgBlack"]),
        "_normalButton": ref(i["firstWin"], "NormalModeClaim/ClaimMultiButton"),
        "_successWeapon": ref(u["reward"], "Ribbon"),
        "_normalWinButton": ref(u["card"]), "_rewardWinButton": ref(u["reward"]),
        "_normalWinGiftAmoutText": ref(u["giftText"]), "_rewardWinGiftAmoutText": ref(u["rewardText"]),
        "_normalCoinArray": [ref(i["failNormalCoin"])], "_multipleCoin": ref(i["failMultiCoin"]),
        "_delayOpenText": [ref(u["take"]), ref(u["rewardSkip"])],
        "_RemoteOpen": ref(u["remoteOpen"]), "_RemoteFalse": ref(u["remoteFalse"]),
        "_backGround": ref(u["bgRenderer"]), "_backGroundColor": "#ffffff",
        "_weaponBGSprites": ["weapon_bg_%d" % k for k in range(WEAPON_BACKGROUNDS)],
        "_sunRotate": ref(u["rewardSun"]), "winBg": ref(u["dim"]),
        "guns3D": [ref(u["gun%d" % n]) for n in range(WEAPONS)],
        "_coinBarText": ref(i["coinText"]),
        "arrow": ref(u["arrowHint"]),
        "_normalMoneyTranform": ref(u["normalPoint"]), "_multiMoneyTranform": ref(u["multiPoint"]),
        "_arrow": ref(u["arrow"]), "_dynamicText": ref(u["dynamicText"]),
        "_normalModeClaim": ref(u["normalMode"]), "_dynamicModeClaim": ref(u["dynamicMode"]),
        "delayTime": 0.5,
    }


def fail_ui_fields(i, u):
    return {"arrow": ref(u["failArrow"]), "_multipleCoin": ref(i["failMultiCoin"]),
            "normalText": ref(i["failNormalCoin"]),
            "rewardedFail": ref(i["firstLose"], "FailClaimMultiButton"),
            "normalFail": ref(i["firstLose"], "NoThanksButton")}


def no_ad_toast(id):
    return pill("NoAdAvailable", (0.5, 0.5), (0, -300), (760, 120), "#14213de6", id=id, active=False, children=[
        label("Text", "No video available", (0.5, 0.5), (0, 2), (720, 100), 54, WHITE, outline=0, shadow=None),
    ])


# Local ids of the result screens, above the ids the level base hands out.
RESULT_ID_START = 1000
RESULT_NAMES = (["failNormalCoin", "failDynamicNormalCoin", "failMultiCoin", "card", "bgBlack", "bg", "starBlack",
                 "star", "weaponBlack", "weapon", "giftText", "normalMode", "dynamicMode", "arrowHint", "failArrow",
                 "multiPoint", "normalPoint", "arrow", "dynamicText", "sun", "rewardCaption", "dim", "reward",
                 "remoteOpen", "remoteFalse", "take", "rewardSkip", "bgRenderer", "rewardSun", "rewardText",
                 "burstStart", "failScreen"] + ["gun%d" % n for n in range(WEAPONS)] +
                ["scatter%d" % k for k in range(12)])


def hud_canvas(ids, player_id):
    """The HUD canvas (with the UIManager and the WinUI) and the ids of its panels in `ids`."""
    i = dict(ids)
    for k, name in enumerate(RESULT_NAMES):
        i[name] = RESULT_ID_START + k
    um = i["uiManagerObj"]
    panels = [
        fake_post(),  # must stay the first child: the soldier takes it by index
        scope_canvas(i["scope"]),
        tap_to_play(i["tapToPlay"], player_id),
        progress_bar(i["progress"]),
        day_text(i["dayObj"], i["dayText"]),
        weapon_bar(i["weaponBar"]),
        crosshair(i["crosshair"]),
        fear_mode(i["fear"]),
        coin_bar(i["coinBar"], i["coinText"]),
        shop_button(i["shopButton"], um),
        ad_boost(i["adBoost"], um),
        shop_panel(i["shopPanel"], um),
        first_ui(i, i, um, i["failScreen"]),
        second_ui(i, i, um),
        reward_screen(i, um),
        # Backdrops of the result screens that no layout shows (the reward screen switches the
        # win backdrop's image off).
        ui("WinUI", stretch(), [image("#0b1226a0")], [], id=i["winUI"], active=False),
        ui("FailUI", stretch(), [image("#2a0b0ba0")], [], id=i["failUI"], active=False),
        obj("FailScreen", id=i["failScreen"], components=[comp("RectTransform", {"anchorMin": [0, 0],
            "anchorMax": [1, 1], "sizeDelta": [0, 0]}), comp("FailUI", fail_ui_fields(i, i))]),
        no_ad_toast(i["noAd"]),
        coin_burst(i, i["coinBar"]),
    ]
    fields = {
        "scopeCanvas": ref(i["scope"]),
        "noAdAvailableButton": ref(i["noAd"]),
        "scopeColors": ["#0a140aaa", "#1a0a0aaa"],
        "_firstUI": ref(i["firstUI"]), "_secondUI": ref(i["secondUI"]),
        "_firstUIWinHolder": ref(i["firstWin"]), "_secondUIWinHolder": ref(i["secondWin"]),
        "_firstUILoseHolder": ref(i["firstLose"]), "_secondUILoseHolder": ref(i["secondLose"]),
        "_normalClaimButton": ref(i["normalClaim"]), "_normalDynamicClaimButton": ref(i["dynamicClaim"]),
        "_tapToPlayUI": ref(i["tapToPlay"]),
        "_coinBarUI": ref(i["coinBar"]),
        "_progressBar": ref(i["progress"]),
        "_weaponBar": ref(i["weaponBar"]),
        "_crosshairUI": ref(i["crosshair"]),
        "_fearModeUI": ref(i["fear"]),
        "_shopButonUI": ref(i["shopButton"]),
        "_shopPanelUI": ref(i["shopPanel"]),
        "_adBoostUI": ref(i["adBoost"]),
        "_levelBarFill": ref(i["progress"], "BarBack/Fill"),
        "_levelBarSeperator": ref(i["progress"], "BarBack/Shine"),
        "_currentLevelText": ref(i["progress"], "NodeStart/Num"),
        "_nextLevelText": ref(i["progress"], "NodeEnd/Num"),
        "_collectCoinText": ref(i["rewardCaption"]),
        "_coinText": ref(i["coinText"]),
        "_currentDayText": ref(i["dayText"]),
        "_winUI": ref(i["winUI"]),
        "_failUI": ref(i["failUI"]),
        "_failUIManager": ref(i["failScreen"]),
        "failNormalCoin": ref(i["failNormalCoin"]),
        "failDynamicNormalCoin": ref(i["failDynamicNormalCoin"]),
        "failMultiCoin": ref(i["failMultiCoin"]),
    }
    return obj("Canvas", id=um, layer="UI", components=[
        comp("Canvas", {"renderMode": "ScreenSpaceOverlay", "sortingOrder": 0}),
        comp("CanvasScaler", {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920],
                              "matchWidthOrHeight": 0}),
        comp("UIManager", fields),
        comp("WinUI", win_ui_fields(i, i)),
    ], children=panels)


def transition_cover(cover_id):
    """Covers the first frames of a level and shrinks away (SceneGecis)."""
    return obj("SceneTransition", layer="UI", components=[
        comp("Canvas", {"renderMode": "ScreenSpaceOverlay", "sortingOrder": 50}),
        comp("CanvasScaler", {"referenceResolution": [1080, 1920]}),
        comp("SceneGecis", {"_targetRect": ref(cover_id)}),
    ], children=[
        ui("Cover", stretch(), [image("#3b8ff0", raycast=True)], [
            ui("Glow", rect((0.5, 0.5), (0, 0), (1400, 1400)), [image("#bfe3ff80", "glow")]),
            label("Logo", "TOLVANE", (0.5, 0.5), (0, 0), (1000, 220), 150, WHITE, outline=8),
        ], id=cover_id),
    ])


def loading_cover():
    """Shown on level scenes after the first one of a run (loadingControl hides it otherwise)."""
    return obj("Loading", layer="UI", components=[
        comp("Canvas", {"renderMode": "ScreenSpaceOverlay", "sortingOrder": 40}),
        comp("CanvasScaler", {"referenceResolution": [1080, 1920]}),
        comp("loadingControl"),
    ], children=[
        ui("Cover", stretch(), [image("#1d4fa3", raycast=True)], [
            ui("Glow", rect((0.5, 0.55), (0, 0), (1200, 1200)), [image("#3b8ff080", "glow")]),
            label("Text", "LOADING...", (0.5, 0.5), (0, 0), (900, 160), 110, WHITE, outline=6),
            pill("Bar", (0.5, 0.42), (0, 0), (600, 40), "#ffffff40", children=[
                ui("Fill", stretch(6, 6, 6, 6), [image(YELLOW, fill=0.6)]),
            ]),
        ]),
    ])


def splash_canvas():
    """The boot scene's brand screen for the frames before the first level loads."""
    return obj("Splash", layer="UI", components=[
        comp("Canvas", {"renderMode": "ScreenSpaceOverlay"}),
        comp("CanvasScaler", {"referenceResolution": [1080, 1920]}),
    ], children=[
        ui("Back", stretch(), [image("#3b8ff0")], [
            ui("Glow", rect((0.5, 0.55), (0, 0), (1400, 1400)), [image("#bfe3ff90", "glow")]),
            label("Logo", "TOLVANE", (0.5, 0.55), (0, 0), (1000, 220), 150, WHITE, outline=8),
            label("Sub", "Get ready, soldier!", (0.5, 0.45), (0, 0), (900, 100), 60, WHITE, outline=4),
        ]),
    ])


def world_label(name, s, pos, size, font, color, outline_color="#ffffff"):
    """A word in the world (signs): a world-space canvas, 100 canvas units per metre."""
    return obj(name, pos=pos, scale=0.01, layer="UI", components=[
        comp("Canvas", {"renderMode": "WorldSpace"}),
        comp("RectTransform", {"sizeDelta": list(size)}),
    ], children=[
        ui("Text", stretch(), [text(s, font, color, "MiddleCenter", 4, outline_color=outline_color)]),
    ])


# ---- files of the result screens besides the level base -------------------------------------

def _keys(values, ease=0.0):
    out = []
    for t, v in values:
        k = {"time": t, "value": list(v)}
        if ease:
            k["easeIn"] = ease
            k["easeOut"] = ease
        out.append(k)
    return out


def _controller(state, length, loop, curves):
    return {"states": [{"name": state, "clip": {"length": length, "loop": loop, "curves": curves}}]}


def result_animation_files():
    # The chevrons beside a rewarded claim close in on it and back.
    nudge = _controller("Nudge", 0.8, True, [{"path": "", "scale": _keys(
        [(0.0, (1, 1, 1)), (0.4, (0.91, 0.91, 1)), (0.8, (1, 1, 1))], 1.0)}])
    # The fail screen's plain button shows up two seconds after the rewarded offer, with a pop.
    late_pop = _controller("LatePop", 2.25, False, [{"path": "", "scale": _keys(
        [(0.0, (0, 0, 0)), (2.0, (0, 0, 0)), (2.001, (0.3, 0.3, 0.3)), (2.17, (1.08, 1.08, 1)),
         (2.25, (1, 1, 1))])}])
    # Sun-bursts turn slowly (a third of a turn per key keeps every step under half a turn).
    spin_clip = _controller("Spin", 18.0, True, [{"path": "", "rotation": _keys(
        [(0.0, (0, 0, 0)), (6.0, (0, 0, -120)), (12.0, (0, 0, -240)), (18.0, (0, 0, -360))])}])
    return {
        "animations/ui_result_nudge.controller.json": nudge,
        "animations/ui_result_late_pop.controller.json": late_pop,
        "animations/ui_result_spin.controller.json": spin_clip,
    }


def extra_files():
    """Files of the result screens that the level base refers to, by path under assets/."""
    files = result_animation_files()
    files["resources/UI/BurstCoin.json"] = burst_coin_prefab()
    return files


def main():
    import gen_common
    for rel, data in sorted(extra_files().items()):
        gen_common.write_json(rel, data)
    print("gen_ui: %d files, %d changed" % (len(gen_common.written), len(gen_common.changed)))
    for rel in gen_common.changed:
        print("  wrote assets/" + rel)


if __name__ == "__main__":
    main()
