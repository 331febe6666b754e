"""The level's screens: the HUD canvas with the pre-run, in-run and result panels, the scene
transition cover and the loading cover.

    python3 tools/gen_content.py    # writes the level base (Common/LevelBase) with this canvas
    python3 tools/gen_ui.py         # writes the result screens' own files (animations, the coin)

The canvas also places the HUD prefabs made by tools/gen_hud.py (UI/Hud*, UI/LeaderBoard) where
their notes say. The pictures of the result screens (weapons, backgrounds, the video badge) are
drawn by the game itself (src/ui/WinUI_sprites.cpp) and named here.

Layout units are reference pixels of a 1080 x 1920 portrait canvas matched on width (the
CanvasScaler), so a 540 x 960 window shows everything at half size. Decorative graphics do
not take raycasts: only buttons (and the full-screen tap area under everything) catch the
finger, so a tap anywhere that is not a button starts the run.
"""

from gen_nodes import comp, obj, prefab_node, rect, ref, ui

WHITE = "#ffffff"
DARK = "#14213dcc"       # translucent navy behind HUD widgets
OUTLINE = "#10172af0"
YELLOW = "#ffd23f"
GREEN = "#3ddc84"
ORANGE = "#ff8a1f"
RED = "#ff3b3b"
BLUE = "#2f80ed"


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


def toggle(name, anchor, pos, ids, on=False, size=(200, 110), speed=5.0, caption=None, id=None, active=None):
    """An on/off switch (ToggleController): a green or grey pill with a white handle that slides
    across when it is tapped or flicked. `ids` hands out the local ids of its parts; the switch's
    object gets id `id` (or a new one), so a screen can reference its ToggleController through it.
    `caption`, when given, is a label to the left of the switch."""
    if id is None:
        id = ids()
    bg, rt, handle_rt = ids(), ids(), ids()
    knob = size[1] - 22
    handle_rect = rect((0.5, 0.5), (0, 0), (knob, knob))
    handle_rect["id"] = handle_rt
    kids = [ui("Handle", handle_rect, [image(WHITE, "circle", raycast=True), comp("ToggleButton")], [
        ui("Shade", rect((0.5, 0.5), (0, -5), (knob - 14, knob - 14)), [image("#00000018", "circle")]),
    ])]
    if caption:
        kids.append(label("Caption", caption, (0, 0.5), (-24, 0), (360, size[1]), 52, WHITE, "MiddleRight",
                          pivot=(1, 0.5)))
    own_rect = rect(anchor, pos, size)
    own_rect["id"] = rt
    return ui(name, own_rect, [
        image(WHITE, "toggle_on" if on else "toggle_off", "Sliced", raycast=True, id=bg),
        comp("ToggleController", {"isOn": on, "toggleOnBGImage": "toggle_on", "toggleOffBGImage": "toggle_off",
                                  "toggleBgImage": ref(bg), "toggle": ref(rt), "handle": ref(handle_rt),
                                  "speed": speed}),
        comp("Button", {"onClickTarget": ref(id), "onClickMethods": ["Switching"], "pressedColor": "#e0e0e0ff",
                        "pressedScale": 0.96}),
    ], kids, id=id, active=active)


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


def tap_to_play(id, player_id, coin_text_id):
    return ui("TapToPlay", stretch(), [], [
        # Under everything: a tap anywhere (not on a button) starts the run.
        ui("PlayArea", stretch(), [
            image("#ffffff00", raycast=True),
            comp("Button", {"onClickTarget": ref(player_id), "onClickMethods": ["PlayButton"],
                            "pressedScale": 1.0, "pressedColor": "#ffffffff", "fadeDuration": 0}),
        ]),
        ui("Title", rect((0.5, 0.46), (0, 0), (1000, 170)), [comp("Animator", {"controller": "ui_pulse"})], [
            label("Shadow", "TAP TO PLAY", (0.5, 0.5), (0, -8), (1000, 170), 118, "#14213d80", outline=0,
                  shadow=None),
            label("Text", "TAP TO PLAY", (0.5, 0.5), (0, 0), (1000, 170), 118, WHITE, outline=7, shadow=None),
        ]),
        # The steering hint sits above the upgrade cards along the bottom edge.
        prefab_node("UI/HudFinger", overrides=[
            {"path": "", "component": "RectTransform", "fields": {"anchorMin": [0.5, 0.325], "anchorMax": [0.5, 0.325]}}]),
        label("Hint", "DRAG TO STEER", (0.5, 0.395), (0, 0), (800, 80), 50, "#ffffffe6", outline=3),
        sound_switch(),
        # The upgrade cards (tools/gen_shop.py); last, so their finger hint covers the rest.
        prefab_node("UI/Upgrades", overrides=[
            {"path": "", "component": "UpgradeSystem", "fields": {"_coinText": ref(coin_text_id)}}]),
    ], id=id)


