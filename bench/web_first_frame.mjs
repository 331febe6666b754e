// Time from navigation to the first drawn frame of the browser build, in headless Chromium on
// localhost, for one or more built pages measured in turn within one run (so their ratio is
// fair on a machine whose load changes), each load in a new browser context: a new player with
// nothing cached. Prints the median and range per page, with the page's compressed size.
//
//   node bench/web_first_frame.mjs [LOADS] [FOLDER...]
//   node bench/web_first_frame.mjs 7 build-web build-web-test
//
// Needs tests/web's playwright-core (tools/web/test.sh installs it) and built pages
// (tools/web/build.sh, tools/web/build.sh --test).
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { readFileSync, existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { gzipSync } from 'node:zlib';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const { chromium } = createRequire(path.join(root, 'tests/web/package.json'))('playwright-core');
const loads = Number(process.argv[2] || 5);
const sites = (process.argv.length > 3 ? process.argv.slice(3) : ['build-web', 'build-web-test'])
  .map(s => path.resolve(root, s)).filter(s => existsSync(path.join(s, 'tolvane.wasm')));
if (!sites.length) throw new Error('no built page: run tools/web/build.sh first');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
function serve(site) {
  const server = createServer(async (req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(site, path.normalize(name));
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const chromiumPath = process.env.TOLVANE_CHROMIUM || execFileSync('which', ['chromium'], { encoding: 'utf8' }).trim();
const browser = await chromium.launch({ executablePath: chromiumPath });
const servers = await Promise.all(sites.map(serve));
const times = sites.map(() => []);
try {
  for (let i = 0; i < loads; ++i) {
    for (let s = 0; s < sites.length; ++s) {
      const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
      const page = await context.newPage();
      const first = new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error('no first_frame within 60 s')), 60000);
        page.on('console', msg => {
          const text = msg.text();
          if (!text.includes('"first_frame"')) return;
          clearTimeout(timer);
          resolve(JSON.parse(text).ms);
        });
      });
      await page.goto(`http://127.0.0.1:${servers[s].address().port}/index.html?quiet`);
      times[s].push(await first);
      await context.close();
    }
  }
} finally {
  await browser.close();
  servers.forEach(server => server.close());
}
const median = a => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
sites.forEach((site, s) => {
  const bytes = ['index.html', 'tolvane.js', 'tolvane.wasm', 'tolvane.data']
    .map(f => gzipSync(readFileSync(path.join(site, f)), { level: 9 }).length).reduce((a, b) => a + b, 0);
  console.log(`${path.relative(root, site)}: first frame ${median(times[s])} ms median ` +
              `(${Math.min(...times[s])}..${Math.max(...times[s])}, ${loads} loads), ` +
              `${(bytes / 1e6).toFixed(2)} MB with gzip -9`);
});
