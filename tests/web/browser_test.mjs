// The browser build in a real browser: Debian's Chromium, headless, driven by playwright-core,
// on the page tools/web/build.sh made (served here from a local HTTP server): build-web/, or the
// folder TOLVANE_WEB_SITE names (tools/web/test.sh gives the test build's, build-web-test/).
//
// Two short checks in browser contexts of their own:
//   - at a phone's portrait size and a pixel ratio of 3, the canvas fills the screen at the
//     capped ratio of 2, the page cannot scroll, and a tap presses the button under the finger;
//   - in a landscape desktop window, the canvas is a portrait column in the middle, the mouse
//     presses a button, and remote_settings.json beside the page is read.
// Then one browser context is one player's browser: its storage (IndexedDB) lives as long as
// the context, across reloads and closed pages. In it the test
//   1. as a new player, taps the upgrade card the first screen points at, taps to play, drags
//      to steer with a finger (touch events), and takes a screenshot of the running game;
//   2. lets the bot play one level (?bot&levels=1) until its level_end line, reloads, and finds
//      the level number the store saved;
//   3. lets the bot run again, crashes the page in the middle of the run, opens it again and
//      finds the store exactly as one of its reported writes left it: nothing it said was saved
//      is lost.
// It prints the navigation-to-first-frame time and the frames per second while the bot plays.
// Screenshots go to test-output/ in that folder.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFile, mkdir } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(process.env.TOLVANE_WEB_SITE || path.join(root, 'build-web'));
const shots = path.join(site, 'test-output');
const LEVEL_SECONDS = 240;  // wall-clock limit for one bot level in a software-rendered browser

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.json': 'application/json' };