# Local ids of the sound switch's parts, above the result screens' ids.
SOUND_SWITCH_ID_START = 1900


def sound_switch():
    """The pre-run screen's sound switch (SoundSwitch over a ToggleController): on plays sound
    and music, off mutes them; the setting is saved."""
    counter = iter(range(SOUND_SWITCH_ID_START, SOUND_SWITCH_ID_START + 10))
    node = toggle("SoundSwitch", (0, 1), (350, -76), lambda: next(counter), on=True, size=(170, 96),
                  caption="SOUND")
    node["components"].append(comp("SoundSwitch"))
    return node


def shop_button(id, ui_manager_id):
    """The shop's entry on the pre-run screen."""
    bag = [
        ui("Handle", rect((0.5, 0.5), (0, 26), (70, 70)), [image(WHITE, "ring")]),
        ui("Bag", rect((0.5, 0.5), (0, -14), (92, 78)), [image(WHITE, "rounded", "Sliced", ppu=2.5)]),
        ui("Star", rect((0.5, 0.5), (0, -14), (44, 44)), [image(ORANGE, "star")]),
    ]
    return ui("ShopButton", rect((0, 0), (150, 405), (1, 1)), [], [
        ui("Button", rect((0.5, 0.5), (0, 0), (176, 176)), [image(ORANGE, "circle", raycast=True),
                                                            click(ui_manager_id, "OpenShopUI", 0.9)],
           [ui("Rim", stretch(), [image("#ffffffcc", "ring")]), ui("Icon", stretch(), [], bag)]),
        label("Caption", "SHOP", (0.5, 0.5), (0, -120), (260, 70), 46, WHITE, outline=3),
    ], id=id)


def shop_panel(id, ui_manager_id, preview_id=None):
    """The shop (tools/gen_shop.py). Active in the file: the soldier collects its skin buttons
    when the level is made; the screen flow hides it until the shop button opens it."""
    n = prefab_node("UI/Shop", name="ShopPanel", id=id, overrides=[
        {"path": "ShopBackButton", "component": "Button", "fields": {"onClickTarget": ref(ui_manager_id)}}])
    if preview_id is not None:
        # The 3D preview models (Shop/Preview in the level base), one per shop weapon.
        n["overrides"].append({"path": "WeaponPanel", "component": "WeaponGroup", "fields": {
            "_3dWeaponArray": [ref(preview_id, "Gun%d" % k) for k in range(WEAPONS)]}})
    return n


WEAPON_TIERS = 22
WEAPON_CARDS = 19  # the weapon pictures of the shop and the win screen (weapon_card_<n>)


def weapon_card(tier):
    return "weapon_card_%d" % round(tier * (WEAPON_CARDS - 1) / (WEAPON_TIERS - 1))


def weapon_bar(id):
    """The weapon bar (WeaponProgressUI): the current weapon's picture on the left, the bar of
    its attachments, the next weapon's picture on the right (or the MAX badge at the level's top
    weapon, with the FEVER badge as the last entry), and the fever bar shown for 5 s when the
    fever opens."""
    current = [ui("Icon%d" % k, rect((0.5, 0.5), (0, 0), (150, 78)), [image(WHITE, weapon_card(k), preserve=True)],
                  active=(k == 0)) for k in range(WEAPON_TIERS)]
    nxt = [ui("Icon%d" % k, rect((0.5, 0.5), (0, 0), (120, 62)), [image("#ffffffb0", weapon_card(k), preserve=True)],
              active=(k == 1)) for k in range(WEAPON_TIERS)]
    maxed = [label("Max%d" % k, "MAX", (0.5, 0.5), (0, 0), (120, 62), 46, YELLOW, outline=4) for k in range(WEAPON_TIERS)]
    for m in maxed:
        m["active"] = False
    badge = pill("FeverBadge", (0.5, 0.5), (0, 0), (130, 60), ORANGE, active=False, children=[
        label("Text", "FEVER", (0.5, 0.5), (0, 2), (130, 60), 34, WHITE, outline=3)])
    up = nxt + maxed + [badge]
    fields = {
        "_weaponBarFill": ref(id, "Slot/Fill"),
        "_downWeaponSprites": [ref(id, "Current/Icon%d" % k) for k in range(WEAPON_TIERS)],
        "_upWeaponSprites": [ref(id, "Next/%s" % n["name"]) for n in up],
        "_feverBarUI": ref(id, "Slot/FeverBar"),
    }
    bar = pill("WeaponBar", (0.5, 1), (0, -215), (680, 104), DARK, id=id, children=[
        prefab_node("UI/HudArtan", name="IconBack", overrides=[
            {"path": "", "component": "RectTransform", "fields": {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
                                                                 "anchoredPosition": [56, 0]}}]),
        # The gun pictures are dark: each sits on a light plate so it reads on the dark bar.
        ui("Current", rect((0, 0.5), (150, 0), (150, 78)), [], [
            pill("Plate", (0.5, 0.5), (0, 0), (150, 80), "#e8f1ffe0")] + current),
        pill("Slot", (0.5, 0.5), (20, 0), (330, 48), "#ffffff30", children=[
            ui("Fill", stretch(8, 8, 8, 8), [image(YELLOW, fill=0.0)]),
            pill("FeverBar", (0.5, 0.5), (0, 0), (330, 48), ORANGE, active=False, children=[
                label("Text", "FEVER x5", (0.5, 0.5), (0, 2), (330, 48), 38, WHITE, outline=3)]),
        ]),
        ui("Next", rect((1, 0.5), (-80, 0), (130, 70)), [], [
            pill("Plate", (0.5, 0.5), (0, 0), (130, 68), "#e8f1ff90")] + up),
    ])
    bar["components"].append(comp("WeaponProgressUI", fields))
    return bar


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
# The first result panel (FirstUI) holds the win content (WinHolder: title, chapter bar, the
# weapon-unlock chest card and the claim layouts) and the fail content (LoseHolder); the
# earnings row between them is shared. The second panel (SecondUI) follows the coin burst with
# the score and CONTINUE, or RETRY. The new-weapon reward screen and the leaderboard sit above
# both, the coin burst above everything.
#
# The panels are laid out from the middle of the screen (y offsets in reference units), so a
# taller phone gets more room around them.
#
# Buttons have stable names for the autopilot: ClaimMultiButton, ClaimButton,
# DynamicClaimMultiButton, DynamicClaimButton (win), FailClaimMultiButton, NoThanksButton
# (fail), ContinueButton, RetryButton (second panel), TakeWeaponButton, RewardNoThanksButton
# (reward screen); the leaderboard's own is NextButton.


