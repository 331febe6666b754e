#!/usr/bin/env python3
"""Writes the HUD widgets and the leaderboard under assets/resources/UI/:

    UI/HudProgressBar.json   pre-run level steps: "LEVEL N" over five numbered steps (ProgressBar)
    UI/HudDayText.json       the in-run "Day N" label
    UI/HudNotifications.json the eight kill notifications that pop and fade (NotificationManager)
    UI/HudScoreBoard.json    the score pane of the panel after a win (ScoreBoard)
    UI/HudChapterBar.json    the four-step chapter bar of the result panel (LevelProgressBarUI)
    UI/HudFinger.json        the dragging-finger hint of the pre-run screen (ParmakUI)
    UI/HudBanner.json        the backdrop behind the banner ad (BannerUI)
    UI/HudSunBurst.json      the turning sun-burst behind rewards (RotateSun)
    UI/HudArtan.json         the pulse holder for the weapon bar's icon (Artan)
    UI/LeaderBoard.json      the leaderboard panel with its row template, names and flags
    UI/<Prefab>.md           for each prefab, where it goes

    python3 tools/gen_hud.py            # regenerate (unchanged files are kept)
    python3 tools/gen_hud.py --list     # print the files it writes

None of these has a canvas of its own: they are parts of the level's HUD canvas (reference
pixels of a 1080 x 1920 portrait canvas matched on width). Decorative graphics do not take
raycasts. The sprites named "hud_*" are drawn by the game code at start-up (flags, step discs,
chapter tiles, the player's row, the sun-burst). Deterministic: no random choices.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gen_common  # noqa: E402
from gen_nodes import Ids, comp, obj, rect, ref, ui  # noqa: E402
import gen_ui  # noqa: E402

WHITE = "#ffffff"
NAVY = "#14213d"
PANEL = "#14213dd9"      # translucent navy behind HUD widgets
YELLOW = "#ffd23f"
GREEN = "#3ddc84"
ORANGE = "#ff8a1f"
RED = "#ff3b3b"
BLUE = "#2f80ed"
CYAN = "#37d5ff"
PINK = "#ff5fa2"

# ---- node helpers ----


def stretch(inset=0):
    return gen_ui.stretch(inset, inset, inset, inset)


def image(color=WHITE, sprite=None, sliced=False, raycast=False, preserve=False, id=None):
    return gen_ui.image(color, sprite, "Sliced" if sliced else None, raycast, preserve=preserve, id=id)


def text(s, size, color=WHITE, align="MiddleCenter", outline=5.0, shadow=(0, -5), id=None):
    """The HUD's text: the screens' text with a thicker outline and a drop shadow by default."""
    return gen_ui.text(s, size, color, align, outline, id, shadow)


def label(name, s, rt, size, color=WHITE, align="MiddleCenter", outline=5.0, shadow=(0, -5), id=None, tid=None,
          active=None, rot=None):
    return ui(name, rt, [text(s, size, color, align, outline, shadow, id=tid)], id=id, active=active, rot=rot)


def panel(name, rt, color=PANEL, children=None, id=None, sprite="rounded", components=None):
    return ui(name, rt, [image(color, sprite, sliced=True)] + (components or []), children, id=id)


def prefab(root):
    return {"root": root}


# ---- pre-run level steps ----


def progress_bar():
    n = Ids()
    root, title = n(), n()
    steps, numbers, kids = [], [], []
    xs = [-320, -160, 0, 160, 320]
    kids.append(label("Title", "LEVEL 1", rect((0.5, 1), (0, -60), (760, 120)), 96, tid=title, shadow=(0, -7),
                      outline=7))
    kids.append(panel("Track", rect((0.5, 0), (0, 80), (700, 34)), "#0b1226b0", sprite="pill"))
    for i, x in enumerate(xs):
        sid, tid = n(), n()
        steps.append(ref(sid))
        numbers.append(ref(tid))
        kids.append(ui("Step%d" % (i + 1), rect((0.5, 0), (x, 80), (124, 124)), [image(WHITE, "hud_step_yellow",
                                                                                       id=sid)], [
            label("Number", str(i + 1), stretch(), 56, outline=5, shadow=(0, -3), tid=tid),
        ]))
    return prefab(ui("HudProgressBar", rect((0.5, 1), (0, -140), (900, 300), pivot=(0.5, 1)), [
        comp("ProgressBar", {"_progressBarArray": steps, "_progressLevelTextArray": numbers,
                             "GreenSprite": "hud_step_green", "YellowSprite": "hud_step_yellow",
                             "_levelTitleText": ref(title)}),
    ], kids, id=root))


def day_text():
    n = Ids()
    return prefab(ui("HudDayText", rect((0.5, 1), (0, -90), (520, 120)), [
        text("Day 1", 88, WHITE, outline=7, shadow=(0, -7), id=n()),
    ]))


# ---- kill notifications ----

NOTIFICATIONS = [
    ("NICE!", YELLOW, -5),
    ("GREAT!", GREEN, 4),
    ("AWESOME!", ORANGE, -3),
    ("BOOM!", RED, 6),
    ("HEADSHOT!", CYAN, -4),
    ("KILLER!", PINK, 3),
    ("SUPERB!", "#b388ff", -6),
    ("WOW!", WHITE, 5),
]


def notifications():
    n = Ids()
    root = n()
    kids, refs = [], []
    for word, color, tilt in NOTIFICATIONS:
        i = n()
        refs.append(ref(i))
        kids.append(ui("Note_" + word.strip("!").title(), rect((0.5, 0.66), (0, 0), (900, 200)),
                       [comp("CanvasGroup", {"alpha": 1, "interactable": False, "blocksRaycasts": False})], [
            ui("Burst", rect((0.5, 0.5), (0, 0), (520, 260)), [image(color + "40", "glow")]),
            label("Shadow", word, stretch(), 124, "#0b122699", outline=0, shadow=None),
            label("Word", word, rect((0.5, 0.5), (0, 8), (900, 200)), 124, color, outline=9, shadow=(0, -8)),
        ], id=i, active=False, rot=(0, 0, tilt)))
    return prefab(ui("HudNotifications", stretch(), [comp("NotificationManager", {"_notifications": refs})], kids,
                     id=root))


# ---- score pane ----


def barrel_icon():
    return [
        ui("Body", rect((0.5, 0.5), (0, 0), (58, 76)), [image(ORANGE, "rounded", sliced=True)]),
        ui("BandTop", rect((0.5, 0.5), (0, 16), (58, 9)), [image("#9a4a0a")]),
        ui("BandLow", rect((0.5, 0.5), (0, -16), (58, 9)), [image("#9a4a0a")]),
    ]


def score_board():
    n = Ids()
    root = n()
    t = {k: n() for k in ("killedEnemy", "killedTower", "killedFinal", "moneyEnemy", "moneyTower", "moneyFinal",
                          "score")}
    rows = [
        ("Enemies", [ui("Icon", rect((0.5, 0.5), (0, 0), (80, 80)), [image(RED, "crosshair")])],
         "killedEnemy", "moneyEnemy"),
        ("Cylinders", barrel_icon(), "killedTower", "moneyTower"),
        ("Final", [ui("Icon", rect((0.5, 0.5), (0, 0), (84, 84)), [image(YELLOW, "star")])],
         "killedFinal", "moneyFinal"),
    ]
    kids = [label("Title", "RESULTS", rect((0.5, 1), (0, -62), (700, 100)), 76, YELLOW, outline=6)]
    for i, (name, icon, kill, money) in enumerate(rows):
        y = -175 - i * 112
        kids.append(panel(name, rect((0.5, 1), (0, y), (780, 96)), "#ffffff1f", children=[
            ui("IconSlot", rect((0, 0.5), (70, 0), (96, 96)), children=icon),
            label("Count", "x0", rect((0, 0.5), (140, 0), (220, 90), pivot=(0, 0.5)), 60, align="MiddleLeft",
                  tid=t[kill]),
            ui("Coin", rect((1, 0.5), (-250, 0), (72, 72)), [image(WHITE, "coin", preserve=True)]),
            label("Coins", "0", rect((1, 0.5), (-28, 0), (190, 90), pivot=(1, 0.5)), 60, YELLOW,
                  align="MiddleRight", tid=t[money]),
        ]))
    kids.append(ui("Rule", rect((0.5, 0), (0, 122), (760, 6)), [image("#ffffff40", "pill", sliced=True)]))
    kids.append(label("Score", "SCORE        0", rect((0.5, 0), (0, 62), (780, 100)), 70, WHITE, outline=6,
                      tid=t["score"]))
    fields = {"_killedEnemyText": ref(t["killedEnemy"]), "_killedTowerText": ref(t["killedTower"]),
              "_killedFinalText": ref(t["killedFinal"]), "_moneyEnemyText": ref(t["moneyEnemy"]),
              "_moneyTowerText": ref(t["moneyTower"]), "_moneyFinalText": ref(t["moneyFinal"]),
              "_scoreText": ref(t["score"])}
    return prefab(ui("HudScoreBoard", rect((0.5, 0.5), (0, 120), (860, 620)), [
        image(PANEL, "rounded", sliced=True), comp("ScoreBoard", fields)], [
        ui("Rim", stretch(), [image("#ffffff30", "rounded_outline", sliced=True)]),
    ] + kids, id=root))


# ---- chapter bar of the result panel ----


def chapter_bar():
    n = Ids()
    root = n()
    tiles, kids = [], []
    kids.append(panel("Track", rect((0.5, 0.5), (0, -18), (560, 26)), "#0b1226b0", sprite="pill"))
    for i, x in enumerate([-210, -70, 70, 210]):
        i_id = n()
        tiles.append(ref(i_id))
        kids.append(ui("Step%d" % (i + 1), rect((0.5, 0.5), (x, -18), (104, 104)),
                       [image(WHITE, "hud_chapter_todo", id=i_id)]))
    kids.append(ui("Goal", rect((0.5, 0.5), (318, -18), (92, 92)), [image(YELLOW, "star")]))
    kids.append(label("Caption", "CHAPTER", rect((0.5, 1), (0, -24), (600, 70)), 50, WHITE, outline=4))
    return prefab(ui("HudChapterBar", rect((0.5, 0.5), (0, 560), (760, 200)), [
        comp("LevelProgressBarUI", {"_imageArray": tiles, "_complatedSprite": "hud_chapter_done",
                                    "_unComplatedSprite": "hud_chapter_todo"}),
    ], kids, id=root))


# ---- finger hint ----


def finger():
    n = Ids()
    root = n()
    return prefab(ui("HudFinger", rect((0.5, 0.2), (0, 0), (760, 260)), [], [
        panel("Track", rect((0.5, 0.5), (20, 50), (560, 22)), "#ffffff70", sprite="pill"),
        ui("ArrowL", rect((0.5, 0.5), (-300, 50), (84, 84)), [image(WHITE, "chevron")], rot=(0, 0, 180)),
        ui("ArrowR", rect((0.5, 0.5), (340, 50), (84, 84)), [image(WHITE, "chevron")]),
        ui("Hand", rect((0.5, 0.5), (0, 50), (180, 180), pivot=(0.45, 0.93)),
           [image(WHITE, "hand", preserve=True), comp("ParmakUI")]),
    ], id=root))


# ---- banner backdrop ----


def banner():
    n = Ids()
    root, img = n(), n()
    return prefab(ui("HudBanner", rect((0.5, 0), (0, 96), (1080, 192)), [
        image("#0b1226f0", id=img), comp("BannerUI", {"bannerBackGround": ref(img)}),
    ], [
        ui("TopLine", rect((0, 1), (0, 0), (0, 4), anchor_max=(1, 1)),
           [image("#ffffff33")]),
    ], id=root))


# ---- sun-burst and pulse ----


def sun_burst():
    n = Ids()
    root = n()
    return prefab(ui("HudSunBurst", rect((0.5, 0.5), (0, 0), (1000, 1000)), [], [
        ui("Glow", rect((0.5, 0.5), (0, 0), (760, 760)), [image("#fff3b080", "glow")]),
        ui("Rays", stretch(), [image("#ffe27acc", "hud_sunburst"), comp("RotateSun")]),
        ui("RaysBack", rect((0.5, 0.5), (0, 0), (760, 760)), [image("#ffffff55", "hud_sunburst"),
                                                               comp("RotateSun")], rot=(0, 0, 13)),
    ], id=root))


def artan():
    n = Ids()
    return prefab(ui("HudArtan", rect((0.5, 0.5), (0, 0), (120, 120)), [comp("Artan", {"scaleSpeed": 1.6})], [
        ui("Back", stretch(), [image(ORANGE, "circle")]),
        ui("Rim", stretch(), [image("#ffffffcc", "ring")]),
        ui("Icon", rect((0.5, 0.5), (0, 0), (72, 72)), [image(WHITE, "star")]),
    ], id=n()))


# ---- leaderboard ----

NAMES = ["Mert", "Aylin_34", "Lucas", "SofiaR", "Kenji", "EmmaW", "Ivan_77", "Marie", "Jonas", "Giulia", "Minho",
         "DiegoX", "Ahmet", "Olga", "NoahB", "LenaK"]

# Index order is the game's: 0 any other language, 1 Portuguese, 2 Chinese, 4 French, 5 German,
# 6 Italian, 7 Korean, 8 Russian, 9 Turkish; the rest only appear on other rows.
FLAGS = ["hud_flag_us", "hud_flag_br", "hud_flag_cn", "hud_flag_es", "hud_flag_fr", "hud_flag_de", "hud_flag_it",
         "hud_flag_kr", "hud_flag_ru", "hud_flag_tr", "hud_flag_jp", "hud_flag_ua", "hud_flag_se", "hud_flag_in"]

ROW_W, ROW_H, ROW_GAP, ROWS = 880, 118, 12, 8


def row_template(n):
    rid, name, rank, flag, score, efect = n(), n(), n(), n(), n(), n()
    return ui("RowTemplate", rect((0.5, 1), (0, 0), (ROW_W, ROW_H), pivot=(0.5, 1)), [
        image(WHITE, "hud_row", sliced=True),
        comp("SiralamaKontrol", {"nameText": ref(name), "siralamaText": ref(rank), "bayrak": ref(flag),
                                 "efect": ref(efect), "scoreText": ref(score)}),
    ], [
        label("Rank", "#5000", rect((0, 0.5), (26, 0), (200, 100), pivot=(0, 0.5)), 52, align="MiddleLeft",
              outline=4, shadow=(0, -3), tid=rank),
        ui("Flag", rect((0, 0.5), (272, 0), (84, 56)), [image(WHITE, "hud_flag_us", id=flag)]),
        label("Name", "Player", rect((0, 0.5), (334, 0), (330, 100), pivot=(0, 0.5)), 52, align="MiddleLeft",
              outline=4, shadow=(0, -3), tid=name),
        ui("Star", rect((1, 0.5), (-214, 0), (44, 44)), [image(YELLOW, "star")]),
        label("Score", "0", rect((1, 0.5), (-26, 0), (170, 100), pivot=(1, 0.5)), 46, "#fff1b8",
              align="MiddleRight", outline=4, shadow=(0, -3), tid=score),
        ui("Effect", rect((0.5, 0.5), (0, 0), (ROW_W + 44, ROW_H + 30)), [], [
            ui("Frame", stretch(), [image("#ffe14d", "rounded_outline", sliced=True)]),
            ui("SparkL", rect((0, 0.5), (4, 0), (96, 96)), [image(YELLOW, "star"), comp("RotateSun")]),
            ui("SparkR", rect((1, 0.5), (-4, 0), (96, 96)), [image(YELLOW, "star"), comp("RotateSun")]),
            panel("Badge", rect((1, 1), (-150, 14), (220, 54)), GREEN, sprite="pill", children=[
                label("Text", "NEW RANK!", stretch(), 34, outline=3, shadow=None),
            ]),
        ], id=efect, active=False),
    ], id=rid, active=False)


def leaderboard():
    n = Ids()
    root, board_panel, lst, waiting, nxt = n(), n(), n(), n(), n()
    template = row_template(n)
    list_h = ROWS * ROW_H + (ROWS - 1) * ROW_GAP
    window = panel("Window", rect((0.5, 0.5), (0, 60), (960, 1400)), "#1b2a52", children=[
        ui("Rim", stretch(), [image("#ffffff40", "rounded_outline", sliced=True)]),
        panel("Header", rect((0.5, 1), (0, 0), (1000, 170)), BLUE, children=[
            ui("StarL", rect((0, 0.5), (80, 4), (96, 96)), [image(YELLOW, "star")]),
            ui("StarR", rect((1, 0.5), (-80, 4), (96, 96)), [image(YELLOW, "star")]),
            label("Title", "LEADERBOARD", stretch(), 90, outline=7, shadow=(0, -6)),
        ]),
        ui("List", rect((0.5, 1), (0, -150), (ROW_W, list_h), pivot=(0.5, 1)), id=lst),
        ui("Waiting", rect((0.5, 1), (0, -150), (ROW_W, list_h), pivot=(0.5, 1)), id=waiting),
        ui("NextButton", rect((0.5, 0), (0, 100), (560, 140)), [
            image(GREEN, "rounded", sliced=True, raycast=True),
            comp("Button", {"onClickTarget": ref(root), "onClickMethods": ["NextButton"],
                            "pressedColor": "#d0d0d0ff", "pressedScale": 0.92}),
        ], [
            label("Label", "NEXT", stretch(), 76, outline=6, shadow=(0, -5)),
        ], id=nxt),
    ])
    fields = {
        "startParent": ref(lst), "playerWaitingParent": ref(waiting), "obj": ref(template["id"]),
        "leaderCanvas": ref(board_panel), "kaymaHizi": 5.0, "isimListesi": NAMES, "bayrakListesi": FLAGS,
        "playerHolder": "hud_row_player", "nextButton": ref(nxt), "speed": 25.0, "rowGap": ROW_GAP,
        "visibleRows": ROWS,
    }
    return prefab(ui("LeaderBoard", stretch(), [comp("LeaderBoard", fields)], [
        template,
        ui("Panel", stretch(), [image("#0b1226d9", raycast=True)], [window], id=board_panel),
    ], id=root))


# ---- notes ----

NOTES = {
    "HudProgressBar": """\