// The page's folder over HTTP; `extra` maps names to bodies served instead of files (remote settings).
const extra = new Map();
function serve() {
  const server = createServer(async (req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    if (extra.has(name)) { res.writeHead(200, { 'Content-Type': 'application/json' }).end(extra.get(name)); return; }
    const file = path.join(site, path.normalize(name));
    if (!file.startsWith(site + path.sep)) { res.writeHead(403).end(); return; }
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function chromiumPath() {
  if (process.env.TOLVANE_CHROMIUM) return process.env.TOLVANE_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try { return execFileSync('which', [name], { encoding: 'utf8' }).trim(); } catch {}
  }
  throw new Error('no chromium on PATH (set TOLVANE_CHROMIUM to the browser to use)');
}

// The page's JSON console lines, with a way to wait for the next one that matches.
class Lines {
  constructor(page) {
    this.all = [];
    this.text = [];
    this.waiters = [];
    this.errors = [];
    page.on('console', msg => {
      const text = msg.text();
      if (!text.startsWith('{')) { this.text.push(text); return; }
      let line;
      try { line = JSON.parse(text); } catch { return; }
      this.all.push(line);
      this.waiters = this.waiters.filter(w => !(w.match(line) && (w.resolve(line), true)));
    });
    page.on('pageerror', e => this.errors.push(e.message));
  }
  // The next line (from now on) for which match(line) holds.
  next(match, seconds, what) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no ${what} line within ${seconds} s`)), seconds * 1000);
      this.waiters.push({ match, resolve: line => { clearTimeout(timer); resolve(line); } });
    });
  }
  event(name) { return this.all.filter(l => l.event === name); }
}

async function open(context, query) {
  const page = await context.newPage();
  const lines = new Lines(page);
  const loaded = lines.next(l => l.event === 'store_loaded', 30, 'store_loaded');
  const first = lines.next(l => l.event === 'first_frame', 60, 'first_frame');
  await page.goto(`${globalThis.base}/index.html${query}`);
  return { page, lines, store: (await loaded).store, firstFrame: await first };
}

// A new player's first screen points at the fire-rate card, and the card takes no press until
// the loading panel is gone: press it (`press`) until the purchase is written, and return the
// store the purchase wrote.
async function buyFireRate(page, lines, press) {
  const bought = lines.next(l => l.event === 'store_writing' && l.store.RateCount === 1, 30, 'the purchase');
  let purchased = false;
  bought.then(() => { purchased = true; }, () => {});
  for (let i = 0; i < 30 && !purchased; ++i) {
    await press();
    await page.waitForTimeout(700);
  }
  return (await bought).store;
}

test('the page plays, steers and keeps progress in headless Chromium', async t => {
  assert.ok(existsSync(path.join(site, 'tolvane.wasm')), `${site} has no build: run tools/web/build.sh`);
  await mkdir(shots, { recursive: true });
  const server = await serve();
  globalThis.base = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({ executablePath: chromiumPath() });
  const phone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true };
  try {
    await t.test('the canvas fills a portrait phone screen at its pixel ratio and nothing scrolls', async () => {
      // A pixel ratio of 3 draws at 2 (the cap), still filling the screen.
      const context = await browser.newContext({ ...phone, deviceScaleFactor: 3 });
      const { page, lines, firstFrame } = await open(context, '');
      console.log(`navigation to first frame: ${firstFrame.ms} ms (${firstFrame.width}x${firstFrame.height} pixels)`);
      assert.deepEqual([firstFrame.width, firstFrame.height], [780, 1688]);
      const layout = await page.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        window.scrollTo(0, 500);
        return { x: r.left, y: r.top, w: r.width, h: r.height, scrollY: window.scrollY,
                 scrollable: document.documentElement.scrollHeight > innerHeight };
      });
      assert.deepEqual(layout, { x: 0, y: 0, w: 390, h: 844, scrollY: 0, scrollable: false });
      // A tap lands where the finger is at this ratio too: the first screen's fire-rate card.
      assert.equal((await buyFireRate(page, lines, () => page.touchscreen.tap(255, 720))).Coin, 150);
      await context.close();
    });

    await t.test('a desktop window shows a portrait column, the mouse presses buttons, remote settings load', async () => {
      extra.set('remote_settings.json', '{"tolvane_test_unknown_key": 1}');
      const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
      try {
        const { page, lines, firstFrame } = await open(context, '');
        assert.deepEqual([firstFrame.width, firstFrame.height], [405, 720]);
        const box = await page.evaluate(() => {
          const r = document.getElementById('canvas').getBoundingClientRect();
          return { x: r.left, w: r.width, h: r.height };
        });
        assert.deepEqual(box, { x: 437.5, w: 405, h: 720 });
        assert.ok(lines.text.some(t => t.includes("'tolvane_test_unknown_key' is not a key the game reads")),
                  'the remote settings file beside the page was read');
        // The first screen's fire-rate card, clicked with the mouse.
        const store = await buyFireRate(page, lines, () => page.mouse.click(box.x + box.w * 0.655, box.h * 0.84));
        await page.screenshot({ path: path.join(shots, 'desktop.png') });
        assert.equal(store.Coin, 150);
      } finally {
        extra.clear();
        await context.close();
      }
    });

    // One player's browser from here on. A pixel ratio of 1 keeps software rendering quick.
    const context = await browser.newContext({ ...phone, deviceScaleFactor: 1 });
    await t.test('a finger taps a button, taps to play and drags to steer', async () => {
      const { page, lines, store } = await open(context, '');
      assert.deepEqual(store, {}, 'a new browser starts with an empty store');
      // A new player's first screen points at the fire-rate card: tap it (a purchase), then play.
      assert.equal((await buyFireRate(page, lines, () => page.touchscreen.tap(255, 720))).Coin, 150);
      const started = lines.next(l => l.event === 'level_started', 40, 'level_started');
      let running = false;
      started.then(() => { running = true; }, () => {});
      for (let i = 0; i < 30 && !running; ++i) {
        await page.touchscreen.tap(195, 450);
        await page.waitForTimeout(700);
      }
      assert.equal((await started).level, 1);

      // Hold and drag right with one finger; the soldier follows sideways.
      const before = await lines.next(l => l.event === 'fps' && l.running, 20, 'fps while running');
      const cdp = await context.newCDPSession(page);
      const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent',
                                             { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
      await touch('touchStart', 150, 600);
      for (let x = 150; x <= 300; x += 10) {
        await touch('touchMove', x, 600);
        await page.waitForTimeout(60);
      }
      const after = await lines.next(l => l.event === 'fps', 20, 'fps after the drag');
      await page.screenshot({ path: path.join(shots, 'phone-running.png') });
      await touch('touchEnd');
      assert.ok(after.player_x > before.player_x + 0.5,
                `the drag moved the soldier sideways (x ${before.player_x} -> ${after.player_x})`);
      assert.deepEqual(lines.errors, []);
      await page.close();
    });

    let level;
    await t.test('the bot plays a level from the query string and a reload keeps the level number', async () => {
      const { page, lines, store } = await open(context, '?bot&levels=1');
      const startLevel = store.Level ?? 1;
      const end = await lines.next(l => l.event === 'level_end', LEVEL_SECONDS, 'level_end');
      const exit = await lines.next(l => l.event === 'exit', 30, 'exit');
      await lines.next(l => l.event === 'store_saved', 30, 'store_saved after the level');
      const fps = lines.event('fps').slice(1).map(l => l.fps);  // the first period includes loading
      if (fps.length) {
        const mean = fps.reduce((a, b) => a + b, 0) / fps.length;
        console.log(`bot in the browser: ${mean.toFixed(1)} fps (${Math.min(...fps)}..${Math.max(...fps)}) ` +
                    `at ${end.result} of level ${end.level} after ${end.game_seconds} game seconds`);
      }
      assert.equal(end.level, startLevel);
      level = exit.level;
      assert.equal(level, end.result === 'win' ? startLevel + 1 : startLevel);
      await page.reload();
      const reloaded = await lines.next(l => l.event === 'store_loaded', 30, 'store_loaded after the reload');
      assert.equal(reloaded.store.Level, level, 'the reload continues at the saved level');
      assert.deepEqual(lines.errors, []);
      await page.close();
    });

    await t.test('a page that dies mid-run loses nothing it reported saved', async () => {
      const { page, lines } = await open(context, '?bot');
      await lines.next(l => l.event === 'level_started', 60, 'level_started');
      // Wait for a write during the run, then a little more, and kill the page's renderer.
      await lines.next(l => l.event === 'store_saved', 60, 'store_saved during the run');
      await page.waitForTimeout(3000);
      const writes = lines.all.filter(l => l.event === 'store_writing' || l.event === 'store_saved');
      const lastSaved = writes.map(l => l.event).lastIndexOf('store_saved');
      // What the browser confirmed, and any write still in flight at the crash (it may land whole).
      const confirmed = writes.slice(0, lastSaved).filter(l => l.event === 'store_writing').pop().store;
      const inFlight = writes.slice(lastSaved + 1).filter(l => l.event === 'store_writing').map(l => l.store);
      const cdp = await context.newCDPSession(page);
      const crashed = new Promise(resolve => page.once('crash', resolve));
      cdp.send('Page.crash').catch(() => {});  // answered only when the page is gone
      await crashed;
      await page.close().catch(() => {});
      const again = await open(context, '');
      const candidates = [confirmed, ...inFlight];
      assert.ok(candidates.some(s => JSON.stringify(s) === JSON.stringify(again.store)),
                `the store after the crash ${JSON.stringify(again.store)} is the last confirmed write ` +
                `${JSON.stringify(confirmed)} or one in flight`);
      assert.ok(again.store.Level >= level);
      await again.page.close();
    });
    await context.close();
  } finally {
    await browser.close();
    server.close();
  }
});