GOLD = "#ffcf33"
DIM = "#0b1226c0"
MID = (0.5, 0.5)
ZONES = [(-350, -285, 2), (-285, -96, 3), (-96, 96, 5), (96, 285, 3), (285, 350, 2)]
ZONE_COLORS = {2: ORANGE, 3: YELLOW, 5: GREEN}
WEAPONS = 19          # weapons the unlock bar can fill towards (index 0 to 18)
WEAPON_BACKGROUNDS = 9

# Heights of the first result panel, from the middle of the screen.
TITLE_Y = 745         # the ribbon; the chapter bar (HudChapterBar) sits at 560 below it
CARD_Y = 280          # chest card (win) / badge (fail)
REWARD_Y = 0          # the shared earnings row
CLAIM_Y = -230        # the rewarded claim of the fixed layout and of the fail screen
PLAIN_Y = -420        # the plain claim
BAR_Y = -200          # the moving-arrow bar
DYN_CLAIM_Y = -370
DYN_PLAIN_Y = -545


def at(y, size, x=0):
    return rect(MID, (x, y), size)


def click(target_id, method, pressed=0.92):
    return comp("Button", {"onClickTarget": ref(target_id), "onClickMethods": [method],
                           "pressedColor": "#d0d0d0ff", "pressedScale": pressed})


def ad_badge(pos, size=112):
    return ui("AdBadge", rect(MID, pos, (size, size)), [image(WHITE, "claim_ad", preserve=True)])


def sun_burst(y, scale=1.0, id=None, name="SunBurst"):
    """The turning sun-burst of the HUD (RotateSun) behind a reward."""
    over = [{"path": "", "component": "RectTransform", "fields": {"anchorMin": [0.5, 0.5],
                                                                "anchorMax": [0.5, 0.5],
                                                                "anchoredPosition": [0, y]}}]
    n = prefab_node("UI/HudSunBurst", name=name, id=id, overrides=over)
    if scale != 1.0:
        n["scale"] = scale
    return n


def ribbon(title, y, color, width=920):
    return ui("Ribbon", at(y, (width, 190)), [image(color, "rounded", "Sliced")], [
        ui("Shade", rect((0.5, 0), (0, 22), (width - 40, 30)), [image("#00000030", "pill", "Sliced")]),
        label("Title", title, MID, (0, 8), (width - 40, 170), 96, WHITE, outline=7, shadow=(0, -7)),
    ])


def stars(y):
    # Narrow enough to stay clear of the coin counter in the top right corner.
    return ui("Stars", at(y, (400, 130)), [], [
        ui("S1", rect(MID, (-112, -10), (92, 92)), [image(GOLD, "star")], rot=(0, 0, 14)),
        ui("S2", rect(MID, (0, 10), (124, 124)), [image(GOLD, "star")]),
        ui("S3", rect(MID, (112, -10), (92, 92)), [image(GOLD, "star")], rot=(0, 0, -14)),
    ])