# HudProgressBar (assets/resources/UI/HudProgressBar.json)

The pre-run level steps: "LEVEL N" over five numbered steps, the levels of the current group
of five; the levels played so far and the current one are green. Component `ProgressBar`
(Tolvane::UI). Made by tools/gen_hud.py.

- Goes in the level's HUD canvas (Common/LevelBase), in place of the current "LevelProgress"
  panel: top centre, 140 units below the top edge (its own anchors say so).
- Point `UIManager._progressBar` at this prefab's root object (the screen flow shows it before
  the run and hides it in the shop and during the run).
- Nothing else to wire: the steps, numbers, title and both sprites are set inside.
""",
    "HudDayText": """\
# HudDayText (assets/resources/UI/HudDayText.json)

The in-run "Day N" label (bold white with a dark outline), top centre. Made by tools/gen_hud.py.

- Goes in the level's HUD canvas in place of the current "DayText" label.
- Point `UIManager._currentDayText` at the `Text` on this prefab's root (a component reference
  to the root object: `{"ref": <instance id>}`). The screen flow writes "Day {level}" and shows
  or hides the text's own object, so the text must stay on the root (it has no background).
""",
    "HudNotifications": """\
# HudNotifications (assets/resources/UI/HudNotifications.json)

The kill notifications: eight words ("NICE!", "GREAT!", "AWESOME!", "BOOM!", "HEADSHOT!",
"KILLER!", "SUPERB!", "WOW!") in the upper third of the screen. Each kill shows one of them for
a second (never the same twice in a row); it pops in and fades out through its CanvasGroup.
Component `NotificationManager` (Tolvane::UI) on the root. Made by tools/gen_hud.py.

