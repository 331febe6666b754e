/*
 * Shows a ranking list in which the player's row climbs past others, and paints the flags and row
 * cards it uses. Start builds eight rows around the stored rank; LeaderBoardOn fixes the number of
 * places and starts OpeningSequence, which hands over to Climb. The routines mostly set up state
 * that the frame methods animate: Update grows the rows in `scaledObject` and counts the rank text
 * down, and LateUpdate stacks the rows by their current heights. `siraSayisi` holds the rank of
 * the next row to add on top and carries over from Start to Climb.
 */
#include "ui/LeaderBoard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "boot/progress_keys.h"
#include "boot/sound_names.h"
#include "boot/tuning_keys.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/instance_ring.h"
#include "platform/remote.h"
#include "platform/services.h"
#include "platform/sprites.h"
#include "platform/store.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "ui/SiralamaKontrol.h"
#include "ui/UIManager.h"
#include "ui/WinUI.h"

using namespace eng;

REFLECT(LeaderBoard, "LeaderBoard") {
    REFLECT_FIELDS(startParent, playerWaitingParent, obj, leaderCanvas, kaymaHizi, isimListesi, bayrakListesi,
        playerHolder, nextButton, listUpNum, playerSiraText, playerBayrakImage, speed, beforeLeaderCanvas,
        leaderBoardDelay, manKilledText, bonusText, levelReachedText, totalText, manKilledAmount,
        totalAmountToWrite, manKilledAmountToWrite, bonusAmountToWrite, levelReachedAmountToWrite, keepClose,
        scoreNextButton, rowGap, visibleRows);
    REFLECT_METHODS(LeaderBoardOn, NextButton, CloseLeaderBoard, setTexts);
}

namespace {

constexpr Color kPlayerNameColor = Color::Hex(0xffd23f);

// ---- the leaderboard's own sprites: flags and the player's row ----

struct Painter {
    int w, h;
    std::vector<uint8_t> px;
    // Four bytes per pixel, red, green, blue and alpha, row by row from the top; the zero fill
    // starts the picture fully transparent.
    Painter(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_ * 4, 0) {}
    // colorAt(x, y) in pixels (y down, sample positions inside the pixel); 3 x 3 samples per pixel.
    template <class F>
    void Paint(F colorAt) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float r = 0, g = 0, b = 0, a = 0;
                for (int sy = 0; sy < 3; ++sy)
                    for (int sx = 0; sx < 3; ++sx) {
                        const Color c = colorAt(x + (sx + 0.5f) / 3.0f, y + (sy + 0.5f) / 3.0f);
                        // Colours are weighted by alpha so that clear samples do not darken an
                        // edge: with 3 of 9 samples opaque red, the pixel stays pure red and gets
                        // alpha 85.
                        r += c.r * c.a;
                        g += c.g * c.a;
                        b += c.b * c.a;
                        a += c.a;
                    }
                uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                // A pixel with no coverage would divide by zero; the factor 0 leaves it black and
                // transparent.
                const float inv = a > 0 ? 1.0f / a : 0.0f;
                p[0] = static_cast<uint8_t>(std::lround(std::clamp(r * inv, 0.0f, 1.0f) * 255));
                p[1] = static_cast<uint8_t>(std::lround(std::clamp(g * inv, 0.0f, 1.0f) * 255));
                p[2] = static_cast<uint8_t>(std::lround(std::clamp(b * inv, 0.0f, 1.0f) * 255));
                p[3] = static_cast<uint8_t>(std::lround(std::clamp(a / 9.0f, 0.0f, 1.0f) * 255));
            }
    }
};

