// What the pages' tests and benchmarks share: Debian's chromium started
// headless through playwright-core (a downloaded browser is never used), and
// a poll of the page until a deadline.
'use strict';
const path = require('path');
const { chromium } = require(path.join(__dirname, '../../web/node_modules/playwright-core'));

function launch() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

// Polls fn in the page until it answers true; past the deadline it throws
// "WHAT: not within N s". The pages' policy forbids evaluating strings, so
// playwright's waitForFunction cannot be used.
async function until(page, fn, arg, seconds, what) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    if (await page.evaluate(fn, arg)) return;
    if (Date.now() > end) throw new Error(`${what || fn}: not within ${seconds} s`);
    await new Promise((r) => setTimeout(r, 25));
  }
}

// Runs each case ({ name, body(page) }) on a page of its own browser
// context (made with contextOptions, first handed to open), says "ok: NAME"
// or "FAIL: NAME: why" on standard error, and fails when a request leaves
// the page: only pageUrl and the page's own memory (blob:) may be asked for.
// Ends with a summary under title and the exit status.
async function runCases(title, pageUrl, cases, contextOptions, open = async () => {}) {
  const browser = await launch();
  const requests = [];
  let failed = 0;
  try {
    for (const c of cases) {
      const context = await browser.newContext(contextOptions);
      const page = await context.newPage();
      page.on('request', (r) => requests.push(r.url()));
      page.on('pageerror', (e) => console.error(`page error: ${e.message}`));
      try {
        await open(page);
        await c.body(page);
        console.error(`ok: ${c.name}`);
      } catch (e) {
        ++failed;
        console.error(`FAIL: ${c.name}: ${e.message}`);
      }
      await context.close();
    }
  } finally {
    await browser.close();
  }
  const foreign = requests.filter((u) => u !== pageUrl && !u.startsWith('blob:'));
  if (foreign.length > 0) {
    ++failed;
    console.error(`FAIL: requests left the page: ${foreign.join(' ')}`);
  }
  console.error(`${title}: ${cases.length - failed} of ${cases.length} cases passed, ` +
    `${requests.length} requests, none foreign`);
  process.exitCode = failed ? 1 : 0;
}

module.exports = { launch, until, runCases };