def chapter_bar(id):
    return prefab_node("UI/HudChapterBar", id=id)


def big_claim(name, y, target_id, method, caption, extra=None, id=None, sub=None, color=GREEN):
    """The rewarded claim: a big green pill with the video badge."""
    kids = [
        ui("Shade", rect((0.5, 0), (0, 26), (640, 40)), [image("#00000028", "pill", "Sliced")]),
        ad_badge((-250, 4)),
        label("Label", caption, MID, (50, 30 if (extra or sub) else 4), (520, 100), 80, WHITE, outline=6),
    ]
    if sub:
        kids.append(label("Sub", sub, MID, (50, -46), (520, 70), 42, "#ffffffe0", outline=3, shadow=None))
    kids += extra or []
    return ui(name, at(y, (720, 200)), [image(color, "pill", "Sliced", raycast=True), click(target_id, method)],
              kids, id=id)


def coin_amount(text_id, pos, font=56, coin=64, color=WHITE):
    """A coin icon followed by an amount, left-aligned from `pos`."""
    return [
        ui("Coin", rect(MID, (pos[0] - coin * 0.5 - 8, pos[1]), (coin, coin)), [image(WHITE, "coin", preserve=True)]),
        ui("Amount", rect(MID, (pos[0] + 150, pos[1] + 2), (300, coin + 10)),
           [text("0", font, color, "MiddleLeft", 4, id=text_id, shadow=(0, -4))]),
    ]


def no_thanks(name, y, target_id, method, id=None, active=None, extra=None, caption="NO THANKS",
              components=None, width=480):
    kids = [label("Label", caption, MID, (0, 2) if not extra else (-85, 2), (width - 40, 100), 54,
                  "#ffffffd8", outline=3, shadow=None)]
    return ui(name, at(y, (width, 116)), [image("#ffffff26", "pill", "Sliced", raycast=True),
                                          click(target_id, method, 0.94)] + (components or []),
              kids + (extra or []), id=id, active=active)


def arrow_hint(y, id=None):
    """Two chevrons on either side of the rewarded claim, nudging towards it."""
    return ui("ArrowHint", at(y, (1000, 200)), [comp("Animator", {"controller": "ui_result_nudge"})], [
        ui("Left", rect(MID, (-445, 0), (90, 90)), [image(YELLOW, "chevron")]),
        ui("Right", rect(MID, (445, 0), (90, 90)), [image(YELLOW, "chevron")], rot=(0, 0, 180)),
    ], id=id)


def chest_card(ids):
    """The weapon-unlock card: the next weapon fills in colour over its silhouette."""
    return ui("ChestCard", at(CARD_Y, (720, 360)), [image("#14213de0", "rounded", "Sliced")], [
        label("Title", "NEW WEAPON", (0.5, 1), (0, -46), (600, 70), 50, YELLOW, outline=3, shadow=None),
        ui("BgBlack", rect(MID, (0, -6), (420, 240)), [image("#ffffff14", "glow", id=ids["bgBlack"])]),
        ui("Bg", rect(MID, (0, -6), (520, 300)), [image("#ffd23fb0", "glow", id=ids["bg"])], active=False),
        ui("StarBlack", rect((0, 1), (70, -60), (80, 80)), [image("#ffffff40", "star", id=ids["starBlack"])]),
        ui("Star", rect((0, 1), (70, -60), (96, 96)), [image(GOLD, "star", id=ids["star"])], active=False),
        ui("WeaponBlack", rect(MID, (0, -4), (440, 220)), [
            image(WHITE, "weapon_card_0_black", preserve=True, id=ids["weaponBlack"])]),
        ui("Weapon", rect(MID, (0, -4), (440, 220)), [
            image(WHITE, "weapon_card_0", fill=0.0, preserve=True, id=ids["weapon"])]),
        pill("Progress", (0.5, 0), (0, 40), (240, 70), "#0b1226e0", children=[
            ui("Text", stretch(), [text("%0", 46, WHITE, "MiddleCenter", 3, id=ids["giftText"])]),
        ]),
    ], id=ids["card"])


def multiplier_bar(ids):
    """The moving-arrow claim: zones x2 x3 x5 x3 x2 across 700 units, the arrow riding above."""
    zones = []
    for lo, hi, m in ZONES:
        w = hi - lo
        zones.append(ui("X%d_%d" % (m, lo), rect(MID, ((lo + hi) / 2.0, 0), (w - 6, 84)),
                        [image(ZONE_COLORS[m], "rounded", "Sliced", ppu=3)], [
            label("Label", "x%d" % m, MID, (0, 2), (w, 80), 40 if w < 100 else 58, WHITE, outline=4, shadow=None),
        ]))
    return ui("MultiplierBar", at(BAR_Y, (740, 118)), [image("#0b1226e6", "pill", "Sliced")], zones + [
        ui("Arrow", rect(MID, (0, 90), (84, 84)), [], [
            ui("Outline", stretch(-8, -8, -8, -8), [image("#10172a", "arrow")], rot=(0, 0, -90)),
            ui("Fill", stretch(), [image(WHITE, "arrow")], rot=(0, 0, -90)),
        ], id=ids["arrow"]),
    ])


