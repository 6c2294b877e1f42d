// The results view in Debian's Chromium, hosted by the extension's AppBridge,
// read from the real server's resources/read and calling its tools, against
// the fake open API and a loopback storage host that serves media made here.
// ORVANE_VIEW_SHOTS names a folder for a picture of each face (docs/ keeps them).
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { makeMedia, startBrowser, startFake, startPages, startServer, viewPolicy } from './world.mjs';

const work = mkdtempSync(join(tmpdir(), 'orvane-view-'));
const shots = process.env.ORVANE_VIEW_SHOTS || join(work, 'shots');
const ok = (data) => JSON.stringify({ code: 0, msg: 'ok', data, trace_id: 't-1' });
const stops = [];
let server, page, view, media, elsewhere;

function routes(speechSeconds) {
  const ms = Math.round(speechSeconds * 1000);
  const video = (progress, url) => ok({
    id: 'vid-1', status: url ? 2 : 1, progress, msg: '', video_url: url ?? '',
    preview_url: `${media}/poster.png`, duration: url ? 2 : 0, create_time: 1767312000,
    subtitle_data_url: '', audio_urls: [],
  });
  const person = (id, name, origin) => ({
    id, name, type: 'figure', pic_url: `${origin}/cover.png`, preview_url: `${origin}/clip.webm`,
    width: 1080, height: 1920, audio_man_id: '', status: 2, err_reason: '', is_open: 1,
    reason: '', progress: 100, create_time: 1767312000,
  });
  const stock = (id, name, look) => ({
    id, name, gender: 'female', width: 1080, height: 1920, audio_name: '晓晓', audio_man_id: 'v1',
    audio_preview: '', figures: [{ pic_path: '', type: look, cover: `${media}/cover.png`,
      width: 1080, height: 1920, preview_video_url: `${media}/clip.webm` }],
  });
  const pages = { page: 1, size: 10, total_count: 2, total_page: 1 };
  return [
    // Followed in turn: a job torn down while running, then one composed to its end.
    ['GET', '/open/v1/video', video(10)],
    ['GET', '/open/v1/video', video(30)],
    ['GET', '/open/v1/video', video(60)],
    ['GET', '/open/v1/video', video(100, `${media}/clip.webm`)],
    ['POST', '/open/v1/create_video', ok('vid-1')],
    ['POST', '/open/v1/audio_task_state', ok({
      id: 'task-1', type: 'tts', status: 2, text: ['你好，欢迎使用。', '这是第二句。'],
      full: { url: `${media}/speech.wav`, path: 'speech.wav', duration: speechSeconds },
      slice: [], errMsg: '', errReason: '', focus_titles: [],
      subtitles: [
        { key: '1', start_time: 0, end_time: Math.round(ms / 2), subtitle: '你好，欢迎使用。', keywords: [] },
        { key: '2', start_time: Math.round(ms / 2), end_time: ms, subtitle: '这是第二句。', keywords: [] },
      ],
    })],
    ['POST', '/open/v1/create_audio_task', ok({ task_id: 'task-1' })],
    ['GET', '/open/v1/list_common_audio', ok({
      list: [
        { id: 'v1', grade: 1, name: '晓晓 <b>加粗</b>', gender: 'female', lang: 'zh-CN',
          desc: '温柔的女声', speed: 1, pitch: 1, audition: `${media}/speech.wav` },
        { id: 'v2', grade: 1, name: '云健', gender: 'male', lang: 'zh-CN', desc: '沉稳的男声',
          speed: 1, pitch: 1, audition: `${media}/speech.wav` },
      ],
      page_info: pages,
    })],
    ['POST', '/open/v1/list_customised_audio', ok({
      list: [
        { id: 'cv1', name: '我的声音', type: 'clone', progress: 40, audio_path: '', err_msg: '', status: 1 },
        { id: 'cv2', name: '太短的声音', type: 'clone', progress: 0, audio_path: '', err_msg: '音频太短', status: 3 },
      ],
      page_info: pages,
    })],
    ['GET', '/open/v1/list_common_dp', ok({
      list: [stock('p1', '小雅', '站姿'), stock('p2', '小静', '坐姿')], page_info: pages,
    })],
    ['POST', '/open/v1/list_customised_person', ok({
      list: [person('c1', '外站的数字人', elsewhere), person('c2', '本站的数字人', media)],
      page_info: pages,
    })],
    ['GET', '/open/v1/customised_person', ok(null)],
    ['POST', '/open/v1/video_list', JSON.stringify({ code: 40001, msg: '账号不存在', data: null })],
  ];
}