// Distance from (x, y) to the border of a rounded rectangle [0, w] x [0, h]; negative inside.
float RoundedBoxDistance(float x, float y, float w, float h, float radius) {
    // By symmetry one corner is enough: qx and qy measure how far the point lies beyond the box
    // shrunk by the radius. For 84 x 56 with radius 7, the corner (0, 0) gives 7 and 7, so 9.9 - 7
    // = 2.9, outside; the centre gives -21 - 7 = -28.
    const float qx = std::fabs(x - w * 0.5f) - (w * 0.5f - radius);
    const float qy = std::fabs(y - h * 0.5f) - (h * 0.5f - radius);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

bool InDisc(float u, float v, float cu, float cv, float r, float aspect) {
    // The radius is a share of the flag's height. Scaling du by the aspect keeps the disc round:
    // at aspect 1.5, a radius of 0.21 reaches 0.14 of the width to each side.
    const float du = (u - cu) * aspect, dv = v - cv;
    return du * du + dv * dv <= r * r;
}

// A five-pointed star, point up, in flag units (u scaled by the aspect so it is not squashed).
bool InStar(float u, float v, float cu, float cv, float r, float aspect) {
    const float x = (u - cu) * aspect, y = cv - v;  // y up
    std::array<float, 20> poly{};
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart and starting straight up, alternate between the tips at r
        // and the notches at 0.4 r.
        const float rad = (i % 2 == 0) ? r : r * 0.4f;
        const float ang = kPi / 2 + i * kPi / 5;
        poly[static_cast<size_t>(2 * i)] = std::cos(ang) * rad;
        poly[static_cast<size_t>(2 * i + 1)] = std::sin(ang) * rad;
    }
    bool inside = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
        const float xi = poly[static_cast<size_t>(2 * i)], yi = poly[static_cast<size_t>(2 * i + 1)];
        const float xj = poly[static_cast<size_t>(2 * j)], yj = poly[static_cast<size_t>(2 * j + 1)];
        // Even-odd test: each edge crossed by a ray to the right of the point flips the result.
        // The first condition also rules out level edges, so yj - yi is never zero in the
        // division.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

using FlagFn = Color (*)(float u, float v, float aspect);

// The values are 0xRRGGBB, given from top to bottom here and from left to right in the vertical
// variant.
Color Stripes3H(float v, uint32_t a, uint32_t b, uint32_t c) { return Color::Hex(v < 1 / 3.0f ? a : v < 2 / 3.0f ? b : c); }
Color Stripes3V(float u, uint32_t a, uint32_t b, uint32_t c) { return Color::Hex(u < 1 / 3.0f ? a : u < 2 / 3.0f ? b : c); }

struct Flag {
    // The name under which the sprite is registered.
    const char* name;
    // Returns the colour at (u, v), both running from 0 to 1 with v downwards. A plain function
    // pointer, so the painters below cannot capture anything.
    FlagFn fn;
};

// Index order matters: the player's flag is picked by language (FlagIndexForLanguage).
const Flag kFlags[] = {
    {"hud_flag_us",
     [](float u, float v, float a) {
         if (u < 0.42f && v < 7 / 13.0f) {
             for (int row = 0; row < 4; ++row)
                 for (int col = 0; col < 5; ++col)
                     if (InDisc(u, v, 0.05f + col * 0.08f + (row % 2) * 0.04f, 0.07f + row * 0.12f, 0.028f, a))
                         return Color::white();
             return Color::Hex(0x3c3b6e);
         }
         // Cutting v * 13 to a whole number gives stripe 0 to 12; the even ones are red, so the
         // top and bottom stripes both are.
         return Color::Hex(static_cast<int>(v * 13) % 2 == 0 ? 0xb22234 : 0xffffff);
     }},
    {"hud_flag_br",
     [](float u, float v, float a) {
         // The first match wins, so the shapes are tested from the front one to the back one:
         // disc, diamond, then field.
         if (InDisc(u, v, 0.5f, 0.5f, 0.21f, a)) return Color::Hex(0x002776);
         // The two scaled distances add up to 1 on the edge of a diamond that reaches 0.42 of the
         // width and 0.38 of the height from the centre.
         if (std::fabs(u - 0.5f) / 0.42f + std::fabs(v - 0.5f) / 0.38f <= 1.0f) return Color::Hex(0xffdf00);
         return Color::Hex(0x009c3b);
     }},
    {"hud_flag_cn",
     [](float u, float v, float a) {
         const bool star = InStar(u, v, 0.17f, 0.27f, 0.16f, a) || InStar(u, v, 0.34f, 0.1f, 0.055f, a) ||
                           InStar(u, v, 0.41f, 0.21f, 0.055f, a) || InStar(u, v, 0.41f, 0.36f, 0.055f, a) ||
                           InStar(u, v, 0.34f, 0.46f, 0.055f, a);
         return Color::Hex(star ? 0xffde00 : 0xde2910);
     }},
    {"hud_flag_es", [](float u, float v, float) { return Color::Hex(v < 0.25f || v > 0.75f ? 0xc60b1e : 0xffc400); }},
    {"hud_flag_fr", [](float u, float, float) { return Stripes3V(u, 0x0055a4, 0xffffff, 0xef4135); }},
    {"hud_flag_de", [](float, float v, float) { return Stripes3H(v, 0x1a1a1a, 0xdd0000, 0xffce00); }},
    {"hud_flag_it", [](float u, float, float) { return Stripes3V(u, 0x009246, 0xffffff, 0xce2b37); }},
    {"hud_flag_kr",
     [](float u, float v, float a) {
         if (InDisc(u, v, 0.5f, 0.5f, 0.25f, a)) {
             // Two half-size discs side by side bend the dividing line. The left one is red even
             // below the middle, and the right one is blue even above it. Dividing 0.125 by the
             // aspect keeps their centres half a radius from the middle.
             const bool leftLobe = InDisc(u, v, 0.5f - 0.125f / a, 0.5f, 0.125f, a);
             const bool rightLobe = InDisc(u, v, 0.5f + 0.125f / a, 0.5f, 0.125f, a);
             const bool red = (v < 0.5f && !rightLobe) || leftLobe;
             return Color::Hex(red ? 0xcd2e3a : 0x0047a0);
         }
         // The four trigrams, as short bars in the corners.
         const float cu[4] = {0.2f, 0.8f, 0.2f, 0.8f}, cv[4] = {0.22f, 0.22f, 0.78f, 0.78f};
         for (int i = 0; i < 4; ++i)
             if (std::fabs(u - cu[i]) < 0.07f && std::fabs(v - cv[i]) < 0.1f) return Color::Hex(0x111111);
         return Color::white();
     }},
    {"hud_flag_ru", [](float, float v, float) { return Stripes3H(v, 0xffffff, 0x0039a6, 0xd52b1e); }},
    {"hud_flag_tr",
     [](float u, float v, float a) {
         // The crescent is a disc with a smaller one, shifted to the right, cut out of it.
         const bool crescent = InDisc(u, v, 0.36f, 0.5f, 0.25f, a) && !InDisc(u, v, 0.4f, 0.5f, 0.2f, a);
         const bool star = InStar(u, v, 0.56f, 0.5f, 0.11f, a);
         return Color::Hex(crescent || star ? 0xffffff : 0xe30a17);
     }},
    {"hud_flag_jp", [](float u, float v, float a) { return Color::Hex(InDisc(u, v, 0.5f, 0.5f, 0.3f, a) ? 0xbc002d : 0xffffff); }},
    {"hud_flag_ua", [](float, float v, float) { return Color::Hex(v < 0.5f ? 0x0057b7 : 0xffd700); }},
    {"hud_flag_se",
     [](float u, float v, float) {
         const bool cross = (u > 0.31f && u < 0.44f) || (v > 0.4f && v < 0.6f);
         return Color::Hex(cross ? 0xfecc00 : 0x006aa7);
     }},
    {"hud_flag_in",
     [](float u, float v, float a) {
         // A ring, made of the points in the larger disc but not in the smaller, and a hub in the
         // same blue are tested before the stripes they lie on.
         if (InDisc(u, v, 0.5f, 0.5f, 0.13f, a) && !InDisc(u, v, 0.5f, 0.5f, 0.1f, a)) return Color::Hex(0x000080);
         if (InDisc(u, v, 0.5f, 0.5f, 0.035f, a)) return Color::Hex(0x000080);
         return Stripes3H(v, 0xff9933, 0xffffff, 0x138808);
     }},
};

constexpr int kFlagWidth = 84, kFlagHeight = 56;
constexpr int kRowSize = 128;
constexpr Vector4 kRowBorder{44, 44, 44, 44};

void RegisterFlag(const Flag& f) {
    constexpr int W = kFlagWidth, H = kFlagHeight;
    constexpr float kRadius = 7.0f, kRim = 2.5f;
    const float aspect = static_cast<float>(W) / H;
    Painter p(W, H);
    p.Paint([&](float x, float y) {
        // The distance is measured in pixels, while the flag function gets shares of the width and
        // height. Samples outside the rounded corners are clear, and Paint turns that into a soft
        // edge.
        const float d = RoundedBoxDistance(x, y, W, H, kRadius);
        if (d > 0) return Color::clear();
        Color c = f.fn(x / W, y / H, aspect);
        if (d > -kRim) c = Color::Lerp(c, Color(0.05f, 0.07f, 0.16f), 0.55f);  // a dark rim keeps pale flags readable
        return c;
    });
    Sprites::Register(f.name, p.px.data(), W, H);
}

// Row cards, sliced so they fit any row size: "hud_row" (blue) for the other players and
// "hud_row_player" (warm red-orange with a white rim, so the yellow "You" stands out) for the player's own row.
void RegisterRow(const char* name, Color top, Color bottom, Color rim, float rimWidth, Color innerLine) {
    constexpr int S = kRowSize;
    constexpr float kRadius = 34.0f;
    Painter p(S, S);
    p.Paint([&](float x, float y) {
        // The corner radius of 34 stays within the 44 pixel border of the slices, so the rounding
        // is not distorted when the card is stretched.
        const float d = RoundedBoxDistance(x, y, S, S, kRadius);
        if (d > 0) return Color::clear();
        Color c = Color::Lerp(top, bottom, y / S);
        if (d > -rimWidth) c = rim;
        else if (d > -rimWidth - 3.0f) c = innerLine;
        return c;
    });
    Sprites::Register(name, p.px.data(), S, S, kRowBorder);
}

// Painted when the leaderboard first shows them, not at start-up.
const bool kSpritesRegistered = [] {
    // Capturing `f` by reference works because it refers to an element of kFlags, which lives as
    // long as the program and is defined above this line.
    for (const Flag& f : kFlags) Sprites::RegisterLazy(f.name, kFlagWidth, kFlagHeight, {}, [&f] { RegisterFlag(f); });
    Sprites::RegisterLazy("hud_row", kRowSize, kRowSize, kRowBorder, [] {
        RegisterRow("hud_row", Color::Hex(0x4474d6), Color::Hex(0x2d50a0), Color::Hex(0x6f98ea), 3.0f,
                    Color::Hex(0x2d50a0));
    });
    Sprites::RegisterLazy("hud_row_player", kRowSize, kRowSize, kRowBorder, [] {
        RegisterRow("hud_row_player", Color::Hex(0xff7a3d), Color::Hex(0xe23c2c), Color::Hex(0xffffff), 5.0f,
                    Color::Hex(0xb52a1f));
    });
    return true;
}();

// ---- rectangles ----

// The canvas position of a rectangle's pivot.
Vector2 PivotInCanvas(const RectTransform& rt) {
    // The pivot is the origin of the rectangle's own space, so mapping (0, 0, 0) gives its
    // position.
    const Vector3 p = rt.localToCanvas().MultiplyPoint({0, 0, 0});
    return {p.x, p.y};
}

// Moves rt so that its pivot sits at canvas point p (rt's parent must be a rectangle).
void PlacePivotAt(RectTransform& rt, Vector2 p) {
    RectTransform* parent = rt.parentRect();
    if (!parent) return;
    const Vector3 q = parent->localToCanvas().inverse().MultiplyPoint({p.x, p.y, 0});
    const Rect pr = parent->rect();
    // anchoredPosition counts from a point in the parent that lies between the anchors at the
    // pivot's share. With a parent from -200 to 200, anchors 0 and 1 and pivot 0.25, that point is
    // -100, so a target of 30 needs an anchored x of 130.
    const float ax = rt.anchorMin.x + (rt.anchorMax.x - rt.anchorMin.x) * rt.pivot.x;
    const float ay = rt.anchorMin.y + (rt.anchorMax.y - rt.anchorMin.y) * rt.pivot.y;
    rt.anchoredPosition = {q.x - (pr.x + ax * pr.width), q.y - (pr.y + ay * pr.height)};
}

// Re-parents t and keeps it where it is on screen.
void MoveKeepingPlace(Transform* t, Transform* parent) {
    RectTransform* rt = t->GetComponent<RectTransform>();
    if (!rt || !parent) {
        t->SetParent(parent, true);
        return;
    }
    // Measured before the parent changes, because afterwards the same anchored position means
    // another place on the canvas.
    const Vector2 where = PivotInCanvas(*rt);
    t->SetParent(parent, false);
    PlacePivotAt(*rt, where);
}

void Show(const Ref<GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

}  // namespace

// ---- lifecycle ----

void LeaderBoard::Awake() {
    Instance = this;
    manKilledAmount = 0;
    ProgressStore& store = Prefs();
    // A stored rank of 0 counts as not set, so a first run begins from the starting rank.
    if (store.GetInt(Tolvane::Keys::PlayerSira) == 0) store.SetInt(Tolvane::Keys::PlayerSira, Tolvane::Keys::kStartPlayerSira);
    // Clears the choice of the last run; NextButton goes to the next level unless 2 is stored
    // after this.
    store.SetInt(Tolvane::Keys::NextLevelLeader, 0);
    scaledObject.reserve(kRowCopies);
}

void LeaderBoard::Start() {
    playerSira = Prefs().GetInt(Tolvane::Keys::PlayerSira, Tolvane::Keys::kStartPlayerSira);
    Show(nextButton, false);
    Show(leaderCanvas, false);
    // Without the template or the list no rows are made; `playerRow_` is then not set here, and
    // Climb tests it before use.
    if (!obj || !startParent) return;
    // Every row the board can show (the eight first ones and a climb of up to 50 places) is
    // made now, so the climb on the result screen allocates nothing.
    world()->Get<InstanceRings>().Prepare(obj.get(), kRowCopies);
    startParent->ReserveChildren(kRowCopies);

    // Eight rows around the player, each new one on top: P-3 ... P+4 from the top down.
    siraSayisi = playerSira + 4;
    for (int i = 0; i < 8; ++i) {
        SiralamaKontrol* row = NewRow();
        if (!row) return;
        if (i == 4) {
            playerRow_ = row;
            playerObject = row->gameObject();
            if (auto* img = row->GetComponent<Image>()) img->sprite = playerHolder;
            if (row->nameText) {
                row->nameText->SetText("You");
                row->nameText->color = kPlayerNameColor;
            }
            row->SetRank(playerSira);
            if (!bayrakListesi.empty()) {
                const int flag = FlagIndexForLanguage(DeviceInfo::Get().language());
                // A list shorter than the language table falls back to its first flag.
                const size_t index = static_cast<size_t>(flag) < bayrakListesi.size() ? static_cast<size_t>(flag) : 0;
                if (row->bayrak) row->bayrak->sprite = bayrakListesi[index];
            }
            playerBayrakImage = row->bayrak;
        } else {
            row->Resetle(siraSayisi);
        }
        --siraSayisi;
    }

    Transform* player = playerRow_->transform();
    // Near the top the ranks handed out above run below 1: from 2 they go from 6 to -1. The
    // player's row is therefore moved to its true place and all rows are numbered again from 1.
    if (playerSira >= 1 && playerSira <= 3) {
        player->SetSiblingIndex(playerSira - 1);
        int rank = 1;
        for (Transform* child : startParent->children())
            if (auto* row = child->GetComponent<SiralamaKontrol>()) row->SetRank(rank++);
    } else {
        player->SetSiblingIndex(3);
    }
}

void LeaderBoard::Update() {
    if (Input::GetKeyDown(Key::L)) LeaderBoardOn();
    if (Input::GetKeyDown(Key::R)) SceneManager::LoadScene(SceneManager::ActiveSceneName());

    const float step = kaymaHizi * Time::deltaTime;
    // The index moves on only when nothing was erased, since erasing shifts the next row into the
    // same slot. Rows leave the list once they reach full size, and rows that no longer exist are
    // dropped.
    for (size_t i = 0; i < scaledObject.size();) {
        GameObject* row = scaledObject[i].get();
        if (!row) {
            scaledObject.erase(scaledObject.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const Vector3 s = Vector3::MoveTowards(row->transform()->localScale(), Vector3::one(), step);
        row->transform()->SetLocalScale(s);
        if (s == Vector3::one()) scaledObject.erase(scaledObject.begin() + static_cast<std::ptrdiff_t>(i));
        else ++i;
    }

    if (textSay) {
        // The rank counts downwards, from the old one to the better, smaller one, so reaching
        // `endCount` or less ends it. The last text uses `endCount` itself and does not depend on
        // the step size.
        startCount = Mathf::MoveTowards(startCount, endCount, speed * Time::deltaTime);
        if (startCount <= endCount) {
            textSay = false;
            if (playerSiraText) playerSiraText->SetText("#" + std::to_string(static_cast<int>(endCount)));
        } else if (playerSiraText) {
            playerSiraText->SetText("#" + std::to_string(static_cast<int>(startCount)));
        }
    }
}

// Update changes the row scales, so stacking after it places the rows by the heights of the same
// frame.
void LeaderBoard::LateUpdate() { StackRows(); }

// ---- names and flags ----

namespace {
// A random index below n, other than `last` when there is a choice (neighbouring rows are
// filled one after the other, and the same name twice in a row looks like a glitch).
int PickOther(int n, int last) {
    int i = Random::Range(0, n);
    // The offset lies between 1 and n - 1, so it never comes back to the same index: with n = 5
    // and last = 3, the result is 4, 0, 1 or 2.
    if (n > 1 && i == last) i = (i + 1 + Random::Range(0, n - 1)) % n;
    return i;
}
}  // namespace

const std::string* LeaderBoard::RandomName() {
    if (isimListesi.empty()) return nullptr;
    lastName_ = PickOther(static_cast<int>(isimListesi.size()), lastName_);
    // Points into `isimListesi`, so it is valid only while that list is unchanged; null means the
    // list is empty.
    return &isimListesi[static_cast<size_t>(lastName_)];
}

std::shared_ptr<Sprite> LeaderBoard::RandomFlag() {
    if (bayrakListesi.empty()) return nullptr;
    lastFlag_ = PickOther(static_cast<int>(bayrakListesi.size()), lastFlag_);
    return bayrakListesi[static_cast<size_t>(lastFlag_)];
}

// ---- opening and the climb ----

int LeaderBoard::PlacesToClimb(int deadDummies) {
    // One dummy gives 2 places and nine give 10; from ten on, each further one adds five, up to 30
    // for thirteen.
    if (deadDummies >= 1 && deadDummies <= 9) return deadDummies + 1;
    switch (deadDummies) {
        case 10: return 15;
        case 11: return 20;
        case 12: return 25;
        case 13: return 30;
        default: return Random::Range(35, 50);  // none, or fourteen and more
    }
}

int LeaderBoard::FlagIndexForLanguage(std::string_view language) {
    static constexpr std::pair<std::string_view, int> kByLanguage[] = {
        {"pt", 1}, {"zh", 2}, {"fr", 4}, {"de", 5}, {"it", 6}, {"ko", 7}, {"ru", 8}, {"tr", 9},
    };
    // The indices follow the order of kFlags, so `bayrakListesi` has to keep the same order. The
    // code must match exactly; one that is not in the table, such as "en", gives 0.
    for (const auto& [code, index] : kByLanguage)
        if (language == code) return index;
    return 0;
}

void LeaderBoard::LeaderBoardOn() {
    if (leaderBoardOpened) return;
    // `listUpNum` has to be set before this call: the climb is fixed here and a later change has
    // no effect on it. `temp` keeps it for OpeningSequence, which reads it only after its pauses.
    temp = bonusAmount = PlacesToClimb(listUpNum);
    StartRoutine(OpeningSequence());
    leaderBoardOpened = true;
}

Routine LeaderBoard::OpeningSequence() {
    co_await NextFrame();
    // With the switch off the sequence ends before the climb, so the stored rank stays as it is.
    if (!Remote().GetBool(Tolvane::Tuning::LeaderBoard, true)) co_return;
    co_await WaitForSeconds(0.2f);
    if (leaderCanvas) {
        Transform* t = leaderCanvas->transform();
        // Shrunk to nothing before it is activated, so the board does not flash up at full size.
        // Killing the running tweens first keeps an older one from working against the new scale.
        t->SetLocalScale(Vector3::zero());
        Tweens::Kill(leaderCanvas.get());
        Tweens::Scale(t, 1.0f, 0.3f);
        leaderCanvas->SetActive(true);
    }
    // Rank 1 has nothing left to climb, so the button comes at once; otherwise Climb shows it when
    // it is done.
    if (playerSira < 2) {
        Show(nextButton, true);
        co_return;
    }
    StartRoutine(Climb(temp, 1.0f));
}

// Runs in three steps: lift the player's row out, feed in new rows at the top so that the others
// slide down, then put the row back and number the list anew. `playerSira` keeps the old rank
// throughout; the new one goes to `playerYeniSira` and the store.
Routine LeaderBoard::Climb(int places, float startDelay) {
    co_await WaitForSeconds(startDelay);
    if (!playerRow_) co_return;
    Transform* player = playerRow_->transform();

    // Lift the player's row out of the list; the rows slide past underneath it.
    MoveKeepingPlace(player, playerWaitingParent ? playerWaitingParent.get() : startParent.get());
    player->SetLocalScale(Vector3::one() * 1.2f);
    // The climb stops at the top: from rank 12, 15 places lead to 1 and not to -3.
    const int newRank = std::max(1, playerSira - places);
    playerYeniSira = newRank;
    // Stored before the animation, so the new rank does not depend on the climb being watched to
    // its end.
    Prefs().SetInt(Tolvane::Keys::PlayerSira, newRank);
    playerSiraText = playerRow_->siralamaText;
    startCount = static_cast<float>(playerSira);
    endCount = static_cast<float>(newRank);
    textSay = true;
    if (places > 0) Sound::Play(Tolvane::Sounds::LeaderboardClimb);

    for (int k = 0; k < places; ++k) {
        // No row is added once the next rank is 1, but the waits go on, so the length of the climb
        // still follows `places`. From 500 with 10 places, the new rows get 496 down to 487, and
        // 487 is what stands on top when the player reaches 490.
        if (siraSayisi > 1) {
            if (SiralamaKontrol* row = NewRow()) {
                const Vector3 s = row->transform()->localScale();
                // The row starts with no height and Update grows it to full size. StackRows uses
                // the scaled height, so the rows below are pushed down smoothly instead of
                // jumping.
                row->transform()->SetLocalScale({s.x, 0.0f, s.z});
                row->Resetle(siraSayisi);
            }
            --siraSayisi;
        }
        co_await WaitForSeconds(0.02f);
    }

    co_await WaitForSeconds(0.2f);
    // Tested again because the row may have gone during the waits, and `player` is used from here
    // on.
    if (!playerRow_) co_return;
    player->SetParent(startParent.get(), false);
    player->SetLocalScale(Vector3::one());
    RectTransform* playerRect = player->GetComponent<RectTransform>();
    RectTransform* efectRect = nullptr;
    Vector2 efectOffset{};
    if (GameObject* efect = playerRow_->efect.get()) {
        efectRect = efect->GetComponent<RectTransform>();
        // The distance between effect and row is taken while the effect still hangs on the row. It
        // is then moved out to the waiting parent and keeps its place on screen.
        if (efectRect && playerRect) efectOffset = PivotInCanvas(*efectRect) - PivotInCanvas(*playerRect);
        MoveKeepingPlace(efect->transform(), playerWaitingParent ? playerWaitingParent.get() : startParent.get());
        efect->SetActive(true);
    }
    // Stops Update from writing the running count into the same text after the final rank is set.
    textSay = false;
    playerRow_->SetRank(newRank);
    PlacePlayerRow(newRank);
    // The effect follows the row to its new place (a top-three finish moves it up).
    if (efectRect && playerRect) {
        // Stacked at once instead of in the next LateUpdate, since the effect is placed by the
        // row's position and would otherwise land on the old one.
        StackRows();
        PlacePivotAt(*efectRect, PivotInCanvas(*playerRect) + efectOffset);
    }

    co_await WaitForSeconds(0.5f);
    Show(nextButton, true);
}

// Takes a copy of the template and puts it at the top of the list. The caller still has to give it
// a rank, and gets null when there is no copy or when the copy lacks the row component.
SiralamaKontrol* LeaderBoard::NewRow() {
    GameObject* go = world()->Get<InstanceRings>().Take(obj.get(), startParent.get());
    if (!go) return nullptr;
    go->transform()->SetLocalPosition(Vector3::zero());
    if (!go->activeSelf()) go->SetActive(true);
    // Update grows every row in this list to full size, so a caller that wants a row to grow in
    // only has to shrink it after this call.
    scaledObject.emplace_back(go);
    // StackRows lays the children out in sibling order, so the first one is on top.
    go->transform()->SetAsFirstSibling();
    return go->GetComponent<SiralamaKontrol>();
}

// Numbers the whole list around the player, who stands fourth, or higher for a rank in the top
// three. Rank 95 gives 92, 93, 94, 95, then 96 onwards; rank 2 gives 1, 2, then 3 onwards. This
// also replaces whatever ranks the rows had before.
void LeaderBoard::PlacePlayerRow(int rank) {
    if (!playerRow_ || !startParent) return;
    const int at = std::min(rank, 4);  // 1-based place from the top
    playerRow_->transform()->SetSiblingIndex(at - 1);
    int j = 0;
    for (Transform* child : startParent->children()) {
        auto* row = child->GetComponent<SiralamaKontrol>();
        if (!row) continue;
        // The index j counts only children that are rows, so other objects in the list leave no
        // gap in the ranks.
        row->SetRank(j < at ? rank - at + 1 + j : rank + (j - at + 1));
        ++j;
    }
}

// Places the rows from the top edge down and switches off those that do not fit. With a room of
// 300, rows of 60 and a gap of 10, the rows start at 0, 70, 140 and 210; a fifth would end at 340
// and is hidden. It may be called at any time, since it works only from the current sizes and
// order.
void LeaderBoard::StackRows() {
    if (!startParent) return;
    RectTransform* list = startParent->GetComponent<RectTransform>();
    const float room = list ? list->rect().height : 0.0f;
    float y = 0.0f;
    int shown = 0;
    for (Transform* child : startParent->children()) {
        RectTransform* rt = child->GetComponent<RectTransform>();
        // The template itself may sit in the list; it gets no place there.
        if (!rt || child->gameObject() == obj.get()) continue;
        const float height = rt->sizeDelta.y * child->localScale().y;
        // A list with a height shows what fits in it (rows growing in take only their share);
        // without one, the first visibleRows rows.
        const bool fits = room > 0.0f ? y + height <= room + 0.5f : shown < visibleRows;
        if (child->gameObject()->activeSelf() != fits) child->gameObject()->SetActive(fits);
        if (!fits) continue;
        // Both vertical anchors are pinned to the parent's top, so the position below counts down
        // from that edge.
        rt->anchorMin.y = rt->anchorMax.y = 1.0f;
        // The pivot's share is added because the position refers to the pivot: with a height of 60
        // and pivot 0.5, a row starting at 70 is placed at -100.
        rt->anchoredPosition = {rt->anchoredPosition.x, -(y + (1.0f - rt->pivot.y) * height)};
        // The gap is not scaled, so even a row that is still flat moves the next one down by
        // `rowGap`.
        y += height + rowGap;
        ++shown;
    }
}

// ---- buttons ----

void LeaderBoard::NextButton() {
    // Awake stores 0, and a missing value reads as 1; both lead to the next level. The value 2
    // returns to the win screen for its reward, and other values do nothing.
    const int next = Prefs().GetInt(Tolvane::Keys::NextLevelLeader, 1);
    if (next == 0 || next == 1) {
        if (auto* win = Tolvane::UI::WinUI::Instance.get()) win->NextLevel();
    } else if (next == 2) {
        CloseLeaderBoard();
        Show(beforeLeaderCanvas, false);
        if (auto* ui = Tolvane::Manager::UIManager::Instance.get(); ui && ui->_winUI)
            ui->_winUI->transform()->SetLocalScale(Vector3::one());
        if (auto* win = Tolvane::UI::WinUI::Instance.get()) win->RewardedWin();
    }
}

void LeaderBoard::CloseLeaderBoard() { Show(leaderCanvas, false); }

// Copies the four amounts into the labels once, so they have to be set before the call; later
// changes need another one.
void LeaderBoard::setTexts() {
    if (manKilledText) manKilledText->SetText(std::to_string(manKilledAmountToWrite));
    if (bonusText) bonusText->SetText(std::to_string(bonusAmountToWrite));
    if (levelReachedText) levelReachedText->SetText(std::to_string(levelReachedAmountToWrite));
    if (totalText) totalText->SetText(std::to_string(totalAmountToWrite));
}