def first_ui(i, ui_manager_id, fail_id):
    fixed_claim = ui("NormalModeClaim", stretch(), [], [
        arrow_hint(CLAIM_Y, id=i["arrowHint"]),
        big_claim("ClaimMultiButton", CLAIM_Y, ui_manager_id, "ClickMultipleGold", "CLAIM x5",
                  extra=coin_amount(i["failMultiCoin"], (26, -44), 52, 58) + [
                      ui("MultiMoneyPoint", rect(MID, (0, 0), (10, 10)), id=i["multiPoint"])]),
        no_thanks("ClaimButton", PLAIN_Y, ui_manager_id, "ClickNormalGold", id=i["normalClaim"], active=False),
    ], id=i["normalMode"])
    dynamic_claim = ui("DynamicModeClaim", stretch(), [], [
        multiplier_bar(i),
        big_claim("DynamicClaimMultiButton", DYN_CLAIM_Y, ui_manager_id, "NewMultipleClick", "CLAIM",
                  extra=coin_amount(i["dynamicText"], (26, -44), 52, 58) + [
                      ui("MultiMoneyPoint", rect(MID, (0, 0), (10, 10)))]),
        no_thanks("DynamicClaimButton", DYN_PLAIN_Y, ui_manager_id, "NewNormalClick", id=i["dynamicClaim"],
                  active=False, width=560, extra=coin_amount(i["failDynamicNormalCoin"], (165, 0), 48, 50) + [
                      ui("NormalMoneyPoint", rect(MID, (0, 0), (10, 10)), id=i["normalPoint"])]),
    ], id=i["dynamicMode"], active=False)
    win_holder = ui("WinHolder", stretch(), [], [
        sun_burst(TITLE_Y, 1.1, id=i["winSun"]),
        stars(TITLE_Y + 100),
        ribbon("LEVEL COMPLETE!", TITLE_Y, "#2fb85a"),
        chapter_bar(i["chapterWin"]),
        chest_card(i),
        fixed_claim,
        dynamic_claim,
    ], id=i["firstWin"], active=False)
    lose_holder = ui("LoseHolder", stretch(), [], [
        ribbon("LEVEL FAILED", TITLE_Y, "#e5484d"),
        chapter_bar(i["chapterLose"]),
        # The weapon unlock bar (tools/gen_shop.py) where the win content has its chest card.
        prefab_node("UI/WeaponUnlockCard"),
        arrow_hint(CLAIM_Y, id=i["failArrow"]),
        big_claim("FailClaimMultiButton", CLAIM_Y, fail_id, "ClickMultipleGold", "CLAIM x5", sub="WATCH A VIDEO"),
        no_thanks("NoThanksButton", PLAIN_Y, fail_id, "RestartButton",
                  components=[comp("Animator", {"controller": "ui_result_late_pop"})]),
    ], id=i["firstLose"], active=False)
    reward_row = ui("RewardRow", at(REWARD_Y, (560, 130)), [image("#0b1226d0", "pill", "Sliced")], [
        label("Caption", "REWARD", (0.5, 1), (0, 4), (400, 60), 40, YELLOW, outline=3, tid=i["rewardCaption"]),
    ] + coin_amount(i["failNormalCoin"], (-40, -6), 78, 96))
    return ui("FirstUI", stretch(), [image(DIM, raycast=True, id=i["dim"])],
              [win_holder, lose_holder, reward_row], id=i["firstUI"], active=False)


def big_button(name, y, color, caption, target_id, method, chevron=False):
    kids = [
        ui("Shade", rect((0.5, 0), (0, 26), (580, 40)), [image("#00000028", "pill", "Sliced")]),
        label("Label", caption, MID, (-30 if chevron else 0, 6), (520, 120), 96, WHITE, outline=6),
    ]
    if chevron:
        kids.append(ui("Chevron", rect(MID, (150, 6), (80, 80)), [image(WHITE, "chevron")]))
    return ui(name, at(y, (640, 190)), [image(color, "pill", "Sliced", raycast=True), click(target_id, method)], kids)