- Goes in the level's HUD canvas, above the in-run widgets (after the crosshair, before the
  result panels, so a result screen covers it). It stretches over the whole canvas and takes
  no taps.
- The root must stay active for the whole level (it runs the show/hide sequences); the eight
  notifications start hidden.
- No reference to set: enemies, bullets and final dummies reach it through
  `NotificationManager::Instance`.
""",
    "HudScoreBoard": """\
# HudScoreBoard (assets/resources/UI/HudScoreBoard.json)

The score pane of the panel shown after a win: track enemies, cylinders and final enemies with
"x N" and their coins, then "SCORE        N". Component `ScoreBoard` (Tolvane::UI); it fills
in on its first frame, so it must sit on a panel that starts hidden. Made by tools/gen_hud.py.

- Goes in the second result panel's win content: a child of the object that
  `UIManager._secondUIWinHolder` points at, centred, 120 units above the middle (its anchors
  say so); move the holder's "Sub" caption out of its way.
- Nothing to wire: it reads the run's counters from `UIManager::Instance`.
""",
    "HudChapterBar": """\
# HudChapterBar (assets/resources/UI/HudChapterBar.json)

The chapter bar of the result panel: four steps (green with a tick when done) and a star at the
end. Component `LevelProgressBarUI` (Tolvane::UI); it fills in on its first frame, after the
win has advanced the level. Made by tools/gen_hud.py.

