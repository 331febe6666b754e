// Fonts (stb_truetype, glyphs rasterised into the UI atlas on first use) and text layout.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <unordered_map>

// The font rasteriser is compiled here, private to this file.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#include "platform/file_read.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "platform/ui_internal.h"

#if __has_include("platform/assets.h")
#include "platform/assets.h"
// Set only where the assets header exists. It gates the loader registration further down, so
// without that header the code still builds and fonts are reached through Font::Load alone.
#define TOLVANE_UI_HAVE_ASSETS 1
#endif

namespace eng {

namespace {
// Every glyph is rasterised once at this scale. Dividing its pixel box by the same constant gives
// em units, which layout multiplies by the font size, so one bitmap serves all text sizes.
constexpr float kRasterEm = 96.0f;  // glyph bitmaps: pixels per em (sharp up to ~150 px text)
constexpr const char* kDefaultFont = "DejaVuSans-Bold";


// Decodes one UTF-8 sequence at s[i]; malformed bytes read as U+FFFD.
uint32_t DecodeUtf8(std::string_view s, size_t& i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    // The lead byte's high bits give the sequence length: 0xC3 >> 5 is 6, so two bytes. A stray
    // continuation byte such as 0x80 matches no case and gives 0. The caller must pass i <
    // s.size().
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // Covers a bad lead byte and a sequence cut off by the end of the string. Stepping a single
    // byte keeps the callers' loops moving and lets decoding pick up again at the next byte.
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the payload bits of the lead byte, 0x1F for two bytes. For C3 A9, 0xC3 & 0x1F
    // is 3, then 3 << 6 | 0x29 gives 233, which is U+00E9.
    uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        // Only the lead byte is skipped here, so the byte that broke the sequence is decoded
        // afresh: C3 followed by 'A' reads as U+FFFD, then 'A'.
        if ((b(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    i += len;
    return cp;
}
}  // namespace

struct Font::Impl {
    // stb_truetype keeps a pointer to these bytes in `info`, so they must not be resized or
    // released while the font is in use.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float unitScale = 0;  // font units to em
    float ascent = 0, descent = 0, lineGap = 0;  // em units

    // `ready` means the lookup has been made, `bitmap` that the glyph has a place in the atlas. A
    // space ends up ready without a bitmap.
    struct Glyph {
        int index = 0;
        float advance = 0;                   // em units
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bitmap box, em units, y up
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        int page = 0;
        bool bitmap = false;
        bool ready = false;
    };
    Glyph ascii[128];
    std::unordered_map<uint32_t, Glyph> others;
    // NaN marks an unknown pair because 0 is an ordinary kerning value and could not tell the two
    // apart.
    std::vector<float> asciiKern;  // 128 x 128, NaN until looked up

    // Returned references stay valid as the cache grows: the array never moves, and unordered_map
    // keeps element addresses through a rehash. Layout and MeasureWidth hold such pointers across
    // further Get calls.
    const Glyph& Get(uint32_t cp) {
        Glyph* g;
        if (cp < 128) g = &ascii[cp];
        else g = &others[cp];
        if (!g->ready) Rasterise(cp, *g);
        return *g;
    }

    // Returns em units. ASCII pairs are looked up once and kept, 'A' then 'V' at 65 * 128 + 86 =
    // 8406; a pair with any other code point asks the font each time.
    float Kern(uint32_t a, uint32_t b, const Glyph& ga, const Glyph& gb) {
        if (a < 128 && b < 128) {
            float& k = asciiKern[a * 128 + b];
            if (std::isnan(k)) k = stbtt_GetGlyphKernAdvance(&info, ga.index, gb.index) * unitScale;
            return k;
        }
        return stbtt_GetGlyphKernAdvance(&info, ga.index, gb.index) * unitScale;
    }

    void Rasterise(uint32_t cp, Glyph& g) {
        // Set before the early returns, so a space, or a glyph that found no room in the atlas, is
        // not tried again on every Get.
        g.ready = true;
        // A code point the font lacks gives index 0, the font's own missing-glyph shape, so it
        // still has an advance and may still be drawn.
        g.index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, g.index, &adv, &lsb);
        // Stored ahead of the empty-box return, since a space has to move the pen too.
        g.advance = adv * unitScale;
        // Font units to bitmap pixels: with 2048 units per em, 96 / 2048 = 0.046875.
        const float s = unitScale * kRasterEm;
        int ix0, iy0, ix1, iy1;
        stbtt_GetGlyphBitmapBox(&info, g.index, s, s, &ix0, &iy0, &ix1, &iy1);
        const int w = ix1 - ix0, h = iy1 - iy0;
        if (w <= 0 || h <= 0) return;  // a space
        std::vector<unsigned char> bmp(static_cast<size_t>(w) * h);
        stbtt_MakeGlyphBitmap(&info, bmp.data(), w, h, w, s, s, g.index);
        detail::UIAtlas& atlas = detail::UIAtlas::Get();
        int page, x, y;
        if (!atlas.Allocate(w, h, page, x, y)) return;
        atlas.Write(page, x, y, bmp.data(), w, h, false, true);
        const auto& pg = atlas.pages()[static_cast<size_t>(page)];
        g.bitmap = true;
        g.page = page;
        g.x0 = ix0 / kRasterEm;
        g.x1 = ix1 / kRasterEm;
        // stb_truetype's box has y pointing down, so the signs flip and the two edges swap. A box
        // from iy0 = -72 to iy1 = 0 becomes y0 = 0, y1 = 0.75 em.
        g.y0 = -iy1 / kRasterEm;
        g.y1 = -iy0 / kRasterEm;
        g.u0 = static_cast<float>(x) / pg.width;
        g.u1 = static_cast<float>(x + w) / pg.width;
        // v follows the bitmap's rows while y0 to y1 runs upward, which is why Layout pairs y0
        // with v1 and y1 with v0.
        g.v0 = static_cast<float>(y) / pg.height;
        g.v1 = static_cast<float>(y + h) / pg.height;
    }
};

namespace {
// A function-local static is built on first use, so Load also works during static initialisation.
// std::less<> allows a lookup by string_view without making a string.
std::map<std::string, std::shared_ptr<Font>, std::less<>>& FontCache() {
    static std::map<std::string, std::shared_ptr<Font>, std::less<>> cache;
    return cache;
}
}  // namespace

Font::~Font() = default;

std::shared_ptr<Font> Font::Load(std::string_view name) {
    auto& cache = FontCache();
    // A stored null counts as a hit: a font that failed once is neither read nor logged again
    // under that name.
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::string n(name);
    // A name ending in ".ttf" is used as the path itself; any other is looked for in the asset
    // folder's fonts directory. The test is case-sensitive.
    const bool isPath = n.size() > 4 && n.compare(n.size() - 4, 4, ".ttf") == 0;
    const std::string dir = Resources::defaultAssetDir() + "/fonts";
    const std::string path = isPath ? n : dir + "/" + n + ".ttf";
    std::shared_ptr<Font> font;
    std::vector<unsigned char> data;
    ReadWholeFile(path, data);
    if (data.empty()) {
        Log::Write("font '" + n + "': cannot read " + path);
    } else {
        auto impl = std::make_unique<Impl>();
        // The bytes must reach their final owner before stbtt_InitFont, which records pointers
        // into them.
        impl->data = std::move(data);
        const int offset = stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) {
            Log::Write("font '" + n + "': " + path + " is not a TrueType font");
        } else {
            // Asking for one pixel per em yields em per font unit, so the metrics below only need
            // multiplying by a font size.
            impl->unitScale = stbtt_ScaleForMappingEmToPixels(&impl->info, 1.0f);
            int a, d, g;
            stbtt_GetFontVMetrics(&impl->info, &a, &d, &g);
            impl->ascent = a * impl->unitScale;
            impl->descent = d * impl->unitScale;
            impl->lineGap = g * impl->unitScale;
            impl->asciiKern.assign(128 * 128, std::nanf(""));
            font.reset(new Font());
            font->name_ = n;
            font->impl_ = std::move(impl);
            // Printable ASCII goes into the atlas up front, so a HUD never stalls on its digits.
            for (uint32_t cp = 32; cp < 127; ++cp) font->impl_->Get(cp);
        }
    }
    cache.emplace(n, font);
    return font;
}

std::shared_ptr<Font> Font::Default() { return Load(kDefaultFont); }

float Font::Ascent(float size) const { return impl_->ascent * size; }
float Font::Descent(float size) const { return impl_->descent * size; }
// Descent is negative in TrueType metrics, so subtracting it adds. With 0.9, -0.2 and a gap of
// 0.1, size 20 gives 1.2 * 20 = 24.
float Font::LineHeight(float size) const { return (impl_->ascent - impl_->descent + impl_->lineGap) * size; }

// Sums advances and kerning in em units and scales once at the end. Trailing spaces count, and a
// newline does not start a new line, so preferredWidth splits the text before calling this.
float Font::MeasureWidth(std::string_view s, float size) const {
    float x = 0;
    uint32_t prev = 0;
    const Impl::Glyph* pg = nullptr;
    for (size_t i = 0; i < s.size();) {
        const uint32_t cp = DecodeUtf8(s, i);
        const Impl::Glyph& g = impl_->Get(cp);
        if (pg) x += impl_->Kern(prev, cp, *pg, g);
        x += g.advance;
        prev = cp;
        pg = &g;
    }
    return x * size;
}

#ifdef TOLVANE_UI_HAVE_ASSETS
namespace {
// The variable exists so that its initialiser runs at program start and registers the loader. A
// null font is turned into an error text for the asset system.
const bool g_fontLoader = [] {
    Assets::RegisterLoader("Font", [](std::string_view name, std::string& error) -> std::shared_ptr<void> {
        auto f = Font::Load(name);
        if (!f) error = "no font '" + std::string(name) + "'";
        return f;
    });
    return true;
}();
}  // namespace
#endif

// ---- text layout ----

namespace {
struct LineSpan {
    int begin, end;  // code point indices [begin, end)
    float width;     // canvas units, trailing spaces excluded
};
// Scratch shared by every layout (one thread, layouts do not nest).
std::vector<uint32_t> g_cps;
// Parallel to g_cps and g_advance, one entry per code point. The pointers refer into the font's
// glyph cache.
std::vector<const Font::Impl::Glyph*> g_glyphs;
std::vector<float> g_advance;  // advance of each code point including the kerning before it
std::vector<LineSpan> g_lines;
}  // namespace

// The text's own font wins. Otherwise the default is kept in defaultFont_, which keeps the
// returned raw pointer alive. Null when the default could not be loaded.
Font* Text::ResolvedFont() {
    if (font) return font.get();
    if (!defaultFont_) defaultFont_ = Font::Default();
    return defaultFont_.get();
}

const std::vector<Text::GlyphQuad>& Text::Layout(const Rect& r) {
    Font* f = ResolvedFont();
    if (f == laidFont_ && fontSize == laidSize_ && r.width == laidW_ && r.height == laidH_ &&
        lineSpacing == laidSpacing_ && alignment == laidAlign_ && horizontalOverflow == laidHWrap_ &&
        verticalOverflow == laidVWrap_ && text == laidText_)
        return quads_;
    laidFont_ = f;
    laidSize_ = fontSize;
    laidW_ = r.width;
    laidH_ = r.height;
    laidSpacing_ = lineSpacing;
    laidAlign_ = alignment;
    laidHWrap_ = horizontalOverflow;
    laidVWrap_ = verticalOverflow;
    laidText_ = text;
    // Cleared before the early returns, so empty text or a missing font reports zero lines and no
    // size instead of the previous result.
    quads_.clear();
    lines_ = 0;
    blockSize_ = {};
    if (!f || text.empty() || fontSize <= 0) return quads_;
    Font::Impl& fi = *f->impl();
    const float size = fontSize;

    g_cps.clear();
    g_glyphs.clear();
    g_advance.clear();
    for (size_t i = 0; i < text.size();) g_cps.push_back(DecodeUtf8(text, i));
    const int n = static_cast<int>(g_cps.size());
    for (int i = 0; i < n; ++i) {
        const uint32_t cp = g_cps[static_cast<size_t>(i)];
        // A newline borrows the space's glyph to keep the arrays in step with g_cps. It is never
        // drawn, because line spans leave newlines out.
        const auto& g = fi.Get(cp == '\n' ? ' ' : cp);
        float adv = g.advance * size;
        // g_glyphs.back() is still the previous code point's glyph here, as the current one is
        // pushed afterwards. Pairs touching a newline are skipped because they never stand side by
        // side.
        if (i > 0 && g_cps[static_cast<size_t>(i) - 1] != '\n' && cp != '\n')
            adv += fi.Kern(g_cps[static_cast<size_t>(i) - 1], cp, *g_glyphs.back(), g) * size;
        g_glyphs.push_back(&g);
        g_advance.push_back(adv);
    }

    // Break into lines.
    g_lines.clear();
    // A rectangle without width turns wrapping off; otherwise every letter would land on its own
    // line.
    const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap && r.width > 0;
    auto trimmedWidth = [&](int b, int e) {
        while (e > b && g_cps[static_cast<size_t>(e) - 1] == ' ') --e;
        float w = 0;
        for (int k = b; k < e; ++k) w += g_advance[static_cast<size_t>(k)];
        return w;
    };
    // `start` is the current line's first index, x its width so far, and lastSpace its latest
    // place to break, or -1.
    int start = 0;
    float x = 0;
    int lastSpace = -1;
    for (int i = 0; i < n; ++i) {
        const uint32_t cp = g_cps[static_cast<size_t>(i)];
        if (cp == '\n') {
            // Empty lines are kept: "\n\n" pushes two here and a third after the loop.
            g_lines.push_back({start, i, trimmedWidth(start, i)});
            start = i + 1;
            x = 0;
            lastSpace = -1;
            continue;
        }
        const float adv = g_advance[static_cast<size_t>(i)];
        // Spaces never cause a break, so they may hang over the edge. i > start leaves at least
        // one letter on a line even if it is too wide, and the small tolerance stops text that
        // fits exactly from wrapping through rounding.
        if (wrap && cp != ' ' && i > start && x + adv > r.width + 1e-3f) {
            int next;
            // With every advance 10 and a width of 50, "aaa bbb" overflows at index 5 (50 + 10).
            // The line becomes [0, 3) with width 30, and the next one starts at 4.
            if (lastSpace >= start) {
                g_lines.push_back({start, lastSpace, trimmedWidth(start, lastSpace)});
                next = lastSpace + 1;
            } else {  // one long word: break between letters
                g_lines.push_back({start, i, trimmedWidth(start, i)});
                next = i;
            }
            while (next < i && g_cps[static_cast<size_t>(next)] == ' ') ++next;
            start = next;
            // The letters carried over hold no space, since lastSpace was the latest one. Their
            // width is summed again below because the loop does not go back over them.
            lastSpace = -1;
            x = 0;
            for (int k = start; k < i; ++k) x += g_advance[static_cast<size_t>(k)];
        }
        if (cp == ' ') lastSpace = i;
        x += adv;
    }
    g_lines.push_back({start, n, trimmedWidth(start, n)});

    const float ascent = f->Ascent(size), descent = f->Descent(size);
    const float lineH = f->LineHeight(size) * lineSpacing;
    const float glyphH = ascent - descent;
    int count = static_cast<int>(g_lines.size());
    if (verticalOverflow == VerticalWrapMode::Truncate) {
        // The first line needs only glyphH, each further one a full lineH. For glyphH 22, lineH 24
        // and height 70, 1 + 48 / 24 = 3 lines fit.
        const int fit = r.height + 1e-3f < glyphH ? 0 : 1 + static_cast<int>((r.height + 1e-3f - glyphH) / lineH);
        count = std::min(count, fit);
    }
    lines_ = count;
    if (count == 0) return quads_;
    const float blockH = glyphH + (count - 1) * lineH;
    const int a = static_cast<int>(alignment);
    // Relies on the enum running row by row: value 5 gives row 1, column 2, which is middle right.
    const int row = a / 3, col = a % 3;  // row 0 upper, 1 middle, 2 lower; col 0 left, 1 center, 2 right
    // y points up and r.y is the bottom edge. A block of 40 centred in a height of 100 starts at
    // (100 + 40) / 2 = 70 and ends at 30.
    float top = row == 0 ? r.y + r.height : row == 1 ? r.y + (r.height + blockH) * 0.5f : r.y + blockH;
    float widest = 0;
    for (int l = 0; l < count; ++l) {
        const LineSpan& ls = g_lines[static_cast<size_t>(l)];
        widest = std::max(widest, ls.width);
        float pen = col == 0 ? r.x : col == 1 ? r.x + (r.width - ls.width) * 0.5f : r.x + r.width - ls.width;
        const float baseline = top - ascent - l * lineH;
        for (int k = ls.begin; k < ls.end; ++k) {
            const size_t ku = static_cast<size_t>(k);
            // g_advance includes the glyph's own advance, so subtracting that leaves the kerning,
            // which must shift the pen before the quad is placed. A line's first glyph gets none,
            // having no neighbour on its left.
            if (k > ls.begin) pen += g_advance[ku] - g_glyphs[ku]->advance * size;  // kerning only
            const auto& g = *g_glyphs[ku];
            if (g.bitmap && g_cps[ku] != ' ')
                quads_.push_back({pen + g.x0 * size, baseline + g.y0 * size, pen + g.x1 * size, baseline + g.y1 * size,
                                  g.u0, g.v1, g.u1, g.v0, g.page});
            pen += g.advance * size;
        }
    }
    blockSize_ = {widest, blockH};
    return quads_;
}

namespace {
Rect OwnRect(const Text& t) {
    const RectTransform* rt = t.rectTransform();
    return rt ? rt->rect() : Rect{};
}
}  // namespace

// Runs or reuses the layout for the text's own rectangle. Lines dropped by vertical truncation are
// not counted.
int Text::lineCount() {
    Layout(OwnRect(*this));
    return lines_;
}

Vector2 Text::textSize() {
    Layout(OwnRect(*this));
    return blockSize_;
}

// Ignores the rectangle and wrapping, and leaves the cached layout alone: the result is the widest
// newline-separated line, trailing spaces included.
float Text::preferredWidth() {
    Font* f = ResolvedFont();
    if (!f) return 0;
    float widest = 0;
    size_t begin = 0;
    for (;;) {
        const size_t end = text.find('\n', begin);
        const std::string_view line(text.data() + begin, (end == std::string::npos ? text.size() : end) - begin);
        widest = std::max(widest, f->MeasureWidth(line, fontSize));
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    return widest;
}

// Laying out ahead of time also rasterises glyphs not yet in the atlas, so that work is done
// before Populate needs them.
void Text::Reserve(const Rect& r) { Layout(r); }

void Text::Populate(detail::UIMeshBuilder& out, const Rect& r, const Color& c) {
    const auto& quads = Layout(r);
    if (quads.empty()) return;
    // Called for the shadow first, then the outline, then the face, so the face is emitted last.
    // With both effects on, a glyph costs 1 + 8 + 1 = 10 quads.
    auto emit = [&](float dx, float dy, uint32_t col) {
        for (const GlyphQuad& q : quads) out.Quad(q.x0 + dx, q.y0 + dy, q.x1 + dx, q.y1 + dy, q.u0, q.v0, q.u1, q.v1, col, q.page);
    };
    if (shadowOffset.x != 0 || shadowOffset.y != 0) {
        // Shadow and outline take the group alpha here, while the face colour `c` is packed just
        // as the caller passed it.
        Color s = shadowColor;
        s.a *= out.groupAlpha;
        if (s.a > 0) emit(shadowOffset.x, shadowOffset.y, detail::PackPremultiplied(s));
    }
    if (outlineWidth > 0) {
        Color o = outlineColor;
        o.a *= out.groupAlpha;
        if (o.a > 0) {
            const uint32_t col = detail::PackPremultiplied(o);
            // Eight copies around the glyph: cheap, and solid for the widths a HUD uses.
            const float w = outlineWidth, d = outlineWidth * 0.7071f;
            // The diagonals use w / sqrt(2) so that all eight copies lie equally far out: a width
            // of 2 gives about 1.41 on each axis.
            const float offs[8][2] = {{w, 0}, {-w, 0}, {0, w}, {0, -w}, {d, d}, {-d, d}, {d, -d}, {-d, -d}};
            for (const auto& o2 : offs) emit(o2[0], o2[1], col);
        }
    }
    emit(0, 0, detail::PackPremultiplied(c));
}

}  // namespace eng