def second_ui(i, ui_manager_id):
    # The score pane, smaller and higher than its notes say, makes room for the weapon unlock bar
    # (tools/gen_shop.py) that fills its third for this win.
    score = prefab_node("UI/HudScoreBoard", id=i["scoreBoard"], overrides=[
        {"path": "", "component": "RectTransform", "fields": {"anchoredPosition": [0, 262]}}])
    score["scale"] = 0.8
    unlock = prefab_node("UI/WeaponUnlockBar", overrides=[
        {"path": "", "component": "RectTransform", "fields": {"anchoredPosition": [0, -285]}}])
    unlock["scale"] = 0.86
    win = ui("WinHolder", stretch(), [], [
        sun_burst(120, 1.3),
        ribbon("VICTORY!", 640, "#2fb85a"),
        score,
        label("Sub", "COINS COLLECTED!", MID, (0, -40), (900, 70), 50, WHITE, outline=5),
        unlock,
        big_button("ContinueButton", -590, GREEN, "NEXT", ui_manager_id, "ContinueButtonClick", chevron=True),
    ], id=i["secondWin"], active=False)
    lose = ui("LoseHolder", stretch(), [], [
        ribbon("DEFEATED", 620, "#e5484d"),
        label("Sub", "Every hero falls once.\nGet back out there!", MID, (0, 330), (900, 220), 62, WHITE, outline=4),
        prefab_node("UI/WeaponUnlockBar"),
        big_button("RetryButton", -380, ORANGE, "RETRY", ui_manager_id, "RestartButton"),
    ], id=i["secondLose"], active=False)
    return ui("SecondUI", stretch(), [image(DIM, raycast=True)], [win, lose], id=i["secondUI"], active=False)


def reward_screen(i, ui_manager_id):
    """The new-weapon card after the leaderboard of a win that completed a weapon."""
    gun_y = 150
    guns = [ui("Gun%d" % (n + 1), rect(MID, (0, 0), (860, 430)), [image(WHITE, "weapon_card_%d" % n, preserve=True)],
               id=i["gun%d" % n], active=False) for n in range(WEAPONS)]
    take = ui("TakeWeaponButton", at(-330, (720, 200)), [
        image(GREEN, "pill", "Sliced", raycast=True), click(ui_manager_id, "ClickWeaponReward")], [
        ui("Shade", rect((0.5, 0), (0, 26), (640, 40)), [image("#00000028", "pill", "Sliced")]),
        ui("WithAd", stretch(), [], [
            ad_badge((-230, 4)),
            label("Label", "GET IT", MID, (50, 4), (520, 110), 86, WHITE, outline=6),
        ], id=i["remoteOpen"]),
        ui("Free", stretch(), [], [
            label("Label", "GET IT FREE", MID, (0, 4), (660, 110), 86, WHITE, outline=6),
        ], id=i["remoteFalse"], active=False),
    ], id=i["take"])
    skip = no_thanks("RewardNoThanksButton", -520, ui_manager_id, "ClickNormalGold", id=i["rewardSkip"])
    return ui("RewardScreen", stretch(), [image("#0b1226f0", raycast=True)], [
        ui("Background", at(gun_y, (1250, 1250)), [image(WHITE, "weapon_bg_0", id=i["bgRenderer"])]),
        sun_burst(gun_y, 1.15, id=i["rewardSun"]),
        ribbon("NEW WEAPON!", TITLE_Y, "#f39c12"),
        ui("Guns", at(gun_y, (860, 430)), [], guns),
        pill("Progress", MID, (0, -130), (260, 80), "#0b1226e0", children=[
            ui("Text", stretch(), [text("%100", 50, WHITE, "MiddleCenter", 3, id=i["rewardText"])]),
        ]),
        take,
        skip,
    ], id=i["reward"], active=False)


def leader_board(i):
    """The leaderboard after a win (its panel hides itself until the win screen opens it)."""
    return prefab_node("UI/LeaderBoard", id=i["leaderBoard"], overrides=[
        {"path": "", "component": "LeaderBoard", "fields": {"beforeLeaderCanvas": ref(i["secondUI"])}}])


def coin_burst(i, coin_bar_id):
    """The coins of a claim scatter around the claim button, then fly into the coin counter."""
    import math
    import random
    rnd = random.Random(61)
    points = []
    for k in range(12):
        a = 2 * math.pi * k / 12 + rnd.uniform(-0.18, 0.18)
        rad = rnd.uniform(170, 260)
        points.append(ui("Scatter%d" % k, rect(MID, (rad * math.cos(a), PLAIN_Y + rad * math.sin(a) * 0.8), (10, 10)),
                         id=i["scatter%d" % k], rot=(0, 0, rnd.uniform(-60, 60))))
    start = ui("StartPoint", rect(MID, (0, PLAIN_Y), (10, 10)), id=i["burstStart"])
    return ui("CoinBurst", stretch(), [comp("CoinExplotion", {
        "startPos": ref(i["burstStart"]), "endPos": ref(coin_bar_id, "CoinIcon"),
        "dagilma": [ref(i["scatter%d" % k]) for k in range(12)],
        "moneyPrefab": {"prefab": "UI/BurstCoin"}, "easeType": "OutCubic"})], [start] + points)