- Goes in the first result panel, once in the win content and once in the fail content:
  children of the objects that `UIManager._firstUIWinHolder` and `_firstUILoseHolder` point
  at (or once under `_firstUI` itself). It sits 560 units above the middle, below the ribbon
  title; both holders start hidden, which is what makes it start when the panel opens.
- Nothing to wire: it reads `_status` of `UIManager::Instance` and "Level".
""",
    "HudFinger": """\
# HudFinger (assets/resources/UI/HudFinger.json)

The dragging-finger hint: a hand sliding along a track between two arrows, until the run starts.
Component `ParmakUI` (global namespace) on the "Hand" child; it finds the soldier itself.
Made by tools/gen_hud.py.

- Goes under the tap-to-play panel (`UIManager._tapToPlayUI`) in place of its "SwipeHint"
  (whose hand plays the "ui_hand" animation: use one or the other, not both). Anchored a fifth
  up the screen.
""",
    "HudBanner": """\
# HudBanner (assets/resources/UI/HudBanner.json)

The dark strip behind the banner ad, along the bottom edge: a tenth of the screen high (a
thirteenth on an iPad). Component `BannerUI` (Tolvane::UI) sizes it at creation. Made by
tools/gen_hud.py.

- Goes in the level's HUD canvas as a late child (above the in-run widgets), anchored to the
  bottom centre. Keep the buttons of the pre-run screen above the bottom 200 units.
