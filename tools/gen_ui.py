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
    bag = [
        ui("Handle", rect((0.5, 0.5), (0, 26), (70, 70)), [image(WHITE, "ring")]),
        ui("Bag", rect((0.5, 0.5), (0, -14), (92, 78)), [image(WHITE, "rounded", "Sliced", ppu=2.5)]),
        ui("Star", rect((0.5, 0.5), (0, -14), (44, 44)), [image(ORANGE, "star")]),
    ]
    return ui("ShopButton", rect((0, 0), (150, 300), (1, 1)), [], [
        ui("Button", rect((0.5, 0.5), (0, 0), (176, 176)), [
            image(ORANGE, "circle", raycast=True),
            comp("Button", {"onClickTarget": ref(ui_manager_id), "onClickMethods": ["OpenShopUI"],
                            "pressedScale": 0.9}),
        ], [ui("Rim", stretch(), [image("#ffffffcc", "ring")]), ui("Icon", stretch(), [], bag)]),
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


def result_holder(name, title, color, sub, button_caption, ui_manager_id, id=None, extra=None):
    """A result card; its button sits where a thumb taps first (a third up the screen)."""
    kids = [
        ui("Ribbon", rect((0.5, 0.72), (0, 0), (1000, 230)), [image(color, "rounded", "Sliced")], [
            label("Title", title, (0.5, 0.5), (0, 6), (960, 200), 90, WHITE, outline=6),
        ]),
        label("Sub", sub, (0.5, 0.6), (0, 0), (900, 120), 64, WHITE, outline=4),
        button("Continue", (0.5, 0.35), (0, 0), (640, 170), GREEN, button_caption, ui_manager_id, "RestartLevel", 80),
    ]
    if extra:
        kids += extra
    return ui(name, stretch(), [], kids, id=id, active=False)


def first_ui(ids, ui_manager_id):
    win_extra = [
        ui("Stars", rect((0.5, 0.5), (0, 40), (600, 200)), [], [
            ui("S1", rect((0.5, 0.5), (-200, -10), (170, 170)), [image(YELLOW, "star")]),
            ui("S2", rect((0.5, 0.5), (0, 20), (210, 210)), [image(YELLOW, "star")]),
            ui("S3", rect((0.5, 0.5), (200, -10), (170, 170)), [image(YELLOW, "star")]),
        ]),
        button("ClaimButton", (0.5, 0.24), (0, 0), (520, 130), ORANGE, "CLAIM", ui_manager_id, "RestartLevel", 64,
               id=ids["normalClaim"], active=False),
        button("DynamicClaimButton", (0.5, 0.24), (0, 0), (520, 130), ORANGE, "CLAIM x3", ui_manager_id,
               "RestartLevel", 64, id=ids["dynamicClaim"], active=False),
    ]
    return ui("FirstUI", stretch(), [image("#0b1226a0", raycast=True)], [
        result_holder("WinHolder", "LEVEL COMPLETE!", "#2fb85a", "Great run, soldier!", "NEXT", ui_manager_id,
                      id=ids["firstWin"], extra=win_extra),
        result_holder("LoseHolder", "LEVEL FAILED", "#e5484d", "Don't give up!", "TRY AGAIN", ui_manager_id,
                      id=ids["firstLose"]),
    ], id=ids["firstUI"], active=False)


def second_ui(ids, ui_manager_id):
    return ui("SecondUI", stretch(), [image("#0b1226a0", raycast=True)], [
        result_holder("WinHolder", "VICTORY!", "#2fb85a", "Every target down", "NEXT", ui_manager_id,
                      id=ids["secondWin"]),
        result_holder("LoseHolder", "DEFEATED", "#e5484d", "So close!", "TRY AGAIN", ui_manager_id,
                      id=ids["secondLose"]),
    ], id=ids["secondUI"], active=False)


def no_ad_toast(id):
    return pill("NoAdAvailable", (0.5, 0.5), (0, -300), (760, 120), "#14213de6", id=id, active=False, children=[
        label("Text", "No video available", (0.5, 0.5), (0, 2), (720, 100), 54, WHITE, outline=0, shadow=None),
    ])


def hud_canvas(ids, player_id):
    """The HUD canvas (with the UIManager) and the ids of its panels in `ids`."""
    i = ids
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
        first_ui(i, um),
        second_ui(i, um),
        ui("WinUI", stretch(), [], [], id=i["winUI"], active=False),
        ui("FailUI", stretch(), [], [], id=i["failUI"], active=False),
        no_ad_toast(i["noAd"]),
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
        "_coinText": ref(i["coinText"]),
        "_currentDayText": ref(i["dayText"]),
        "_winUI": ref(i["winUI"]),
        "_failUI": ref(i["failUI"]),
    }
    return obj("Canvas", id=um, layer="UI", components=[
        comp("Canvas", {"renderMode": "ScreenSpaceOverlay", "sortingOrder": 0}),
        comp("CanvasScaler", {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920],
                              "matchWidthOrHeight": 0}),
        comp("UIManager", fields),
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