before(async () => {
  mkdirSync(shots, { recursive: true });
  const files = join(work, 'media');
  mkdirSync(files);
  const { speechSeconds } = makeMedia(files);
  const storage = await startFake([], files);
  stops.push(storage.stop);
  media = `${storage.baseUrl}/media`;
  elsewhere = media.replace('127.0.0.1', 'localhost');  // the same files from an undeclared origin
  const api = await startFake(routes(speechSeconds));
  stops.push(api.stop);
  server = await startServer({ OPENAPI_HOST: api.baseUrl, UI_MEDIA_DOMAINS: storage.baseUrl });
  stops.push(server.stop);

  const listed = (await server.request('tools/list', {})).result.tools;
  const uri = listed.find((tool) => tool.name === 'video')._meta.ui.resourceUri;
  const read = (await server.request('resources/read', { uri })).result.contents[0];
  assert.equal(read.mimeType, 'text/html;profile=mcp-app');
  assert.deepEqual(read._meta.ui.csp, { connectDomains: [], resourceDomains: [storage.baseUrl] });
  const pages = await startPages(read.text, viewPolicy(read._meta.ui.csp));
  stops.push(pages.stop);
  view = pages.viewUrl;

  const browser = await startBrowser();
  stops.push(browser.stop);
  page = await browser.context.newPage();
  await page.exposeFunction('hostCallTool', (params) => server.call(params.name, params.arguments));
  await page.goto(pages.hostUrl);
});

after(async () => {
  for (const stop of stops.reverse()) await stop();
  rmSync(work, { recursive: true, force: true });
});

// Mounts the view for one tool's result; resolves once the handshake is done.
async function mount(toolName, args, result, theme = 'light', variables = {}) {
  await page.evaluate((options) => window.mountView(options),
    { viewUrl: view, toolName, args, result, theme, variables });
  await page.waitForFunction(() => window.hostLog.some((entry) => entry.initialized));
  const frame = await (await page.$('#view')).contentFrame();
  await frame.waitForLoadState();
  return frame;
}

const calls = () => page.evaluate(() => window.hostLog.filter((entry) => entry.call));
const ready = (frame, selector) => frame.waitForFunction(
  (s) => document.querySelector(s)?.readyState >= 2, selector, { timeout: 20000 });
const shoot = (name) => page.locator('#view').screenshot({ path: join(shots, `view-${name}.png`) });

test('a running video is followed until teardown, then never asked for again', async () => {
  const frame = await mount('video', { id: 'vid-1' }, await server.call('video', { id: 'vid-1' }));
  await frame.waitForSelector('[data-face="video"][data-state="running"] progress');
  await page.waitForFunction(() => window.hostLog.some((entry) => entry.call === 'video'),
    null, { timeout: 10000 });
  await frame.waitForSelector('progress[value="30"]');  // the followed state, shown
  await page.evaluate(() => window.teardownView());
  const asked = (await calls()).length;
  await new Promise((resolve) => setTimeout(resolve, 6500));
  assert.equal((await calls()).length, asked, 'no call after teardown');
});

test('a video being composed is followed to its end at most every 5 s, then plays', async () => {
  const started = await server.call('create_video', {
    person: { id: 'p1' }, audio: { tts: {} }, screen_width: 1080, screen_height: 1920,
  });
  const frame = await mount('create_video', {}, started);
  await frame.waitForSelector('[data-face="video"][data-state="running"] img.poster');
  await frame.waitForFunction(() => document.querySelector('img.poster').naturalWidth > 0);
  await shoot('video-composing');
  await frame.waitForSelector('[data-face="video"][data-state="done"] video', { timeout: 20000 });
  await ready(frame, 'video');
  const asked = await calls();
  assert.deepEqual(asked.map((entry) => entry.args), [{ id: 'vid-1' }, { id: 'vid-1' }]);
  assert.ok(asked[1].at - asked[0].at >= 4900, 'calls at least 5 s apart');
  assert.match(await frame.locator('video').getAttribute('poster'), /poster\.png$/);
  await shoot('video');
});

test('speech plays and the line being spoken is highlighted', async () => {
  const frame = await mount('get_audio_task_state', { task_id: 'task-1' },
    await server.call('get_audio_task_state', { task_id: 'task-1' }));
  await frame.waitForSelector('[data-face="speech"] audio');
  await ready(frame, 'audio');
  assert.deepEqual(await frame.locator('ol.subs button').allTextContents(),
    ['你好，欢迎使用。', '这是第二句。']);
  await frame.evaluate(() => document.querySelector('audio').play());
  await frame.waitForSelector('ol.subs button[aria-current="true"]');
  await frame.evaluate(() => document.querySelector('audio').pause());
  await shoot('speech');
});