def burst_coin_prefab():
    return {"root": ui("BurstCoin", rect(MID, (0, 0), (104, 104)), [image(WHITE, "coin", preserve=True)])}


def win_ui_fields(i):
    sprites = []
    for n in range(WEAPONS):
        sprites += ["weapon_card_%d" % n, "weapon_card_%d_black" % n]
    return {
        "_collectSprites": sprites,
        "_weaponImage": ref(i["weapon"]), "_weaponBlackImage": ref(i["weaponBlack"]),
        "_starImage": ref(i["star"]), "_starBlackImage": ref(i["starBlack"]),
        "_bgImage": ref(i["bg"]), "_bgBlackImage": ref(i["bgBlack"]),
        "_normalButton": ref(i["firstWin"], "NormalModeClaim/ClaimMultiButton"),
        "_successWeapon": ref(i["reward"], "Ribbon"),
        "_normalWinButton": ref(i["card"]), "_rewardWinButton": ref(i["reward"]),
        "_normalWinGiftAmoutText": ref(i["giftText"]), "_rewardWinGiftAmoutText": ref(i["rewardText"]),
        "_normalCoinArray": [ref(i["failNormalCoin"])], "_multipleCoin": ref(i["failMultiCoin"]),
        "_delayOpenText": [ref(i["take"]), ref(i["rewardSkip"])],
        "_RemoteOpen": ref(i["remoteOpen"]), "_RemoteFalse": ref(i["remoteFalse"]),
        "_backGround": ref(i["bgRenderer"]), "_backGroundColor": "#ffffff",
        "_weaponBGSprites": ["weapon_bg_%d" % k for k in range(WEAPON_BACKGROUNDS)],
        "_sunRotate": ref(i["rewardSun"], "Rays"), "winBg": ref(i["dim"]),
        "guns3D": [ref(i["gun%d" % n]) for n in range(WEAPONS)],
        "_coinBarText": ref(i["coinText"]),
        "arrow": ref(i["arrowHint"]),
        "_normalMoneyTranform": ref(i["normalPoint"]), "_multiMoneyTranform": ref(i["multiPoint"]),
        "_arrow": ref(i["arrow"]), "_dynamicText": ref(i["dynamicText"]),
        "_normalModeClaim": ref(i["normalMode"]), "_dynamicModeClaim": ref(i["dynamicMode"]),
        "delayTime": 0.5,
    }


def fail_ui_fields(i):
    return {"arrow": ref(i["failArrow"]), "_multipleCoin": ref(i["failMultiCoin"]),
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
                 "burstStart", "failScreen", "winSun", "chapterWin", "chapterLose", "scoreBoard", "leaderBoard",
                 "notifications", "banner", "artan"] + ["gun%d" % n for n in range(WEAPONS)] +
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
        tap_to_play(i["tapToPlay"], player_id, i["coinText"]),
        prefab_node("UI/HudProgressBar", id=i["progress"]),
        prefab_node("UI/HudDayText", id=i["dayObj"]),
        weapon_bar(i["weaponBar"]),
        crosshair(i["crosshair"]),
        prefab_node("UI/HudNotifications", id=i["notifications"]),
        fear_mode(i["fear"]),
        shop_button(i["shopButton"], um),
        ad_boost(i["adBoost"], um),
        shop_panel(i["shopPanel"], um, i.get("shopPreview")),
        # Over the shop, which shows the balance it spends.
        coin_bar(i["coinBar"], i["coinText"]),
        first_ui(i, um, i["failScreen"]),
        second_ui(i, um),
        reward_screen(i, um),
        leader_board(i),
        # Backdrops of the result screens that no layout shows (the reward screen switches the
        # win backdrop's image off).
        ui("WinUI", stretch(), [image("#0b1226a0")], [], id=i["winUI"], active=False),
        ui("FailUI", stretch(), [image("#2a0b0ba0")], [], id=i["failUI"], active=False),
        obj("FailScreen", id=i["failScreen"], components=[comp("RectTransform", {"anchorMin": [0, 0],
            "anchorMax": [1, 1], "sizeDelta": [0, 0]}), comp("FailUI", fail_ui_fields(i))]),
        # The backdrop of the banner ad; shown only by builds that show banners.
        dict(prefab_node("UI/HudBanner", name="BannerBackdrop", id=i["banner"]), active=False),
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
        "_levelBarFill": ref(i["progress"], "Track"),
        "_levelBarSeperator": ref(i["progress"], "Step1"),
        "_currentLevelText": ref(i["progress"], "Title"),
        "_nextLevelText": ref(i["progress"], "Step2/Number"),
        "_collectCoinText": ref(i["rewardCaption"]),
        "_coinText": ref(i["coinText"]),
        "_currentDayText": ref(i["dayObj"]),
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
        comp("WinUI", win_ui_fields(i)),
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
        comp("Animator", {"controller": "ui_loading_cover"}),
    ], children=[
        ui("Cover", stretch(), [image("#1d4fa3", raycast=True)], [
            ui("Glow", rect((0.5, 0.55), (0, 0), (1200, 1200)), [image("#3b8ff080", "glow")]),
            label("Text", "LOADING...", (0.5, 0.5), (0, 0), (900, 160), 110, WHITE, outline=6),
            pill("Bar", (0.5, 0.42), (0, 0), (600, 40), "#ffffff40", children=[
                ui("Fill", stretch(6, 6, 6, 6), [image(YELLOW, fill=0.6)]),
            ]),
        ]),
    ])