- Show it only in builds that show banners: the ads layer may toggle its root object when the
  banner loads (no UIManager field drives it).
""",
    "HudSunBurst": """\
# HudSunBurst (assets/resources/UI/HudSunBurst.json)

A warm sun-burst of rays with a glow, turning slowly (two layers of `RotateSun`,
Tolvane::UI). Decoration for rewards. Made by tools/gen_hud.py.

- Goes behind a reward: as the first child of the content it decorates (so it draws first),
  e.g. in the first result panel's win content behind the stars, and behind the weapon card of
  the new-weapon reward screen. 1000 x 1000 units, centred on its anchor; scale it down for
  smaller rewards.
""",
    "HudArtan": """\
# HudArtan (assets/resources/UI/HudArtan.json)

The pulse of the weapon bar: the object with `Artan` (global namespace) grows to 1.2 times its
size and back whenever the weapon-progress widget calls `Artan::Instance->ScaleObject()`.
The prefab is a 120-unit weapon-icon holder (orange disc, ring, star). Made by
tools/gen_hud.py.

- Goes in the weapon bar (`UIManager._weaponBar`), at the place of its current-weapon icon;
  put the `_downWeaponSprites` icons of `WeaponProgressUI` under its "Icon" child so they
  pulse with it. Alternatively add the component `{"type": "Artan", "fields": {"scaleSpeed":
  1.6}}` to the weapon bar's own icon object. One per level: `Artan::Instance` is the last one
  created.