test('a speech task just started is followed until its audio can play', async () => {
  const started = await server.call('create_audio_task', {
    audio_man: 'v1', speed: 1, text: { text: '你好，欢迎使用。这是第二句。' },
  });
  const frame = await mount('create_audio_task', {}, started);
  await ready(frame, '[data-face="speech"][data-state="done"] audio');
  assert.deepEqual((await calls()).map((entry) => [entry.call, entry.args]),
    [['get_audio_task_state', { task_id: 'task-1' }]]);
});

test('voices list their facts as text and play their audition on a key press', async () => {
  const frame = await mount('list_common_audio', {}, await server.call('list_common_audio', {}));
  await frame.waitForSelector('[data-face="voices"] li');
  const first = frame.locator('ul.list > li').first();
  assert.match(await first.textContent(), /晓晓 <b>加粗<\/b>/);
  assert.equal(await first.locator('b').count(), 0, 'a name is text, never markup');
  await first.locator('button').focus();
  await page.keyboard.press('Enter');
  await ready(frame, 'section > audio');
  assert.equal(await first.locator('button').getAttribute('aria-pressed'), 'true');
  await frame.evaluate(() => document.querySelector('section > audio').pause());
  await shoot('voices');

  const custom = await mount('list_customised_audio', {}, await server.call('list_customised_audio', {}));
  await custom.waitForSelector('[data-face="voices"] progress');
  assert.equal(await custom.locator('progress').getAttribute('value'), '40');
  assert.match(await custom.locator('[role="alert"]').textContent(), /音频太短/);
});

test('digital persons open their preview video from the gallery', async () => {
  const frame = await mount('list_common_dp', {}, await server.call('list_common_dp', {}));
  await frame.waitForSelector('[data-face="persons"] .grid img');
  await frame.waitForFunction(() => document.querySelector('.grid img').naturalWidth > 0);
  await frame.locator('.grid button').first().focus();
  await page.keyboard.press('Enter');
  await ready(frame, '.stage video');
  await frame.evaluate(() => document.querySelector('.stage video').pause());
  await shoot('persons');
  await page.keyboard.press('Escape');
  assert.equal(await frame.locator('.stage video').count(), 0);
});

test('a reply the view cannot read is shown as its text', async () => {
  const frame = await mount('customised_person', { id: 'c1' },
    await server.call('customised_person', { id: 'c1' }));
  const text = await frame.locator('[data-face="text"] pre').textContent();
  assert.match(text, /"trace_id": "t-1"/);
  await shoot('text');
});

test('an error result shows its message', async () => {
  const result = await server.call('video_list', {});
  assert.equal(result.isError, true);
  const frame = await mount('video_list', {}, result);
  assert.match(await frame.locator('[role="alert"]').textContent(), /账号不存在/);
  await shoot('error');
});

test('media from an origin that is not declared does not load', async () => {
  const frame = await mount('list_customised_person', {},
    await server.call('list_customised_person', {}));
  await frame.waitForSelector('[data-face="persons"] .grid img');
  const tiles = frame.locator('.grid button');
  await tiles.nth(1).click();
  await ready(frame, '.stage video');  // the declared origin plays
  await frame.evaluate(() => {
    window.refused = [];
    document.addEventListener('securitypolicyviolation',
      (event) => window.refused.push(`${event.effectiveDirective} ${event.blockedURI}`));
  });
  await tiles.nth(0).click();
  await frame.waitForFunction(() => {
    const video = document.querySelector('.stage video');
    return video && video.error !== null && video.readyState === 0;
  }, null, { timeout: 10000 });
  await frame.waitForFunction(() => window.refused.some((line) => line.startsWith('media-src')));
  assert.match((await frame.evaluate(() => window.refused)).join('\n'),
    /media-src http:\/\/localhost:\d+\/media\/clip\.webm/);
  assert.equal(await frame.evaluate(() => document.querySelector('.grid img').naturalWidth), 0);
});

test('the view takes the host theme and colours and tells the host its size', async () => {
  const frame = await mount('list_common_audio', {}, await server.call('list_common_audio', {}),
    'dark', { '--color-background-primary': 'rgb(10, 20, 30)' });
  await frame.waitForSelector('[data-face="voices"] li');
  assert.equal(await frame.evaluate(() => document.documentElement.dataset.theme), 'dark');
  assert.equal(await frame.evaluate(() => getComputedStyle(document.body).backgroundColor),
    'rgb(10, 20, 30)');
  const height = await frame.evaluate(() => Math.ceil(document.documentElement.getBoundingClientRect().height));
  await page.waitForFunction((h) => window.hostLog.some((entry) => entry.size === h), height);
  assert.equal(await page.evaluate(() => document.querySelector('#view').style.height), `${height}px`);
  await shoot('voices-dark');
});