def loading_panel(ids):
    """The first level scene's loading panel: the bar fills in 3 s while the frame rate is
    measured (LoadingPanel). Drawn over everything, the HUD and the pre-run screen included."""
    panel, bar, fill = ids(), ids(), ids()
    tips = "Drag to steer - your soldier fires on his own"
    return obj("LoadingPanel", layer="UI", components=[
        comp("Canvas", {"renderMode": "ScreenSpaceOverlay", "sortingOrder": 45}),
        comp("CanvasScaler", {"referenceResolution": [1080, 1920]}),
        comp("LoadingPanel", {"loadingPanel": ref(panel), "loadingbar": ref(bar)}),
    ], children=[
        ui("Panel", stretch(), [image("#173f86", raycast=True)], [
            ui("Glow", rect((0.5, 0.62), (0, 0), (1500, 1500)), [image("#3b8ff0a0", "glow")]),
            ui("Ground", rect((0.5, 0), (0, 260), (1400, 520)), [image("#0f2d63")]),
            ui("Stripe", rect((0.5, 0), (0, 520), (1400, 18)), [image(YELLOW)]),
            label("Logo", "TOLVANE", (0.5, 0.64), (0, 0), (1000, 220), 160, WHITE, outline=9),
            label("Sub", "Get ready, soldier!", (0.5, 0.56), (0, 0), (900, 100), 62, YELLOW, outline=5),
            label("Loading", "LOADING", (0.5, 0.36), (0, 70), (700, 90), 58, WHITE, outline=5),
            ui("Track", rect((0.5, 0.36), (0, 0), (760, 64)), [
                image("#0b1f47", "pill", "Sliced"),
                comp("Slider", {"minValue": 0, "maxValue": 100, "value": 0, "interactable": False,
                                "fillRect": ref(fill)}),
            ], [
                ui("FillArea", stretch(10, 10, 10, 10), [], [
                    ui("Fill", comp("RectTransform", {"anchorMin": [0, 0], "anchorMax": [0, 1],
                                                      "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}),
                       [image(YELLOW, "pill", "Sliced")], id=fill),
                ]),
            ], id=bar),
            label("Tip", tips, (0.5, 0.305), (0, 0), (980, 80), 40, "#cfe3ff", outline=3),
        ], id=panel),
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
    # The fail screen's plain button shows up two seconds after the panel has come in (0.8 s),
    # with a pop, as the win screen's plain claim does.
    late_pop = _controller("LatePop", 3.05, False, [{"path": "", "scale": _keys(
        [(0.0, (0, 0, 0)), (2.8, (0, 0, 0)), (2.801, (0.3, 0.3, 0.3)), (2.97, (1.08, 1.08, 1)),
         (3.05, (1, 1, 1))])}])
    # The loading cover of later level scenes (loadingControl) stands for half a second while the
    # scene settles, then shrinks away and leaves the screen to the pre-run layout.
    cover_out = _controller("CoverOut", 0.8, False, [{"path": "Cover", "scale": _keys(
        [(0.0, (1, 1, 1)), (0.5, (1, 1, 1)), (0.8, (0, 0, 1))])}])
    return {
        "animations/ui_loading_cover.controller.json": cover_out,
        "animations/ui_result_nudge.controller.json": nudge,
        "animations/ui_result_late_pop.controller.json": late_pop,
    }


def extra_files():
    """Files of the result screens that the level base refers to, by path under assets/."""
    files = result_animation_files()
    files["resources/UI/BurstCoin.json"] = burst_coin_prefab()
    return files


def main(argv):
    """python3 tools/gen_ui.py [--list]: writes the files above (the level base itself is written
    by tools/gen_content.py through hud_canvas)."""
    import gen_common
    return gen_common.run("gen_ui", extra_files(), argv)


if __name__ == "__main__":
    import sys
    sys.exit(main(sys.argv[1:]))