""",
    "LeaderBoard": """\
# LeaderBoard (assets/resources/UI/LeaderBoard.json)

The leaderboard after a win: a panel with eight rows (rank, flag, name, points), the player's
row highlighted in red-orange; after a win the player's row climbs while new rows slide in above it
and the rank counts down, then a celebration frame shows and the NEXT button appears.
Component `LeaderBoard` (global namespace) on the root; `SiralamaKontrol` on each row. Names
(16) and flags (14, indexed as the game expects: 0 other languages, 1 Portuguese, 2 Chinese,
4 French, 5 German, 6 Italian, 7 Korean, 8 Russian, 9 Turkish) are set in the prefab. Made by
tools/gen_hud.py.

- Goes in the level's HUD canvas as one of its last children (above the result panels; the
  no-ad notice may stay above it). The root stretches over the canvas and must stay active:
  it hides its "Panel" (the `leaderCanvas`) at start and shows it when the win screen calls
  `LeaderBoard::Instance->LeaderBoardOn()`.
- Set `beforeLeaderCanvas` (an override on the root's `LeaderBoard` component) to the result
  panel that the new-weapon reward screen replaces: the object of `UIManager._secondUI`.
- The row template ("RowTemplate") is an inactive child of the root; copies are activated.
- Debug keys while it runs: L opens it, R reloads the scene.
""",
}


def files():
    return {
        "resources/UI/HudProgressBar.json": progress_bar(),
        "resources/UI/HudDayText.json": day_text(),
        "resources/UI/HudNotifications.json": notifications(),
        "resources/UI/HudScoreBoard.json": score_board(),
        "resources/UI/HudChapterBar.json": chapter_bar(),
        "resources/UI/HudFinger.json": finger(),
        "resources/UI/HudBanner.json": banner(),
        "resources/UI/HudSunBurst.json": sun_burst(),
        "resources/UI/HudArtan.json": artan(),
        "resources/UI/LeaderBoard.json": leaderboard(),
    }


def main(argv):
    notes = {"resources/UI/%s.md" % name: body for name, body in NOTES.items()}
    return gen_common.run("gen_hud", files(), argv, notes)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
